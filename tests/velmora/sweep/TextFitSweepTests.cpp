// Every surface of the program, opened through the program's own assembly in both languages at the
// first window, a small one and the smallest the window takes, with a user's long own words in it: no
// text is cut short unless its view allows it, no Latin word breaks inside, no text meant for one line
// wraps, no two texts of one layer are drawn over each other, no control lies where no one can reach it.
#include "velmora/tools/ToolsHarness.hpp"

#include "SweepLanguage.hpp"
#include "velmora/headband/FakeMuseTransport.hpp"

#include "TestPaths.hpp"
#include "support/doubles/VirtualKeepsakeClock.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/LayoutFact.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/dashboard/WorldCaption.hpp"
#include "velmora/giftcard/AppGiftCardPresenter.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/program/SorelleProgram.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace velmora;

namespace {

using SweepHarness = tools_test::ToolsHarness;

struct SweepSize {
    const char* name;
    kit::Size size;
};
const SweepSize sweepSizes[] = {{"1360x860", {1360, 860}}, {"800x600", {800, 600}}, {"560x380", {560, 380}}};

struct SweepLanguage {
    const char* lang;
    const char* taskOne;
    const char* taskTwo;
    const char* roundTitle;
};
// A person's own words, as long as people write them.
const SweepLanguage sweepLanguages[] = {
    {"zh_CN.UTF-8", "整理季度报告里第三部分的数据图表，再发给团队里负责审核的同事",
     "回复关于下周产品发布会场地和时间安排的所有邮件", "写完季度报告的第一部分，并把图表整理好发给团队"},
    {"en_US.UTF-8", "Tidy the charts in part three of the quarterly report and send them to the reviewers",
     "Answer every email about next week's launch venue and schedule",
     "Finish the first part of the quarterly report and send the charts to the team"},
};

// One surface: how a person brings it up, and how it goes away again; where the way in can miss (a click
// on a view that is not there), what shows that it came up at all, so a miss is a fault and not a pass.
struct Surface {
    const char* name;
    std::function<void(SweepHarness&)> open;
    std::function<void(SweepHarness&)> close;
    std::function<std::optional<std::string>(SweepHarness&)> missing = {};
};

void settle(SweepHarness& h)
{
    // Sheets and panels slide and fade in: let every animation come to rest.
    h.advance(1.5);
}

std::function<void(SweepHarness&)> raise(ModelValue<bool> AppModel::*flag)
{
    return [flag](SweepHarness& h) { h.model().*flag = true; };
}
std::function<void(SweepHarness&)> lower(ModelValue<bool> AppModel::*flag)
{
    return [flag](SweepHarness& h) { h.model().*flag = false; };
}

void openStatusPanel(SweepHarness& h)
{
    h.host().pointerMoved({h.window().contentSize().width / 2, h.window().contentSize().height - 20});
    if (const auto status = h.find("shellStatusLine")) {
        h.click(*status);
    }
}

// Clicks the view that shows `source` in the interface's language, when it shows.
void clickText(SweepHarness& h, const char* source)
{
    if (const auto view = h.findText(L10n::text(source))) {
        h.click(*view);
    }
}

void pressEscape(SweepHarness& h)
{
    h.escape();
}

// Clicks the view `id` when it shows (some surfaces offer their way in only at some window sizes).
void clickView(SweepHarness& h, const char* id)
{
    if (const auto view = h.find(id)) {
        h.click(*view);
    }
}

// The tools panel's camera tile keeps the camera controls in the bottom bar at every window size.
void toggleCameraPin(SweepHarness& h)
{
    h.openTools();
    const std::string tile = L10n::text("视角");
    if (h.hasText(tile)) {
        h.clickText(tile);
    }
    if (h.panelOpen()) {
        h.escape();
    }
}

// The pinned camera controls beside the status line and its start, which the pointer's moving brings.
void showPinnedCameraControls(SweepHarness& h)
{
    toggleCameraPin(h);
    const kit::Size size = h.window().contentSize();
    h.host().pointerMoved({size.width / 2, size.height / 2});
    h.update();
}

// The help button of the pinned camera controls opens the card that explains the world's controls.
void openCameraHelp(SweepHarness& h)
{
    toggleCameraPin(h);
    clickView(h, "dazirCameraHelp");
}
void closeCameraHelp(SweepHarness& h)
{
    h.escape();
    toggleCameraPin(h);
}

// The record's warning pill stands in the bottom bar while the record cannot be written; a click on
// it raises the alert that says why.
void openStorageAlert(SweepHarness& h)
{
    h.model().storageError = std::string(L10n::text("记录尚未保存"));
    settle(h);
    clickText(h, "记录尚未保存");
}
void closeStorageAlert(SweepHarness& h)
{
    h.escape();
    h.model().storageError = std::nullopt;
}

// The collection as its sample fills it, with the three-dimensional preview of its first card open.
void openPreviewDetail(SweepHarness& h)
{
    auto& collection = h.program->collection();
    collection.showSyntheticSample("", records_test::calendarIn("Europe/Berlin"), h.clock->now());
    collection.isOpen.set(true);
    settle(h);
    for (const auto& view : h.host().findAll(kit::ViewQuery::byRole(kit::Role::button))) {
        if (view.identifier.rfind("collectionPreview-", 0) == 0) {
            h.host().scrollIntoView(view.key);
            h.update();
            clickView(h, view.identifier.c_str());
            return;
        }
    }
}

// The lab's overview page, picked as a person picks it: its segment, or in a narrow sheet the item of the
// pop-up menu the segments give way to.
void openLabOverview(SweepHarness& h)
{
    h.model().setShowConsole(true);
    settle(h);
    if (!h.findText(L10n::text("状态总览"))) {
        clickView(h, "museLabPages");
        settle(h);
    }
    clickText(h, "状态总览");
    settle(h);
}

// An info line's symbol: an image whose help is the explanation it stands for.
bool isInfoSymbol(const kit::ViewInfo& view)
{
    return view.role == kit::Role::image && !view.help.empty() && view.label == view.help;
}

// The first info symbol of the lab panel that lies in its sight.
std::optional<kit::ViewInfo> labInfoSymbol(SweepHarness& h)
{
    const auto panel = h.find("labPanel");
    if (!panel) {
        return std::nullopt;
    }
    for (const auto& view : h.host().inspect()) {
        if (isInfoSymbol(view) && panel->frame.contains(view.frame.center())) {
            return view;
        }
    }
    return std::nullopt;
}

void hoverLabInfo(SweepHarness& h)
{
    h.model().showLab = true;
    settle(h);
    for (const auto& view : h.host().inspect()) {
        if (isInfoSymbol(view)) {
            h.host().scrollIntoView(view.key);
            h.update();
            break;
        }
    }
    if (const auto symbol = labInfoSymbol(h)) {
        h.host().pointerMoved(symbol->frame.center());
        h.update();
    }
}

// Clicks the control inside the view `id` (a picker's pop-up button beside its title), when it shows.
void clickButtonIn(SweepHarness& h, const char* id)
{
    const auto outer = h.find(id);
    if (!outer) {
        return;
    }
    h.host().scrollIntoView(outer->key);
    h.update();
    const auto moved = h.find(id);
    for (const auto& button : h.host().findAll(kit::ViewQuery::byRole(kit::Role::button))) {
        if (moved && moved->frame.contains(button.frame.center())) {
            h.click(button);
            return;
        }
    }
}

// The lab panel with the world following the EEG, chosen from the world response's pop-up as a person
// chooses it: the eye-dimming choice and its line come with it. The source details are opened below.
void openLabWithEEGWorldResponse(SweepHarness& h)
{
    h.model().showLab = true;
    settle(h);
    clickButtonIn(h, "worldInputPolicy");
    settle(h);
    const bool en = L10n::resolvedLanguage() == "en";
    const auto shown = h.host().findAll(kit::ViewQuery::byText(en ? "EEG · Experimental" : "EEG · 实验"));
    if (!shown.empty()) {
        h.click(shown.back());
    }
    settle(h);
    if (const auto details = h.find("worldSourceDetails")) {
        h.host().scrollIntoView(details->key);
        h.update();
        // Closed, the group is its header row alone.
        h.click(*h.find("worldSourceDetails"));
        settle(h);
    }
    if (const auto dim = h.find("eyeDimScope")) {
        h.host().scrollIntoView(dim->key);
        h.update();
    }
}

void closeLabWithEEGWorldResponse(SweepHarness& h)
{
    h.model().worldInputPolicy = tessavin::WorldInputPolicy::natural;
    h.model().showLab = false;
}

// The footprints sheet with the keepsake the finished round brought, its section brought into sight.
void openFootprintsKeepsakes(SweepHarness& h)
{
    h.program->keepsakes().waitForKeeperCalls();
    h.model().showFootprints = true;
    settle(h);
    // In a low window the sheet scrolls: the wheel brings the section's first row into sight, as a person
    // scrolls to it.
    const kit::Size window = h.window().contentSize();
    for (int step = 0; step < 40; ++step) {
        const auto title = h.findText(L10n::text("心海信物"));
        if (!title) {
            break;
        }
        // The returning panel has a go-see of its own: the sheet's is on the row under the title.
        double rowEnd = 0;
        for (const auto& button : h.host().findAll(kit::ViewQuery::byIdentifier("keepsakeGoSee"))) {
            if (button.frame.y > title->frame.y) {
                rowEnd = std::max(rowEnd, button.frame.maxY());
            }
        }
        // Into the middle of the window, clear of the bottom bar that lies over a low window's sheet.
        if (rowEnd <= window.height * 0.6) {
            break;
        }
        h.host().scrolled(kit::Point{window.width / 2, window.height / 2}, 0, 40);
        h.update();
    }
}

// The sea collection with the round's keepsake, moved to its keepsakes by the section bar, as a person
// moves there.
void openCollectionKeepsakes(SweepHarness& h)
{
    h.program->keepsakes().waitForKeeperCalls();
    h.program->collection().isOpen.set(true);
    settle(h);
    clickView(h, "collectionSection-keepsakes");
    settle(h);
}

// The window's surfaces while no round runs, then the ones a round brings.
std::vector<Surface> idleSurfaces()
{
    return {
        {"window", [](SweepHarness&) {}, [](SweepHarness&) {}},
        {"status panel", openStatusPanel, pressEscape},
        {"intent sheet", raise(&AppModel::showIntent), lower(&AppModel::showIntent)},
        {"settings sheet", raise(&AppModel::showSettings), lower(&AppModel::showSettings)},
        {"footprints sheet", raise(&AppModel::showFootprints), lower(&AppModel::showFootprints)},
        {"review sheet", raise(&AppModel::showReview), lower(&AppModel::showReview)},
        {"lab panel", raise(&AppModel::showLab), lower(&AppModel::showLab)},
        {"lab panel following the EEG", openLabWithEEGWorldResponse, closeLabWithEEGWorldResponse,
         [](SweepHarness& h) -> std::optional<std::string> {
             if (!h.find("eyeDimScope")) {
                 return std::string("choosing the EEG as the world's response shows no eye-dimming choice");
             }
             if (!h.find("worldPreviewFault") && !h.find("worldInputPreview")) {
                 return std::string("the source details did not open");
             }
             return std::nullopt;
         }},
        {"sensor lab sheet", [](SweepHarness& h) { h.model().setShowConsole(true); },
         [](SweepHarness& h) { h.model().setShowConsole(false); }},
        {"sensor lab overview", openLabOverview, [](SweepHarness& h) { h.model().setShowConsole(false); },
         [](SweepHarness& h) -> std::optional<std::string> {
             if (h.find("eegArrival")) {
                 return std::nullopt;
             }
             return std::string("the lab's overview page is not shown");
         }},
        {"review sheet written in full",
         [](SweepHarness& h) {
             h.model().showReview = true;
             settle(h);
             clickText(h, "多写一点（可选）");
         },
         lower(&AppModel::showReview)},
        {"tools panel", [](SweepHarness& h) { h.openTools(); }, pressEscape},
        {"collection sheet", [](SweepHarness& h) { h.program->collection().isOpen.set(true); },
         [](SweepHarness& h) { h.program->collection().isOpen.set(false); }},
        {"gift card", [](SweepHarness& h) { h.program->giftCard().present(); }, pressEscape},
        {"recovery sheet", raise(&AppModel::showRecovery), lower(&AppModel::showRecovery)},
        // The lab explains itself in its info lines: a short line, and the long one in the help of the info
        // symbol beside it, shown where the pointer rests; the lab has no explanation button of its own.
        {"lab explanation", hoverLabInfo, lower(&AppModel::showLab),
         [](SweepHarness& h) -> std::optional<std::string> {
             const auto symbol = labInfoSymbol(h);
             if (!symbol) {
                 return std::string("no info line in the lab panel");
             }
             if (h.host().tooltipAt(symbol->frame.center()) != symbol->help) {
                 return std::string("the pointer on the info symbol brings no explanation");
             }
             return std::nullopt;
         }},
        {"restore list",
         [](SweepHarness& h) {
             h.model().showSettings = true;
             settle(h);
             clickView(h, "restoreDailySnapshot");
         },
         [](SweepHarness& h) {
             pressEscape(h);
             h.model().showSettings = false;
         }},
        {"EEG panel", [](SweepHarness& h) { clickView(h, "eegModeButton"); }, pressEscape},
        {"pinned camera controls", showPinnedCameraControls, toggleCameraPin},
        {"camera help", openCameraHelp, closeCameraHelp},
        {"storage alert", openStorageAlert, closeStorageAlert},
    };
}

std::vector<Surface> roundSurfaces()
{
    return {
        {"working window", [](SweepHarness&) {}, [](SweepHarness&) {}},
        {"working status panel", openStatusPanel, pressEscape},
        {"wrap-up sheet", raise(&AppModel::showWrapUp), lower(&AppModel::showWrapUp)},
        // The rest's cover stays while the rest lasts; the returning panel follows it.
        {"rest cover", [](SweepHarness& h) { h.model().rest(); }, [](SweepHarness&) {}},
        {"returning window", [](SweepHarness& h) { h.advance(20 * 60); }, [](SweepHarness&) {}},
        {"footprints keepsakes", openFootprintsKeepsakes, lower(&AppModel::showFootprints),
         [](SweepHarness& h) -> std::optional<std::string> {
             if (h.findText(L10n::text("心海信物"))) {
                 return std::nullopt;
             }
             return std::string("no keepsake section in the footprints sheet");
         }},
        {"collection keepsakes", openCollectionKeepsakes,
         [](SweepHarness& h) { h.program->collection().isOpen.set(false); },
         [](SweepHarness& h) -> std::optional<std::string> {
             const auto section = h.find("collectionKeepsakes");
             const kit::Size window = h.window().contentSize();
             if (!section || section->frame.y >= window.height || section->frame.maxY() <= 0) {
                 return std::string("the collection's keepsakes are not in sight");
             }
             return std::nullopt;
         }},
        // Last: the sample stays in the collection for the rest of the run.
        {"preview detail", openPreviewDetail,
         [](SweepHarness& h) {
             pressEscape(h);
             h.program->collection().isOpen.set(false);
         }},
    };
}

// What every shown window of the program does not show as written, one line each, faults only.
std::vector<std::string> faultsShown(SweepHarness& h)
{
    h.update();
    std::set<std::string> seen;
    std::vector<std::string> out;
    for (kit::Window* window : h.app->registry().visible()) {
        for (const auto& fact : window->host().layoutFacts()) {
            if (fact.isFault() && seen.insert(fact.describe()).second) {
                out.push_back(fact.describe());
            }
        }
    }
    return out;
}

// What the windows do not show as written, and each text out of the interface's language, one line each
// and each line once.
std::vector<std::string> faultsAndWordsShown(SweepHarness& h, const std::vector<std::string>& ownWords = {})
{
    std::vector<std::string> out = faultsShown(h);
    for (auto& text : sweep_test::wordsOutOfLanguage(h, ownWords)) {
        out.push_back(std::move(text));
    }
    return out;
}

void addTask(SweepHarness& h, const std::string& text)
{
    const auto field = h.host().find(kit::ViewQuery::byRole(kit::Role::textField));
    if (!field) {
        return;
    }
    h.click(*field);
    h.host().insertText(text);
    h.host().keyPressed(kit::KeyEvent(kit::Key::enter));
    h.update();
}

// Starts a round the way a person does: the intent sheet, a long title typed in, its confirm.
bool startRound(SweepHarness& h, const std::string& title)
{
    h.model().showIntent = true;
    h.update();
    if (!h.find("intentTitle")) {
        return false;
    }
    h.type("intentTitle", title);
    auto confirm = h.find("confirmStart");
    if (!confirm) {
        return false;
    }
    // In a low window the sheet scrolls: the button is brought into sight first, as a person scrolls.
    h.host().scrollIntoView(confirm->key);
    confirm = h.find("confirmStart");
    h.click(*confirm);
    return h.model().snapshot.get().phase == tessavin::SessionPhase::working;
}

// The window as the sweep saw it, for a person to compare with the facts.
void keepPicture(SweepHarness& h, const std::string& name)
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "text-fit";
    std::filesystem::create_directories(folder);
    std::string file = name;
    for (char& c : file) {
        if (c == ' ') {
            c = '-';
        }
    }
    if (const auto image = h.window().render(1)) {
        kit::Graphics::writePNG(*image, (folder / (file + ".png")).string());
    }
}

