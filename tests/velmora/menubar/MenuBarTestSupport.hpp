#pragma once
// A real model over a temporary suite with the menu bar's pieces around it, and helpers to put the
// published record into a phase without running a day.
#include "kit/foundation/MainQueue.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/l10n/L10n.hpp"

#include <memory>
#include <optional>
#include <string>

namespace menubar_test {

inline void showPhase(velmora::AppModel& model, tessavin::SessionPhase phase,
                      std::optional<tessavin::SessionPhase> previous = std::nullopt)
{
    auto record = model.snapshot.get();
    record.phase = phase;
    record.previousPhase = previous;
    model.snapshot = record;
}

inline void drain()
{
    kit::MainQueue::shared().drain();
}

// The interface language of a test, with the shipped English table.
inline std::unique_ptr<kit_harness::Language> language(const std::string& code)
{
    return std::make_unique<kit_harness::Language>(code == "en" ? "en_US.UTF-8" : "zh_CN.UTF-8",
                                                   velmora::L10n::catalog());
}

} // namespace menubar_test
