/*
 * Builds the phase and language menus in the main menu bar, keeps their titles and enabled states
 * current, and runs their commands from a click or a key press. One table of entries drives
 * building, refreshing and key matching, and each command has one enabling test and one action.
 * `install()` must run before `refresh()` has any effect. Most phase commands pass through the
 * sheet gate with a reveal of the main window, while pausing, hiding the interface and resetting
 * the view act at once. Hiding applications records process IDs so that showing them later touches
 * no others.
 */
#include "velmora/menubar/WorldCommands.hpp"

#include "kit/desktop/Workspace.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/records/WrittenBy.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/menubar/MenuSheetGate.hpp"
#include "velmora/menubar/WorldCommandState.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace velmora {

using tessavin::SessionEngine;
using tessavin::SessionPhase;

namespace {

// A new value needs a row in `phaseEntries()`, a test in `phaseEntryEnabled()` and a case in
// `runPhaseEntry()`.
enum class Command {
    start,
    rest,
    pauseResume,
    endRest,
    wrapUp,
    reset,
    hideInterface,
    resetView,
    lab,
    review
};

// The default, `Key::other`, means that there is no shortcut. `character` must be lower case,
// because `matches()` lowers the typed letter before comparing.
struct Shortcut {
    kit::Key key = kit::Key::other;
    char character = 0;
    kit::Modifiers modifiers{};
};

constexpr kit::Modifiers ctrl{.command = true};
constexpr kit::Modifiers ctrlShift{.command = true, .shift = true};
constexpr kit::Modifiers ctrlAlt{.command = true, .option = true};

// Modifiers must be equal, not merely included: H with Ctrl, Ctrl+Shift and Ctrl+Alt are three
// different commands. Repeats are refused, so holding a key down does not toggle something again
// and again.
bool matches(const kit::KeyEvent& event, const Shortcut& shortcut)
{
    if (shortcut.key == kit::Key::other || event.modifiers != shortcut.modifiers || event.isRepeat) {
        return false;
    }
    if (shortcut.key != kit::Key::character) {
        return event.key == shortcut.key;
    }
    // With Shift held the text may arrive as "H"; lowered to "h" it still matches the Ctrl+Shift+H
    // entry. The cast keeps a negative `char` out of `tolower`, where it would be undefined.
    return event.key == kit::Key::character && event.text.size() == 1 &&
           std::tolower(static_cast<unsigned char>(event.text[0])) == shortcut.character;
}

// The application menu's items by action name, with the keys they answer.
struct ApplicationEntry {
    const char* action;
    Shortcut shortcut;
};

constexpr std::array<ApplicationEntry, 6> applicationEntries{{
    {"orderFrontStandardAboutPanel:", {}},
    {"showSettings:", {kit::Key::character, ',', ctrl}},
    {"hide:", {kit::Key::character, 'h', ctrl}},
    {"hideOtherApplications:", {kit::Key::character, 'h', ctrlAlt}},
    {"unhideAllApplications:", {}},
    {"terminate:", {kit::Key::character, 'q', ctrl}},
}};

// Followed by the language's name to form the item's action; `refresh()` cuts this prefix off
// again to learn which language an item stands for.
constexpr const char* languageAction = "velmora.language.";
// The phase menu is named for what it holds: the application menu beside it already carries the
// program's name, and two menus of one name would tell a person nothing.
constexpr const char* phaseMenuTitle = "专注与休息";

} // namespace

// `shortcutText` is only what the menu displays, while `shortcut` is what `handleKey()` matches,
// so the two must be changed together.
struct WorldCommands::PhaseEntry {
    Command command;
    const char* title;
    const char* action;
    const char* shortcutText;
    Shortcut shortcut;
};

const std::vector<WorldCommands::PhaseEntry>& WorldCommands::phaseEntries()
{
    // The order here is the order in the menu. The menu's closures keep pointers to these entries,
    // which stay valid because the vector is static and constant.
    static const std::vector<PhaseEntry> entries{
        {Command::start, "开始一轮", "velmora.startRound", "Ctrl+Return", {kit::Key::enter, 0, ctrl}},
        {Command::rest, "先休息一会儿", "velmora.restFirst", "", {}},
        {Command::pauseResume, "暂停 / 继续", "velmora.pauseOrResume", "", {}},
        {Command::endRest, "提前结束休息", "velmora.endRestEarly", "", {}},
        {Command::wrapUp, "收尾并休息…", "velmora.wrapUp", "", {}},
        {Command::reset, "重新安顿", "velmora.resettle", "", {}},
        {Command::hideInterface,
         "只看世界",
         "velmora.toggleInterface",
         "Ctrl+Shift+H",
         {kit::Key::character, 'h', ctrlShift}},
        {Command::resetView, "复位视角", "velmora.resetView", "Ctrl+0", {kit::Key::character, '0', ctrl}},
        {Command::lab, "实验室", "velmora.lab", "Ctrl+L", {kit::Key::character, 'l', ctrl}},
        {Command::review, "今日回顾", "velmora.review", "", {}},
    };
    return entries;
}