struct SweepResult {
    std::vector<std::string> lines;    // "<language> <size> <surface>: <fact>"
    std::vector<std::string> ownWords; // the user's, which stand in any language
};

// The sweep's faults, one line each, as the failure reads them.
void expectNoFaults(const SweepResult& result)
{
    std::string report;
    for (const auto& line : result.lines) {
        report += line + "\n";
    }
    EXPECT_TRUE(result.lines.empty()) << result.lines.size() << " faults:\n" << report;
}

void sweep(SweepHarness& h, const std::string& where, const std::vector<Surface>& surfaces,
           SweepResult& result)
{
    for (const Surface& surface : surfaces) {
        surface.open(h);
        // A transition starts at the first drawing that holds it: unless drawn once before the animations
        // run, a card that fades in (the gift card) is still unseen in the picture.
        h.window().render(1);
        settle(h);
        keepPicture(h, where + " " + surface.name);
        if (surface.missing) {
            if (const auto why = surface.missing(h)) {
                result.lines.push_back(where + " " + surface.name + ": did not open: " + *why);
            }
        }
        for (const auto& fault : faultsAndWordsShown(h, result.ownWords)) {
            result.lines.push_back(where + " " + surface.name + ": " + fault);
        }
        surface.close(h);
        settle(h);
    }
}

