// The view tree as assistive tools see it through Qt's accessibility bridge
// (AT-SPI on Linux): roles, names, values, the containers views sit in, the
// actions that reach the kit's controls, and a tree that follows rebuilds.
#include "helpers/VariableBinding.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/ui/Animation.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Presentation.hpp"
#include "kit/ui/TextField.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/QtStage.hpp"
// After the kit's headers: Qt's `emit` keyword, which this one brings, would clash with Signal::emit.
#include "kit/desktop/qt/QtAccessibleTree.hpp"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

using namespace kit;
using kit_stage::QtStage;

namespace {

// Looks at direct children only and gives the first match, or null when there is none.
QAccessibleInterface* childNamed(QAccessibleInterface* window, const QString& name)
{
    for (int i = 0; i < window->childCount(); ++i)
        if (QAccessibleInterface* c = window->child(i); c && c->text(QAccessible::Name) == name)
            return c;
    return nullptr;
}

using sorelle_test::bind;

// Names come in child order, so a comparison with a list checks the order and the count as well.
QStringList childNames(QAccessibleInterface* node)
{
    QStringList names;
    for (int i = 0; i < node->childCount(); ++i)
        names << node->child(i)->text(QAccessible::Name);
    return names;
}

// Gives the first direct child with the role, or null, which is also how a test sees that a dialog
// has gone.
QAccessibleInterface* childWithRole(QAccessibleInterface* node, QAccessible::Role role)
{
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* c = node->child(i); c && c->role() == role)
            return c;
    return nullptr;
}

// Walks everything below `node` as a tool does, checking that each child
// names `node` as its parent, sits at the index `node` reports for it and lies
// within it on screen. Returns how many it met.
int expectLinked(QAccessibleInterface* node)
{
    int met = 0;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* c = node->child(i);
        if (!c) {
            // A missing child is recorded as a failure and passed over, so the rest of the tree is
            // still checked.
            ADD_FAILURE() << "no child " << i << " of " << node->text(QAccessible::Name).toStdString();
            continue;
        }
        const std::string name = c->text(QAccessible::Name).toStdString();
        EXPECT_TRUE(c->isValid()) << name;
        EXPECT_EQ(c->parent(), node) << name;
        EXPECT_EQ(node->indexOfChild(c), i) << name;
        EXPECT_TRUE(node->rect().contains(c->rect())) << name;
        // One past the last index must answer null, not a stale or repeated child.
        EXPECT_EQ(c->child(c->childCount()), nullptr) << name;
        // Counts the child and everything below it, but not the node the walk began with. A group
        // holding two leaves adds 1 + 2 = 3.
        met += 1 + expectLinked(c);
    }
    return met;
}

