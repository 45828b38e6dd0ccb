/*
 * Records synthetic headband sessions as journal files, replays them through the analysis and
 * checks the report that comes back. A journal here is a header line, then entries such as ticks
 * with their audits, then a closing line that sealed() adds. During a replay the audit stored in a
 * tick is compared with one computed afresh, and the names of the differing fields are tallied in
 * comparisonIssues. The later tests build small journals by hand to reach the edges: cancellation,
 * ticks without audits, unfamiliar versions, a cut file and the comparison tolerances.
 */
#include <gtest/gtest.h>

#include "JournalSynthetic.hpp"
#include "kit/foundation/Json.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "tessavin/headband/MuseJournalError.hpp"
#include "tessavin/headband/MuseReplayAnalysis.hpp"

using journal_test::header;
using journal_test::readFile;
using journal_test::sealed;
using journal_test::splitLines;
using journal_test::writeFile;
using tessavin::MuseFeatureAudit;
using tessavin::MuseJournalEntry;
using testing_support::TemporaryFolder;
namespace replay = tessavin::MuseReplayAnalysis;

namespace {

// For runs that must go to their end; a predicate that answers true makes the run throw instead.
const auto never = [] { return false; };

// Turns the outcome of a run into text that can be compared: the exception's message, or an empty
// string when the run succeeds. A test that expects a message therefore also fails if nothing was
// thrown.
std::string replayError(const std::filesystem::path& path, const std::function<bool()>& cancelled)
{
    try {
        replay::run(path, cancelled);
        return "";
    } catch (const std::exception& error) {
        return error.what();
    }
}

// A few minutes of Athena data with every kind of line, recorded as the live model records it.
void recordSession(const std::filesystem::path& url, double minutes)
{
    journal_test::RecordedSession recording(url);
    recording.session.run(5);
    recording.action("calibrate");
    recording.session.run(40);
    recording.marker("闭眼");
    recording.action("eyesClosedRecovery");
    recording.session.run(10);
    recording.action("boundary");
    // The runs above already took 5 + 40 + 10 = 55 s, so this one fills the session up to the
    // requested length. With minutes = 3 it lasts 125 s and the whole session 180 s. The length
    // must exceed 55 s for this to stay positive.
    recording.session.run(minutes * 60 - 55);
    recording.finish();
    // Checked after finish(), so that errors from the last writes count too. A failing ASSERT
    // returns from this helper only, which is also why the helper has to return void.
    ASSERT_FALSE(recording.writer->error()) << *recording.writer->error();
    ASSERT_EQ(recording.refused, 0);
}

} // namespace

