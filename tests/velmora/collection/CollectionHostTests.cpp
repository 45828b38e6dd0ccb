// The collection host over a real model and controller: when the window is quiet enough for a milestone,
// where the toast sits and what a click on it does, and how the footprints sheet's link hands over to the
// collection once that sheet has gone. Driven by real Qt pointer events.
#include "velmora/app/AppModelFixture.hpp"

#include "kit/foundation/LocalFileSystem.hpp"
#include "support/doubles/LookCountingFileSystem.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit_desktop/QtStage.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/collection/CollectionCopy.hpp"
#include "velmora/collection/CollectionFootprintLink.hpp"
#include "velmora/collection/CollectionHost.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

using namespace velmora;
using tessavin::JourneyMilestone;
using tessavin::SessionPhase;

namespace {

// A host over a launched model and its controller, with time and deferred work in the test's
// hands. The order of the members matters: later ones are built from earlier ones, and the host,
// declared last, is destroyed first, while the controller it points to still exists.
struct HostRig {
    kit_harness::Language language{"zh_CN.UTF-8", L10n::catalog()};
    app_test::ModelFixture fixture;
    std::shared_ptr<AppModel> model = fixture.launch();
    // Counts the looks at files made through it, which is how a test can tell whether a beat went
    // to the disk.
    std::shared_ptr<kit::LookCountingFileSystem> disk = std::make_shared<kit::LookCountingFileSystem>();
    std::unique_ptr<CollectionController> controller =
        std::make_unique<CollectionController>(CollectionController::Services{
            fixture.folder / "data", disk, kit::Resources({fixture.folder / "res"}), app_test::testCalendar(),
            [] { return std::string("zh-Hans"); }, [] { return false; }});
    // Work the host asked to have done later, with the delay it asked for, in the order of asking.
    // It waits here until a test calls runDelayed.
    std::vector<std::pair<double, std::function<void()>>> delayed;
    std::unique_ptr<CollectionHost> host;

    HostRig()
    {
        CollectionHost::Services services;
        services.model = model;
        // A plain pointer: the rig keeps ownership, so the controller must not be replaced while
        // the host is alive.
        services.collection = controller.get();
        services.now = [clock = fixture.clock] { return clock->now(); };
        services.uptime = [clock = fixture.clock] { return clock->uptime(); };
        // The job is only noted, so a test can check the delay without waiting for it. The lambda
        // holds the rig's address, so a rig has to stay where it was built.
        services.after = [this](double delay, std::function<void()> job) {
            delayed.emplace_back(delay, std::move(job));
        };
        // Work meant for the next turn runs at once, inside the call that asks for it, so tests
        // see its effect without turning an event loop.
        services.nextTurn = [](std::function<void()> job) { job(); };
        host = std::make_unique<CollectionHost>(std::move(services));
    }
    // Runs the waiting jobs in order, whatever their delays.
    void runDelayed()
    {
        // The list is taken over before any job runs. A job that asks for another delay then adds
        // to a fresh list instead of growing the one being walked, and that new job waits for the
        // next call.
        auto jobs = std::move(delayed);
        delayed.clear();
        for (auto& [delay, job] : jobs) {
            job();
        }
    }
};

// Saves the host's present look as a PNG in the test output folder. It updates the host first, so
// changes not yet laid out are in the picture. A failed assertion leaves only this helper; the
// calling test goes on.
void picture(kit::ViewHost& host, const std::string& name)
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "collection";
    std::filesystem::create_directories(folder);
    host.update();
    const auto image = kit::Graphics::render(host, 2, DazirTheme::ink());
    ASSERT_TRUE(image);
    ASSERT_TRUE(kit::Graphics::writePNG(*image, (folder / (name + ".png")).string()));
}

} // namespace

