// The view tree as assistive tools see it through Qt's accessibility bridge
// (AT-SPI on Linux): roles, names, values and a press through the action
// interface that reaches the kit's button.
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/QtStage.hpp"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kit;
using kit_stage::QtStage;

namespace {

QAccessibleInterface* childNamed(QAccessibleInterface* window, const QString& name)
{
    for (int i = 0; i < window->childCount(); ++i)
        if (QAccessibleInterface* c = window->child(i); c && c->text(QAccessible::Name) == name)
            return c;
    return nullptr;
}

} // namespace

TEST(QtAccessibility, TheTreeShowsRolesNamesValuesAndTakesAPress)
{
    int saves = 0;
    bool disabledPressed = false;
    QtStage stage(
        [&] {
            return VStack({Text("今日专注").accessibilityIdentifier("title"),
                           Button("保存", [&] { ++saves; }).accessibilityHint("保存本次记录"),
                           Button("删除", [&] { disabledPressed = true; }).disabled(true),
                           Text("25:00").accessibilityLabel("剩余时间").accessibilityValue("25 分钟")});
        },
        {320, 240});
    QWidget* widget = qt::widgetShowing(*stage.window);
    ASSERT_NE(widget, nullptr);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->childCount(), 4) << "a button's own label is not a view of its own";

    QAccessibleInterface* title = childNamed(window, "今日专注");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->role(), QAccessible::StaticText);
    EXPECT_EQ(title->parent(), window);
    EXPECT_EQ(window->indexOfChild(title), 0);

    QAccessibleInterface* save = childNamed(window, "保存");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->role(), QAccessible::Button);
    EXPECT_EQ(save->text(QAccessible::Description), "保存本次记录");
    EXPECT_FALSE(save->state().disabled);
    const QRect onScreen = save->rect();
    EXPECT_EQ(window->childAt(onScreen.center().x(), onScreen.center().y()), save);
    ASSERT_NE(save->actionInterface(), nullptr);
    EXPECT_TRUE(save->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    save->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(saves, 1);

    QAccessibleInterface* remove = childNamed(window, "删除");
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->state().disabled);
    EXPECT_TRUE(remove->actionInterface()->actionNames().isEmpty());
    remove->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(disabledPressed);

    QAccessibleInterface* remaining = childNamed(window, "剩余时间");
    ASSERT_NE(remaining, nullptr);
    EXPECT_EQ(remaining->text(QAccessible::Value), "25 分钟");
}
