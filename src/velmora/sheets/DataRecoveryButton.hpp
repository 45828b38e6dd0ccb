#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/store/SessionStore.hpp"

#include <memory>
#include <optional>
#include <string>

namespace velmora {

class AppModel;

// The settings sheet's row that puts the record back to the first save of a chosen day: it lists the
// daily backups beside the record in a popover, asks in an alert, and hands the choice to the model,
// which saves the current record aside first. The row itself only reads (the list and each file's time).
struct DataRecoveryButton {
    std::shared_ptr<AppModel> model;

    using DailySnapshot = tessavin::SessionStore::DailySnapshot;

    // The backups as the row lists them: newest day first; none without a record location.
    static std::vector<DailySnapshot> listedSnapshots(const AppModel& model);
    // The alert's title and message for a chosen backup (a time only when its file could be read).
    static std::string alertTitle(const std::optional<DailySnapshot>& pending);
    static std::string alertMessage(const DailySnapshot& pending, const kit::Calendar& calendar);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
