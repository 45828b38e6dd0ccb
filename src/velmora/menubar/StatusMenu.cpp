/*
 * Fills the status menu from the model's present state: a record problem if there is one, the
 * planet card, the phase with its actions, the sea section and the preferences. phaseActions
 * describes what the phase offers, and addActions turns that one list into both the tiles and the
 * submenu, wrapping each command in its gate. Titles, marks and enabled states are fixed at
 * filling time, so the menu must be filled again after a change, while the commands look up the
 * model when they run. The context must carry its actions and both clocks whenever a model is
 * given.
 */
#include "velmora/menubar/StatusMenu.hpp"

#include "kit/foundation/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/planetcard/MenuPlanetCard.hpp"
#include "velmora/planetcard/MenuPlanetCardView.hpp"
#include "velmora/ui/DazirGlyphImage.hpp"
#include "velmora/ui/StatusQuickTileRow.hpp"

#include <cmath>

namespace velmora {

using Gate = StatusMenuActions::Gate;
using tessavin::SessionEngine;
using tessavin::SessionPhase;

namespace {

constexpr double glyphSize = 18;
// Counted in graphemes, not bytes, so that a cut never splits a character.
constexpr std::size_t intentionLength = 64;

std::shared_ptr<const kit::Image> glyph(const std::string& symbol, const DazirHue& hue)
{
    return DazirGlyphImage::menu(symbol, hue, glyphSize);
}

// perform may be empty for a row that only opens a submenu.
kit::MenuModel::Item row(std::string title, std::string key, const std::string& symbol, const DazirHue& hue,
                         std::function<void()> perform, bool enabled)
{
    kit::MenuModel::Item item;
    item.title = std::move(title);
    item.key = std::move(key);
    item.image = glyph(symbol, hue);
    item.perform = std::move(perform);
    item.enabled = enabled;
    return item;
}

kit::MenuModel::Item note(std::string title)
{
    kit::MenuModel::Item item;
    item.title = std::move(title);
    item.enabled = false;
    return item;
}

// An engine step with the clocks read when it runs, then the model's save and publication.
using EngineStep = std::function<void(SessionEngine&, kit::Date, double)>;

// Copies the two clocks out of the context, so the closure does not depend on the context itself,
// which lives only as long as one filling. Both are used without a check and must be set. The
// model is held weakly, so a menu left over after its end does nothing.
std::function<void()> engineAction(const std::shared_ptr<AppModel>& model, const StatusMenu::Context& context,
                                   EngineStep step)
{
    return [weak = std::weak_ptr<AppModel>(model), wall = context.wallClock, uptime = context.uptimeClock,
            step = std::move(step)] {
        if (const auto held = weak.lock()) {
            step(held->mutableEngine(), wall->now(), uptime->uptime());
            // Comes after the step, so that what is saved and published already includes it.
            held->changed();
        }
    };
}

// A command of the model itself.
std::function<void()> modelAction(const std::shared_ptr<AppModel>& model,
                                  std::function<void(AppModel&)> command)
{
    return [weak = std::weak_ptr<AppModel>(model), command = std::move(command)] {
        if (const auto held = weak.lock()) {
            command(*held);
        }
    };
}

std::function<void()> openStartSheet(const std::shared_ptr<AppModel>& model)
{
    return modelAction(model, [](AppModel& m) { m.openIntention(std::nullopt, std::nullopt, std::nullopt); });
}

bool isPausedRest(const tessavin::SessionSnapshot& snapshot)
{
    // A pause hides what it interrupted, so the previous phase has to tell a paused rest from a
    // paused round.
    return snapshot.phase == SessionPhase::paused && snapshot.previousPhase == SessionPhase::resting;
}

// Keeps the untranslated keys beside the translated titles, so that an entry can be recognised in
// any language. Entries bounce unless the caller changes their motion afterwards.
StatusMenu::PhaseAction phaseAction(const char* tileKey, const char* listKey, const char* symbol,
                                    const DazirHue& hue, Gate gate, std::function<void()> action)
{
    return {tileKey, L10n::text(tileKey), listKey, L10n::text(listKey), symbol,
            hue,     GlyphMotion::bounce, gate,    std::move(action)};
}

} // namespace

std::string StatusMenu::intentionLine(std::string_view intention)
{
    std::string joined(intention);
    // Each newline becomes one space, so "a\n\nb" keeps two spaces between its letters.
    for (char& c : joined) {
        if (c == '\n') {
            c = ' ';
        }
    }
    std::string line;
    std::size_t count = 0;
    for (std::string_view piece : kit::graphemes(joined)) {
        // The count is compared before it is raised: pieces 0 to 63 are added and the 65th ends
        // the loop. Nothing marks the cut.
        if (count++ == intentionLength) {
            break;
        }
        line += piece;
    }
    return line;
}

double StatusMenu::tileRowHeight(std::size_t tiles, bool english)
{
    // Five tiles in English give 92; four in English or five in Chinese give 78. Only the
    // returning phase offers five.
    return tiles >= 5 && english ? 92 : 78;
}

// Lists the entries in the order in which tiles and submenu show them. Pausing and resuming use
// the direct gate; entries that open something in the main window, along with resettling and
// ending the day, reveal it first; the other session steps are gated, so an open sheet makes them
// wait.
std::vector<StatusMenu::PhaseAction> StatusMenu::phaseActions(const std::shared_ptr<AppModel>& model,
                                                              const Context& context)
{
    const auto& snapshot = model->snapshot.get();
    const auto pause =
        engineAction(model, context, [](SessionEngine& e, kit::Date now, double up) { e.pause(now, up); });
    const auto endRest = engineAction(
        model, context, [](SessionEngine& e, kit::Date now, double up) { e.emergencyEndRest(now, up); });
    const auto wrapUp = modelAction(model, [](AppModel& m) { m.showWrapUp = true; });
    const auto endDay = modelAction(model, [](AppModel& m) { m.endDay(); });
    switch (snapshot.phase) {
    case SessionPhase::idle:
    case SessionPhase::ended:
        return {
            phaseAction("开始", "开始一轮…", "play.fill", DazirHue::sea, Gate::revealFirst,
                        openStartSheet(model)),
            phaseAction("休息 5 分钟", "开始短休息 · 5 分钟", "cup.and.saucer.fill", DazirHue::sky,
                        Gate::gated, modelAction(model, [](AppModel& m) { m.startRecovery(5); })),
            phaseAction("休息 15 分钟", "开始长休息 · 15 分钟", "moon.zzz.fill", DazirHue::review,
                        Gate::gated, modelAction(model, [](AppModel& m) { m.startRecovery(15); })),
            phaseAction("自选时长", "选择休息时长…", "timer", DazirHue::settings, Gate::revealFirst,
                        modelAction(model, [](AppModel& m) { m.showRecovery = true; })),
        };
    case SessionPhase::working:
    case SessionPhase::wrapUp: {
        auto resettle = phaseAction("重新安顿", "重新安顿", "leaf.arrow.triangle.circlepath", DazirHue::life,
                                    Gate::revealFirst, modelAction(model, [](AppModel& m) { m.reset(); }));
        resettle.motion = GlyphMotion::rotate;
        return {
            phaseAction("暂停", "暂停这一轮", "pause.fill", DazirHue::sand, Gate::direct, pause),
            phaseAction("收尾", "收尾并休息…", "flag.checkered", DazirHue::weather, Gate::revealFirst,
                        wrapUp),
            resettle,
        };
    }
    case SessionPhase::resting:
        return {
            phaseAction("暂停", "暂停休息", "pause.fill", DazirHue::sand, Gate::direct, pause),
            phaseAction("结束休息", "提前结束休息", "sunrise.fill", DazirHue::weather, Gate::gated, endRest),
        };
    case SessionPhase::returning: {
        // Whole minutes, the fraction dropped; the engine keeps them between 1/60 and 240.
        const double minutes = model->nextWorkMinutes();
        // 25.9 shows as 25 and 0.5 as 0. The test for a finite value comes first because
        // converting an infinite one or a NaN to an integer is undefined. Only the title uses this
        // number; the engine gets no duration from here.
        const long whole = std::isfinite(minutes) ? static_cast<long>(std::trunc(minutes)) : 0;
        // Written out instead of using engineAction because syncFeedbackCondition must run on the
        // model before the engine returns to work.
        auto carryOn = phaseAction(
            "继续 {0} 分", "继续 {0} 分钟", "play.fill", DazirHue::sea, Gate::gated,
            [weak = std::weak_ptr<AppModel>(model), wall = context.wallClock, uptime = context.uptimeClock] {
                if (const auto held = weak.lock()) {
                    held->syncFeedbackCondition();
                    held->mutableEngine().returnToWork(wall->now(), uptime->uptime());
                    held->changed();
                }
            });
        // phaseAction has looked the titles up with their "{0}" still in place, so both are
        // replaced by the filled-in text; the keys stay unchanged.
        carryOn.tileTitle = L10n::format("继续 {0} 分", whole);
        carryOn.listTitle = L10n::format("继续 {0} 分钟", whole);
        return {
            carryOn,
            phaseAction(
                "再歇 5 分钟", "再休息 5 分钟", "cup.and.saucer.fill", DazirHue::sky, Gate::gated,
                engineAction(model, context,
                             [](SessionEngine& e, kit::Date now, double up) { e.extendRest(5, now, up); })),
            phaseAction("换件事", "换一件事", "arrow.left.arrow.right", DazirHue::instrument,
                        Gate::revealFirst, openStartSheet(model)),
            phaseAction(
                "先放着", "先放着", "tray.and.arrow.down.fill", DazirHue::settings, Gate::gated,
                engineAction(model, context,
                             [](SessionEngine& e, kit::Date now, double up) { e.setAside(now, up); })),
            phaseAction("今天到这里", "今天到这里", "house.fill", DazirHue::dusk, Gate::revealFirst, endDay),
        };
    }
    case SessionPhase::paused: {
        // Decides what stands beside resuming: a paused rest can be ended on the spot, while a
        // paused round goes through the wrap-up sheet.
        const bool rest = isPausedRest(snapshot);
        auto resume =
            phaseAction("继续", rest ? "继续休息" : "继续这一轮", "play.fill",
                        rest ? DazirHue::sky : DazirHue::sea, Gate::direct,
                        engineAction(model, context,
                                     [](SessionEngine& e, kit::Date now, double up) { e.resume(now, up); }));
        if (rest) {
            return {resume, phaseAction("结束休息", "提前结束休息", "sunrise.fill", DazirHue::weather,
                                        Gate::gated, endRest)};
        }
        return {resume, phaseAction("收尾", "收尾并休息…", "flag.checkered", DazirHue::weather,
                                    Gate::revealFirst, wrapUp)};
    }
    case SessionPhase::resetting:
        return {
            phaseAction("回到原来的事", "回到原来的事", "arrow.uturn.backward", DazirHue::sea, Gate::gated,
                        engineAction(model, context,
                                     [](SessionEngine& e, kit::Date now, double up) {
                                         e.finishReset(true, now, up);
                                     })),
            phaseAction("今天到这里", "今天到这里", "house.fill", DazirHue::dusk, Gate::revealFirst, endDay),
        };
    }
    return {};
}

// Returns the tiles it placed, so that the caller knows what the row offers. Without a model the
// menu ends up empty, with no rows left from the last filling.
std::vector<StatusQuickTile>
StatusMenu::populate(kit::MenuModel& menu, const std::shared_ptr<AppModel>& model, const Context& context)
{
    menu.clear();
    if (!model) {
        return {};
    }
    // Once the model prepares to exit the rows are still listed but disabled, the quit row among
    // them.
    const bool ready = !model->isPreparingToExit;
    addRecordProblem(menu, *model, context, ready);
    addPlanetCard(menu, context);
    addPhaseRows(menu, *model);
    auto tiles = addActions(menu, model, context, ready);
    addSeaSection(menu, model, context, ready);
    addPreferences(menu, model, context, ready);
    return tiles;
}

void StatusMenu::addPlanetCard(kit::MenuModel& menu, const Context& context)
{
    if (!context.planetCard) {
        return;
    }
    kit::MenuModel::Item item;
    item.title = L10n::text("此刻的星球");
    item.enabled = false;
    // The closure shares ownership of the card, so the card lives at least as long as this item,
    // and the view is built from it each time the closure is called. The title above is what a
    // menu without views can show.
    item.view = kit::MenuModel::ItemView{[card = context.planetCard] { return MenuPlanetCardView(*card); },
                                         menuPlanetCardSize};
    menu.add(std::move(item));
}

void StatusMenu::addRecordProblem(kit::MenuModel& menu, const AppModel& model, const Context& context,
                                  bool ready)
{
    // Either condition alone brings up the row, and its separator comes with it, so a menu without
    // a problem starts with no stray line.
    if (!model.storageError.get() && !model.recordReadOnly.get()) {
        return;
    }
    // The route only picks the wording; both cases run the same record action.
    const bool fromDisk = model.recordRetryRoute() == RecordRetryRoute::loadFromDisk;
    kit::MenuModel::Item item;
    item.title = L10n::text(fromDisk ? "记录有冲突 · 载入磁盘上的记录" : "记录未保存 · 重试");
    // Copies the pointer, not the actions, so they have to outlive the menu's items.
    item.perform = [actions = context.actions] { actions->runRecordAction(); };
    item.enabled = ready;
    menu.add(std::move(item));
    menu.addSeparator();
}

void StatusMenu::addPhaseRows(kit::MenuModel& menu, const AppModel& model)
{
    const auto& snapshot = model.snapshot.get();
    menu.addHeader(L10n::resolveStatus(model.phaseLabel(), 0));
    // Only the timer setting counts here. The title in the tray also asks for the status setting,
    // so the time can show in the menu while the tray leaves it out.
    if ((model.isRunning() || snapshot.phase == SessionPhase::paused) && model.showTimer.get()) {
        menu.add(note(model.remainingText()));
    }
    // The intention belongs to a round, so it is left out for a rest started on its own and for
    // the idle and ended phases, even if the snapshot still holds a text.
    if (!snapshot.intention.empty() && !snapshot.isStandaloneRest() && snapshot.phase != SessionPhase::idle &&
        snapshot.phase != SessionPhase::ended) {
        menu.add(note(intentionLine(snapshot.intention)));
    }
}

std::vector<StatusQuickTile> StatusMenu::addActions(kit::MenuModel& menu,
                                                    const std::shared_ptr<AppModel>& model,
                                                    const Context& context, bool ready)
{
    const StatusMenuActions& actions = *context.actions;
    const auto phase = model->snapshot.get().phase;
    std::vector<StatusQuickTile> tiles;
    auto all = std::make_shared<kit::MenuModel>();
    for (const PhaseAction& entry : phaseActions(model, context)) {
        // Wrapped once and shared by the tile and the submenu row, so both treat an open sheet
        // alike.
        auto wrapped = actions.item(entry.gate, entry.action);
        tiles.push_back({entry.tileKey, entry.tileTitle, entry.symbol, entry.hue, entry.motion, wrapped});
        // Compares the key, not the translated title, so the Return shortcut stays on this entry
        // in each language.
        all->add(row(entry.listTitle, entry.listKey == "开始一轮…" ? "\r" : "", entry.symbol, entry.hue,
                     wrapped, ready));
    }

    // Either the application's setting or the system's is enough to still the tiles.
    const bool motion = !model->reducedMotion.get() && !context.systemReducesMotion;
    const bool english = L10n::resolvedLanguage() == "en";
    StatusQuickTileRow tileRow{tiles, ready, motion, context.selectTile};
    kit::MenuModel::Item tileItem;
    tileItem.title = L10n::text("此刻的操作");
    tileItem.enabled = ready;
    // The closure holds its own copy of the row, since the local one is gone by the time the view
    // is built. The height has to fit the number of tiles, so it is worked out after the loop.
    tileItem.view = kit::MenuModel::ItemView{[tileRow] { return kit::View(tileRow); },
                                             kit::Size{344, tileRowHeight(tiles.size(), english)}};
    menu.add(std::move(tileItem));

    kit::MenuModel::Item list = row(L10n::text("全部操作"), "", "list.bullet", DazirHue::settings, {}, ready);
    list.submenu = all;
    menu.add(std::move(list));

    if (phase == SessionPhase::idle || phase == SessionPhase::ended) {
        // Ctrl+Return starts a round from the open menu without entering the submenu.
        auto start = row(L10n::text("开始一轮…"), "\r", "play.fill", DazirHue::sea,
                         actions.item(Gate::revealFirst, openStartSheet(model)), ready);
        start.hidden = true;
        menu.add(std::move(start));
    }
    // Offered only for a sheet other than the settings, and it just brings the window forward,
    // leaving the sheet and a parked action as they are.
    if (model->hasSessionSheet() && !model->showSettings.get()) {
        menu.add(row(L10n::text("返回正在编辑的面板…"), "", "arrow.uturn.backward", DazirHue::settings,
                     actions.item(Gate::direct, actions.environment().revealWorld
                                                    ? actions.environment().revealWorld
                                                    : std::function<void()>([] {})),
                     ready));
    }
    return tiles;
}

void StatusMenu::addSeaSection(kit::MenuModel& menu, const std::shared_ptr<AppModel>& model,
                               const Context& context, bool ready)
{
    const StatusMenuActions& actions = *context.actions;
    // Calling an empty std::function throws, so a missing one is replaced by a function that does
    // nothing.
    const auto orNothing = [](const std::function<void()>& f) {
        return f ? f : std::function<void()>([] {});
    };
    menu.addSeparator();
    menu.addHeader(L10n::text("海与记录"));
    menu.add(row(L10n::text("回到海洋"), "", "water.waves", DazirHue::sea,
                 actions.item(Gate::direct, orNothing(actions.environment().revealWorld)), ready));
    // Without an opener the row is left out, unlike the one above, which stays and does nothing
    // when there is no window to reveal.
    if (context.openCollection) {
        menu.add(row(L10n::text("心海藏品"), "", "square.stack.3d.up.fill", DazirHue::collection,
                     actions.item(Gate::revealFirst, context.openCollection), ready));
    }
    // The flag passed beside the gate is the one the command sets, so the gate can tell that the
    // sheet is already open.
    menu.add(
        row(L10n::text("生活足迹…"), "", "sparkles", DazirHue::footprints,
            actions.item(Gate::openCheck, modelAction(model, [](AppModel& m) { m.showFootprints = true; }),
                         &AppModel::showFootprints),
            ready));
    menu.add(row(L10n::text("今日回顾"), "", "moon.fill", DazirHue::review,
                 actions.item(Gate::openCheck, modelAction(model, [](AppModel& m) { m.openReview(); }),
                              &AppModel::showReview),
                 ready));
    // Ends the section early, so a row that does not depend on the lab has to be added above this
    // test.
    if (!context.labAvailable) {
        return;
    }
    // Flips the value found at the click, while the mark below shows the one from the filling.
    auto lab =
        row(L10n::text("实验室"), "", "waveform.path.ecg", DazirHue::lab,
            actions.item(Gate::revealFirst, modelAction(model, [](AppModel& m) { m.showLab = !m.showLab; })),
            ready);
    lab.on = model->showLab.get();
    menu.add(std::move(lab));
}

void StatusMenu::addPreferences(kit::MenuModel& menu, const std::shared_ptr<AppModel>& model,
                                const Context& context, bool ready)
{
    const StatusMenuActions& actions = *context.actions;
    const auto orNothing = [](const std::function<void()>& f) {
        return f ? f : std::function<void()>([] {});
    };
    menu.addSeparator();
    menu.addHeader(L10n::text("偏好"));
    menu.add(row(L10n::text("设置…"), ",", "slider.horizontal.3", DazirHue::settings,
                 actions.item(Gate::openCheck, modelAction(model, [](AppModel& m) { m.showSettings = true; }),
                              &AppModel::showSettings),
                 ready));
    // Read once, so that symbol and mark agree with each other; the click flips whatever the
    // setting is by then.
    const bool sound = model->soundEnabled.get();
    auto waves = row(
        L10n::text("海浪声"), "", sound ? "speaker.wave.2.fill" : "speaker.slash.fill", DazirHue::sound,
        actions.item(Gate::direct, modelAction(model, [](AppModel& m) { m.soundEnabled = !m.soundEnabled; })),
        ready);
    waves.on = sound;
    menu.add(std::move(waves));
    // The row is there only if the light was active when the menu was filled.
    if (context.lightActive) {
        menu.add(row(L10n::text("这次先不提醒"), "", "bell.slash.fill", DazirHue::settings,
                     actions.item(Gate::direct, orNothing(actions.environment().acknowledgeReminder)),
                     ready));
    }

    auto languages = std::make_shared<kit::MenuModel>();
    // The mark follows the stored choice, not the language it resolves to, so following the system
    // is marked as such even when it leads to English.
    const AppLanguage stored = L10n::language();
    for (AppLanguage language : allAppLanguages) {
        kit::MenuModel::Item item;
        // "English" is not translated, so it reads the same in whichever language is shown; any
        // value besides the two named languages is listed as following the system.
        item.title = language == AppLanguage::english   ? "English"
                     : language == AppLanguage::chinese ? L10n::text("简体中文")
                                                        : L10n::text("跟随系统");
        item.perform = [language] { AppLocalization::shared().setLanguage(language); };
        item.enabled = ready;
        item.on = language == stored;
        languages->add(std::move(item));
    }
    auto languageRow = row("语言 / Language", "", "globe", DazirHue::camera, {}, ready);
    languageRow.submenu = languages;
    menu.add(std::move(languageRow));

    menu.addSeparator();
    // The gift card comes with its own presenter; until one is handed over the row stays out.
    if (context.showGiftCard) {
        menu.add(row(L10n::text("一份礼物"), "", "gift.fill", DazirHue::gift,
                     actions.item(Gate::revealFirst, context.showGiftCard), ready));
    }
    // This row and the quit row stay even without a handler and then do nothing, whereas the gift
    // row is left out.
    menu.add(row(L10n::text("关于Sorelle"), "", "info", DazirHue::settings,
                 actions.item(Gate::direct, orNothing(context.showAbout)), ready));
    menu.add(row(L10n::text("退出Sorelle"), "q", "power", DazirHue::settings,
                 actions.item(Gate::direct, orNothing(context.requestQuit)), ready));
}

} // namespace velmora
