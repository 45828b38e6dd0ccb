/*
 * Checks when the gift card comes up by itself and how the keepsake consent shown on it is read,
 * stored and announced. Each test builds a Stage, which holds a preferences store in a temporary
 * folder, and takes presenters from it. Presenters of one Stage share that store, so a second one
 * acts as the next launch. Results are read from the presenter's published values and from the
 * stored keys. A Stage's scene list must be set before presenter() is called, because the
 * environment is built there.
 */
#include "kit/foundation/InProcessNotifications.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit/foundation/Log.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "support/doubles/FaultyFileSystem.hpp"
#include "tessavin/keepsake/KeepsakeConsent.hpp"
#include "velmora/giftcard/AppGiftCardPresenter.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using tessavin::SessionPhase;
using velmora::AppGiftCardPresenter;

// The presenter's services capture this, so a Stage must outlive its presenters and stay in place.
// The folder and file system are declared before the store because its initialiser uses both.
struct Stage {
    testing_support::TemporaryFolder folder;
    std::shared_ptr<kit::FaultyFileSystem> files = std::make_shared<kit::FaultyFileSystem>();
    std::shared_ptr<kit::Defaults> store =
        std::make_shared<kit::Defaults>("gift-tests", folder / "config", files);
    bool acceptance = false;
    std::optional<std::string> scenes;

    std::unique_ptr<AppGiftCardPresenter> presenter()
    {
        AppGiftCardPresenter::Services s;
        s.store = store;
        s.storeFileSystem = files;
        // Asked at call time, so a later change of acceptance still reaches the presenter, unlike
        // a change of scenes.
        s.acceptanceActive = [this] { return acceptance; };
        kit::Environment::Variables variables;
        // No value leaves the variable out altogether, which the rule treats differently from a
        // list without a gift scene.
        if (scenes) {
            variables["VELMORA_ACCEPTANCE_SCENES"] = *scenes;
        }
        s.environment = kit::Environment(variables);
        return std::make_unique<AppGiftCardPresenter>(std::move(s));
    }
};

