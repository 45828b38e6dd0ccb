/*
 * Compares the analysis results stored in a journal with freshly computed ones, tick by tick.
 * `run` applies each entry to a single pipeline before looking at its kind, so the audit taken at
 * a tick reflects that tick and what came before it. `changedFields` turns a pair of audits into
 * field names and `account` turns those names into report counters, matching some by exact text
 * and others by the "auxiliary." prefix, so renaming a field means checking both. Coverage,
 * metadata and version fields are filled in after the last entry.
 */
#include "tessavin/headband/MuseReplayAnalysis.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "tessavin/headband/MuseJournalError.hpp"
#include "tessavin/headband/MuseJournalReader.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"

namespace tessavin::MuseReplayAnalysis {
namespace {

// Counted in journal entries of whatever kind, not in ticks: the in-loop checks fall on entries 0,
// 128, 256 and so on.
constexpr std::size_t cancellationInterval = 128;
// Sixteen distinct algorithm strings are accepted and the seventeenth throws, which bounds both
// the set and the list copied into the report.
constexpr std::size_t maximumAlgorithmVersions = 16;
const char* const cancelledMessage = "回放已取消";

// Times of the auxiliary audit are compared to the microsecond.
bool sameTime(std::optional<double> a, std::optional<double> b)
{
    if (!a || !b)
        return !a && !b;
    // The tolerance is absolute, so it does not grow with the clock value: at 100000 s the
    // relative rule of `approximatelyEqual` would let a whole millisecond pass.
    return std::isfinite(*a) && std::isfinite(*b) && std::fabs(*a - *b) <= 1e-6;
}

bool samePowers(const std::vector<std::optional<EEGBandPowers>>& a,
                const std::vector<std::optional<EEGBandPowers>>& b)
{
    // Equal sizes are what make indexing `b` with `a`'s index valid below.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A channel without powers matches only a channel without powers at the same position.
        if (!a[i] || !b[i]) {
            if (a[i] || b[i])
                return false;
            continue;
        }
        // The bands are listed by hand; one added to the struct must be added here too, or its
        // differences go unnoticed.
        for (auto band : {&EEGBandPowers::delta, &EEGBandPowers::theta, &EEGBandPowers::alpha,
                          &EEGBandPowers::beta, &EEGBandPowers::gamma}) {
            if (!approximatelyEqual((*a[i]).*band, (*b[i]).*band))
                return false;
        }
    }
    return true;
}

// Leaves out `reasonSeconds`, which `changedFields` checks under a name of its own.
bool sameCoverageSeconds(const MuseCoverage& a, const MuseCoverage& b)
{
    for (auto field :
         {&MuseCoverage::observedSeconds, &MuseCoverage::receivedSeconds, &MuseCoverage::continuousSeconds,
          &MuseCoverage::analyzableSeconds, &MuseCoverage::interpretedSeconds}) {
        if (!approximatelyEqual(a.*field, b.*field))
            return false;
    }
    return true;
}

bool sameReasons(const std::map<std::string, double>& recorded, const std::map<std::string, double>& replayed)
{
    // With equal sizes and unique keys, finding each recorded reason in the replayed map proves
    // that the key sets match, so no second pass is needed. A reason held with zero seconds still
    // differs from a missing one.
    if (recorded.size() != replayed.size())
        return false;
    for (const auto& [reason, seconds] : recorded) {
        const auto found = replayed.find(reason);
        if (found == replayed.end() || !approximatelyEqual(seconds, found->second))
            return false;
    }
    return true;
}

void appendAuxiliaryChanges(const MuseAuxiliaryAudit& a, const MuseAuxiliaryAudit& b,
                            std::vector<std::string>& out)
{
    // Audits of different schema versions are not compared field by field; the single name
    // "auxiliaryVersion" stands for them. It has no dot, so the prefix test in `account` does not
    // match it.
    if (a.schemaVersion != b.schemaVersion) {
        out.emplace_back("auxiliaryVersion");
        return;
    }
    auto note = [&out](bool same, const char* field) {
        if (!same)
            out.push_back(std::string("auxiliary.") + field);
    };
    note(a.context == b.context, "context");
    note(a.headbandOn == b.headbandOn, "headbandOn");
    note(a.motionFresh == b.motionFresh, "motionFresh");
    note(a.moving == b.moving, "moving");
    note(sameTime(a.motionSampleEnd, b.motionSampleEnd), "motionSampleEnd");
    note(a.pulseValid == b.pulseValid, "pulseValid");
    note(approximatelyEqual(a.candidateBPM, b.candidateBPM), "candidateBPM");
    note(approximatelyEqual(a.prvRMSSDMilliseconds, b.prvRMSSDMilliseconds), "prvRMSSDMilliseconds");
    note(a.validIntervalCount == b.validIntervalCount, "validIntervalCount");
    note(approximatelyEqual(a.pulseWindowSeconds, b.pulseWindowSeconds), "pulseWindowSeconds");
    note(sameTime(a.pulseWindowEnd, b.pulseWindowEnd), "pulseWindowEnd");
    note(a.pulseReason == b.pulseReason, "pulseReason");
}

void throwIfCancelled(const std::function<bool()>& cancelled)
{
    if (cancelled())
        throw MuseJournalError(cancelledMessage);
}

std::string metadataText(const MuseSignalPipeline& pipeline,
                         std::optional<std::string> RuriRirideEvent::*field)
{
    const auto& metadata = pipeline.metadata();
    return metadata && (*metadata).*field ? *((*metadata).*field) : std::string("unknown");
}

// Counts one compared tick line into the report.
void account(MuseReplayReport& report, const MuseFeatureAudit& recorded,
             const std::vector<std::string>& changes)
{
    if (recorded.auxiliary) {
        // Classified by the recorded schema version, so an unsupported audit never counts as
        // compared.
        if (recorded.auxiliary->schemaVersion != MuseAuxiliaryAudit::version) {
            ++report.unsupportedAuxiliaryWindows;
        } else {
            ++report.auxiliaryComparedWindows;
            if (std::any_of(changes.begin(), changes.end(),
                            [](const std::string& name) { return name.starts_with("auxiliary."); }))
                ++report.differentAuxiliaryWindows;
        }
    }
    if (changes.empty())
        return;
    ++report.differentWindows;
    // Counted once per window, even when the pipeline and algorithm versions both changed.
    if (std::find(changes.begin(), changes.end(), "pipelineVersion") != changes.end() ||
        std::find(changes.begin(), changes.end(), "algorithmVersion") != changes.end())
        ++report.versionMismatchWindows;
    // One window can raise several issues: differences in "powers" and "coverage" add one to
    // `differentWindows` and one to each of the two names.
    for (const auto& name : changes)
        ++report.comparisonIssues[name];
}

} // namespace