TEST(MuseReplayAnalysis, ARecordedSessionReplaysWithoutAnyDifference)
{
    TemporaryFolder folder;
    const auto url = folder / "Muse-session.jsonl";
    recordSession(url, 3);

    std::vector<int> progress;
    int asked = 0;
    // The cancel predicate only counts how often it is asked: ++asked is never below zero, so it
    // never cancels. The second callback collects the event counts handed out along the way.
    const auto report = replay::run(
        url, [&] { return ++asked < 0; }, [&](int events) { progress.push_back(events); });
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(report.origin, "live");
    EXPECT_EQ(report.model, "Muse S Athena");
    EXPECT_EQ(report.preset, "1031");
    // Two ticks per second over 180 s, with one at each end: 180 * 2 + 1 = 361.
    EXPECT_EQ(report.ticks, 361);
    // EEG alone at 256 Hz brings 46,080 samples in 180 s; the other streams push the total above
    // that.
    EXPECT_GT(report.events, 180 * 256);
    EXPECT_EQ(report.comparedWindows, report.ticks);
    // The lambda runs only when the expectation fails, because gtest evaluates streamed operands
    // only then. It lists each issue with its count, so a failure shows which fields drifted.
    EXPECT_EQ(report.differentWindows, 0) << [&] {
        std::string issues;
        for (const auto& [name, count] : report.comparisonIssues)
            issues += name + "=" + std::to_string(count) + " ";
        return issues;
    }();
    EXPECT_TRUE(report.comparisonIssues.empty());
    EXPECT_TRUE(report.hasCompleteAuditCoverage());
    EXPECT_EQ(report.auxiliaryComparedWindows, report.ticks);
    EXPECT_EQ(report.missingAuxiliaryWindows, 0);
    EXPECT_FALSE(report.reanalyzedWithDifferentVersion());
    // Each distinct version is listed once, although 361 audits carry it.
    EXPECT_EQ(report.recordedAlgorithmVersions, (std::vector<std::string>{"velmora-physiology-2.4.0"}));
    EXPECT_NEAR(report.duration, 180, 1e-9);
    // The session clock starts at 100, so 180 s of recording end at 280.
    EXPECT_EQ(report.lastAnalysisTime, 280);
    EXPECT_GT(report.coverage.interpretedSeconds, 0);
    EXPECT_TRUE(report.streams.contains("optics"));
    EXPECT_FALSE(progress.empty());
    // The reported event counts may repeat but must not go down.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(asked, static_cast<int>(progress.size()) + 2); // before, every 128 entries, after

    // Rewritten as an older valid version (header and audits, digest renewed): every window is a mismatch.
    auto lines = splitLines(readFile(url));
    // Drops the old closing line. sealed() appends a new one for the changed text, and two of them
    // would not form a valid journal ending.
    lines.pop_back();
    std::vector<std::string> older;
    for (const auto& line : lines) {
        auto entry = MuseJournalEntry::decodedLine(line);
        // The header carries the pipeline version in its action field, and each audit carries it
        // again. Both are changed so that the journal agrees with itself.
        if (entry.kind == "header")
            entry.action = "muse-pipeline-1.4.2";
        if (entry.audit)
            entry.audit->pipeline = "muse-pipeline-1.4.2";
        older.push_back(entry.encodedLine());
    }
    const auto olderURL = folder / "Muse-older.jsonl";
    // The end time 280 is the same as in the original recording, so only the version differs
    // between the two replays.
    writeFile(olderURL, sealed(older, 280));
    const auto again = replay::run(olderURL, never);
    EXPECT_TRUE(again.complete);
    EXPECT_TRUE(again.reanalyzedWithDifferentVersion());
    EXPECT_EQ(again.recordedPipelineVersion, "muse-pipeline-1.4.2");
    EXPECT_EQ(again.versionMismatchWindows, again.comparedWindows);
    EXPECT_EQ(again.differentWindows, again.comparedWindows);
    // A window from another pipeline version is booked under this one issue and no field names
    // appear beside it. An exact map comparison would reveal any extra entry.
    EXPECT_EQ(again.comparisonIssues,
              (std::map<std::string, int>{{"pipelineVersion", again.comparedWindows}}));
}