// The places one surface holds past its first sight, each brought up as a person brings it up: every
// section of the settings sheet, scrolled to with the wheel, and each page of the sensor lab.
void sweepSettingsSections(SweepHarness& h, const std::string& where, SweepResult& result)
{
    // With the developer's tools on, as a person turned them on before, the aurora group is there too, and
    // it is opened as the wheel brings it into sight.
    h.model().developerToolsVisible = true;
    h.model().showSettings = true;
    settle(h);
    bool auroraOpened = false;
    const auto scroll = h.find("settingsScroll");
    if (!scroll) {
        result.lines.push_back(where + " settings sheet: did not open");
        h.model().showSettings = false;
        settle(h);
        return;
    }
    // A page less a line at a time, as a person reads down; every step shows where the bar and the fade are.
    const double step = std::max(40.0, scroll->frame.height - 40);
    std::set<std::string> told;
    for (int page = 0; page < 60; ++page) {
        keepPicture(h, where + " settings sheet page " + std::to_string(page));
        for (const auto& fault : faultsAndWordsShown(h)) {
            if (told.insert(fault).second) {
                result.lines.push_back(where + " settings sheet page " + std::to_string(page) + ": " + fault);
            }
        }
        if (const auto aurora = h.find("auroraTuning");
            !auroraOpened && aurora && aurora->frame.maxY() <= scroll->frame.maxY()) {
            h.click(*aurora);
            settle(h);
            auroraOpened = true;
        }
        // A view of a lower section, to see the wheel move the sheet: once it stands still, the end shows.
        const auto before = h.find("reducedMotion");
        h.host().scrolled(scroll->frame.center(), 0, step);
        h.update();
        const auto after = h.find("reducedMotion");
        if (!before || !after || std::abs(after->frame.y - before->frame.y) < 0.5) {
            break;
        }
    }
    h.model().showSettings = false;
    h.model().developerToolsVisible = false;
    settle(h);
}