bool approximatelyEqual(std::optional<double> a, std::optional<double> b)
{
    if (!a || !b)
        return !a && !b;
    // Without this test an infinite operand would make the tolerance infinite too, and infinity
    // would equal every finite number.
    if (!std::isfinite(*a) || !std::isfinite(*b))
        return false;
    // For values near 1000000 the tolerance is 0.01; the floor of 1.0 keeps it at 1e-8 for values
    // near zero, where a purely relative rule would demand exact equality.
    return std::fabs(*a - *b) <= 1e-8 * std::max({1.0, std::fabs(*a), std::fabs(*b)});
}

std::vector<std::string> changedFields(const MuseFeatureAudit& a, const MuseFeatureAudit& b)
{
    std::vector<std::string> out;
    auto note = [&out](bool same, const char* name) {
        if (!same)
            out.emplace_back(name);
    };
    note(a.algorithm == b.algorithm, "algorithmVersion");
    note(a.pipeline == b.pipeline, "pipelineVersion");
    note(a.channelNames == b.channelNames, "channelNames");
    note(a.channelQuality == b.channelQuality, "channelQuality");
    note(a.mind == b.mind, "mind");
    note(a.focus == b.focus, "focus");
    note(a.feedback == b.feedback, "feedback");
    // Start and end share one name, so a shift of either or both is reported once.
    note(approximatelyEqual(a.windowStart, b.windowStart) && approximatelyEqual(a.windowEnd, b.windowEnd),
         "windowTime");
    note(approximatelyEqual(a.ageSeconds, b.ageSeconds), "ageSeconds");
    note(a.reason == b.reason, "reason");
    note(samePowers(a.powers, b.powers), "powers");
    note(sameCoverageSeconds(a.coverage, b.coverage), "coverage");
    note(sameReasons(a.coverage.reasonSeconds, b.coverage.reasonSeconds), "coverageReasons");
    // An auxiliary part absent on either side adds no name here; `run` counts ticks recorded
    // without one.
    if (a.auxiliary && b.auxiliary)
        appendAuxiliaryChanges(*a.auxiliary, *b.auxiliary, out);
    return out;
}

