// The rest panels as the program shows them on the real Qt backend, used with real Qt pointer and key
// events: "再给我 2 分钟" clicked on the first panel sends the round back to wrap-up, and Esc pressed on
// it ends the rest at once.
#include "velmora/app/AppModelFixture.hpp"

#include "kit/desktop/Application.hpp"
#include "support/doubles/ScriptedWorkspace.hpp"
#include "kit_desktop/QtStage.hpp"
#include "kit/desktop/qt/QtInputDriver.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/protection/FocusProtectionAssembly.hpp"

#include <gtest/gtest.h>

namespace {

using tessavin::SessionPhase;

constexpr std::uint16_t escapeKey = 53;

// The order of the members matters. The Chinese locale is in force before the fixture and the
// model are built, and because destruction runs backwards it also outlasts them. The input driver
// stands last, as it is bound to a panel the application shows.
struct QtRest {
    kit_harness::Language chinese{"zh_CN.UTF-8"};
    app_test::ModelFixture fixture;
    std::unique_ptr<kit::Application> application;
    std::shared_ptr<velmora::AppModel> model;
    std::unique_ptr<kit::QtInputDriver> input;

    QtRest()
    {
        application = kit_stage::makeQtApplication();
        auto workspace = std::make_shared<kit::ScriptedWorkspace>(1000);
        auto protection = velmora::FocusProtectionAssembly::make(
            *application, workspace, [] { return std::nullopt; }, *fixture.clock);
        velmora::FocusProtectionRules rules;
        rules.automaticFullScreenRest = true;
        // The rules are stored before AppModel::make runs, so automatic full-screen rest is
        // already switched on when the session starts and rest() is called.
        fixture.defaults->setData("protectionRules", rules.encode());
        auto made = fixture.environment();
        made.subsystems.protection = protection.controller;
        model = velmora::AppModel::make(made);
        model->start("写作", "一段", "打开文档", 25, std::nullopt);
        model->rest();
    }
    ~QtRest()
    {
        // The driver refers to the panel's window, so it goes while the application still exists.
        input.reset();
        if (model)
            app_test::drainSaves(*model);
    }
    kit::Window* panel() { return application->registry().byIdentifier("velmora.protection.1"); }
    // The driver of the first panel, once it shows.
    kit::QtInputDriver& driver()
    {
        // Made on first use and kept until settle() drops it. It binds to the panel of that
        // moment, so panel() must not be null here; the tests assert that first.
        if (!input)
            input = std::make_unique<kit::QtInputDriver>(*panel());
        return *input;
    }
    kit::Point centre(const std::string& id)
    {
        // Brings the layout up to date, so that the frame found below is where the view really
        // stands.
        panel()->host().update();
        const auto view = panel()->host().find(kit::ViewQuery::byIdentifier(id));
        if (!view)
            throw std::runtime_error("no view " + id);
        return view->frame.center();
    }
    void settle()
    {
        // What the event posted to the main queue runs here; phase and panel are checked after
        // this.
        kit::MainQueue::shared().drain();
        input.reset(); // the panel it drove may be gone
    }
    SessionPhase phase() const { return model->snapshot.get().phase; }
};

TEST(RestPanelQtEvents, AClickOnPostponeReturnsTheRoundToWrapUpAndEscEndsTheRest)
{
    {
        // The scope ends the first Qt application before the second QtRest makes its own.
        QtRest rest;
        ASSERT_NE(rest.panel(), nullptr) << "the rest covers the screen";
        ASSERT_TRUE(rest.panel()->isVisible());
        ASSERT_EQ(rest.phase(), SessionPhase::resting);
        const kit::Point postpone = rest.centre("restPostpone");
        rest.driver().move(postpone);
        rest.driver().click(postpone);
        rest.settle();
        EXPECT_EQ(rest.phase(), SessionPhase::wrapUp);
        EXPECT_EQ(rest.panel(), nullptr);
        EXPECT_FALSE(rest.model->isRestWorldVisible.get());
    }
    QtRest rest;
    ASSERT_NE(rest.panel(), nullptr);
    ASSERT_EQ(rest.phase(), SessionPhase::resting);
    // The key press needs the panel to be the active window first.
    rest.driver().activate(true);
    rest.driver().key(escapeKey);
    rest.settle();
    EXPECT_NE(rest.phase(), SessionPhase::resting) << "Esc ends the rest at once";
    EXPECT_EQ(rest.panel(), nullptr);
}

} // namespace
