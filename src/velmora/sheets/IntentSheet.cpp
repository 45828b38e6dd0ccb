/*
 * Builds the sheet that collects a title, optional details and a length, and starts a work round
 * from them. The whole form is one value in the component's state. FormAccess hands out bindings
 * and actions that copy that form, change the copy and store it back. The builder functions take a
 * copy of the form for what they show and a FormAccess for what they change. The confirm reads the
 * state again when it is pressed and passes the fields to the model's start.
 */
#include "velmora/sheets/IntentSheet.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/suggestions/TryDurations.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/dashboard/StartSuggestionStrip.hpp"
#include "velmora/dashboard/TryDurationChips.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/sheets/IntentForm.hpp"
#include "velmora/sheets/WholeMinutes.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirSheetHeader.hpp"
#include "velmora/ui/DazirTextField.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {
namespace {

using kit::View;

// The sheet's state and the one way to change it: every edit goes through the form's rules.
struct FormAccess {
    // The closures below carry copies of this handle and rely on each copy reaching the same
    // stored form.
    kit::State<IntentForm> state;
    // Held weakly, so a closure that copies this struct does not become one more owner of the
    // model.
    std::weak_ptr<AppModel> model;

    IntentForm get() const { return state.get(); }
    // Applies a change to a copy and stores the result once, so a change of several fields, such
    // as the one in taskMenu, reaches the state as a single write. Once the model is gone the edit
    // is dropped, even when the change itself does not use the model.
    void edit(const std::function<void(IntentForm&, const AppModel&)>& change) const
    {
        auto m = model.lock();
        if (!m) {
            return;
        }
        IntentForm form = state.get();
        change(form, *m);
        state.set(form);
    }
    // The pointer to member lets one function serve both firstAction and minimum. The setter
    // stores the text as it comes and runs none of the form's rules, which is why the title and
    // the task have bindings of their own.
    kit::Binding<std::string> text(std::string IntentForm::*field) const
    {
        // The lambdas hold a copy instead of `this`, because the bindings are used after the
        // FormAccess local to one build of the sheet has gone.
        const FormAccess self = *this;
        return {[self, field] { return self.get().*field; },
                [self, field](std::string value) {
                    // Moving out of the captured value is fine because edit calls the change at
                    // most once.
                    self.edit([&](IntentForm& f, const AppModel&) { f.*field = std::move(value); });
                }};
    }
    // Writes through changeTitle instead of storing the text directly, since a new title can
    // detach the selected task.
    kit::Binding<std::string> title() const
    {
        const FormAccess self = *this;
        return {[self] { return self.get().title; },
                [self](std::string value) {
                    self.edit([&](IntentForm& f, const AppModel& m) { f.changeTitle(std::move(value), m); });
                }};
    }
    // An empty id is passed on to changeTask like any other, so the binding can also clear the
    // selection.
    kit::Binding<std::optional<kit::UUID>> task() const
    {
        const FormAccess self = *this;
        return {[self] { return self.get().selectedTaskID; },
                [self](std::optional<kit::UUID> id) {
                    self.edit([&](IntentForm& f, const AppModel& m) { f.changeTask(id, m); });
                }};
    }
    // Changes minutes and leaves preferredMinutes alone, so the lengths offered by durations stay
    // the same while the user picks among them.
    kit::Binding<double> minutes() const
    {
        const FormAccess self = *this;
        return {
            [self] { return self.get().minutes; },
            [self](double value) { self.edit([&](IntentForm& f, const AppModel&) { f.minutes = value; }); }};
    }
    kit::Binding<bool> details() const
    {
        const FormAccess self = *this;
        return {
            [self] { return self.get().showDetails; },
            [self](bool open) { self.edit([&](IntentForm& f, const AppModel&) { f.showDetails = open; }); }};
    }
};

// Offers the unfinished tasks in the order of the snapshot, and shows no menu at all when there
// are none.
View taskMenu(const AppModel& model, const FormAccess& form)
{
    std::vector<kit::MenuItem> items;
    for (const auto& task : model.snapshot.get().tasks) {
        if (task.isComplete) {
            continue;
        }
        // The action keeps its own title and id, because it runs long after the loop variable is
        // gone.
        items.push_back({task.title, [form, title = task.title, id = task.id] {
                             form.edit([&](IntentForm& f, const AppModel& m) {
                                 // Both calls share one edit, so the state never holds the new
                                 // title with the old task. changeTitle may detach the earlier
                                 // task, and changeTask then gets the picked id last.
                                 f.changeTitle(title, m);
                                 f.changeTask(id, m);
                             });
                         }});
    }
    if (items.empty()) {
        return kit::EmptyView();
    }
    return kit::MenuButton(kit::Text(L10n::text("从已有的待办中选择")), std::move(items))
        .font(kit::Font::system(12))
        .foregroundColor(DazirTheme::sea())
        .fixedSize()
        .accessibilityIdentifier("intentTaskMenu");
}

View details(const IntentForm& now, const FormAccess& form)
{
    using namespace kit;
    View fields =
        VStack(HAlign::leading, 16,
               {View(DazirTextField{L10n::text("第一步 · 小到现在就能做"), L10n::text("例如：打开昨天的文档"),
                                    form.text(&IntentForm::firstAction)})
                    .accessibilityIdentifier("intentFirstAction"),
                View(DazirTextField{L10n::text("最小完成 · 做到什么就足够"),
                                    L10n::text("例如：写出三个核心观点"), form.text(&IntentForm::minimum)})
                    .accessibilityIdentifier("intentMinimum")})
            .padding(EdgeInsets{14, 0, 0, 0});
    View group = DisclosureGroup(Text(L10n::text("写下第一步与最小目标（可选）"))
                                     .font(Font::system(12))
                                     .foregroundColor(DazirTheme::muted()),
                                 form.details(), fields)
                     .foregroundColor(DazirTheme::sea())
                     .accessibilityIdentifier("intentDetails");
    // An open group already shows the first step in its text field, so the bookmark line appears
    // only while the group is closed and the step is not empty.
    if (now.showDetails || now.firstAction.empty()) {
        return group;
    }
    View bookmark = Label(now.firstAction, "bookmark")
                        .font(Font::system(12))
                        .foregroundColor(DazirTheme::sea())
                        .fixedSize(false, true)
                        .accessibilityIdentifier("intentBookmark");
    return VStack(HAlign::leading, 16, {group, bookmark});
}

View durations(const IntentForm& now, const FormAccess& form)
{
    using namespace kit;
    // Derived from preferredMinutes and not from the current minutes, so choosing another length
    // does not alter the set of segments.
    const std::vector<double> regular = tessavin::TryDurations::regular(now.preferredMinutes);
    std::vector<std::pair<double, std::string>> segments;
    for (double m : regular) {
        segments.emplace_back(m, L10n::format("{0} 分钟", minutesText(m)));
    }
    // The picker and the chips share the same minutes binding, so both work on the one value in
    // the form.
    return VStack(HAlign::leading, 10,
                  {Text(L10n::text("给这一轮")).font(Font::system(13)).foregroundColor(DazirTheme::muted()),
                   // The label is hidden: only assistive tools read it.
                   Picker<double>("", form.minutes(), segments)
                       .accessibilityLabel(L10n::text("工作时长"))
                       .id("sessionDuration-" + L10n::resolvedLanguage())
                       .accessibilityIdentifier("sessionDuration"),
                   TryDurationChips{form.minutes(), regular},
                   Text(L10n::text("只调整这次投入，默认时长保持不变。随时可以暂停。"))
                       .font(Font::system(11))
                       .foregroundColor(DazirTheme::muted())});
}

View buttonRow(const AppModel& model, const IntentForm& now, const FormAccess& form)
{
    using namespace kit;
    std::vector<View> row;
    // Without a recorded intention there is nothing to continue, so the button is left out instead
    // of being disabled.
    if (!model.snapshot.get().intention.empty()) {
        row.push_back(
            Button(
                Text(L10n::text("接着上次的一步")).font(Font::system(12)).foregroundColor(DazirTheme::sea()),
                [form] { form.edit([](IntentForm& f, const AppModel& m) { f.continueLastStep(m); }); })
                .buttonStyle(PlainButtonStyle())
                .accessibilityIdentifier("continueLastStep"));
    }
    // Added with or without the continue button, so the confirm keeps its place at the trailing
    // end.
    row.push_back(Spacer());
    // The sheet hands the form over exactly as it stands; the model trims, links and may refuse.
    row.push_back(Button(IntentForm::confirmTitle(now.minutes),
                         [form] {
                             // `now` dates from when the row was built, so the action reads the
                             // form again and repeats the canConfirm check on that copy. The check
                             // and the start therefore see the same values.
                             if (auto m = form.model.lock()) {
                                 const IntentForm f = form.get();
                                 if (f.canConfirm()) {
                                     m->start(f.title, f.minimum, f.firstAction, f.minutes, f.selectedTaskID);
                                 }
                             }
                         })
                      .buttonStyle(DazirButtonStyle{true})
                      .keyboardShortcut(KeyboardShortcut::defaultAction())
                      .disabled(!now.canConfirm())
                      .accessibilityIdentifier("confirmStart"));
    return HStack(VAlign::center, std::nullopt, row);
}

} // namespace

