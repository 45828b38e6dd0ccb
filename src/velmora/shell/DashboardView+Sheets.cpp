/*
 * Wraps the window's root view in its modal presentations: six sheets driven by flags on the
 * model, an alert for a storage error and an alert for a failed quit. Each attach function takes
 * the root and returns it wrapped, so the calls can be chained. The storage alert's flag lives in
 * the window's own state and is written through mutate, while the quit alert keeps no flag and
 * asks the quit controller instead. Labels and contents are fixed when the root is evaluated; the
 * bindings and button closures read live values later.
 */
#include "velmora/shell/DashboardView.hpp"

#include "kit/ui/Presentation.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/sheets/DailyFootprintsSheet.hpp"
#include "velmora/viewkit/FitsShellWindow.hpp"
#include "velmora/shell/QuitController.hpp"

namespace velmora {

namespace {

// One row of the table in attachSheets. The pointers refer to members of the model and of slots_,
// so a row must not outlive them; ideal is read only when padding is present.
struct SheetPlacement {
    ModelValue<bool>* flag;
    const DashboardSlot* content;
    std::optional<double> padding; // absent: the sheet fits itself
    kit::Size ideal;
};

// Captures the flag by reference, so the binding must not outlive the model. A write goes to the
// model value itself, not to a copy.
kit::Binding<bool> bindingTo(ModelValue<bool>& flag)
{
    return {[&flag] { return flag.get(); }, [&flag](bool value) { flag = value; }};
}

} // namespace

// Each sheet is made fresh when presented, with the notice of a parked menu action below it; however
// it closes, the parked action then runs once.
kit::View DashboardView::attachSheets(kit::View root, const ShellChrome& chrome)
{
    const SheetPlacement sheets[] = {
        {&model_.showIntent, &slots_.intentSheet, 34, {554, 520}},
        {&model_.showRecovery, &slots_.recoverySheet, 34, {530, 470}},
        // Settings: the sheet reads the window size itself.
        {&model_.showSettings, &slots_.settingsSheet, std::nullopt, {}},
        {&model_.showReview, &slots_.reviewSheet, 32, {560, 720}},
        {&model_.showFootprints,
         &slots_.footprintsSheet,
         DailyFootprintsSheet::sheetPadding,
         {DailyFootprintsSheet::sheetWidth, DailyFootprintsSheet::sheetHeight}},
        {&model_.showWrapUp, &slots_.wrapUpSheet, 34, {580, 640}},
    };
    AppModel& model = model_;
    for (const SheetPlacement& sheet : sheets) {
        // A closed sheet is attached too, with an empty body: the root carries the same six sheets
        // in the same order whichever are open, and the fillers of closed ones do not run.
        if (!sheet.flag->get()) {
            root = root.sheet(bindingTo(*sheet.flag), kit::EmptyView());
            continue;
        }
        kit::View content =
            kit::VStack({slot(*sheet.content, chrome), slot(slots_.pendingActionNotice, chrome)}, 0);
        if (sheet.padding) {
            content = fitsShellWindow(content, *sheet.padding, sheet.ideal);
        }
        // Holds the model rather than this view, so the parked action does not depend on the view
        // still existing when the sheet goes.
        content = content.onDisappear([&model] { model.completeMenuAction(); });
        root = root.sheet(bindingTo(*sheet.flag), content);
    }
    return root;
}

// The first button offers what fits the failure; the route is read again at the click.
kit::View DashboardView::attachStorageAlert(kit::View root)
{
    AppModel& model = model_;
    const bool loadsFromDisk = model.recordRetryRoute() == RecordRetryRoute::loadFromDisk;
    kit::AlertButton retry{loadsFromDisk ? L10n::text("载入磁盘上的记录") : L10n::text("重试"),
                           kit::AlertButton::Role::normal, [this, &model] {
                               // Lowered before the retry: if the retry changes storageError, its
                               // reaction may set this state, and clearing the flag afterwards
                               // would overwrite that.
                               mutate([](DashboardState& s) { s.showStorageAlert = false; });
                               switch (model.recordRetryRoute()) {
                               case RecordRetryRoute::reopen:
                                   model.reopenRecord();
                                   break;
                               case RecordRetryRoute::loadFromDisk:
                                   model.loadRecordFromDisk();
                                   break;
                               case RecordRetryRoute::retrySave:
                                   model.persist({}, false, true);
                                   break;
                               }
                           }};
    kit::AlertButton later{L10n::text("知道了"), kit::AlertButton::Role::cancel,
                           [this] { mutate([](DashboardState& s) { s.showStorageAlert = false; }); }};
    kit::Binding<bool> shown{
        [this] { return state_.showStorageAlert; },
        [this](bool value) { mutate([value](DashboardState& s) { s.showStorageAlert = value; }); }};
    // The alert is attached even while hidden, when there may be no error to read.
    return root.alert(L10n::text("本地记录需要处理"), shown, {retry, later},
                      L10n::resolveStatus(model.storageError.get().value_or(""), 0));
}

kit::View DashboardView::attachQuitAlert(kit::View root)
{
    // Leaving here when there is no failure is also what makes the dereference of failureMessage
    // below valid.
    if (quit_ == nullptr || !quit_->failureMessage()) {
        return root;
    }
    QuitController* quit = quit_;
    // Visibility follows failureMessage alone. Writes are ignored, so a choice reaches the
    // controller only through answerFailure in the two buttons.
    kit::Binding<bool> shown{[quit] { return quit->failureMessage().has_value(); }, [](bool) {}};
    return root.alert(
        L10n::text("最新记录还没有保存成功"), shown,
        {{L10n::text("取消退出"), kit::AlertButton::Role::cancel, [quit] { quit->answerFailure(false); }},
         {L10n::text("仍然退出"), kit::AlertButton::Role::normal, [quit] { quit->answerFailure(true); }}},
        QuitController::failureText(*quit->failureMessage()));
}

} // namespace velmora
