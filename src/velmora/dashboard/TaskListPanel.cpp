/*
 * Lays out the day's tasks as a column of views and passes what the user does on to the engine or
 * the model. Rows are built from the model's snapshot, and no task is stored here. The done mark,
 * the star and a new task go through context.runEngine, while a click on a title asks the model to
 * open the intention for that task. The draft binding is shared by the entry field, which edits
 * it, and addTask(), which reads and clears it.
 */
#include "velmora/dashboard/TaskListPanel.hpp"

#include "kit/foundation/Text.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirSectionTitle.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

using namespace kit;

namespace {

// A solid line through the middle of a completed title.
View struckThrough(View title, Color color)
{
    // With no width given, the line spans the title, and as an overlay it leaves the title's own
    // size unchanged.
    return title.overlay(Shape::rectangle().fill(color).frame(std::nullopt, 1));
}

} // namespace

void TaskListPanel::addTask() const
{
    const std::string draft = inputs.taskDraft.get();
    // Trimming serves only the blank test here: a draft of three spaces stops at this point, while
    // any other draft is handed to the engine as typed.
    if (kit::trimmed(draft).empty()) {
        return;
    }
    // The function refers to the local `draft`, so it has to run before addTask() returns. That
    // local is a copy of the field's text, and the binding is cleared only after the engine has
    // been given it.
    context.runEngine(
        [&draft](tessavin::SessionEngine& engine, kit::Date now, double) { engine.addTask(draft, now); });
    inputs.taskDraft.set({});
}

View TaskListPanel::row(const tessavin::DailyTask& task) const
{
    const auto ctx = context;
    const auto model = context.model;
    const auto& snapshot = model->snapshot.get();
    const bool done = task.isComplete;
    const bool canStart = model->canStart();
    const bool important = snapshot.importantTaskID == task.id;
    // The buttons' actions run after this row has been built, so they hold copies of the id, the
    // context and the model, never a reference to `task` or to the snapshot.
    const kit::UUID id = task.id;

    View mark =
        Button(SymbolImage(done ? "checkmark.circle.fill" : "circle")
                   .font(Font::system(18))
                   .foregroundColor(done ? DazirTheme::sea() : DazirTheme::muted()),
               [ctx, id] {
                   ctx.runEngine([&id](tessavin::SessionEngine& engine, kit::Date now, double) {
                       engine.toggleTask(id, now);
                   });
               })
            .accessibilityLabel((done ? L10n::text("取消完成：") : L10n::text("完成：")) + task.title);

    View title = Text(task.title).lineSpacing(4).fixedSize(false, true);
    if (done) {
        title = struckThrough(title, DazirTheme::muted());
    }
    std::vector<View> titleRow{title};
    // The same condition that enables the title button below: the play symbol must show only where
    // a click can start something.
    if (canStart && !done) {
        titleRow.push_back(SymbolImage("play.fill").font(Font::system(8)).foregroundColor(DazirTheme::sea()));
    }
    // The rectangular content shape makes the gaps between the title and the symbol clickable too.
    // A task that is done, or a model that cannot start now, disables the button but leaves the
    // title readable.
    View titleButton = Button(HStack(VAlign::firstTextBaseline, 6, titleRow)
                                  .font(Font::system(13))
                                  .foregroundColor(done ? DazirTheme::muted() : DazirTheme::paper())
                                  .contentShape(Shape::rectangle()),
                              [model, id] { model->openIntention(id, std::nullopt, std::nullopt); })
                           .disabled(done || !canStart)
                           .accessibilityLabel(L10n::format("开始：{0}", task.title));

    std::vector<View> cells{mark, titleButton, Spacer()};
    // A completed task has no star button, so its importance cannot be changed from this list
    // until its mark is taken back.
    if (!done) {
        cells.push_back(
            Button(SymbolImage(important ? "star.fill" : "star")
                       .font(Font::system(12))
                       .foregroundColor(important ? DazirTheme::sand() : DazirTheme::muted().opacity(0.5)),
                   [ctx, id, important] {
                       ctx.runEngine([&](tessavin::SessionEngine& engine, kit::Date, double) {
                           // The star works as a switch on one shared id: a filled star clears it,
                           // and an empty one puts this task in place of whichever held it before.
                           // `important` is the value the row was drawn with, so the click does
                           // what the visible star suggests.
                           engine.setImportantTask(important ? std::nullopt : std::optional<kit::UUID>(id));
                       });
                   })
                .help(L10n::text("设为今天最重要的一件事"))
                .accessibilityLabel(L10n::text("设为今天最重要的一件事")));
    }
    // Set once on the row, the plain style covers the mark, the title and the star.
    return HStack(VAlign::top, 11, cells).padding(EdgeInsets{2, 0, 2, 0}).buttonStyle(PlainButtonStyle());
}

View TaskListPanel::entryRow() const
{
    const TaskListPanel self = *this;
    // The return key and the plus button share this one action, so a blank draft is handled the
    // same way by both.
    auto add = [self] { self.addTask(); };
    return HStack(
               VAlign::center, std::nullopt,
               {TextField(L10n::text("再留一件小事"), inputs.taskDraft).font(Font::system(13)).onSubmit(add),
                Button(SymbolImage("plus").foregroundColor(DazirTheme::sea()), add)
                    .buttonStyle(PlainButtonStyle())
                    .help(L10n::text("添加这件事"))
                    .accessibilityLabel(L10n::text("添加这件事"))})
        .padding(13)
        .background(Shape::rectangle().fill(Color::white(0.025)))
        .clipShape(Shape::roundedRectangle(10, CornerStyle::continuous));
}

std::vector<View> TaskListPanel::elements() const
{
    const auto& snapshot = context.model->snapshot.get();
    std::vector<View> column;
    // Reads as done over total, such as "2 / 5".
    column.push_back(DazirSectionTitle{L10n::text("今天重要的事"), std::to_string(snapshot.completedTasks()) +
                                                                       " / " +
                                                                       std::to_string(snapshot.taskCount())});
    if (snapshot.tasks.empty()) {
        column.push_back(Text(L10n::text("不用填满今天。先留下一件。"))
                             .font(Font::system(12))
                             .foregroundColor(DazirTheme::muted())
                             .padding(EdgeInsets{4, 0, 4, 0}));
    }
    for (const auto& task : snapshot.tasks) {
        // The task's own id names the row, so a row keeps its identity when tasks are added or
        // change places.
        column.push_back(row(task).id(task.id.uuidString()));
    }
    // Added outside the loop and the empty case, so a first task can be entered while the list is
    // still empty.
    column.push_back(entryRow());
    return column;
}

View TaskListPanel::body() const
{
    return VStack(HAlign::leading, 17, elements()).padding(EdgeInsets{0, 7, 0, 7});
}

} // namespace velmora