TEST(CollectionHostTest, OnlyAQuietWindowHearsOfAMilestone)
{
    HostRig rig;
    AppModel& model = *rig.model;
    ASSERT_TRUE(CollectionHost::quiet(model, *rig.controller)) << "an idle day with nothing open";
    // The model stays otherwise idle while the phase changes, so the phase alone decides each
    // answer. Only idle, returning and ended count as calm.
    for (const SessionPhase phase : tessavin::allSessionPhases) {
        auto snapshot = model.snapshot.get();
        snapshot.phase = phase;
        model.snapshot = snapshot;
        const bool calm =
            phase == SessionPhase::idle || phase == SessionPhase::returning || phase == SessionPhase::ended;
        EXPECT_EQ(CollectionHost::quiet(model, *rig.controller), calm) << tessavin::toString(phase);
    }
    // The loop leaves the last phase in place, whichever that is. Back to idle, or the cases below
    // might be refused for the phase and not for their own reason.
    auto snapshot = model.snapshot.get();
    snapshot.phase = SessionPhase::idle;
    model.snapshot = snapshot;

    struct Busy {
        const char* name;
        std::function<void(bool)> set;
    };
    // Calling `set(true)` makes the window busy for one reason and `set(false)` takes it back, so
    // no case leaks into the next. The visibility flag is the one that works the other way round,
    // hence the negation.
    const std::vector<Busy> busy{
        {"hideInterface", [&](bool on) { model.hideInterface = on; }},
        {"window hidden", [&](bool on) { model.isWindowVisible = !on; }},
        {"storageError",
         [&](bool on) { model.storageError = on ? std::optional<std::string>("x") : std::nullopt; }},
        {"collection open", [&](bool on) { rig.controller->isOpen = on; }},
        {"showIntent", [&](bool on) { model.showIntent = on; }},
        {"showRecovery", [&](bool on) { model.showRecovery = on; }},
        {"showSettings", [&](bool on) { model.showSettings = on; }},
        {"showReview", [&](bool on) { model.showReview = on; }},
        {"showFootprints", [&](bool on) { model.showFootprints = on; }},
        {"showWrapUp", [&](bool on) { model.showWrapUp = on; }},
    };
    for (const Busy& b : busy) {
        b.set(true);
        EXPECT_FALSE(CollectionHost::quiet(model, *rig.controller)) << b.name;
        // Quiet again once the reason is gone, which shows that it alone was holding milestones
        // back.
        b.set(false);
        EXPECT_TRUE(CollectionHost::quiet(model, *rig.controller)) << b.name;
    }
}

// Nothing shows the collection while the window is hidden, and the record's changes refresh it as they
// happen: the once-a-second beat leaves the keepsake index alone until the window shows again.
TEST(CollectionHostTest, AHiddenWindowsBeatLooksAtNoFileUntilTheWindowShowsAgain)
{
    HostRig rig;
    rig.host->tick();
    rig.model->isWindowVisible = false;
    // Set to zero after the first beat and after hiding, so that only looks made during the hidden
    // beats are counted.
    rig.disk->looks = 0;
    for (int second = 0; second < 60; ++second) {
        // The clock moves along with each beat; if it stood still, a host that goes by elapsed
        // time could pass simply because nothing was due.
        rig.fixture.clock->advance(1);
        rig.host->tick();
    }
    EXPECT_EQ(rig.disk->looks.load(), 0) << "looks at files over 60 hidden seconds";

    rig.model->isWindowVisible = true;
    rig.fixture.clock->advance(1);
    rig.host->tick();
    // At least one, since how many looks a refresh takes is not settled here.
    EXPECT_GE(rig.disk->looks.load(), 1) << "the keepsake index is looked at again once the window shows";
}