// Picks a page of the sensor lab as a person does: its segment, or where the segments give way to a pop-up
// menu, that menu's item.
void pickLabPage(SweepHarness& h, const std::string& page)
{
    const bool segmented = h.findText(L10n::text("信号链路")) && h.findText(L10n::text("闭眼与光"));
    if (!segmented) {
        clickView(h, "museLabPages");
        settle(h);
    }
    const auto shown = h.host().findAll(kit::ViewQuery::byText(page));
    if (!shown.empty()) {
        h.click(shown.back());
    }
    settle(h);
}

// The lab's offer to use the real headband, clicked as a person clicks it: in a narrow sheet the lab's
// left column follows the page, and the wheel brings its button up first.
void enableRealMuse(SweepHarness& h)
{
    if (const auto enable = h.findText(L10n::text("启用真实 Muse"))) {
        h.host().scrollIntoView(enable->key);
        h.update();
    }
    clickText(h, "启用真实 Muse");
    settle(h);
}

// Each page of the sensor lab, first as it opens with no headband in use, then with the real headband
// enabled, where the connection card shows its search and, with no bridge on this computer, says so.
void sweepLabPages(SweepHarness& h, const std::string& where, SweepResult& result)
{
    h.model().setShowConsole(true);
    settle(h);
    for (const bool enabled : {false, true}) {
        if (enabled) {
            enableRealMuse(h);
            if (!h.findText(L10n::text("扫描 Muse"))) {
                result.lines.push_back(where +
                                       " sensor lab: enabling the real Muse shows no connection card");
            }
        }
        for (const char* page : {"状态总览", "运动与光学", "训练", "记录", "闭眼与光", "信号链路"}) {
            const std::string name =
                where + " sensor lab " + (enabled ? "with Muse " : "") + L10n::text(page);
            pickLabPage(h, L10n::text(page));
            keepPicture(h, name);
            for (const auto& fault : faultsAndWordsShown(h)) {
                result.lines.push_back(name + ": " + fault);
            }
        }
    }
    h.model().setShowConsole(false);
    settle(h);
}

