/*
 * Feeds synthetic device info and samples to the signal pipeline and checks what it accepts, what
 * it counts and when it starts a new data segment. Device info must come first, because model and
 * preset decide which streams are allowed. Each call to ingest passes the sample and the current
 * time, and the outcome is read back from the per-stream health record. The later tests follow
 * segments through device changes, boundaries and resets, then run whole sessions to check rates,
 * freshness, silence and sequence jumps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HeadbandSynthetic.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"

using synthetic::deviceInfo;
using synthetic::eegSample;
using synthetic::motionSample;
using synthetic::sample;
using tessavin::MuseSignalPipeline;
using tessavin::RuriRirideEvent;

namespace {

// The two characters look alike but have different code points. The contract table below accepts
// the micro sign as an EEG unit and refuses the Greek letter, so the escapes must not be swapped
// or normalized.
const std::string micro = "\u00B5V";   // MICRO SIGN
const std::string greekMu = "\u03BCV"; // GREEK SMALL LETTER MU

RuriRirideEvent opticsSample(double arrival)
{
    // One value per optics channel; a count that did not match the channel list would be rejected
    // as invalid metadata before the contract could be tested.
    std::vector<std::optional<double>> values(16, 1.0);
    return sample("optics", synthetic::opticsChannels(), "uA", 64, values, 1, arrival);
}

RuriRirideEvent ppgSample(double arrival)
{
    return sample("ppg", {"AMBIENT", "IR", "RED"}, "arbitrary-unit", 64, {1.0, 2.0, 3.0}, 1, arrival);
}

} // namespace

TEST(MuseSignalPipelineContracts, AcceptsEachStreamOnlyWhereTheModelAndPresetDeliverIt)
{
    struct Case {
        const char* model;
        const char* preset;
        // Builds the sample for a given arrival time, so a row can hold its recipe before the test
        // picks the time.
        std::function<RuriRirideEvent(double)> make;
        const char* stream;
        bool accepted;
    };
    auto eegIn = [](std::string unit) {
        return [unit](double t) { return eegSample({1, 2, 3, 4}, 1, t, unit); };
    };
    // Varies names and rate while keeping one value per channel. The rows show that an extra AUX
    // channel is allowed, whereas a duplicate, a missing electrode or a rate of 256.5 Hz is not.
    auto eegWith = [](std::vector<std::string> channels, double rate) {
        return [channels, rate](double t) {
            std::vector<std::optional<double>> values(channels.size(), 1.0);
            return sample("eeg", channels, "uV", rate, values, 1, t);
        };
    };
    // Replaces the axes after building the event and resizes the values to match, so a refusal of
    // four axes comes from the contract and not from a wrong value count. Axis order is free: z,
    // x, y passes.
    auto motion = [](std::string stream, std::vector<std::string> axes) {
        return [stream, axes](double t) {
            auto event = motionSample(stream, {0, 0, 1}, 1, t);
            event.channels = axes;
            event.values = std::vector<std::optional<double>>(axes.size(), 0.5);
            return event;
        };
    };
    const std::vector<Case> cases{
        {"Muse 2", "21", eegIn("uV"), "eeg", true},
        {"Muse 2", "51", eegIn(micro), "eeg", true},
        {"Muse 2 USB-C", "21", eegIn("uV"), "eeg", true},
        {"Muse S", "51", eegIn("uV"), "eeg", true},
        {"Muse S Gen 2", "21", eegIn(micro), "eeg", true},
        {"Muse S Athena", "1021", eegIn("uV"), "eeg", true},
        {"Muse S Athena", "1031", eegIn(micro), "eeg", true},
        {"Muse S Athena", "1031", eegIn(greekMu), "eeg", false},
        {"Muse S Athena", "21", eegIn("uV"), "eeg", false},
        {"Muse 2", "1031", eegIn("uV"), "eeg", false},
        {"Muse 3", "21", eegIn("uV"), "eeg", false},
        {"Muse 2", "21", eegWith({"TP9", "AF7", "AF8", "TP10", "AUX"}, 256), "eeg", true},
        {"Muse 2", "21", eegWith({"TP9", "AF7", "TP9", "TP10"}, 256), "eeg", false},
        {"Muse 2", "21", eegWith({"TP9", "AF7", "AF8", "TP10"}, 256.5), "eeg", false},
        {"Muse 2", "21", eegWith({"TP9", "AF7", "AF8"}, 256), "eeg", false},
        {"Muse 2", "21", motion("accel", {"z", "x", "y"}), "accel", true},
        {"Muse S Athena", "1031", motion("gyro", {"x", "y", "z"}), "gyro", true},
        {"Muse 2", "21", motion("accel", {"x", "y", "z", "w"}), "accel", false},
        {"Muse S Athena", "1031", opticsSample, "optics", true},
        {"Muse S Athena", "1021", opticsSample, "optics", false},
        {"Muse 2", "51", opticsSample, "optics", false},
        {"Muse 2", "51", ppgSample, "ppg", true},
        {"Muse 2", "21", ppgSample, "ppg", false},
        {"Muse S Athena", "1031", ppgSample, "ppg", false},
    };
    for (const auto& c : cases) {
        // A fresh pipeline per row keeps the counters at 0 or 1 and stops one device from
        // affecting the next.
        MuseSignalPipeline pipeline;
        pipeline.ingest(deviceInfo(c.model, c.preset), 10);
        EXPECT_EQ(pipeline.ingest(c.make(10), 10), c.accepted)
            << c.model << " " << c.preset << " " << c.stream;
        // at() throws if the stream has no record, so this also proves that a refused sample
        // leaves one behind.
        const auto& health = pipeline.health().at(c.stream);
        EXPECT_EQ(health.accepted, c.accepted ? 1 : 0);
        if (!c.accepted) {
            EXPECT_EQ(health.reasons.at("unsupportedContract"), 1) << c.model << " " << c.stream;
        }
    }

    // Before any device info no contract can match, but the sample is still counted as received.
    MuseSignalPipeline noDevice;
    EXPECT_FALSE(noDevice.ingest(eegSample({1, 2, 3, 4}, 1, 10), 10));
    EXPECT_EQ(noDevice.health().at("eeg").received, 1);
    EXPECT_EQ(noDevice.health().at("eeg").reasons.at("unsupportedContract"), 1);
}

TEST(MuseSignalPipelineContracts, EachRejectionReasonAtItsEdge)
{
    struct Case {
        const char* name;
        double arrival;
        // Changes one aspect of an otherwise good EEG sample; an empty function leaves it as it
        // is.
        std::function<void(RuriRirideEvent&)> edit;
        const char* reason; // nullptr: accepted
    };
    // Arrivals may lie up to 2.0 s behind this time or 0.1 s ahead of it, both ends included. At
    // 50 that means 48.0 to 50.1, and the rows step 1 ms beyond each end.
    const double now = 50;
    const std::vector<Case> cases{
        {"arrival 0.1 s ahead", now + 0.1, {}, nullptr},
        {"arrival 0.101 s ahead", now + 0.101, {}, "staleArrival"},
        {"arrival 2.0 s back", now - 2.0, {}, nullptr},
        {"arrival 2.001 s back", now - 2.001, {}, "staleArrival"},
        {"negative arrival", -1, {}, "invalidMetadata"},
        {"no sequence", now, [](auto& e) { e.sequence.reset(); }, "invalidMetadata"},
        {"value count off", now, [](auto& e) { e.values->pop_back(); }, "invalidMetadata"},
        {"no SDK time", now, [](auto& e) { e.sdkTimestamp.reset(); }, "timelineGap"},
        {"negative SDK time", now, [](auto& e) { e.sdkTimestamp = -5; }, "timelineGap"},
        {"accel without y", now,
         [](auto& e) {
             // Turns the EEG sample into a complete accelerometer one, with matching unit, rate
             // and axes, so that the absent y value is the only thing left to reject.
             e.stream = "accel";
             e.unit = "g";
             e.sampleRate = 52;
             e.channels = std::vector<std::string>{"x", "y", "z"};
             e.values = std::vector<std::optional<double>>{0.0, std::nullopt, 1.0};
         },
         "missingVector"},
    };
    for (const auto& c : cases) {
        MuseSignalPipeline pipeline;
        pipeline.ingest(deviceInfo("Muse 2", "21"), now);
        auto event = eegSample({1, 2, 3, 4}, 1, c.arrival);
        if (c.edit)
            c.edit(event);
        const bool accepted = pipeline.ingest(event, now);
        EXPECT_EQ(accepted, c.reason == nullptr) << c.name;
        // Looked up after the edit, which may have moved the event to another stream.
        const auto& health = pipeline.health().at(*event.stream);
        EXPECT_EQ(health.received, 1) << c.name;
        if (c.reason) {
            EXPECT_EQ(health.lastReason, c.reason) << c.name;
            EXPECT_EQ(health.reasons.at(c.reason), 1) << c.name;
        } else {
            EXPECT_EQ(health.lastReason, "accepted") << c.name;
        }
    }

    MuseSignalPipeline pipeline;
    pipeline.ingest(deviceInfo("Muse 2", "21"), now);
    auto accel = motionSample("accel", {0, 0, 1}, 1, now);
    (*accel.values)[1].reset();
    pipeline.ingest(accel, now);
    // One axis was emptied, so one missing value is counted even though the whole vector is
    // rejected.
    EXPECT_EQ(pipeline.health().at("accel").missingValues, 1);

    auto aux = eegSample({1, 2, 3, 4}, 1, now);
    aux.stream = "aux";
    EXPECT_FALSE(pipeline.ingest(aux, now));
    // An unknown stream name creates no health record at all, unlike a known stream with a wrong
    // contract.
    EXPECT_FALSE(pipeline.health().contains("aux"));
    auto future = eegSample({1, 2, 3, 4}, 1, now);
    future.schemaVersion = 2;
    EXPECT_FALSE(pipeline.ingest(future, now));
    EXPECT_FALSE(pipeline.ingest(eegSample({1, 2, 3, 4}, 1, now), NAN));
    // A foreign schema version and a clock that is not finite are refused before any counting, so
    // EEG has no record either.
    EXPECT_FALSE(pipeline.health().contains("eeg"));
}

TEST(MuseSignalPipelineSegments, DeviceChangesAndChannelOrderStartNewSegments)
{
    MuseSignalPipeline pipeline;
    auto info = deviceInfo("Muse 2", "21");
    info.streams = std::vector<tessavin::MuseStreamDescriptor>{
        {"eeg", synthetic::eegChannels(), "uV", 256},
        {"accel", std::vector<std::string>{"x", "y", "z"}, "g", 52}};
    pipeline.ingest(info, 1);
    EXPECT_EQ(pipeline.referenceGeneration(), 0u);
    pipeline.ingest(info, 1);
    auto reordered = info;
    // Only the order of the stream descriptors changes. That is the same device setup, so the
    // generation stays at 0, just as it does when identical info arrives again.
    std::swap((*reordered.streams)[0], (*reordered.streams)[1]);
    pipeline.ingest(reordered, 1);
    EXPECT_EQ(pipeline.referenceGeneration(), 0u);
    auto firmware = info;
    firmware.firmware = "2.0";
    pipeline.ingest(firmware, 1);
    EXPECT_EQ(pipeline.referenceGeneration(), 1u);
    // Even a changed source of the sample rate, with the rate itself untouched, counts as a new
    // setup and raises the generation again.
    auto rateSource = firmware;
    (*rateSource.streams)[1].sampleRateSource = "measured";
    pipeline.ingest(rateSource, 1);
    EXPECT_EQ(pipeline.referenceGeneration(), 2u);
    EXPECT_EQ(pipeline.feedbackReason(), "数据段已改变，需要重新确认基线");

    // A reordered EEG channel list is a new segment, then continues on a fresh clock.
    EXPECT_TRUE(pipeline.ingest(eegSample({1, 2, 3, 4}, 1, 10), 10));
    // The sequence and time continue normally, one sample later, so the swapped channel names are
    // the only possible cause of the new segment.
    auto swapped = eegSample({1, 2, 3, 4}, 2, 10 + 1.0 / 256);
    swapped.channels = std::vector<std::string>{"AF7", "TP9", "AF8", "TP10"};
    EXPECT_TRUE(pipeline.ingest(swapped, 10 + 1.0 / 256));
    EXPECT_EQ(pipeline.referenceGeneration(), 3u);
    EXPECT_EQ(pipeline.health().at("eeg").accepted, 2);

    // boundary keeps the counters and the coverage; a reset keeping metadata clears them.
    pipeline.tick(10);
    // Coverage grows by the time between ticks: 10 to 10.5 gives the 0.5 s expected below. A
    // single tick would have no span to add.
    pipeline.tick(10.5);
    pipeline.boundary();
    EXPECT_EQ(pipeline.health().at("eeg").accepted, 2);
    EXPECT_EQ(pipeline.health().at("eeg").lastReason, "boundary");
    // No sample of the old segment may make the stream look fresh after the boundary, so the last
    // accepted time is cleared while the totals remain.
    EXPECT_FALSE(pipeline.health().at("eeg").lastAccepted);
    EXPECT_EQ(pipeline.coverage().observedSeconds, 0.5);
    pipeline.reset(true);
    EXPECT_TRUE(pipeline.health().empty());
    EXPECT_EQ(pipeline.coverage(), tessavin::MuseCoverage());
    EXPECT_TRUE(pipeline.metadata());
    EXPECT_EQ(pipeline.feedbackReason(), "等待新连续片段");
    // Without the flag the device info goes too.
    pipeline.reset(false);
    EXPECT_FALSE(pipeline.metadata());
}

TEST(MuseSignalPipelineSession, WholeSessionTimesFreshnessAndRates)
{
    synthetic::Session session("Muse 2", "21");
    session.run(6);
    const auto& eeg = session.pipeline.health().at("eeg");
    EXPECT_EQ(eeg.accepted, eeg.received);
    EXPECT_EQ(eeg.discontinuities, 0);
    ASSERT_TRUE(session.pipeline.health().at("accel").observedRate);
    EXPECT_NEAR(*session.pipeline.health().at("accel").observedRate, 52, 0.1);
    EXPECT_NEAR(*eeg.observedRate, 256, 0.5);
    EXPECT_EQ(session.snapshot().usableEEGChannels.size(), 4u);
    EXPECT_TRUE(session.snapshot().motion.isFresh);

    // Copied by value, because the health record behind eeg changes as the session goes on.
    const double last = *eeg.lastAccepted;
    // An age of 0.499 s is still fresh and 0.5 s is not. A query before the last sample is refused
    // too, and so is a stream that never delivered.
    EXPECT_TRUE(session.pipeline.fresh("eeg", last + 0.499));
    EXPECT_FALSE(session.pipeline.fresh("eeg", last + 0.5));
    EXPECT_FALSE(session.pipeline.fresh("eeg", last - 0.01));
    EXPECT_FALSE(session.pipeline.fresh("ppg", last));

    // The EEG stops: the first tick 0.5 s later rejects it once as silent; later ticks do not count again.
    session.sendEEG = false;
    session.run(3);
    const auto& silent = session.pipeline.health().at("eeg");
    EXPECT_EQ(silent.reasons.at("streamSilent"), 1);
    // The rate estimate is withdrawn with the silence, so an old rate is not shown for a stream
    // that stopped.
    EXPECT_FALSE(silent.observedRate);
    EXPECT_TRUE(session.snapshot().channelQuality[0] == tessavin::PhysiologyQuality::stale ||
                session.snapshot().channelQuality[0] == tessavin::PhysiologyQuality::discontinuity);

    // A sequence jump re-anchors: the sample counts a discontinuity, is rejected as a gap, and still goes on.
    synthetic::Session jump("Muse S", "51");
    // Shifts every sequence number from 600 on by one, so 599 is followed by 601 and the rest stay
    // consecutive. That makes exactly one jump, well inside the roughly 1024 samples of a 4 s run.
    jump.editEEG = [](synthetic::Session&, RuriRirideEvent& event) {
        if (*event.sequence >= 600)
            *event.sequence += 1;
    };
    jump.run(4);
    const auto& jumped = jump.pipeline.health().at("eeg");
    EXPECT_EQ(jumped.discontinuities, 1);
    EXPECT_EQ(jumped.reasons.at("timelineGap"), 1);
    // The gap is listed among the reasons, yet the sample that carries it still counts as
    // accepted.
    EXPECT_EQ(jumped.accepted, jumped.received);
}