QAccessibleInterface* windowOf(QtStage& stage)
{
    QWidget* widget = qt::widgetShowing(*stage.window);
    // Null when no widget shows the window, so callers check the result before they use it.
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

// Paints the window again and again, as the frames of a world beneath its views do, until `done`;
// whether it came within a minute.
template <class Predicate> bool repaintUntil(QWidget& widget, Predicate done)
{
    const QDeadlineTimer deadline(60'000);
    while (!done() && !deadline.hasExpired()) {
        // repaint() paints before it returns, where update() would only queue a paint that could
        // be merged with others.
        widget.repaint();
        // Waits for the window's next event (its frame timer while an animation runs), as a world's
        // frames come one after another, rather than for a fixed time.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    // The result comes from a fresh call and not from the loop's last one, so a predicate that
    // changes state sees one call more.
    return done();
}

// A failed ASSERT leaves only this helper, with the action not performed; the calling test runs on
// and its next checks show the effect.
void perform(QAccessibleInterface* view, const QString& action)
{
    ASSERT_NE(view->actionInterface(), nullptr);
    ASSERT_TRUE(view->actionInterface()->actionNames().contains(action)) << action.toStdString();
    view->actionInterface()->doAction(action);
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
    // The four are the two texts and the two buttons; the stack that holds them has no node of its
    // own.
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
    // rect() is in screen coordinates and childAt() expects the same, so the centre can be passed
    // on as it is.
    EXPECT_EQ(window->childAt(onScreen.center().x(), onScreen.center().y()), save);
    ASSERT_NE(save->actionInterface(), nullptr);
    EXPECT_TRUE(save->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The handler runs inside doAction, so the count can be checked with no event loop in between.
    save->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(saves, 1);

    QAccessibleInterface* remove = childNamed(window, "删除");
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->state().disabled);
    // A disabled button still has an action interface, but it offers no names. Asking for the
    // press all the same must not reach the handler.
    EXPECT_TRUE(remove->actionInterface()->actionNames().isEmpty());
    remove->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(disabledPressed);

    // The label replaces the visible "25:00" as the name, and the value is given as text of its
    // own.
    QAccessibleInterface* remaining = childNamed(window, "剩余时间");
    ASSERT_NE(remaining, nullptr);
    EXPECT_EQ(remaining->text(QAccessible::Value), "25 分钟");
}

TEST(QtAccessibility, ContainersHoldTheirViewsAndMarkedElementsCombineOrIgnoreTheirs)
{
    bool sound = true;
    double volume = 0.5, minutes = 25;
    std::string note;
    QtStage stage(
        [&] {
            // Sets the ways of grouping side by side: contain makes a named node that keeps its
            // children, combine joins the children's texts into one name, and the plain call hides
            // them behind the label given. The outer stack is unmarked and so adds no node.
            return VStack(
                {Text("设置"),
                 VStack({Toggle("声音", bind(sound)),
                         Slider(bind(volume), {0, 1, 0.1, {}})
                             .frame(160, std::nullopt)
                             .accessibilityLabel("音量"),
                         Stepper(Text("时长"), bind(minutes), 5, 60, 5)})
                     .accessibilityElement(AccessibilityChildren::contain)
                     .accessibilityLabel("声音设置"),
                 HStack({Text("专注"), Text("25 分钟")}).accessibilityElement(AccessibilityChildren::combine),
                 HStack({Text("装饰"), Button("不单列", [] {})})
                     .accessibilityElement()
                     .accessibilityLabel("一行装饰"),
                 TextField("备注", bind(note)).frame(160, std::nullopt)});
        },
        {320, 360});
    QAccessibleInterface* window = windowOf(stage);
    ASSERT_NE(window, nullptr);
    // Five children of the window, three in the group and the stepper's two arrows make 10.
    EXPECT_EQ(expectLinked(window), 10) << "title, group (toggle, slider, stepper with its two arrows), "
                                           "combined row, ignoring row, text field";
    ASSERT_EQ(window->childCount(), 5);
    // The text field is left out of the comparison; its role and state are checked at the end.
    EXPECT_EQ(childNames(window).mid(0, 4), (QStringList{"设置", "声音设置", "专注, 25 分钟", "一行装饰"}));

    QAccessibleInterface* group = window->child(1);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    ASSERT_EQ(group->childCount(), 3) << "the toggle's and the stepper's labels name them";
    QAccessibleInterface* toggle = group->child(0);
    EXPECT_EQ(toggle->role(), QAccessible::CheckBox);
    EXPECT_EQ(toggle->text(QAccessible::Name), "声音");
    EXPECT_TRUE(toggle->state().checkable);
    EXPECT_TRUE(toggle->state().checked);
    QAccessibleInterface* slider = group->child(1);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Name), "音量");
    EXPECT_TRUE(slider->state().focusable);
    QAccessibleInterface* stepper = group->child(2);
    EXPECT_EQ(stepper->role(), QAccessible::SpinBox);
    EXPECT_EQ(stepper->text(QAccessible::Name), "时长");
    EXPECT_EQ(stepper->text(QAccessible::Value), "25");
    // The second name is the minus sign, not a hyphen, so the comparison needs that very
    // character.
    EXPECT_EQ(childNames(stepper), (QStringList{"+", "−"}));

    const QPoint onSlider = slider->rect().center();
    EXPECT_EQ(window->childAt(onSlider.x(), onSlider.y()), group) << "a window answers with its own child";
    // A tool reaches the slider level by level: the window answers with the group, and the group,
    // asked about the same point, answers with the slider.
    EXPECT_EQ(group->childAt(onSlider.x(), onSlider.y()), slider);

    QAccessibleInterface* combined = window->child(2);
    EXPECT_EQ(combined->role(), QAccessible::StaticText);
    // The texts now live in the joined name, so listing them as children too would have them read
    // out twice.
    EXPECT_EQ(combined->childCount(), 0);
    QAccessibleInterface* ignoring = window->child(3);
    EXPECT_EQ(ignoring->childCount(), 0) << "its button is not told of";
    EXPECT_EQ(window->child(4)->role(), QAccessible::EditableText);
    EXPECT_TRUE(window->child(4)->state().editable);
}

TEST(QtAccessibility, ActionsToggleStepFocusAndPressThroughTheTree)
{
    bool sound = false;
    double volume = 0.5, minutes = 25;
    std::string note;
    QtStage stage(
        [&] {
            return VStack(
                {Toggle("声音", bind(sound)),
                 Slider(bind(volume), {0, 1, 0.1, {}}).frame(160, std::nullopt).accessibilityLabel("音量"),
                 Stepper(Text("时长"), bind(minutes), 5, 30, 5),
                 TextField("备注", bind(note)).frame(160, std::nullopt)});
        },
        {320, 240});
    QAccessibleInterface* window = windowOf(stage);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->childCount(), 4);

    // The toggle action and the press action both flip the value, so the pair brings it back to
    // false.
    perform(window->child(0), QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(sound);
    EXPECT_TRUE(window->child(0)->state().checked);
    perform(window->child(0), QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(sound);

    // This pointer is used again after actions that change the views, so the test also relies on
    // the interface staying with its view.
    QAccessibleInterface* slider = window->child(1);
    perform(slider, QAccessibleActionInterface::increaseAction());
    // Steps of 0.1 have no exact binary form, hence the tolerance. The stepper below works in
    // whole numbers and is compared exactly.
    EXPECT_NEAR(volume, 0.6, 1e-9);
    perform(slider, QAccessibleActionInterface::decreaseAction());
    perform(slider, QAccessibleActionInterface::decreaseAction());
    // Up once and down twice from 0.5: 0.6, 0.5, 0.4.
    EXPECT_NEAR(volume, 0.4, 1e-9);
    EXPECT_TRUE(slider->state().focused) << "stepping a slider focuses it, as its keys need";

    QAccessibleInterface* stepper = window->child(2);
    perform(stepper, QAccessibleActionInterface::increaseAction());
    // The range ends at 30, so one step of 5 from 25 already reaches the top and the next one has
    // to be held.
    EXPECT_EQ(minutes, 30);
    EXPECT_EQ(stepper->text(QAccessible::Value), "30");
    perform(stepper, QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(minutes, 30) << "clamped at the top of its range";
    perform(stepper, QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(minutes, 25);

    QAccessibleInterface* field = window->child(3);
    EXPECT_FALSE(field->state().focused);
    perform(field, QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(field->state().focused);
    // The slider had the focus from its steps; it must lose it when the field takes it, since one
    // view at a time gets the keys.
    EXPECT_FALSE(slider->state().focused);
    // The text goes in through the window's input and not through the field's interface, so it
    // arrives only if the window's real focus moved.
    stage.input->type("喝水");
    EXPECT_EQ(note, "喝水") << "typing after an assistive tool focused the field reaches it";
}

TEST(QtAccessibility, SheetsAndAlertsHoldTheirContent)
{
    // The sheet is open from the first build, while the alert waits for the button inside the
    // sheet.
    bool sheet = true, alert = false, started = false, removed = false;
    QtStage stage(
        [&] {
            return VStack({Text("主页")})
                .frame(320, 320)
                .sheet(bind(sheet), VStack({Text("新的一轮"), Button("开始",
                                                                     [&] {
                                                                         // One press closes the sheet and opens the alert, so
                                                                         // the next build swaps one for the other.
                                                                         started = true;
                                                                         sheet = false;
                                                                         alert = true;
                                                                     })})
                                        .padding(20))
                .alert("删除记录？", bind(alert),
                       {AlertButton{"删除", AlertButton::Role::destructive, [&] { removed = true; }},
                        AlertButton{"取消", AlertButton::Role::cancel, {}}});
        },
        {320, 320});
    QAccessibleInterface* window = windowOf(stage);
    ASSERT_NE(window, nullptr);
    QAccessibleInterface* dialog = childWithRole(window, QAccessible::Dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(childNames(dialog), (QStringList{"新的一轮", "开始"}));
    // The count is not needed here; the walk is run for its checks on parents, indexes and
    // rectangles inside the dialog.
    expectLinked(window);
    perform(dialog->child(1), QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(started);

    // The press only changed the variables, so the views get time to follow before the tree is
    // searched again.
    stage.settle();
    // A sheet has the Dialog role and an alert the AlertMessage role, so each can be looked for
    // without finding the other.
    EXPECT_EQ(childWithRole(window, QAccessible::Dialog), nullptr);
    QAccessibleInterface* shown = childWithRole(window, QAccessible::AlertMessage);
    ASSERT_NE(shown, nullptr);
    expectLinked(window);
    QAccessibleInterface* remove = nullptr;
    // Matched by the full name, so neither the alert's title, which begins with the same word, nor
    // the order of its buttons matters.
    for (int i = 0; i < shown->childCount(); ++i)
        if (shown->child(i)->text(QAccessible::Name) == "删除")
            remove = shown->child(i);
    ASSERT_NE(remove, nullptr) << childNames(shown).join('|').toStdString();
    EXPECT_EQ(remove->role(), QAccessible::Button);
    perform(remove, QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(removed);
}

TEST(QtAccessibility, AViewThatGoesReleasesItsInterfaceAndOneThatComesIsFound)
{
    bool details = true;
    QtStage stage(
        [&] {
            // Folded, an empty view stands in for the group. It gets no node, so the window then
            // lists the button alone.
            return VStack({Button("详情", [&] { details = !details; }).accessibilityIdentifier("fold"),
                           details ? VStack({Text("第一轮"), Button("再来一轮", [] {})})
                                         .accessibilityElement(AccessibilityChildren::contain)
                                         .accessibilityLabel("这一轮")
                                   : View(EmptyView())});
        },
        {320, 240});
    QAccessibleInterface* window = windowOf(stage);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(childNames(window), (QStringList{"详情", "这一轮"}));
    QAccessibleInterface* round = window->child(1);
    ASSERT_EQ(round->childCount(), 2);
    // Ids are kept because the interfaces are about to be released: a lookup by id may answer
    // null, while a pointer to a released interface must not be touched.
    const QAccessible::Id roundId = QAccessible::uniqueId(round);
    const QAccessible::Id againId = QAccessible::uniqueId(round->child(1));
    const QAccessible::Id foldId = QAccessible::uniqueId(window->child(0));

    stage.click("fold");
    stage.settle();
    // The list of names is right at once, but the cache gives up the old views with a later paint.
    // That is why events are processed before the ids are looked up.
    EXPECT_EQ(childNames(window), QStringList{"详情"});
    QCoreApplication::processEvents(); // the window's next paint
    EXPECT_EQ(QAccessible::accessibleInterface(roundId), nullptr) << "released from Qt's cache";
    EXPECT_EQ(QAccessible::accessibleInterface(againId), nullptr) << "and what it held with it";
    EXPECT_NE(QAccessible::accessibleInterface(foldId), nullptr) << "what stays keeps its id";
    // The button that stayed is still the same interface object, not a new one under the old id.
    EXPECT_EQ(window->child(0), QAccessible::accessibleInterface(foldId));

    stage.click("fold");
    stage.settle();
    ASSERT_EQ(childNames(window), (QStringList{"详情", "这一轮"}));
    // Fetched anew, since `round` was released when the group folded and must not be used again.
    QAccessibleInterface* back = window->child(1);
    // The button, the group and the two views inside it make 4.
    EXPECT_EQ(expectLinked(window), 4);
    // The button does nothing; what counts is that the view that came back still offers its press
    // action.
    perform(back->child(1), QAccessibleActionInterface::pressAction());

    const QAccessible::Id backId = QAccessible::uniqueId(back);
    // QPointer turns null when the widget is deleted, so the test can tell whether it is still
    // there.
    const QPointer<QWidget> widget = qt::widgetShowing(*stage.window);
    // The input goes first, before the app that holds the window it drives.
    stage.input.reset();
    stage.app.reset();
    ASSERT_FALSE(widget.isNull()) << "the widget outlives its window's views for a moment";
    // `window` and `back` may still be asked here because the widget is alive. Once it is deleted
    // below, only their ids are used.
    EXPECT_EQ(window->childCount(), 0) << "a tool asking then finds an empty window";
    EXPECT_FALSE(back->isValid());
    // No event loop is running to carry out the deferred deletion, so its event is delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the widget goes
    EXPECT_EQ(QAccessible::accessibleInterface(backId), nullptr)
        << "a closed window takes its views' ids with it";
    EXPECT_EQ(QAccessible::accessibleInterface(foldId), nullptr);
}

TEST(QtAccessibility, NumbersAreReadAndSetThroughTheValueInterface)
{
    double volume = 0.5, minutes = 25, muted = 0.2;
    // Collects a 'b' for each beginning and an 'e' for each end of an edit, so one string shows
    // both their number and their order.
    std::string edits;
    QtStage stage(
        [&] {
            return VStack(
                {Slider(bind(volume), {0, 1, 0.1, [&](bool editing) { edits += editing ? 'b' : 'e'; }})
                     .frame(160, std::nullopt)
                     .accessibilityLabel("音量"),
                 Stepper(Text("时长"), bind(minutes), 5, 60, 5),
                 Slider(bind(muted)).frame(160, std::nullopt).accessibilityLabel("静音").disabled(true),
                 ProgressView(0.25), ProgressView(), Button("保存", [] {})});
        },
        {320, 320});
    QAccessibleInterface* window = windowOf(stage);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->childCount(), 6);
    QAccessibleInterface* slider = window->child(0);
    QAccessibleInterface* stepper = window->child(1);

    // The numbers expected from one view's value interface, in the order in which they are
    // checked.
    struct Reading {
        QAccessibleInterface* view;
        double current, minimum, maximum, step;
    };
    // The third and fourth views are given no range or step. They read as 0 to 1 with a step of 0,
    // and being disabled does not keep the slider from being read.
    for (const auto& r :
         {Reading{slider, 0.5, 0, 1, 0.1}, Reading{stepper, 25, 5, 60, 5},
          Reading{window->child(2), 0.2, 0, 1, 0}, Reading{window->child(3), 0.25, 0, 1, 0}}) {
        const std::string name = r.view->text(QAccessible::Name).toStdString();
        QAccessibleValueInterface* value = r.view->valueInterface();
        // ASSERT, since a null interface would be dereferenced on the next line.
        ASSERT_NE(value, nullptr) << name;
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), r.current) << name;
        EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), r.minimum) << name;
        EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), r.maximum) << name;
        EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), r.step) << name;
    }
    EXPECT_EQ(window->child(4)->valueInterface(), nullptr) << "a turning arc has no number";
    EXPECT_EQ(window->child(5)->valueInterface(), nullptr) << "nor has a button";

    // 0.73 lies between the steps 0.7 and 0.8 and goes to the nearer one.
    slider->valueInterface()->setCurrentValue(0.73);
    EXPECT_NEAR(volume, 0.7, 1e-9) << "on the slider's steps";
    EXPECT_EQ(edits, "be") << "told as one edit, as a key's step is";
    EXPECT_NEAR(slider->valueInterface()->currentValue().toDouble(), 0.7, 1e-9);
    // The text is parsed back into a number, so the wider tolerance leaves room for rounding in
    // what is printed.
    EXPECT_NEAR(slider->text(QAccessible::Value).toDouble(), 0.7, 1e-6) << "the text follows";
    slider->valueInterface()->setCurrentValue(QString("loud"));
    // Infinity does convert to a double, so it needs turning away on its own account. If it were
    // merely clamped to the range, the volume would end at 1.
    slider->valueInterface()->setCurrentValue(std::numeric_limits<double>::infinity());
    EXPECT_NEAR(volume, 0.7, 1e-9) << "what is not a number moves nothing";
    perform(slider, QAccessibleActionInterface::increaseAction());
    EXPECT_NEAR(volume, 0.8, 1e-9) << "the step actions stay";

    // Steps count from the bottom of the range: 5 + 7 * 5 = 40 is the one nearest to 41.
    stepper->valueInterface()->setCurrentValue(41);
    EXPECT_EQ(minutes, 40);
    EXPECT_EQ(stepper->text(QAccessible::Value), "40");
    stepper->valueInterface()->setCurrentValue(500);
    EXPECT_EQ(minutes, 60) << "clamped to its range";

    window->child(2)->valueInterface()->setCurrentValue(0.9);
    EXPECT_EQ(muted, 0.2) << "a disabled slider takes no number";
    window->child(3)->valueInterface()->setCurrentValue(0.9);
    EXPECT_DOUBLE_EQ(window->child(3)->valueInterface()->currentValue().toDouble(), 0.25)
        << "a progress bar only shows its number";

    // The slider is found by its accessibility label. One point in from the right edge still hits
    // the slider and stands for the top of its range.
    const Rect track = stage.host().find(ViewQuery::byText("音量"))->frame;
    stage.input->click({track.x + track.width - 1, track.midY()});
    QCoreApplication::processEvents(); // the window's next paint
    EXPECT_EQ(volume, 1);
    EXPECT_DOUBLE_EQ(slider->valueInterface()->currentValue().toDouble(), 1) << "a click's change reads back";
}

