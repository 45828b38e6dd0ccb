// Every control of the tools panel pressed once, page by page, the way a curious user would: the panel is a
// place to play, so none of it may write the record, and of the preferences only the sound, its volume, the
// planet's wander and the life page's note may change.
#include "ToolsHarness.hpp"

#include "support/doubles/HeadlessSystemEvents.hpp"
#include "support/doubles/FaultyFileSystem.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

using tools_test::ToolsHarness;

namespace {

// The real disk, with every write the record's writer makes counted (on its worker thread).
class CountingFileSystem : public kit::FaultyFileSystem {
  public:
    std::atomic<int> writes{0};
    void writeAtomically(const std::filesystem::path& path, std::string_view bytes) override
    {
        ++writes;
        FaultyFileSystem::writeAtomically(path, bytes);
    }
    void writeNew(const std::filesystem::path& path, std::string_view bytes) override
    {
        ++writes;
        FaultyFileSystem::writeNew(path, bytes);
    }
};

struct SweptProgram {
    std::shared_ptr<CountingFileSystem> disk = std::make_shared<CountingFileSystem>();
    // Every answer of the writer (one per save, retry or flush asked of it), counted as it is handed over.
    std::shared_ptr<std::atomic<int>> answers = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<kit::HeadlessSystemEvents> events = std::make_shared<kit::HeadlessSystemEvents>();
    ToolsHarness h{"zh_CN.UTF-8", [this](velmora::SorelleServices& s) {
                       s.writer.fileSystem = disk;
                       s.writer.deliver = [answers = answers](std::function<void()> job) {
                           ++*answers;
                           kit::MainQueue::shared().post(std::move(job));
                       };
                       s.systemEvents = events;
                   }};

    SweptProgram() { h.model().developerToolsVisible = true; }

    nlohmann::json suite()
    {
        std::ifstream file(h.defaults->filePath());
        std::stringstream bytes;
        bytes << file.rdbuf();
        return nlohmann::json::parse(bytes.str(), nullptr, false);
    }
    // The writer's answers and writes once everything asked of it so far is done: the machine's sleep makes
    // the program save and then wait for its writer, so the counts include that save.
    std::pair<int, int> workThroughASleepSave()
    {
        events->inject(kit::SystemEvent::willSleep);
        for (int turns = 0; events->sleepPreparationsFinished() == 0; ++turns) {
            h.update();
            if (turns > 100000) {
                ADD_FAILURE() << "the sleep save never finished";
                break;
            }
            std::this_thread::yield();
        }
        return {answers->load(), disk->writes.load()};
    }
};

// The panel's controls in listing order, those scrolled out of sight included; the gift tile aside, and
// the close button, which the sweep's own reopening stands for.
std::vector<kit::ViewInfo> controls(ToolsHarness& h)
{
    h.update();
    const auto panel = h.host().find(kit::ViewQuery::byIdentifier("toolsPanel"));
    std::vector<kit::ViewInfo> found;
    if (!panel) {
        return found;
    }
    for (const kit::Role role :
         {kit::Role::button, kit::Role::toggle, kit::Role::slider, kit::Role::stepper, kit::Role::picker}) {
        for (const auto& view : h.host().findAll(kit::ViewQuery::byRole(role))) {
            const double x = view.frame.center().x;
            const bool inPanel =
                x >= panel->frame.x && x < panel->frame.maxX() && view.frame.y >= panel->frame.y;
            if (inPanel && view.enabled && view.identifier != "closeToolsPanel" &&
                view.label.find("一份礼物") == std::string::npos &&
                view.text.find("一份礼物") == std::string::npos) {
                found.push_back(view);
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.frame.y != b.frame.y ? a.frame.y < b.frame.y : a.frame.x < b.frame.x;
    });
    return found;
}

// The number of controls pressed on each page.
std::map<std::string, std::size_t> pressEveryControl(ToolsHarness& h)
{
    std::map<std::string, std::size_t> pressed;
    const std::vector<std::pair<const char*, std::function<void()>>> pages{
        {"launcher", [] {}},
        {"weather and play", [&h] { h.clickText("天气"); }},
        {"life", [&h] { h.clickText("生命"); }},
        {"catalog",
         [&h] {
             h.click(
                 h.inSight(h.need("developerToolsFooter"), [&h] { return h.find("developerToolsFooter"); }));
             h.clickText("世界陈列 · 50 项资产");
         }},
    };
    for (const auto& [page, reach] : pages) {
        for (std::size_t at = 0;; ++at) {
            // Each control on a freshly opened page, so that one which leaves the page or closes the panel
            // does not hide the next.
            const auto toolsButtonShows = [&h] {
                h.host().pointerMoved(
                    {h.window().contentSize().width / 2, 30}); // the header shows on activity
                return h.find("moreTools").has_value();
            };
            // A sheet a control opened (the collection) holds the window until Esc puts it away.
            const auto sheetShows = [&h] { return h.find("collectionSheet").has_value(); };
            for (int dismiss = 0; dismiss < 3 && (!toolsButtonShows() || sheetShows()); ++dismiss) {
                h.escape();
            }
            if (h.panelOpen()) {
                h.click(h.need("closeToolsPanel"));
            }
            h.openTools();
            if (!h.panelOpen()) {
                ADD_FAILURE() << "the panel did not open again on the " << page << " page";
                return pressed;
            }
            reach();
            const auto shown = controls(h);
            if (at >= shown.size()) {
                break;
            }
            pressed[page] = at + 1;
            const std::uint64_t key = shown[at].key;
            const auto again = [&h, key]() -> std::optional<kit::ViewInfo> {
                for (const auto& view : controls(h)) {
                    if (view.key == key) {
                        return view;
                    }
                }
                return std::nullopt;
            };
            h.click(h.inSight(shown[at], again));
            if (h.host().find(kit::ViewQuery::byRole(kit::Role::menu))) {
                h.escape(); // a picker's menu: leave it as it was chosen
            }
        }
    }
    return pressed;
}

TEST(ToolsPanelSweep, PressingEveryControlWritesNoRecordAndOnlyTheSoundWanderAndNotePreferences)
{
    // The same program, the same sleep save at the end: one left alone, one with every control pressed.
    SweptProgram untouched;
    const auto reference = untouched.workThroughASleepSave();

    SweptProgram swept;
    const nlohmann::json before = swept.suite();
    ASSERT_TRUE(before.is_object());
    const auto pressed = pressEveryControl(swept.h);
    for (const auto& [page, least] : std::map<std::string, std::size_t>{
             {"launcher", 8}, {"weather and play", 10}, {"life", 1}, {"catalog", 10}}) {
        EXPECT_GE(pressed.count(page) ? pressed.at(page) : 0, least)
            << "controls pressed on the " << page << " page";
    }
    EXPECT_EQ(swept.workThroughASleepSave(), reference)
        << "the panel asked the writer for a save (answers, writes)";

    const nlohmann::json after = swept.suite();
    const std::set<std::string> mayChange{"soundEnabled", "soundVolume", "worldAutonomous",
                                          "worldLifeGrowthNoteShown"};
    std::set<std::string> keys;
    for (const auto& [key, value] : before.items()) {
        keys.insert(key);
    }
    for (const auto& [key, value] : after.items()) {
        keys.insert(key);
    }
    for (const std::string& key : keys) {
        if (!mayChange.count(key)) {
            EXPECT_EQ(before.value(key, nlohmann::json()), after.value(key, nlohmann::json()))
                << "the panel changed the preference " << key;
        }
    }
}

} // namespace