// The headband's bridge stands in for the process the program starts: the test says what it "wrote".
struct BridgeSlot {
    testing_support::FakeMuseTransport* transport = nullptr;
};

struct BridgeSweepHarness : BridgeSlot, SweepHarness {
    explicit BridgeSweepHarness(const char* lang)
        : SweepHarness(lang, [slot = static_cast<BridgeSlot*>(this)](SorelleServices& services) {
              services.headbandTransport = [slot] {
                  auto made = std::make_unique<testing_support::FakeMuseTransport>();
                  slot->transport = made.get();
                  return made;
              };
          })
    {
    }
    void deliver(tessavin::RuriRirideEvent event)
    {
        transport->queued.push_back(std::move(event));
        advance(0.5);
    }
};

tessavin::RuriRirideEvent bridgeEvent(const char* kind, const std::string& state = {},
                                      std::vector<tessavin::MuseDevice> devices = {})
{
    tessavin::RuriRirideEvent event(kind);
    if (!state.empty()) {
        event.state = state;
    }
    event.devices = std::move(devices);
    return event;
}

// The connection card in each state a person meets, in the sensor lab's overview: the search with no
// headband found yet, a headband found, connecting, connected with its readings, and disconnected.
void sweepConnectionStates(BridgeSweepHarness& h, const std::string& where, SweepResult& result)
{
    h.model().setShowConsole(true);
    settle(h);
    enableRealMuse(h);
    pickLabPage(h, L10n::text("状态总览"));
    if (!h.transport || !h.transport->running) {
        result.lines.push_back(where + " connection card: enabling the real Muse starts no bridge");
        h.model().setShowConsole(false);
        return;
    }
    const std::vector<tessavin::MuseDevice> found{{"A1", "Muse-0A1F", -60, std::nullopt}};
    const std::pair<const char*, tessavin::RuriRirideEvent> states[] = {
        {"scanning", bridgeEvent("status", "scanning")},
        {"found", bridgeEvent("devices", {}, found)},
        {"connecting", bridgeEvent("status", "connecting")},
        {"connected", bridgeEvent("status", "connected")},
        {"disconnected", bridgeEvent("status", "disconnected")},
    };
    for (const auto& [state, event] : states) {
        // A person picks the found headband before the bridge connects it.
        if (std::string(state) == "connecting") {
            for (const auto& button : h.host().findAll(kit::ViewQuery::byRole(kit::Role::button))) {
                if (button.text.find("Muse-0A1F") != std::string::npos) {
                    h.host().scrollIntoView(button.key);
                    h.update();
                    clickText(h, "连接");
                    break;
                }
            }
        }
        h.deliver(event);
        settle(h);
        const std::string name = where + " connection card " + state;
        keepPicture(h, name);
        for (const auto& fault : faultsAndWordsShown(h)) {
            result.lines.push_back(name + ": " + fault);
        }
    }
    h.model().setShowConsole(false);
    settle(h);
}

} // namespace