// The window paints again for every frame of the world beneath its views. Views that stay as they were
// are not read again for each of those frames (a tool's questions would wait behind the reading); a
// press that changes them is read at once.
TEST(QtAccessibility, FramesBeneathViewsThatStayDoNotReadThemAgain)
{
    bool saved = false;
    QtStage stage(
        [&] {
            // The text depends on `saved`, so the press changes a name that the tree reports.
            return VStack({Text(saved ? "已保存" : "未保存"), Button("保存", [&] { saved = true; })});
        },
        {320, 240});
    QWidget* widget = qt::widgetShowing(*stage.window);
    QAccessibleInterface* window = windowOf(stage);
    ASSERT_NE(window, nullptr);
    // The first frame, and the views read as they stand after it.
    ASSERT_TRUE(repaintUntil(*widget, [&] { return !stage.host().needsFrame(); }));
    ASSERT_EQ(childNames(window), (QStringList{"未保存", "保存"}));
    QCoreApplication::processEvents();
    const qt::QtAccessibleTree* tree = qt::QtAccessibleTree::of(widget);
    ASSERT_NE(tree, nullptr);
    // Taken after the first frame and a first question, so any reading caused by the loop below
    // would show as a higher count.
    const long listings = tree->listings();
    int frames = 0;
    // The names are asked for inside the predicate, so questions alternate with repaints, as when
    // a tool asks while frames are running.
    repaintUntil(*widget, [&] {
        EXPECT_EQ(childNames(window), (QStringList{"未保存", "保存"}));
        return ++frames == 5;
    });
    EXPECT_EQ(tree->listings(), listings) << "five frames and five questions read the views again";

    // There is no settling between the press and the question, so the new text must be there
    // without waiting for a paint.
    perform(childNamed(window, "保存"), QAccessibleActionInterface::pressAction());
    EXPECT_EQ(childNames(window), (QStringList{"已保存", "保存"}));
}

