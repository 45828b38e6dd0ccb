#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tessavin/headband/MuseFeatureAudit.hpp"
#include "tessavin/headband/MuseReplayReport.hpp"

namespace tessavin::MuseReplayAnalysis {

// Feeds a journal entry by entry through a fresh pipeline and compares every recorded audit with the one the
// present analysis gives at the same tick. Synchronous and read-only; the caller provides the thread.
// `cancelled` is asked before the start, every 128 entries and after the last; `progress` hears the number of
// events replayed at each of those in-loop checks. Throws MuseJournalError (and the reader's errors).
MuseReplayReport run(
    const std::filesystem::path& url, const std::function<bool()>& cancelled,
    const std::function<void(int)>& progress = [](int) {});

// The names of the fields in which the replayed audit differs from the recorded one, in a fixed order.
std::vector<std::string> changedFields(const MuseFeatureAudit& recorded, const MuseFeatureAudit& replayed);

// Equal within 1e-8 relative to the larger magnitude (at least 1); absent equals only absent; a value that
// is not finite equals nothing.
bool approximatelyEqual(std::optional<double> a, std::optional<double> b);

} // namespace tessavin::MuseReplayAnalysis
