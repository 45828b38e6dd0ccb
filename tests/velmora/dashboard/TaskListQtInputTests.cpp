// Today's task list in a real Qt window (offscreen platform): a Chinese task typed through the input
// method's composition and commit, then Return, lands in the record.
#include "kit_desktop/QtStage.hpp"
#include "velmora/dashboard/DashboardStage.hpp"
#include "velmora/dashboard/TaskListPanel.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TaskListQtInput, AComposedChineseTaskIsAddedWithReturn)
{
    dashboard_test::PanelStage s;
    kit_stage::QtStage stage(
        [&s] {
            return kit::View(velmora::TaskListPanel{s.context, s.inputs});
        },
        {420, 320}, velmora::DazirTheme::ink());
    stage.host().invalidateOn(s.model->willChange);
    stage.settle();
    const auto field = stage.host().find(kit::ViewQuery::byRole(kit::Role::textField));
    ASSERT_TRUE(field);
    stage.input->click(field->frame.center());
    stage.input->compose("mai", 3);
    stage.input->compose("买菜", 2);
    stage.settle();
    EXPECT_EQ(s.inputs.taskDraft.get(), "") << "a composition is shown in place, not yet typed";
    stage.input->commit("买菜");
    EXPECT_EQ(s.inputs.taskDraft.get(), "买菜");
    stage.input->key(36); // Return
    stage.settle();
    ASSERT_EQ(s.record().tasks.size(), 1u);
    EXPECT_EQ(s.record().tasks[0].title, "买菜");
    EXPECT_EQ(s.inputs.taskDraft.get(), "");
    EXPECT_TRUE(stage.host().find(kit::ViewQuery::byText("0 / 1")));
}

} // namespace