MuseReplayReport run(const std::filesystem::path& url, const std::function<bool()>& cancelled,
                     const std::function<void(int)>& progress)
{
    // Asked before the reader is constructed, so a call cancelled beforehand opens nothing.
    throwIfCancelled(cancelled);
    MuseJournalReader reader(url);
    MuseSignalPipeline pipeline;
    MuseReplayReport report;
    std::set<std::string> algorithms;
    // Starting from the header time gives a journal with no entries and no end time a duration of
    // zero.
    double lastTime = reader.header().time;

    std::size_t number = 0;
    for (auto entry = reader.next(); entry; entry = reader.next(), ++number) {
        if (number % cancellationInterval == 0) {
            throwIfCancelled(cancelled);
            progress(report.events);
        }
        lastTime = entry->time;
        entry->apply(pipeline);
        if (entry->kind == "event") {
            ++report.events;
            continue;
        }
        if (entry->kind != "tick")
            continue;
        ++report.ticks;
        report.lastAnalysisTime = entry->time;
        // A tick without an audit counts as missing its auxiliary part as well.
        if (!entry->audit || !entry->audit->auxiliary)
            ++report.missingAuxiliaryWindows;
        if (!entry->audit)
            continue;
        ++report.comparedWindows;
        algorithms.insert(entry->audit->algorithm);
        if (algorithms.size() > maximumAlgorithmVersions)
            throw MuseJournalError("单段记录包含过多算法版本");
        // The replayed audit is taken at the recorded tick's own time, after the entry has been
        // applied.
        account(report, *entry->audit,
                changedFields(*entry->audit, MuseFeatureAudit::of(pipeline, entry->time)));
    }
    // Catches a cancellation that came after the last in-loop check.
    throwIfCancelled(cancelled);

    report.origin = reader.header().origin.value_or("unknown");
    report.complete = reader.complete();
    report.model = metadataText(pipeline, &RuriRirideEvent::model);
    report.preset = metadataText(pipeline, &RuriRirideEvent::preset);
    // Without an end time the last entry of whatever kind marks the end: header at 100 and last
    // entry at 160 give 60 seconds.
    const double duration = reader.endedAt().value_or(lastTime) - reader.header().time;
    report.duration = std::isnan(duration) || duration < 0 ? 0 : duration;
    report.coverage = pipeline.coverage();
    report.streams = pipeline.health();
    report.finalAudit = MuseFeatureAudit::of(pipeline, lastTime);
    // The header's `action` field is what carries the recorded pipeline version.
    report.recordedPipelineVersion = reader.header().action.value_or("unknown");
    report.processingPipelineVersion = std::string(MuseSignalPipeline::version);
    // The set hands over distinct names in sorted order, not in order of appearance.
    report.recordedAlgorithmVersions.assign(algorithms.begin(), algorithms.end());
    return report;
}

} // namespace tessavin::MuseReplayAnalysis