TEST(TextFitSweep, EveryConnectionCardStateShowsItsTextsWhole)
{
    SweepResult result;
    for (const SweepLanguage& language : sweepLanguages) {
        for (const SweepSize& size : sweepSizes) {
            BridgeSweepHarness h(language.lang);
            h.resize(size.size);
            sweepConnectionStates(h, std::string(language.lang).substr(0, 2) + " " + size.name, result);
        }
    }
    expectNoFaults(result);
}

TEST(TextFitSweep, EverySettingsSectionAndLabPageShowsItsTextsWhole)
{
    SweepResult result;
    for (const SweepLanguage& language : sweepLanguages) {
        for (const SweepSize& size : sweepSizes) {
            SweepHarness h(language.lang);
            h.resize(size.size);
            const std::string where = std::string(language.lang).substr(0, 2) + " " + size.name;
            sweepSettingsSections(h, where, result);
            sweepLabPages(h, where, result);
        }
    }
    expectNoFaults(result);
}

TEST(TextFitSweep, EverySurfaceShowsItsTextsWholeAndItsControlsInReach)
{
    SweepResult result;
    for (const SweepLanguage& language : sweepLanguages) {
        result.ownWords = {language.taskOne, language.taskTwo, language.roundTitle};
        for (const SweepSize& size : sweepSizes) {
            // The keeper's waits end at once, so the round's keepsake is there when the round comes back.
            SweepHarness h(language.lang, [](SorelleServices& s) {
                s.keepsakeClock = std::make_shared<testing_support::VirtualKeepsakeClock>(s.wallClock->now());
            });
            h.resize(size.size);
            openStatusPanel(h);
            addTask(h, language.taskOne);
            addTask(h, language.taskTwo);
            pressEscape(h);
            settle(h);
            const std::string where = std::string(language.lang).substr(0, 2) + " " + size.name;
            sweep(h, where, idleSurfaces(), result);
            if (!startRound(h, language.roundTitle)) {
                result.lines.push_back(where + ": the intent sheet's confirm does not start the round");
                continue;
            }
            settle(h);
            sweep(h, where, roundSurfaces(), result);
        }
    }
    expectNoFaults(result);
}