WorldCommands::WorldCommands(Environment environment) : environment_(std::move(environment))
{
}

void WorldCommands::install()
{
    // A second call would add both menus and both subscriptions again.
    if (phaseMenu_) {
        return;
    }
    buildPhaseMenu();
    buildLanguageMenu();
    // Both menus exist before the first subscription, since `refresh()` reads `languageMenu_`
    // without a test once `phaseMenu_` is set.
    subscriptions_.push_back(environment_.state->subscribe([this](const auto&) { refresh(); }));
    subscriptions_.push_back(AppLocalization::appLanguageChanged().subscribe([this] { refresh(); }));
    refresh();
}

void WorldCommands::buildPhaseMenu()
{
    kit::MainMenu& bar = *environment_.menu;
    phaseMenu_ = kit::MainMenu::makeMenu(L10n::text(phaseMenuTitle));
    for (const PhaseEntry& entry : phaseEntries()) {
        if (entry.command == Command::hideInterface) {
            // The divider between the phase actions and the view's own.
            bar.addItem(*phaseMenu_, {"", "separator:", "", nullptr, {}, false});
        }
        const PhaseEntry* held = &entry;
        bar.addItem(*phaseMenu_,
                    {L10n::text(entry.title), entry.action, entry.shortcutText, nullptr, [this, held] {
                         // Tested again at the click, because the item's enabled state dates from
                         // the last `refresh()` and the model may have moved on since.
                         if (phaseEntryEnabled(*held)) {
                             runPhaseEntry(*held);
                         }
                     }});
    }
    bar.addItem(bar.root(), {phaseMenu_->title, "", "", phaseMenu_, {}});
}

void WorldCommands::buildLanguageMenu()
{
    kit::MainMenu& bar = *environment_.menu;
    languageMenu_ = kit::MainMenu::makeMenu("语言 / Language");
    for (AppLanguage language : {AppLanguage::system, AppLanguage::chinese, AppLanguage::english}) {
        // The title stays empty here; the `refresh()` at the end of `install()` fills it in.
        bar.addItem(*languageMenu_,
                    {"", languageAction + std::string(toString(language)), "", nullptr, [this, language] {
                         if (ready()) {
                             AppLocalization::shared().setLanguage(language);
                         }
                     }});
    }
    bar.addItem(bar.root(), {languageMenu_->title, "", "", languageMenu_, {}});
}

bool WorldCommands::ready() const
{
    return !environment_.model->isPreparingToExit;
}

bool WorldCommands::phaseEntryEnabled(const PhaseEntry& entry) const
{
    const AppModel& model = *environment_.model;
    if (!ready()) {
        return false;
    }
    const SessionPhase phase = model.snapshot.get().phase;
    switch (entry.command) {
    case Command::start:
        return model.canStart();
    case Command::rest:
        return model.canBeginRecovery();
    case Command::pauseResume:
        return model.isRunning() || phase == SessionPhase::paused;
    // These two answers come from the observed state because they look through a pause: a paused
    // rest can still be ended early, though the model's phase is then paused.
    case Command::endRest:
        return environment_.state->value().canEndRest;
    case Command::wrapUp:
        return environment_.state->value().canWrapUp;
    case Command::reset:
        return std::ranges::find(SessionEngine::resettablePhases, phase) !=
               SessionEngine::resettablePhases.end();
    case Command::lab:
        return environment_.labAvailable;
    case Command::hideInterface:
    case Command::resetView:
    case Command::review:
        return true;
    }
    return false;
}

