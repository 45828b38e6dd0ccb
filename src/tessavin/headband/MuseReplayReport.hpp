/*
 * Holds the counters and summaries a replay fills in, and derives yes-or-no answers from them. The
 * answers are computed on demand from the counters, so they are meaningful once the replay has
 * finished.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tessavin/headband/MuseCoverage.hpp"
#include "tessavin/headband/MuseFeatureAudit.hpp"
#include "tessavin/headband/MuseStreamHealth.hpp"

namespace tessavin {

// What replaying a journal through a fresh pipeline found: what was replayed and compared, which recorded
// fields the present analysis no longer reproduces, and whether another version made the recording.
struct MuseReplayReport {
    std::string origin = "unknown";
    bool complete = false;
    std::string model = "unknown";
    std::string preset = "unknown";
    int events = 0;
    int ticks = 0;
    int comparedWindows = 0;
    int differentWindows = 0;
    double duration = 0;
    MuseCoverage coverage;
    std::map<std::string, MuseStreamHealth, std::less<>> streams;
    MuseFeatureAudit finalAudit;
    std::string recordedPipelineVersion = "unknown";
    std::string processingPipelineVersion;
    std::vector<std::string> recordedAlgorithmVersions;
    int versionMismatchWindows = 0;
    // Keyed by the names from `changedFields`; the value is the number of windows in which that
    // field differed.
    std::map<std::string, int> comparisonIssues;
    std::optional<double> lastAnalysisTime;
    int auxiliaryComparedWindows = 0;
    int differentAuxiliaryWindows = 0;
    int missingAuxiliaryWindows = 0;
    int unsupportedAuxiliaryWindows = 0;

    bool reanalyzedWithDifferentVersion() const
    {
        // The header version and the per-window versions are both consulted, so a mismatch inside
        // the journal shows even when the header agrees.
        return recordedPipelineVersion != processingPipelineVersion || versionMismatchWindows > 0;
    }
    // Requiring a tick keeps an empty replay (0 == 0) from passing as complete.
    bool hasCompleteEEGAuditCoverage() const { return ticks >= 1 && comparedWindows == ticks; }
    // Ticks with a missing or unsupported auxiliary audit are not counted as compared, so a single
    // one makes this false.
    bool hasCompleteAuxiliaryAuditCoverage() const { return ticks >= 1 && auxiliaryComparedWindows == ticks; }
    bool hasCompleteAuditCoverage() const
    {
        return hasCompleteEEGAuditCoverage() && hasCompleteAuxiliaryAuditCoverage();
    }
};

} // namespace tessavin