kit::View IntentSheet::body() const
{
    using namespace kit;
    // The members are copied into locals so the lambda does not capture `this`: the sheet may be a
    // temporary that is gone before the component runs.
    auto model = this->model;
    auto dismiss = this->dismiss;
    auto clock = this->wallClock;
    auto windowHeight = this->layoutWindowHeight;
    return Component("IntentSheet", [model, dismiss, clock, windowHeight](ViewContext& ctx) {
        // The model must be set, since it is dereferenced here without a check.
        const FormAccess form{ctx.state<IntentForm>("form", IntentForm::filled(*model)), model};
        // Starts as true so that the title field has the focus when the sheet opens; the callback
        // given to the suggestion strip clears it.
        auto titleFocused = ctx.state<bool>("titleFocused", true);
        // One copy serves the whole build, so the details, the durations and the confirm title all
        // describe the same form.
        const IntentForm now = form.get();
        // The strip writes through the same FormAccess bindings as the fields, so a suggestion it
        // puts in the title or task follows the same rules as typing or picking one.
        View strip = StartSuggestionStrip{model,        now.minutes,
                                          form.title(), form.text(&IntentForm::firstAction),
                                          form.task(),  [titleFocused] { titleFocused.set(false); },
                                          clock,        windowHeight};
        View title = View(DazirTextField{L10n::text("今天重要的一件事"),
                                         L10n::text("例如：写完方案的第一部分"), form.title()})
                         .focused(titleFocused.binding())
                         .accessibilityIdentifier("intentTitle");
        View intention =
            VStack(HAlign::leading, 16, {strip, title, taskMenu(*model, form), details(now, form)});
        return VStack(
                   HAlign::leading, 22,
                   {DazirSheetHeader{L10n::text("给现在，一个方向。"),
                                     L10n::text("只写一件事就能开始。五分钟，也算一段认真投入。"), dismiss},
                    intention, durations(now, form), Divider().foregroundColor(DazirTheme::line()),
                    buttonRow(*model, now, form)})
            .padding(34)
            .frame(sheetWidth, std::nullopt, Alignment::topLeading())
            .background(Shape::rectangle().fill(DazirTheme::ink()))
            .preferredColorScheme(ColorScheme::dark)
            .accessibilityIdentifier("intentSheet");
    });
}

} // namespace velmora