// Does not test whether the entry is enabled; both callers do that first.
void WorldCommands::runPhaseEntry(const PhaseEntry& entry)
{
    const std::shared_ptr<AppModel> model = environment_.model;
    const auto& reveal = environment_.revealWorld;
    switch (entry.command) {
    case Command::start:
        // The gate may park the action until a sheet closes, so the closure holds the model itself
        // and not a reference to it.
        MenuSheetGate::revealFirst(
            *model, [model] { model->openIntention(std::nullopt, std::nullopt, std::nullopt); }, reveal);
        return;
    case Command::rest:
        MenuSheetGate::revealFirst(
            *model, [model] { model->showRecovery = true; }, reveal);
        return;
    case Command::pauseResume:
        togglePause();
        return;
    case Command::endRest:
        MenuSheetGate::revealFirst(
            *model, [this] { endRestEarly(); }, reveal);
        return;
    case Command::wrapUp:
        MenuSheetGate::revealFirst(
            *model, [model] { model->showWrapUp = true; }, reveal);
        return;
    case Command::reset:
        MenuSheetGate::revealFirst(
            *model, [model] { model->reset(); }, reveal);
        return;
    case Command::hideInterface:
        model->hideInterface = !model->hideInterface;
        return;
    case Command::resetView:
        // Each reset gives the token a new value, so a reset is noticeable even when `zoom` is
        // already 0.
        model->cameraResetToken = model->cameraResetToken + 1;
        model->zoom = 0;
        return;
    case Command::lab:
        MenuSheetGate::revealFirst(
            *model,
            [model, uncover = environment_.uncoverWorld] {
                // A lab beneath a sheet the command took away is not hidden but brought to the user.
                const bool uncovered = uncover && uncover();
                // With the lab showing, a true `uncovered` keeps it showing, while a false one
                // hides it. With the lab hidden, either result shows it. Without an `uncoverWorld`
                // function the command is a plain toggle.
                model->showLab = uncovered || !model->showLab;
            },
            reveal);
        return;
    case Command::review:
        MenuSheetGate::openCheck(
            *model, model->showReview, [model] { model->openReview(); }, reveal);
        return;
    }
}

// One command serves both directions, and the phase at the moment of the call decides which. It
// does not pass the sheet gate, so an open sheet does not delay a pause.
void WorldCommands::togglePause()
{
    AppModel& model = *environment_.model;
    const kit::Date now = environment_.wallClock->now();
    const double uptime = environment_.uptimeClock->uptime();
    if (model.snapshot.get().phase == SessionPhase::paused) {
        model.mutableEngine().resume(now, uptime);
    } else {
        model.mutableEngine().pause(now, uptime);
    }
    // The engine is changed directly, so the model is told afterwards, once the new phase is in
    // place.
    model.changed();
}

void WorldCommands::endRestEarly()
{
    AppModel& model = *environment_.model;
    // The clocks are read when the action runs, so a parked choice ends the rest at its actual
    // time and not at the time of the click.
    model.mutableEngine().emergencyEndRest(environment_.wallClock->now(), environment_.uptimeClock->uptime());
    model.changed();
}

void WorldCommands::openSettings()
{
    const std::shared_ptr<AppModel> model = environment_.model;
    MenuSheetGate::openCheck(
        *model, model->showSettings, [model] { model->showSettings = true; }, environment_.revealWorld);
}

// True means that the action name is known, not that something happened: quitting and the settings
// are ignored during the exit but still count as handled. False leaves the name to the caller.
bool WorldCommands::perform(const std::string& action)
{
    if (action == "orderFrontStandardAboutPanel:") {
        if (environment_.showAbout) {
            environment_.showAbout();
        }
    } else if (action == "hide:") {
        hideOwnWindows();
    } else if (action == "hideOtherApplications:") {
        hideOtherApplications();
    } else if (action == "unhideAllApplications:") {
        showAllApplications();
    } else if (action == "terminate:") {
        if (ready() && environment_.requestQuit) {
            environment_.requestQuit();
        }
    } else if (action == "showSettings:") {
        if (ready()) {
            openSettings();
        }
    } else {
        return false;
    }
    return true;
}

// Application entries are tried before phase entries. The key of a disabled phase entry is still
// reported as handled, so Ctrl+Return does not fall through to other handlers when no round can
// start.
bool WorldCommands::handleKey(const kit::KeyEvent& event)
{
    for (const ApplicationEntry& entry : applicationEntries) {
        if (matches(event, entry.shortcut)) {
            return perform(entry.action);
        }
    }
    for (const PhaseEntry& entry : phaseEntries()) {
        if (matches(event, entry.shortcut)) {
            if (phaseEntryEnabled(entry)) {
                runPhaseEntry(entry);
            }
            return true;
        }
    }
    return false;
}

// X11 has no hiding of an application: its windows are iconified, and "显示全部" brings back exactly
// the processes these items iconified.
void WorldCommands::hideOwnWindows()
{
    kit::Workspace* workspace = environment_.workspace;
    // The ID is recorded only when hiding succeeded, so that showing all later does not bring up a
    // process these items left alone.
    if (workspace && workspace->hide(workspace->ownProcessID())) {
        hiddenProcesses_.insert(workspace->ownProcessID());
    }
}

