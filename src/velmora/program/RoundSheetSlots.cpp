/*
 * Supplies the default fillers for the main window's sheet slots and its data-safety banner. When
 * the window runs a filler, it first turns the context's model reference into a shared pointer and
 * then builds the sheet around it. Most sheets also get a closing action that sets their own model
 * flag to false, so the model decides what is presented and no sheet closes itself directly. The
 * settings sheet takes further parts, which are passed in or built on demand.
 */
#include "velmora/program/RoundSheetSlots.hpp"

#include "velmora/settings/SettingsSheet.hpp"
#include "velmora/sheets/DailyFootprintsSheet.hpp"
#include "velmora/sheets/DataRecoveryButton.hpp"
#include "velmora/sheets/DataSafetyBanner.hpp"
#include "velmora/sheets/IntentSheet.hpp"
#include "velmora/sheets/RecoveryStartSheet.hpp"
#include "velmora/sheets/ReviewSheet.hpp"
#include "velmora/sheets/WrapUpSheet.hpp"
#include "velmora/shell/DashboardView.hpp"
#include "velmora/tools/AuroraTuningControls.hpp"

namespace velmora {
namespace {

// Takes the filler by value and moves it in; if the slot is already taken, the filler is simply
// dropped with its captures.
void fillSheetSlot(DashboardSlot& slot, DashboardSlot filler)
{
    if (!slot) {
        slot = std::move(filler);
    }
}

// The member pointer picks the flag, so one helper serves all the sheets. It must name the flag
// that presents the very sheet it is given to, or closing would leave that sheet up.
std::function<void()> clearing(const std::shared_ptr<AppModel>& model, ModelValue<bool> AppModel::*flag)
{
    // A strong pointer here would let a sheet's closing action keep the model alive; with a weak
    // one the action does nothing once the model is gone.
    std::weak_ptr<AppModel> weak = model;
    return [weak, flag] {
        if (auto m = weak.lock()) {
            (*m).*flag = false;
        }
    };
}

// The sheets hold the model weakly for what they do later (a click, a save's answer), so they get a
// pointer that shares the model's own ownership; the window's borrowed one would never lock.
std::shared_ptr<AppModel> owner(AppModel& model)
{
    // Locks only if a shared pointer already owns the model; for a model made any other way it
    // gives null and the fallback below is used.
    if (auto owned = model.weak_from_this().lock()) {
        return owned;
    }
    // Points at the model but owns nothing, so it never deletes it. A weak pointer made from it
    // counts as expired: an action from clearing() would then find no model and leave its flag as
    // it is, so closing a sheet needs a model that a shared pointer owns.
    return {std::shared_ptr<void>(), &model};
}

} // namespace

void RoundSheetSlots::fillEmpty(DashboardSlots& slots, const DashboardContext& context,
                                std::shared_ptr<MenuBarPreviewLight> menuBarLight,
                                std::function<kit::View()> keepsakeSection,
                                std::function<kit::View()> keepsakeFootprints,
                                std::function<kit::View()> seaWordsSection)
{
    fillSheetSlot(slots.dataSafetyBanner, [](const DashboardSlotContext& c) -> kit::View {
        return DataSafetyBanner{owner(c.model)};
    });
    // The context is captured by copy because the filler runs after fillEmpty has returned. The
    // window's height is passed as a function, so the sheet gets the height at the time it asks,
    // even after a resize.
    fillSheetSlot(slots.intentSheet, [context](const DashboardSlotContext& c) -> kit::View {
        DashboardView* dashboard = &c.dashboard;
        const auto model = owner(c.model);
        return IntentSheet{
            model, clearing(model, &AppModel::showIntent), context.wallClock,
            [dashboard]() -> std::optional<double> { return dashboard->state().windowSize.height; }};
    });
    fillSheetSlot(slots.recoverySheet, [](const DashboardSlotContext& c) -> kit::View {
        const auto model = owner(c.model);
        return RecoveryStartSheet{model, clearing(model, &AppModel::showRecovery)};
    });
    fillSheetSlot(slots.wrapUpSheet, [context](const DashboardSlotContext& c) -> kit::View {
        const auto model = owner(c.model);
        return WrapUpSheet{model, context.wallClock, clearing(model, &AppModel::showWrapUp)};
    });
    fillSheetSlot(slots.reviewSheet, [](const DashboardSlotContext& c) -> kit::View {
        const auto model = owner(c.model);
        return ReviewSheet{model, clearing(model, &AppModel::showReview)};
    });
    fillSheetSlot(slots.footprintsSheet, [keepsakeFootprints](const DashboardSlotContext& c) -> kit::View {
        const auto model = owner(c.model);
        return DailyFootprintsSheet{model, clearing(model, &AppModel::showFootprints), keepsakeFootprints};
    });
    // The settings sheet fits itself to the window, so the sheet list gives it no padding.
    fillSheetSlot(
        slots.settingsSheet,
        [menuBarLight, keepsakeSection, seaWordsSection](const DashboardSlotContext& c) -> kit::View {
            const auto model = owner(c.model);
            SettingsSheet::Parts parts;
            parts.light = menuBarLight;
            // These two rows are built only when the sheet calls for them. Each closure holds its
            // own copy of the model pointer, which also keeps the raw pointer handed to the tuning
            // controls valid for as long as the closure lives.
            parts.restoreRow = [model] { return kit::View(DataRecoveryButton{model}); };
            parts.auroraTuning = [model] { return kit::View(AuroraTuningControls{model.get()}); };
            parts.keepsakeSection = keepsakeSection;
            parts.seaWordsSection = seaWordsSection;
            return SettingsSheet{model, clearing(model, &AppModel::showSettings), std::move(parts)};
        });
}

} // namespace velmora
