#include "KeepsakeControllerHarness.hpp"
#include "support/doubles/LogCapture.hpp"

#include "kit/foundation/Log.hpp"
#include "tessavin/keepsake/KeepsakeConsent.hpp"
#include "velmora/keepsakes/KeepsakeBundleLibrary.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include "TestPaths.hpp"

namespace {

using namespace keepsake_controller_test;
using keepsake_testing::record;
using tessavin::KeepsakeRecord;
using tessavin::KeepsakeState;
using Phase = tessavin::KeepsakeSceneItem::Phase;

KeepsakeRecord ready(int n, std::optional<std::string> modelFile, bool presented = false)
{
    KeepsakeRecord r = record(n, KeepsakeState::ready);
    r.modelFile = std::move(modelFile);
    if (presented) {
        r.presentedAt = at(50);
    }
    return r;
}

// Each record becomes at most one item of the world's scene; only a plain file name inside the keepsake
// folder is ever handed to the world.
TEST(KeepsakeControllerScene, RecordsBecomeItemsOnlyWhenTheWorldCanShowThem)
{
    const std::filesystem::path folder = "/data/keepsakes";
    KeepsakeRecord failed = record(9, KeepsakeState::failed);
    failed.modelFile = "nine.glb";
    struct Case {
        const char* name;
        KeepsakeRecord record;
        std::optional<std::filesystem::path> directory;
        std::optional<Phase> phase;
    };
    const std::vector<Case> cases{
        {"pending, not yet submitted", record(1), folder, std::nullopt},
        {"pending and submitted", submitted(2), folder, Phase::drifting()},
        {"ready, not presented", ready(3, "three.glb"), folder, Phase::arriving(folder / "three.glb")},
        {"ready and presented", ready(4, "four.glb", true), folder, Phase::placed(folder / "four.glb")},
        {"ready without a model file", ready(5, std::nullopt), folder, std::nullopt},
        {"ready, no keepsake folder", ready(6, "six.glb"), std::nullopt, std::nullopt},
        {"ready, a path out of the folder", ready(7, "../../x.glb"), folder, std::nullopt},
        {"ready, an absolute path", ready(8, "/etc/passwd"), folder, std::nullopt},
        {"ready, the folder itself", ready(10, ".."), folder, std::nullopt},
        {"failed with a model", failed, folder, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tessavin::KeepsakeScene scene = velmora::AppKeepsakeController::scene({c.record}, c.directory);
        if (!c.phase) {
            EXPECT_TRUE(scene.items.empty());
            continue;
        }
        ASSERT_EQ(scene.items.size(), 1u);
        const tessavin::KeepsakeSceneItem& item = scene.items[0];
        EXPECT_EQ(item.phase, *c.phase);
        EXPECT_EQ(item.phase.modelURL, c.phase->modelURL);
        EXPECT_EQ(item.id, c.record.id);
        EXPECT_EQ(item.ordinal, c.record.ordinal);
        EXPECT_EQ(item.dayKey, c.record.dayKey);
        EXPECT_EQ(item.caption, c.record.sentence);
    }
    // The items keep the records' order.
    const auto scene =
        velmora::AppKeepsakeController::scene({ready(3, "a.glb"), record(1), submitted(2)}, folder);
    ASSERT_EQ(scene.items.size(), 2u);
    EXPECT_EQ(scene.items[0].id, uuid(3));
    EXPECT_EQ(scene.items[1].id, uuid(2));
}

// The shown records, newest first, and a look-up by round.
TEST(KeepsakeControllerScene, VisibleRecordsAreTheShownOnesNewestFirst)
{
    Harness h;
    h.onDisk = tessavin::KeepsakeIndex(at(1000), {record(1), ready(2, "b.glb"), submitted(3)});
    h.start(tessavin::SessionSnapshot{});
    std::vector<kit::UUID> visible;
    for (const auto& r : h.controller->visibleRecords()) {
        visible.push_back(r.id);
    }
    EXPECT_EQ(visible, (std::vector<kit::UUID>{uuid(3), uuid(2)}));
    EXPECT_EQ(h.controller->record(uuid(1))->id, uuid(1)) << "the look-up sees every record";
    EXPECT_FALSE(h.controller->record(std::nullopt));
    EXPECT_FALSE(h.controller->record(uuid(7)));
}

// The scene of every applied index goes to the world; a presented arrival reaches the keeper; a visit goes
// to the world; with the world gone nothing is sent and nothing fails.
TEST(KeepsakeControllerScene, TheWorldGetsEveryIndexAndTellsOfPresentedArrivals)
{
    Harness h;
    h.onDisk = tessavin::KeepsakeIndex(at(1000), {ready(2, "b.glb")});
    h.start(tessavin::SessionSnapshot{});
    ASSERT_EQ(h.feed->scenes.size(), 1u);
    EXPECT_EQ(h.feed->scenes[0].items[0].phase, Phase::arriving(h.folder / "data" / "keepsakes" / "b.glb"));
    h.keeper().commit(h.onDisk);
    h.settle();
    EXPECT_EQ(h.feed->scenes.size(), 2u) << "an unchanged index is sent again";

    ASSERT_TRUE(h.feed->presented);
    h.feed->presented(uuid(2));
    h.feed->presented(uuid(2)); // a second renderer reports the same keepsake
    h.controller->showKeepsake(uuid(2));
    EXPECT_EQ(h.feed->visits, (std::vector<kit::UUID>{uuid(2)}));
    h.settle();
    EXPECT_EQ(h.keeper().presented, (std::vector<kit::UUID>{uuid(2), uuid(2)}));

    auto presented = h.feed->presented;
    h.feed.reset();
    h.keeper().commit(tessavin::KeepsakeIndex(at(1000), {ready(2, "b.glb", true)}));
    h.settle();
    h.controller->showKeepsake(uuid(2));
    EXPECT_TRUE(h.controller->records.get()[0].presentedAt) << "records follow the keeper without a world";

    // The controller gone: the presented handler the world still holds does nothing.
    h.controller.reset();
    presented(uuid(2));
}

// An index the keeper could not save is applied, and until one is saved an observation that brings nothing
// new still hands the keeper an empty sync, so its save is tried again before the next round, one at a
// time.
TEST(KeepsakeControllerFaults, AnUnsavedIndexIsHandedBackUntilItIsSaved)
{
    Harness h;
    h.start(tessavin::SessionSnapshot{});
    const std::size_t opened = h.syncs().size();
    h.observe(tessavin::SessionSnapshot{});
    EXPECT_EQ(h.syncs().size(), opened) << "saved: a snapshot that brings nothing makes no call";

    h.keeper().commit(tessavin::KeepsakeIndex(at(1000), {record(1)}), false);
    h.settle();
    EXPECT_EQ(h.controller->records.get().size(), 1u) << "the unsaved index is still what the keeper holds";
    // Two observations before the first call has run: only one call goes out.
    h.controller->observe(tessavin::SessionSnapshot{}, false);
    h.controller->observe(tessavin::SessionSnapshot{}, false);
    h.settle();
    EXPECT_EQ(h.syncs().size(), opened + 1);
    h.observe(tessavin::SessionSnapshot{});
    EXPECT_EQ(h.syncs().size(), opened + 2) << "still unsaved: tried again";
    EXPECT_TRUE(h.syncs().back().rounds.empty());

    h.keeper().commit(tessavin::KeepsakeIndex(at(1000), {record(1)}), true);
    h.settle();
    h.observe(tessavin::SessionSnapshot{});
    EXPECT_EQ(h.syncs().size(), opened + 2) << "saved now: no more calls";
}

// A consent the preferences file did not take holds for this run, is logged, and is written again at each
// consent refresh until it lands; otherwise a withdrawn consent would be back at the next launch.
TEST(KeepsakeControllerFaults, AnUnsavedConsentIsWrittenAgainUntilItLands)
{
    Harness h;
    h.defaults->setBool(tessavin::KeepsakeConsent::enabledKey, true);
    h.start(tessavin::SessionSnapshot{});
    h.preferencesFiles->fail(kit::FaultyFileSystem::Operation::publish, EIO, -1);
    kit::LogCapture capture;
    h.controller->setEnabled(false);
    h.settle();
    EXPECT_FALSE(h.controller->enabled.get()) << "the withdrawal holds for this run";
    EXPECT_EQ(describe(h.syncs().back().mode), "library not-enabled");
    EXPECT_FALSE(capture.matching("keepsake consent (off) not saved").empty());
    kit::Defaults reread("keepsake-tests", h.folder / "config");
    EXPECT_EQ(reread.boolValue(tessavin::KeepsakeConsent::enabledKey), std::optional<bool>(true))
        << "the file still says yes";

    h.observe(tessavin::SessionSnapshot{});
    EXPECT_EQ(
        kit::Defaults("keepsake-tests", h.folder / "config").boolValue(tessavin::KeepsakeConsent::enabledKey),
        std::optional<bool>(true));
    h.preferencesFiles->heal();
    h.observe(tessavin::SessionSnapshot{});
    EXPECT_EQ(
        kit::Defaults("keepsake-tests", h.folder / "config").boolValue(tessavin::KeepsakeConsent::enabledKey),
        std::optional<bool>(false))
        << "written at the next refresh once the file takes it";
    EXPECT_FALSE(capture.matching("keepsake consent saved after an earlier failure").empty());
}

// The write lands but is reported as failed (the folder's sync fails after the rename): the file holds
// the consent, so nothing is written again.
TEST(KeepsakeControllerFaults, AConsentThatLandedDespiteAFailureIsNotRewritten)
{
    Harness h;
    h.start(tessavin::SessionSnapshot{});
    h.preferencesFiles->fail(kit::FaultyFileSystem::Operation::syncFolder, EIO, 1);
    kit::LogCapture capture;
    h.controller->setEnabled(true);
    h.settle();
    EXPECT_TRUE(capture.matching("keepsake consent (on) not saved").empty());
    EXPECT_EQ(
        kit::Defaults("keepsake-tests", h.folder / "config").boolValue(tessavin::KeepsakeConsent::enabledKey),
        std::optional<bool>(true));
}

// The library's models resolve inside the "Keepsakes" folder (or at the top of the resources), with "glb"
// for a name without an extension; a name that would leave the folder resolves to nothing.
TEST(KeepsakeBundleLibrary, ModelNamesResolveOnlyInsideTheResources)
{
    testing_support::TemporaryFolder folder;
    const std::filesystem::path root = folder.path() / "resources";
    std::filesystem::create_directories(root / "Keepsakes");
    for (const char* name : {"Keepsakes/lantern.glb", "Keepsakes/shell.usdz", "top.glb", "secret.glb"}) {
        testing_support::TemporaryFolder::write(root / name, keepsake_testing::tinyGlb());
    }
    const kit::Resources resources({root});
    struct Case {
        const char* file;
        std::optional<std::filesystem::path> url;
    };
    const std::vector<Case> cases{
        {"lantern.glb", root / "Keepsakes/lantern.glb"},
        {"lantern", root / "Keepsakes/lantern.glb"},
        {"lantern.", root / "Keepsakes/lantern.glb"},
        {"shell.usdz", root / "Keepsakes/shell.usdz"},
        {"top.glb", root / "top.glb"},
        {"missing.glb", std::nullopt},
        {"", std::nullopt},
        {"../secret.glb", std::nullopt},
        {"Keepsakes/lantern.glb", std::nullopt},
        {"lan..tern.glb", std::nullopt},
        {"/etc/passwd", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(velmora::KeepsakeBundleLibrary::modelURL(resources, c.file), c.url);
    }
}

// The built-in library loads with its resolver; a missing or broken file gives none.
TEST(KeepsakeBundleLibrary, TheLibraryLoadsOrGivesNone)
{
    const kit::Resources shipped({std::filesystem::path(SORELLE_SOURCE_DIR) / "resources"});
    const auto library = velmora::KeepsakeBundleLibrary::load(shipped);
    ASSERT_TRUE(library);
    ASSERT_FALSE(library->library.items.empty());
    for (const auto& item : library->library.items) {
        EXPECT_TRUE(library->fileURL(item.file)) << item.file;
    }

    testing_support::TemporaryFolder folder;
    EXPECT_FALSE(velmora::KeepsakeBundleLibrary::load(kit::Resources({folder.path()})));
    testing_support::TemporaryFolder::write(folder.path() / "library.json", "{\"items\": 3}");
    EXPECT_FALSE(velmora::KeepsakeBundleLibrary::load(kit::Resources({folder.path()})));
}

} // namespace

namespace {

// A scene another part sends the world (the acceptance run's keepsake gallery) stays only once the controller
// is settled: before its first load lands, while a keepsake is still arriving and while the arrival's
// presentation is on its way to the keeper, the controller still has a scene of its own to send.
TEST(KeepsakeControllerScene, SettledOnlyOnceNothingOfItsOwnIsOnItsWayToTheWorld)
{
    Harness h;
    h.onDisk = tessavin::KeepsakeIndex(at(1000), {ready(2, "b.glb")});
    h.controller->start(h.folder / "data", true, tessavin::SessionSnapshot{});
    EXPECT_FALSE(h.controller->settled()) << "the first load has not landed";
    h.settle();
    ASSERT_EQ(h.feed->scenes.size(), 1u);
    EXPECT_FALSE(h.controller->settled()) << "keepsake 2 is still arriving";
    ASSERT_TRUE(h.feed->presented);
    h.feed->presented(uuid(2));
    h.keeper().commit(tessavin::KeepsakeIndex(at(1000), {ready(2, "b.glb", true)}));
    h.controller->waitForKeeperCalls();
    EXPECT_FALSE(h.controller->settled()) << "the placed keepsake has not reached the main thread";
    h.settle();
    EXPECT_EQ(h.feed->scenes.back().items.at(0).phase,
              Phase::placed(h.folder / "data" / "keepsakes" / "b.glb"));
    EXPECT_TRUE(h.controller->settled());
}

} // namespace