// When the card comes up by itself: on a first idle or ended day, or in an acceptance run whose scene list
// names a "gift…" scene, whatever was seen before.
TEST(GiftCardPresenter, TheLaunchRule)
{
    struct Case {
        const char* name;
        bool acceptance;
        std::optional<std::string> scenes;
        bool seen;
        SessionPhase phase;
        bool shows;
    };
    // Outside an acceptance run the card needs an unseen key and an idle or ended phase. In a run
    // with a list, the list alone decides: "idle,giftCompact" splits at the comma and its second
    // name starts with "gift", so the card shows though seen and working. Names are neither
    // trimmed nor matched without regard to case. Without the variable, the ordinary rule applies.
    const std::vector<Case> cases{
        {"first launch, idle", false, {}, false, SessionPhase::idle, true},
        {"first launch, ended", false, {}, false, SessionPhase::ended, true},
        {"first launch, paused by a restart", false, {}, false, SessionPhase::paused, false},
        {"first launch, working", false, {}, false, SessionPhase::working, false},
        {"seen before", false, {}, true, SessionPhase::idle, false},
        {"acceptance: gift scene, seen, working", true, "idle,giftCompact", true, SessionPhase::working,
         true},
        {"acceptance: gift… prefix", true, "gift…", true, SessionPhase::idle, true},
        {"acceptance: only idle", true, "idle", false, SessionPhase::idle, false},
        {"acceptance: a lone comma", true, ",", false, SessionPhase::idle, false},
        {"acceptance: a blank before gift", true, " gift", false, SessionPhase::working, false},
        {"acceptance: capital G", true, "Gift", false, SessionPhase::working, false},
        {"acceptance without the variable", true, {}, false, SessionPhase::idle, true},
        {"the variable outside an acceptance run", false, "idle", false, SessionPhase::idle, true},
        {"the variable outside an acceptance run, seen", false, "gift", true, SessionPhase::idle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, or the seen key written by one would decide the next.
        Stage stage;
        stage.acceptance = c.acceptance;
        stage.scenes = c.scenes;
        if (c.seen) {
            stage.store->setBool(AppGiftCardPresenter::seenKey, true);
        }
        auto presenter = stage.presenter();
        presenter->presentIfFirstLaunch(c.phase);
        EXPECT_EQ(presenter->isShown.get(), c.shows);
        // A refusal must not set the key, and a key set earlier must stay set. An absent key
        // counts as false.
        EXPECT_EQ(stage.store->boolValue(AppGiftCardPresenter::seenKey).value_or(false), c.seen || c.shows)
            << "seen only once shown";
    }
}

// A first launch that finds a paused round shows nothing then, and the card still comes at the next idle
// appearance; once shown (also from a menu) it never comes by itself again.
TEST(GiftCardPresenter, AFirstLaunchWhilePausedWaitsForAnIdleDay)
{
    Stage stage;
    auto presenter = stage.presenter();
    presenter->presentIfFirstLaunch(SessionPhase::paused);
    EXPECT_FALSE(presenter->isShown.get());
    // Checks that the key is absent, so even a stored false would fail.
    EXPECT_FALSE(stage.store->contains(AppGiftCardPresenter::seenKey));
    presenter->presentIfFirstLaunch(SessionPhase::idle);
    EXPECT_TRUE(presenter->isShown.get());

    Stage menu;
    auto fromMenu = menu.presenter();
    fromMenu->present();
    fromMenu->isShown = false;
    // Same store, new presenter: present() must have stored the seen key itself, or the idle phase
    // would bring the card up.
    auto nextLaunch = menu.presenter();
    nextLaunch->presentIfFirstLaunch(SessionPhase::idle);
    EXPECT_FALSE(nextLaunch->isShown.get());
}

// The card shows the consent as stored when it opens; its own choice is stored explicitly both ways and
// announced in the process.
TEST(GiftCardPresenter, TheConsentAsStoredAndAsChosen)
{
    Stage stage;
    auto presenter = stage.presenter();
    // The final count of 1 means that neither present() nor the direct store write announces
    // anything, and that the notice arrives before setKeepsakes returns.
    int announced = 0;
    auto listening = kit::InProcessNotifications::shared().observe(AppGiftCardPresenter::consentChangedName,
                                                                   [&announced] { ++announced; });
    presenter->present();
    EXPECT_FALSE(presenter->keepsakesEnabled.get()) << "undecided shows the offer";
    stage.store->setBool(tessavin::KeepsakeConsent::enabledKey, true); // the settings sheet, say
    presenter->present();
    EXPECT_TRUE(presenter->keepsakesEnabled.get()) << "a second present re-reads the consent";
    EXPECT_TRUE(presenter->isShown.get());
    presenter->setKeepsakes(false);
    EXPECT_FALSE(presenter->keepsakesEnabled.get());
    // Compared with an optional holding false, so a missing key, which means undecided, does not
    // pass as declined.
    EXPECT_EQ(stage.store->boolValue(tessavin::KeepsakeConsent::enabledKey), std::optional<bool>(false))
        << "declined counts as decided";
    EXPECT_EQ(announced, 1);
}

// A choice the preferences file does not take holds for this run and says so.
TEST(GiftCardPresenter, AnUnsavedChoiceIsLogged)
{
    Stage stage;
    auto presenter = stage.presenter();
    // Set once the presenter exists, so the fault meets only the write of the choice. It lasts
    // until heal() below.
    stage.files->fail(kit::FaultyFileSystem::Operation::publish, EIO, -1);
    kit::LogCapture capture;
    presenter->setKeepsakes(true);
    EXPECT_TRUE(presenter->keepsakesEnabled.get());
    EXPECT_FALSE(capture.matching("keepsake consent from the gift card (on) not saved").empty());
    stage.files->heal();
    kit::LogCapture quiet;
    // The value already held in memory is chosen again. Skipping the write as unchanged would
    // leave the choice unsaved.
    presenter->setKeepsakes(true);
    EXPECT_TRUE(quiet.matching("not saved").empty()) << "the same value is written again and lands";
    // A separate store over the same folder reads what reached the disk, not what the first store
    // remembers.
    EXPECT_EQ(
        kit::Defaults("gift-tests", stage.folder / "config").boolValue(tessavin::KeepsakeConsent::enabledKey),
        std::optional<bool>(true));
}

} // namespace