// At the smallest window the collection sheet fits itself to the room the window's sheet fitting gives
// it: nothing scrolls, no bar shows, and the footer's line is whole.
TEST(TextFitSweep, TheCompactCollectionSheetFitsItsWindowWithoutScrolling)
{
    SweepHarness h("zh_CN.UTF-8");
    h.resize({560, 380});
    h.program->collection().isOpen.set(true);
    settle(h);
    const auto sheet = h.find("collectionSheet");
    const auto fit = h.find("fitsShellWindow");
    ASSERT_TRUE(sheet && fit);
    EXPECT_LE(sheet->frame.height, fit->frame.height + 0.5) << "the fitting scrolls the sheet";
}

// The lab panel taller than the room between the header and the bottom bar scrolls inside a card whose
// corners stay round where the scrolling ends: cut straight across there, it reads as sliced off by the
// bar below.
TEST(TextFitSweep, TheLabPanelKeepsItsRoundCornersWhereItsScrollingEnds)
{
    for (const SweepSize& size : sweepSizes) {
        for (const bool besideThePanel : {false, true}) {
            SweepHarness h("zh_CN.UTF-8");
            h.resize(size.size);
            if (besideThePanel) {
                openStatusPanel(h);
            }
            h.model().showLab = true;
            settle(h);
            const auto panel = h.find("labPanel");
            if (!panel && besideThePanel) {
                continue; // a compact window shows the lab in place of the open panel
            }
            ASSERT_TRUE(panel) << size.name;
            const auto image = h.window().render(1);
            ASSERT_TRUE(image);
            const kit::Rect f = panel->frame;
            // The very corner, the window just beside it, and the panel's own bottom edge past its curve.
            const kit::Color corner = image->pixelAt(f.x + 1.5, f.maxY() - 1.5);
            const kit::Color beside = image->pixelAt(f.x - 3, f.maxY() - 1.5);
            const kit::Color edge = image->pixelAt(f.x + 40, f.maxY() - 1.5);
            const auto distance = [](kit::Color a, kit::Color b) {
                return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
            };
            EXPECT_LT(distance(corner, beside), distance(corner, edge))
                << size.name << ": the panel's bottom corner is drawn " << kit_harness::describe(corner)
                << ", the window beside it " << kit_harness::describe(beside) << ", the panel's edge "
                << kit_harness::describe(edge) << (besideThePanel ? " (beside the open panel)" : "");
        }
    }
}