TEST(CollectionHostTest, TheToastSitsBelowTheTopAndAClickOpensTheCollection)
{
    struct Case {
        kit::Size window;
        double top;
    };
    // The lower place, 84, needs room both ways: 900 by 559 falls back to 58 for a single point of
    // height, while 820 by 560 still gets 84. A width of 800 is too narrow even at a height of
    // 700.
    const Case cases[] = {{{800, 700}, 58}, {{900, 700}, 84}, {{900, 559}, 58}, {{820, 560}, 84}};
    for (const Case& c : cases) {
        EXPECT_EQ(CollectionHost::toastTop(c.window), c.top) << c.window.width << " x " << c.window.height;
    }
    for (const kit::Size window : {kit::Size{800, 700}, kit::Size{900, 700}}) {
        // A new rig for each window, because the click at the end leaves the collection open and
        // the announcement empty.
        HostRig rig;
        rig.controller->announcement.set(
            {JourneyMilestone::firstFloat, JourneyMilestone::threeDays, JourneyMilestone::tenDays});
        // As the main window places it: over everything, from the top.
        kit_stage::QtStage stage(
            [&rig, window] {
                return rig.host->view(window, true)
                    .frame(kit::FrameBounds{
                        .maxWidth = 1e9, .maxHeight = 1e9, .alignment = kit::Alignment::top()});
            },
            window, DazirTheme::ink());
        // The view depends on these two values, so both are tied to the stage; the click below
        // changes them, and the next settle shows the result.
        stage.host().invalidateOn(rig.controller->announcement);
        stage.host().invalidateOn(rig.controller->isOpen);
        stage.settle();
        const auto toast = stage.host().find(kit::ViewQuery::byIdentifier("journeyAnnouncement"));
        ASSERT_TRUE(toast);
        EXPECT_NEAR(toast->frame.y, CollectionHost::toastTop(window), 0.5);
        EXPECT_NE(toast->label.find("另有 2 件旅程纪念，已收进藏品"), std::string::npos)
            << "the first is featured, the other two counted: " << toast->label;
        EXPECT_TRUE(toast->label.starts_with("一件旅程纪念, "))
            << "read from its words, not its symbol's id: " << toast->label;
        // A screen reader hears the featured milestone once, as the toast comes.
        stage.settle();
        // The whole list is compared, so reading the toast again during the extra settle would
        // fail, and so would reading out the other two milestones.
        EXPECT_EQ(
            stage.host().announcements(),
            std::vector<std::string>{"一件旅程纪念：" + CollectionCopy::title(JourneyMilestone::firstFloat)});
        if (window.width == 900) {
            picture(stage.host(), "toast-zh");
        }
        // The click lands on the middle of the frame found above, so the picture has to be taken
        // before it: afterwards the toast is gone.
        stage.input->click(toast->frame.center());
        stage.settle();
        EXPECT_TRUE(rig.controller->isOpen.get());
        EXPECT_TRUE(rig.controller->announcement.get().empty()) << "the toast goes at once";
    }
}

TEST(CollectionHostTest, TheFootprintLinkCountsLivesWithVisitorsAndMilestones)
{
    kit_harness::Language chinese("zh_CN.UTF-8", L10n::catalog());
    tessavin::CollectionModel model;
    EXPECT_EQ(CollectionFootprintLink::text(model), "心海藏品：0 种生命 · 0 件旅程纪念");
    // Lives and visitors are added together, 3 + 2 = 5, and the journey's single entry is counted
    // apart. The 4 keepsakes and the 9 floats are filled in to show that neither number reaches
    // the text.
    model.lives.resize(3);
    model.visitors.resize(2);
    model.keepsakes.resize(4);
    model.floats = tessavin::CollectionFloats{9, "2025-01-01", "2025-02-01"};
    model.journey.resize(1);
    EXPECT_EQ(CollectionFootprintLink::text(model), "心海藏品：5 种生命 · 1 件旅程纪念");
}

// The link closes the footprints sheet and the collection opens 0.35 s after it has gone; the footprints
// sheet closing any other way opens nothing.
TEST(CollectionHostTest, TheFootprintLinkOpensTheCollectionOnceTheFootprintsSheetHasGone)
{
    HostRig rig;
    rig.model->showFootprints = true;
    kit_stage::QtStage stage(
        [&rig] {
            // Stands in for the sheet: the link is on the stage only while the flag is up. Both
            // branches are wrapped in a View so that the lambda has one return type.
            if (!rig.model->showFootprints.get()) {
                return kit::View(kit::EmptyView());
            }
            return kit::View(CollectionFootprintLink{rig.model, rig.controller.get()});
        },
        {500, 80}, DazirTheme::ink());
    stage.host().invalidateOn(rig.model->willChange);
    stage.click("openCollection");
    stage.settle();
    EXPECT_FALSE(rig.model->showFootprints.get()) << "the footprints sheet closes first";
    EXPECT_FALSE(rig.controller->isOpen.get());
    // The link leaves a note in the controller before the sheet closes. On seeing the sheet go,
    // the host clears the note and asks for the opening after a delay, so the collection is still
    // closed here.
    EXPECT_FALSE(rig.controller->opensAfterSheet) << "the host took the note";
    // An assertion that stops the test, since the next line reads the first entry.
    ASSERT_EQ(rig.delayed.size(), 1u);
    EXPECT_DOUBLE_EQ(rig.delayed[0].first, 0.35);
    rig.runDelayed();
    EXPECT_TRUE(rig.controller->isOpen.get());

    rig.controller->isOpen = false;
    // The sheet opens and closes without the link, so no note is left. The list was emptied by
    // runDelayed, so anything found in it now would come from this closing.
    rig.model->showFootprints = true;
    rig.model->showFootprints = false;
    EXPECT_TRUE(rig.delayed.empty()) << "closed another way";
    EXPECT_FALSE(rig.controller->isOpen.get());
}
