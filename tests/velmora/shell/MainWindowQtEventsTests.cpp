// The main window on the real Qt backend, used as a person uses it: real Qt mouse and key events reach
// the window's widget, open the intent sheet from the idle panel, type into its title and start the
// round with Return.
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/KitHarness.hpp"
#include "kit/desktop/Application.hpp"
#include "kit_desktop/QtStage.hpp"
#include "kit/desktop/qt/QtInputDriver.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "velmora/sheets/RoundSheetFixture.hpp"
#include "velmora/program/MainWindowScene.hpp"

#include <gtest/gtest.h>

namespace {

using tessavin::SessionPhase;

using sheets_test::endKey;
using sheets_test::returnKey;

struct QtMainWindow {
    kit_harness::Language language{"zh_CN.UTF-8", velmora::L10n::catalog()};
    app_test::ModelFixture fixture;
    std::shared_ptr<velmora::AppModel> model = fixture.launch();
    std::unique_ptr<kit::Application> app;
    std::unique_ptr<velmora::MainWindowScene> scene;
    std::unique_ptr<kit::QtInputDriver> input;

    QtMainWindow()
    {
        app = kit_stage::makeQtApplication();
        velmora::MainWindowScene::Parts parts; // every slot empty: the real panels and sheets
        parts.wallNow = [clock = fixture.clock] { return clock->now(); };
        parts.uptime = [clock = fixture.clock] { return clock->uptime(); };
        scene = std::make_unique<velmora::MainWindowScene>(*app, *model, std::move(parts));
        input = std::make_unique<kit::QtInputDriver>(scene->window());
        update();
    }
    ~QtMainWindow()
    {
        input.reset();
        scene.reset();
    }
    kit::ViewHost& host() { return scene->window().host(); }
    void update()
    {
        kit::MainQueue::shared().drain();
        host().update();
        host().update(); // the reactions of the first build
    }
    kit::Point centre(const std::string& id)
    {
        update();
        const auto view = host().find(kit::ViewQuery::byIdentifier(id));
        if (!view)
            throw std::runtime_error("no view " + id);
        return view->frame.center();
    }
    // The pointer comes over the control (the chrome shows on pointer activity), then clicks it.
    void click(const std::string& id)
    {
        const kit::Point at = centre(id);
        input->move(at);
        input->click(at);
        update();
    }
    SessionPhase phase() const { return model->snapshot.get().phase; }
};

TEST(MainWindowQtEvents, TheIdlePanelOpensTheIntentSheetAndReturnStartsTheTypedRound)
{
    QtMainWindow w;
    w.model->mutableEngine().addTask("写周报", w.fixture.clock->now());
    w.model->changed();
    w.click("shellStatusLine");
    w.click("startSession");
    ASSERT_TRUE(w.model->showIntent.get()) << "the idle panel's button opens the intent sheet";
    EXPECT_EQ(sheets_test::fieldValue(w.host(), "intentTitle"), "写周报");

    w.input->click(sheets_test::field(w.host(), "intentTitle").frame.center());
    w.input->key(endKey);
    w.input->type("吧");
    w.update();
    EXPECT_EQ(sheets_test::fieldValue(w.host(), "intentTitle"), "写周报吧");
    w.input->key(returnKey);
    w.update();
    EXPECT_EQ(w.phase(), SessionPhase::working);
    EXPECT_EQ(w.model->snapshot.get().intention, "写周报吧");
    EXPECT_FALSE(w.model->showIntent.get());
    EXPECT_FALSE(w.host().find(kit::ViewQuery::byIdentifier("intentSheet")));
}

} // namespace