// Between builds and layouts an animation moves a view: read as it begins to move, it is read again
// where it ends once the animation has settled.
TEST(QtAccessibility, AViewAnAnimationMovesIsReadWhereItEnds)
{
    bool moved = false;
    QtStage stage(
        [&] {
            return VStack({Text("浮标").offset(moved ? 120 : 0, 0).animation(Animation::linear(0.3), moved)});
        },
        {320, 240});
    QWidget* widget = qt::widgetShowing(*stage.window);
    QAccessibleInterface* window = windowOf(stage);
    ASSERT_NE(window, nullptr);
    QAccessibleInterface* buoy = childNamed(window, "浮标");
    ASSERT_NE(buoy, nullptr);
    // Noted before the move, as the end is judged by distance and not by a fixed screen position.
    const int start = buoy->rect().x();

    moved = true;
    // `moved` is a plain variable that the host does not watch, so it has to be told that the
    // views need building again.
    stage.host().invalidate();
    stage.settle();
    // Without this early reading, no position from the start of the move would have been handed
    // out, and the last check could not show that such a position is replaced.
    buoy->rect(); // read as the move begins
    // The host stops asking for frames once the animation has run out, which marks the point where
    // the final position can be read.
    ASSERT_TRUE(repaintUntil(*widget, [&] { return !stage.host().needsFrame(); }));
    EXPECT_EQ(buoy->rect().x(), start + 120);
}