void WorldCommands::hideOtherApplications()
{
    kit::Workspace* workspace = environment_.workspace;
    if (!workspace) {
        return;
    }
    const int own = workspace->ownProcessID();
    for (const auto& application : workspace->runningApplications()) {
        if (application.processID != own && workspace->hide(application.processID)) {
            hiddenProcesses_.insert(application.processID);
        }
    }
}

void WorldCommands::showAllApplications()
{
    kit::Workspace* workspace = environment_.workspace;
    if (!workspace) {
        return;
    }
    const int own = workspace->ownProcessID();
    // The set is emptied as the loop takes it over, so a second "显示全部" activates no other program
    // again. Processes that ended in the meantime are skipped.
    for (int processID : std::exchange(hiddenProcesses_, {})) {
        if (processID != own && workspace->isRunning(processID)) {
            workspace->activate(processID);
        }
    }
    // Ours last, so the program stays in front.
    if (environment_.revealWorld) {
        environment_.revealWorld();
    }
}

// Searches the whole bar, submenus included, and returns the first item with this action, or null.
// The pending list replaces recursion, and the submenu added last is searched first.
kit::MainMenu::Item* WorldCommands::item(const std::string& action) const
{
    std::vector<const kit::MainMenu::Menu*> pending{&environment_.menu->root()};
    while (!pending.empty()) {
        const kit::MainMenu::Menu* menu = pending.back();
        pending.pop_back();
        for (const auto& entry : menu->items) {
            if (entry->action == action) {
                return entry.get();
            }
            if (entry->submenu) {
                pending.push_back(entry->submenu.get());
            }
        }
    }
    return nullptr;
}

void WorldCommands::refresh()
{
    // Before `install()` there are no items to update.
    if (!phaseMenu_) {
        return;
    }
    const AppModel& model = *environment_.model;
    for (const PhaseEntry& entry : phaseEntries()) {
        // Used without a null test, because `buildPhaseMenu()` adds an item for each entry; an
        // entry left out of the menu would break this.
        kit::MainMenu::Item* shown = item(entry.action);
        const char* title =
            entry.command == Command::hideInterface && model.hideInterface ? "显示界面" : entry.title;
        shown->title = L10n::text(title);
        shown->enabled = phaseEntryEnabled(entry);
    }
    // The bar shows the title of the item that holds the menu: both change with the language.
    phaseMenu_->title = L10n::text(phaseMenuTitle);
    // The item is found by the menu it holds and not by its title, which is the very thing being
    // replaced. The language menu keeps its title, which is already in both languages.
    for (const auto& entry : environment_.menu->root().items) {
        if (entry->submenu == phaseMenu_) {
            entry->title = phaseMenu_->title;
        }
    }
    for (const auto& entry : languageMenu_->items) {
        // The prefix has 17 characters; what follows is the name that `buildLanguageMenu()`
        // appended.
        const auto language = parseAppLanguage(entry->action.substr(std::string_view(languageAction).size()));
        // Whatever is neither English nor Chinese gets the label for following the system.
        entry->title = language == AppLanguage::english   ? "English"
                       : language == AppLanguage::chinese ? L10n::text("简体中文")
                                                          : L10n::text("跟随系统");
        entry->enabled = ready();
    }
    // This item and the quit item are not built by this class, so either may be absent from the
    // bar.
    if (kit::MainMenu::Item* settings = item("showSettings:")) {
        settings->title = L10n::text("设置…");
        settings->enabled = ready();
    }
    if (kit::MainMenu::Item* quit = item("terminate:")) {
        quit->enabled = ready();
    }
    // Comes last, so the bar is notified once, with the titles and enabled states complete.
    environment_.menu->titlesChanged();
}

// Version "2.1" with build "40" would fill the Chinese pattern as "版本 2.1（40）".
kit::View WorldCommands::aboutPanel()
{
    using namespace kit;
    const auto& build = tessavin::WrittenBy::current();
    return VStack(HAlign::center, 10,
                  {Text(L10n::text("Sorelle")).font(Font::system(22, FontWeight::semibold)),
                   Text(L10n::format("版本 {0}（{1}）", build.appVersion, build.build))
                       .font(Font::system(12))
                       .foregroundColor(DazirTheme::muted())
                       .accessibilityIdentifier("aboutVersion")})
        .foregroundColor(DazirTheme::paper())
        .padding(28)
        .accessibilityIdentifier("aboutPanel");
}

} // namespace velmora