TEST(MuseReplayAnalysis, HeaderOnlyCancellationAndTooManyAlgorithms)
{
    TemporaryFolder folder;
    const auto path = folder / "short.jsonl";
    // The header stands at 10 s, so closing at 14.5 gives the duration of 4.5 s expected below,
    // even without a single event.
    writeFile(path, sealed({header().encodedLine()}, 14.5));
    const auto report = replay::run(path, never);
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(report.events + report.ticks + report.comparedWindows, 0);
    EXPECT_EQ(report.duration, 4.5);
    EXPECT_EQ(report.model, "unknown");
    EXPECT_EQ(report.preset, "unknown");
    EXPECT_FALSE(report.lastAnalysisTime);
    // With no ticks there is nothing to cover, and that counts as incomplete rather than trivially
    // complete.
    EXPECT_FALSE(report.hasCompleteEEGAuditCoverage());
    EXPECT_FALSE(report.hasCompleteAuxiliaryAuditCoverage());
    EXPECT_FALSE(report.reanalyzedWithDifferentVersion());
    EXPECT_EQ(replayError(path, [] { return true; }), "回放已取消");

    // Ticks without audits, and a header of another version without any tick.
    std::vector<std::string> lines{header().encodedLine()};
    // Ticks run from 10 to 10 + 0.5 * 299 = 159.5, which is the last analysis time expected below.
    for (int i = 0; i < 300; ++i)
        lines.push_back(MuseJournalEntry("tick", 10 + 0.5 * i).encodedLine());
    writeFile(path, sealed(lines, 160));
    const auto bare = replay::run(path, never);
    EXPECT_EQ(bare.ticks, 300);
    // A tick without an audit counts as a missing auxiliary window but not as a compared one.
    EXPECT_EQ(bare.missingAuxiliaryWindows, 300);
    EXPECT_EQ(bare.comparedWindows, 0);
    EXPECT_EQ(bare.lastAnalysisTime, 159.5);
    EXPECT_FALSE(bare.hasCompleteEEGAuditCoverage());
    writeFile(path, sealed({header("live", "muse-pipeline-0.9").encodedLine()}, 11));
    // The header's version alone decides this, as there are no windows to compare.
    EXPECT_TRUE(replay::run(path, never).reanalyzedWithDifferentVersion());

    // Cancelled while entry 200 is replayed: the run stops at the check before entry 256.
    writeFile(path, sealed(lines, 160));
    // The header and 300 ticks make 301 entries, enough to reach the check at 256. The count must
    // still be 4 afterwards, which shows that nothing asks again once the answer was true.
    int checks = 0;
    int applied = 0;
    EXPECT_EQ(replayError(path,
                          [&] {
                              ++checks;
                              return checks == 4; // before, at 0, at 128, then at 256
                          }),
              "回放已取消");
    (void)applied;
    EXPECT_EQ(checks, 4);

    // Seventeen algorithm texts are too many.
    std::vector<std::string> many{header().encodedLine()};
    for (int i = 0; i < 17; ++i) {
        MuseJournalEntry tick("tick", 10 + i);
        tick.audit = MuseFeatureAudit::of(tessavin::MuseSignalPipeline(), 10 + i);
        // Each audit gets its own text, since repeated versions would not add to the number of
        // distinct ones.
        tick.audit->algorithm = "algorithm-" + std::to_string(i);
        many.push_back(tick.encodedLine());
    }
    writeFile(path, sealed(many, 30));
    EXPECT_EQ(replayError(path, never), "单段记录包含过多算法版本");
    // Without the last tick 16 distinct versions remain, and that number is still accepted: the
    // limit is inclusive.
    many.pop_back();
    writeFile(path, sealed(many, 30));
    EXPECT_EQ(replay::run(path, never).recordedAlgorithmVersions.size(), 16u);
}

