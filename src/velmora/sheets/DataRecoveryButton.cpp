/*
 * Lets the user put the record back to a daily backup, in two steps: a popover to pick the day and
 * an alert to confirm. Pressing the button reads the list of backups into state and opens the
 * popover; picking a row closes it and stores the choice as pending. A pending choice is what
 * keeps the alert open, and it also supplies the alert's wording. Confirming clears the choice and
 * passes the backup's URL to the model, which does the restoring.
 */
#include "velmora/sheets/DataRecoveryButton.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Presentation.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/sheets/SheetDates.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {
namespace {

using DailySnapshot = DataRecoveryButton::DailySnapshot;

// Builds one backup's row, with the day on the left and the time of its record on the right. The
// day key identifies the row, so the list needs at most one backup for a day.
kit::View snapshotRow(const DailySnapshot& snapshot, const kit::Calendar& calendar,
                      std::function<void()> choose)
{
    using namespace kit;
    // A backup whose time cannot be read is no record the store can read either: the row says so where
    // the time would stand, rather than leaving a day with nothing after it.
    const std::string after = snapshot.lastUpdated ? SheetDates::shortTime(*snapshot.lastUpdated, calendar)
                                                   : L10n::text("无法读取");
    // The spacer pushes the time to the far edge; the gap it leaves is part of the click area
    // because of the content shape set below.
    std::vector<View> parts{Text(snapshot.dayKey).monospacedDigit(), Spacer(),
                            Text(after).foregroundColor(DazirTheme::muted())};
    // The whole row answers to a click, not only its texts.
    return Button(HStack(VAlign::center, std::nullopt, parts).contentShape(Shape::rectangle()),
                  std::move(choose))
        .buttonStyle(PlainButtonStyle())
        .font(Font::system(12))
        .id(snapshot.dayKey);
}

kit::View snapshotList(const std::vector<DailySnapshot>& snapshots, const kit::Calendar& calendar,
                       const std::function<void(const DailySnapshot&)>& choose)
{
    using namespace kit;
    // The heading and the explanation stand above an empty list too, so someone without backups
    // still learns when they are made.
    std::vector<View> rows{Text(L10n::text("每日备份")).font(Font::system(13, FontWeight::medium)),
                           Text(L10n::text("每天第一次保存时留一份，保留 14 天。"))
                               .font(Font::system(11))
                               .foregroundColor(DazirTheme::muted())};
    if (snapshots.empty())
        rows.push_back(
            Text(L10n::text("还没有每日备份。")).font(Font::system(12)).foregroundColor(DazirTheme::muted()));
    // Both the callback and the snapshot are captured by copy: the row's action runs long after
    // this loop, when references to them could be dead.
    for (const auto& snapshot : snapshots)
        rows.push_back(snapshotRow(snapshot, calendar, [choose, snapshot] { choose(snapshot); }));
    return VStack(HAlign::leading, 10, rows)
        .padding(16)
        .frame(260, std::nullopt, Alignment::topLeading())
        .foregroundColor(DazirTheme::paper())
        .background(Shape::rectangle().fill(DazirTheme::ink()));
}

} // namespace

// Without a record location there is nothing to look beside, so the list is empty and the popover
// shows its empty text. The model's clock is passed on, so the store works with the same present
// as the rest of the interface.
std::vector<DailySnapshot> DataRecoveryButton::listedSnapshots(const AppModel& model)
{
    const auto& record = model.recordURL();
    if (!record)
        return {};
    return tessavin::SessionStore::dailySnapshots(*record, model.now.get());
}

std::string DataRecoveryButton::alertTitle(const std::optional<DailySnapshot>& pending)
{
    // This is also called on builds where nothing is pending and the alert is hidden; the day is
    // then simply left blank.
    return L10n::format("恢复到 {0} 的记录？", pending ? pending->dayKey : std::string());
}

// Names the day, and the time as well when the backup's file gave one. The two sentences are
// separate so that a missing time leaves no empty brackets, and lastUpdated is dereferenced only
// after the test.
std::string DataRecoveryButton::alertMessage(const DailySnapshot& pending, const kit::Calendar& calendar)
{
    if (pending.lastUpdated)
        return L10n::format(
            "恢复到 {0} 当天第一次保存时的记录（{1}）；之后的改动会被替换。恢复前的记录会先完整另存一份。",
            pending.dayKey, SheetDates::shortTime(*pending.lastUpdated, calendar));
    return L10n::format(
        "恢复到 {0} 当天第一次保存时的记录；之后的改动会被替换。恢复前的记录会先完整另存一份。",
        pending.dayKey);
}

kit::View DataRecoveryButton::body() const
{
    using namespace kit;
    // The closure takes a copy of the model pointer rather than this, since the button value may
    // be gone when the component is built.
    auto model = this->model;
    return Component("DataRecoveryButton", [model](ViewContext& ctx) {
        // Three pieces of state drive the flow: whether the popover is open, the list it shows,
        // and the backup awaiting confirmation. An empty pending means no alert.
        const auto showList = ctx.state<bool>("showList", false);
        const auto snapshots = ctx.state<std::vector<DailySnapshot>>("snapshots", {});
        const auto pending = ctx.state<std::optional<DailySnapshot>>("pending", std::nullopt);
        std::weak_ptr<AppModel> weak = model;
        // The backups are read at the press, not at every build, so each opening shows a fresh
        // list without touching the files in between. The list is set before the popover is shown,
        // so that it does not open on the previous one.
        const auto open = [weak, showList, snapshots] {
            if (auto m = weak.lock()) {
                snapshots.set(listedSnapshots(*m));
                showList.set(true);
            }
        };
        const auto choose = [showList, pending](const DailySnapshot& snapshot) {
            showList.set(false); // the popover closes before the alert opens
            pending.set(snapshot);
        };
        // The alert's buttons are made with the backup chosen when it opened: the kit closes the alert
        // (clearing the choice) before it runs a button's action.
        const auto chosen = pending.get();
        const AlertButton cancel{L10n::text("取消"), AlertButton::Role::cancel,
                                 [pending] { pending.set(std::nullopt); }};
        // Uses the captured chosen, as pending is already empty when the restore starts. The
        // restore runs only if the model still exists and a backup was in fact chosen.
        const AlertButton restore{L10n::text("恢复"), AlertButton::Role::destructive,
                                  [weak, pending, chosen] {
                                      pending.set(std::nullopt);
                                      if (auto m = weak.lock(); m && chosen)
                                          m->restoreDailySnapshot(chosen->url);
                                  }};
        // Every way out of the alert clears the choice, so it is never carried to a later press.
        const Binding<bool> alertShown{[pending] { return pending.get().has_value(); },
                                       [pending](bool shown) {
                                           if (!shown)
                                               pending.set(std::nullopt);
                                       }};
        // Disabled while the record is read-only and while a restore is running, so a second one
        // cannot be started from here on top of the first.
        return Button(Text(L10n::text("从某天的备份恢复…"))
                          .font(Font::system(12))
                          .foregroundColor(DazirTheme::sea()),
                      open)
            .buttonStyle(PlainButtonStyle())
            .disabled(model->recordReadOnly.get() || model->isRestoringRecord.get())
            .accessibilityIdentifier("restoreDailySnapshot")
            .popover(showList.binding(), Edge::top,
                     snapshotList(snapshots.get(), model->engine().calendar(), choose),
                     Paint(DazirTheme::ink()))
            .alert(alertTitle(chosen), alertShown, {cancel, restore},
                   chosen ? alertMessage(*chosen, model->engine().calendar()) : std::string());
    });
}

} // namespace velmora