// The lab's close button stands at the card's top corner and lies over nothing the card holds, at rest
// or scrolled down a line at a time: fixed over the scrolling card, it covered the signal source's choice
// and every row that passed under it.
TEST(TextFitSweep, TheLabsCloseButtonLiesOverNothingInTheLab)
{
    std::vector<std::string> faults;
    for (const SweepLanguage& language : sweepLanguages) {
        for (const SweepSize& size : sweepSizes) {
            SweepHarness h(language.lang);
            h.resize(size.size);
            h.model().showLab = true;
            settle(h);
            const auto panel = h.find("labPanel");
            ASSERT_TRUE(panel) << size.name;
            const std::string where = std::string(language.lang).substr(0, 2) + " " + size.name;
            for (int step = 0; step < 60; ++step) {
                const auto close = h.find("closeLab");
                ASSERT_TRUE(close) << where;
                for (const auto& view : h.host().inspect()) {
                    const bool content = view.role == kit::Role::text || view.role == kit::Role::button ||
                                         view.role == kit::Role::picker || view.role == kit::Role::toggle;
                    const kit::Rect both = view.frame.intersected(close->frame);
                    if (!content || view.key == close->key || both.width <= 1 || both.height <= 1 ||
                        !panel->frame.contains(view.frame.center()) ||
                        (view.frame.contains(close->frame.origin()) &&
                         view.frame.contains({close->frame.maxX(), close->frame.maxY()}))) {
                        continue;
                    }
                    faults.push_back(where + " scrolled " + std::to_string(step * 20) +
                                     ": the close button at (" + std::to_string(int(close->frame.x)) + ", " +
                                     std::to_string(int(close->frame.y)) + ") lies over \"" +
                                     (view.text.empty() ? view.label : view.text) + "\"");
                    keepPicture(h, where + " lab close over content");
                    break;
                }
                if (faults.size() > 12) {
                    break;
                }
                h.host().scrolled(panel->frame.center(), 0, 20);
                h.update();
            }
        }
    }
    std::string report;
    for (const auto& fault : faults) {
        report += fault + "\n";
    }
    EXPECT_TRUE(faults.empty()) << report;
}

// A first round's float is the first milestone: its toast comes down over the top of the world while the
// returning panel stands open with the world's caption beside it. The caption is never left under the
// card.
TEST(TextFitSweep, TheMilestoneToastLeavesNoCaptionUnderIt)
{
    for (const SweepLanguage& language : sweepLanguages) {
        SweepHarness h(language.lang);
        h.resize({1360, 860});
        ASSERT_TRUE(startRound(h, language.roundTitle)) << language.lang;
        h.advance(60);
        h.model().rest();
        // Through the rest into the return, a second at a time, until the toast comes.
        std::optional<kit::ViewInfo> toast;
        for (int second = 0; second < 40 * 60 && !toast; ++second) {
            h.advance(1);
            if (h.model().snapshot.get().phase == tessavin::SessionPhase::returning) {
                toast = h.find("journeyAnnouncement");
            }
        }
        ASSERT_TRUE(toast) << language.lang << ": no milestone toast after the first round";
        settle(h);
        toast = h.find("journeyAnnouncement");
        ASSERT_TRUE(toast);
        const std::string caption = L10n::resolveStatus(WorldCaption::stage(h.model().richness()), 0);
        if (const auto shown = h.findText(caption)) {
            const kit::Rect both = toast->frame.intersected(shown->frame);
            EXPECT_FALSE(both.width > 0 && both.height > 0)
                << language.lang << ": the toast at (" << toast->frame.x << ", " << toast->frame.y << ", "
                << toast->frame.width << " x " << toast->frame.height << ") lies over the caption at ("
                << shown->frame.x << ", " << shown->frame.y << ", " << shown->frame.width << " x "
                << shown->frame.height << ")";
        }
        keepPicture(h, std::string(language.lang).substr(0, 2) + " 1360x860 milestone toast");
    }
}