TEST(MuseReplayAnalysis, ComparisonTolerancesAndAuxiliaryVersions)
{
    tessavin::MuseSignalPipeline pipeline;
    const auto base = MuseFeatureAudit::of(pipeline, 1000);
    // Edits a copy of the base audit and compares it with the untouched base, so each expectation
    // names just what the edit changed.
    auto edited = [&](auto edit) {
        auto copy = base;
        edit(copy);
        return replay::changedFields(copy, base);
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(edited([](MuseFeatureAudit&) {}), Names{});
    EXPECT_EQ(edited([](MuseFeatureAudit& a) {
                  a.powers[0] = tessavin::EEGBandPowers{0.5, 0.5, 0.5, 0.5, 0.5};
              }),
              Names{"powers"});
    auto withPowers = base;
    withPowers.powers[1] = tessavin::EEGBandPowers{0.5, 0.5, 0.5, 0.5, 0.5};
    auto nudged = withPowers;
    // At 0.5 a gap of 1e-9 passes as rounding while 2e-8 is reported, so the tolerance lies
    // between the two.
    nudged.powers[1]->alpha = 0.5 + 1e-9;
    EXPECT_EQ(replay::changedFields(nudged, withPowers), Names{});
    nudged.powers[1]->alpha = 0.5 + 2e-8;
    EXPECT_EQ(replay::changedFields(nudged, withPowers), Names{"powers"});
    EXPECT_EQ(edited([](MuseFeatureAudit& a) { a.coverage.observedSeconds = 1000; }), Names{"coverage"});
    auto thousand = base;
    thousand.coverage.observedSeconds = 1000;
    auto close = thousand;
    // A gap of 1e-5 passes at 1000, though the far smaller 2e-8 failed at 0.5: the tolerance grows
    // with the size of the value.
    close.coverage.observedSeconds = 1000 + 1e-5;
    EXPECT_EQ(replay::changedFields(close, thousand), Names{});
    EXPECT_EQ(edited([](MuseFeatureAudit& a) { a.coverage.reasonSeconds["noData"] = 1; }),
              Names{"coverageReasons"});

    auto timed = base;
    timed.windowEnd = 1000.0;
    timed.auxiliary->motionSampleEnd = 1000.0;
    auto later = timed;
    // Both times move by 5e-6 s. That is tolerated for windowEnd near 1000 but reported for
    // motionSampleEnd, which is held to a tighter limit.
    later.windowEnd = 1000.000005;
    later.auxiliary->motionSampleEnd = 1000.000005;
    EXPECT_EQ(replay::changedFields(timed, later), Names{"auxiliary.motionSampleEnd"});
    // With an unfamiliar auxiliary schema only the version is reported. The changed moving flag
    // stays out, because the fields of another schema are not compared.
    EXPECT_EQ(edited([](MuseFeatureAudit& a) {
                  a.auxiliary->schemaVersion = 2;
                  a.auxiliary->moving = true;
              }),
              Names{"auxiliaryVersion"});
    // The names come in a fixed order, and the vector comparison depends on it.
    EXPECT_EQ(edited([](MuseFeatureAudit& a) {
                  a.algorithm = "x";
                  a.reason = "y";
                  a.auxiliary->pulseReason = "z";
              }),
              (Names{"algorithmVersion", "reason", "auxiliary.pulseReason"}));
    // A missing auxiliary part is no difference here; the replay report counts it separately as a
    // missing window.
    EXPECT_EQ(edited([](MuseFeatureAudit& a) { a.auxiliary.reset(); }), Names{});
    // NaN equals nothing, not even itself, whereas two absent values match and an absent one never
    // matches a number.
    EXPECT_FALSE(replay::approximatelyEqual(std::nan(""), std::nan("")));
    EXPECT_FALSE(replay::approximatelyEqual(1.0, std::nullopt));
    EXPECT_TRUE(replay::approximatelyEqual(std::nullopt, std::nullopt));
}

TEST(MuseReplayAnalysis, AuxiliaryPartsOfOldOrUnknownVersions)
{
    TemporaryFolder folder;
    const auto path = folder / "aux.jsonl";
    tessavin::MuseSignalPipeline pipeline;
    std::vector<std::string> lines{header().encodedLine()};
    for (int i = 0; i < 4; ++i) {
        // The pipeline ticks before its audit is taken, in step with what the replay will do, so
        // the main part of each audit matches and only the auxiliary part can differ.
        pipeline.tick(11 + i);
        MuseJournalEntry tick("tick", 11 + i);
        tick.audit = MuseFeatureAudit::of(pipeline, 11 + i);
        if (i < 2)
            tick.audit->auxiliary.reset();
        else
            tick.audit->auxiliary->schemaVersion = 2;
        lines.push_back(tick.encodedLine());
    }
    writeFile(path, sealed(lines, 20));
    const auto report = replay::run(path, never);
    EXPECT_EQ(report.comparedWindows, 4);
    EXPECT_EQ(report.missingAuxiliaryWindows, 2);
    EXPECT_EQ(report.unsupportedAuxiliaryWindows, 2);
    EXPECT_EQ(report.auxiliaryComparedWindows, 0);
    // Only the two windows with an unknown schema count as different. The two without an auxiliary
    // part are merely missing.
    EXPECT_EQ(report.differentWindows, 2);
    EXPECT_EQ(report.comparisonIssues, (std::map<std::string, int>{{"auxiliaryVersion", 2}}));

    // Cut inside the last line: everything complete before it replays, the duration ends there.
    const auto bytes = readFile(path);
    // Ten bytes less damages only the closing line. The end time 20 is lost with it, so the
    // duration runs from the header at 10 to the last tick at 14.
    writeFile(path, bytes.substr(0, bytes.size() - 10));
    const auto cut = replay::run(path, never);
    EXPECT_FALSE(cut.complete);
    EXPECT_EQ(cut.ticks, 4);
    EXPECT_EQ(cut.duration, 4);
}
