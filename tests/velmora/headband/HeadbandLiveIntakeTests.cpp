/*
 * Feeds hand-built sensor events through the fixture's transport into the headband model and
 * checks what the model keeps: sample counts, traces, latest values, quality text, feedback
 * readiness, raw recordings and practice measurements. The fixture connects a headband before each
 * test body, and the helpers stamp events with arrival times derived from the fixture's clock.
 * Events reach the model when a tick drains the queue, so state is checked after a delivery or a
 * tick. Moving the clock without a tick shows which answers are worked out at the moment of the
 * question. Recordings are read back from disk through the journal reader.
 */
#include "HeadbandLiveFixture.hpp"
#include "tessavin/headband/MuseJournalReader.hpp"

namespace {

using synthetic::eegSample;
using synthetic::sample;
using tessavin::RuriRirideEvent;

class HeadbandLiveIntakeTest : public testing_support::HeadbandLiveFixture {
  protected:
    void SetUp() override
    {
        connectHeadband();
        restartStreamClock();
        // The arrival counter starts at the restarted clock, so it must be read after the restart.
        // The first sample a test builds then arrives 1/256 s after this moment, the fourth 4/256
        // s after it.
        eegArrival_ = clock->uptime();
    }

    // Each call arrives one EEG sample period after the previous one, so a few ticks' samples are continuous.
    RuriRirideEvent eegAt(std::uint64_t sequence, std::array<double, 4> values = {1, 2, 3, 4})
    {
        eegArrival_ += 1.0 / 256;
        return eegSample(values, sequence, eegArrival_);
    }

    // The classic headband's optical stream: "IR" of "ppg" feeds the optical trace.
    static RuriRirideEvent ppgSample(std::uint64_t sequence, std::optional<double> infrared, double arrival)
    {
        // Only the middle channel varies. An absent infrared value still yields a sample with
        // three channels, which is a different case from no sample at all.
        return sample("ppg", {"AMBIENT", "IR", "RED"}, "arbitrary-unit", 64, {0.0, infrared, 0.0}, sequence,
                      arrival);
    }
    RuriRirideEvent opticsAt(std::uint64_t sequence, std::optional<double> infrared)
    {
        // The stamp is relative to the clock at the time of the call, so build the event right
        // before delivering it; one built earlier would carry an older arrival.
        return ppgSample(sequence, infrared, clock->uptime() + 0.4);
    }

    RuriRirideEvent qualityEvent(const std::string& kind)
    {
        RuriRirideEvent event("quality");
        event.kind = kind;
        event.receivedUptime = clock->uptime() + 0.4;
        return event;
    }

    std::vector<tessavin::MuseJournalEntry> readBack(const std::filesystem::path& file, bool& complete)
    {
        // Entries are moved out until the reader has no more. Completeness is asked only after
        // that, so the answer covers the journal as read to its end.
        tessavin::MuseJournalReader reader(file);
        std::vector<tessavin::MuseJournalEntry> entries;
        while (auto entry = reader.next()) {
            entries.push_back(std::move(*entry));
        }
        complete = reader.complete();
        return entries;
    }

  private:
    // SetUp replaces this value before a test body runs, so no test depends on it.
    double eegArrival_ = 1000;
};

TEST_F(HeadbandLiveIntakeTest, EveryFourthEEGSequenceIsDrawnAndEverySampleCounted)
{
    // Of the sequences 4 to 7 only 4 is divisible by four, so each trace gains one point while the
    // count rises by four.
    deliver({eegAt(4), eegAt(5), eegAt(6), eegAt(7)});
    EXPECT_EQ(model->counts().at("eeg"), 4);
    for (const auto& trace : model->waveforms()) {
        EXPECT_EQ(trace.size(), 1u);
    }
    EXPECT_EQ(model->latest().at("eeg").size(), 4u);
    EXPECT_EQ(model->streams().at("eeg").sampleRate, 256);

    // A sample without an AF8 value empties that trace and feeds the other three.
    auto missing = eegAt(8);
    (*missing.values)[2].reset();
    // Sequence 8 is again a multiple of four, so this sample is drawn. The intact traces grow from
    // one point to two, while the channel without a value loses even its earlier point.
    transport->queued.push_back(missing);
    tick();
    EXPECT_EQ(model->counts().at("eeg"), 5);
    EXPECT_EQ(model->waveforms()[0].size(), 2u);
    EXPECT_TRUE(model->waveforms()[2].empty());
    EXPECT_EQ(model->waveforms()[3].size(), 2u);
}

// Both traces are overfilled with numbered values, so the first and last value show which end was
// dropped. Each batch spans half a second of both streams: 128 EEG samples at 256 Hz and 32
// optical ones at 64 Hz.
TEST_F(HeadbandLiveIntakeTest, TracesKeepTheNewestTwoHundredFiftySixAndSixHundredFortyValues)
{
    std::uint64_t sequence = 0;
    std::uint64_t opticalSequence = 0;
    double drawn = 0;
    const double firstDrawn = 1;
    // A batch draws 128 / 4 = 32 points. Eight batches give 256, still below 257, so a ninth runs
    // and the count ends at 288; the trace then holds 33 to 288.
    while (drawn < 257) {
        std::vector<RuriRirideEvent> batch;
        for (int index = 0; index < 128; ++index) {
            auto event = eegSample({0, 0, 0, 0}, sequence, clock->uptime() + index / 256.0);
            if (sequence % 4 == 0) {
                // The drawn value is the running count itself, written to the first channel only,
                // which is why the checks look at the first trace.
                ++drawn;
                (*event.values)[0] = drawn;
            }
            ++sequence;
            batch.push_back(std::move(event));
        }
        for (int index = 0; index < 32; ++index) {
            ++opticalSequence;
            batch.push_back(ppgSample(opticalSequence, static_cast<double>(opticalSequence),
                                      clock->uptime() + index / 64.0));
        }
        deliver(std::move(batch));
    }
    ASSERT_EQ(model->waveforms()[0].size(), 256u);
    EXPECT_GT(model->waveforms()[0].front(), firstDrawn);
    EXPECT_EQ(model->waveforms()[0].back(), drawn);
    // The optical count goes on from 288 in steps of 32 and stops at 704, so 640 kept values mean
    // the oldest 64 are gone. The EEG checks stand before this loop because it sends no EEG, and a
    // stream silent for more than two seconds loses its trace.
    while (opticalSequence < 700) {
        std::vector<RuriRirideEvent> batch;
        for (int index = 0; index < 32; ++index) {
            ++opticalSequence;
            batch.push_back(ppgSample(opticalSequence, static_cast<double>(opticalSequence),
                                      clock->uptime() + index / 64.0));
        }
        deliver(std::move(batch));
    }
    ASSERT_EQ(model->opticalWaveform().size(), 640u);
    EXPECT_EQ(model->opticalWaveform().back(), static_cast<double>(opticalSequence));

    deliver({opticsAt(opticalSequence + 1, std::nullopt)}); // an absent value empties the trace
    EXPECT_TRUE(model->opticalWaveform().empty());
}

TEST_F(HeadbandLiveIntakeTest, QualityLinesFollowTheSDKEvents)
{
    auto precision = qualityEvent("hsiPrecision");
    // Five values go in, but the line shows the first four, each with one decimal and a dash for
    // the absent one.
    precision.values = std::vector<std::optional<double>>{1, 2, std::nullopt, 4, 1};
    deliver({precision});
    EXPECT_EQ(model->lastQuality(), "SDK 接触：1.0 / 2.0 / — / 4.0");

    auto artifact = qualityEvent("artifact");
    // Both conditions are set at once to fix their order: the blink text wins, and the headband
    // being off shows only once the blink flag is gone.
    artifact.headbandOn = false;
    artifact.blink = true;
    deliver({artifact});
    EXPECT_EQ(model->lastQuality(), "检测到眨眼，跳过受影响子窗");
    artifact.blink.reset();
    deliver({artifact});
    EXPECT_EQ(model->lastQuality(), "头带未佩戴");
    deliver({qualityEvent("droppedEeg")});
    EXPECT_EQ(model->lastQuality(), "SDK 报告 EEG 丢包，检查连续性");
    // An unknown kind leaves the previous line standing instead of clearing it.
    deliver({qualityEvent("somethingElse")});
    EXPECT_EQ(model->lastQuality(), "SDK 报告 EEG 丢包，检查连续性");
}

TEST_F(HeadbandLiveIntakeTest, StreamsExpireAfterMoreThanTwoSecondsWithoutASample)
{
    deliver({eegAt(4), opticsAt(1, 5.0)});
    // Ages are measured from the arrival the pipeline recorded, not from the clock at delivery, so
    // the limit can be hit exactly.
    const double arrival = model->pipeline().health().at("eeg").lastArrival.value();
    // Two seconds exactly after the last sample: still current.
    clock->setUptime(arrival + 2.0);
    tick();
    EXPECT_TRUE(model->latest().contains("eeg"));
    clock->setUptime(arrival + 2.01);
    tick();
    EXPECT_FALSE(model->latest().contains("eeg"));
    EXPECT_TRUE(model->waveforms()[0].empty());
    // The optical sample was stamped 0.4 s after the clock and the EEG one 1/256 s after it. At an
    // EEG age of 2.01 s the optical age is about 1.61 s, so each stream expires on its own.
    EXPECT_TRUE(model->latest().contains("ppg"));
    EXPECT_FALSE(model->opticalWaveform().empty());
    clock->setUptime(model->pipeline().health().at("ppg").lastArrival.value() + 2.01);
    tick();
    EXPECT_FALSE(model->latest().contains("ppg"));
    EXPECT_TRUE(model->opticalWaveform().empty());
}

TEST_F(HeadbandLiveIntakeTest, FeedbackIsUsableOnlyWhileEEGIsFreshAndTheTrendIsKnown)
{
    model->setFeedbackEnabled(true);
    stream(1);
    model->calibrate();
    // The bound of 60 streamed seconds lets a trend that stays unknown fail at the assertion below
    // instead of looping forever.
    for (int second = 0; second < 60 && model->pipeline().feedback() == tessavin::PhysiologyTrend::unknown;
         ++second) {
        stream(1);
    }
    ASSERT_NE(model->pipeline().feedback(), tessavin::PhysiologyTrend::unknown);
    clock->setUptime(model->pipeline().health().at("eeg").lastArrival.value() + 0.1);
    EXPECT_TRUE(model->feedbackUsable());
    // No tick runs between these checks, so the answer follows the clock at the time of the
    // question: usable 0.1 s after the last sample, no longer at 0.5 s.
    clock->setUptime(model->pipeline().health().at("eeg").lastArrival.value() + 0.5);
    EXPECT_FALSE(model->feedbackUsable());
    model->setFeedbackEnabled(false);
    // The clock goes back to the moment that was usable before, which leaves the switch as the
    // only difference.
    clock->setUptime(model->pipeline().health().at("eeg").lastArrival.value() + 0.1);
    EXPECT_FALSE(model->feedbackUsable());
}

TEST_F(HeadbandLiveIntakeTest, ARecordingIsStartedMarkedStoppedAndReadsBackComplete)
{
    stream(2);
    model->startRawRecording();
    ASSERT_TRUE(model->recordingURL()) << model->recordingError().value_or("");
    // The path is copied because stopping the recording clears the model's current one.
    const auto file = *model->recordingURL();
    EXPECT_EQ(file.parent_path().filename(), "muse-recordings");
    EXPECT_TRUE(file.filename().string().starts_with("Muse-"));
    stream(2);
    model->markRecording("闭眼");
    model->markRecording("闭眼 "); // not one of the labels
    model->setContext(tessavin::PhysiologyContext::eyesClosedRecovery);
    stream(1);
    model->startRawRecording(); // already open: nothing
    model->stopRawRecording();
    // A second stop must change nothing: the last recording stays known and no error appears.
    model->stopRawRecording();
    EXPECT_FALSE(model->recordingURL());
    EXPECT_EQ(model->lastRecordingURL(), file);
    EXPECT_FALSE(model->recordingError());

    bool complete = false;
    const auto entries = readBack(file, complete);
    EXPECT_TRUE(complete);
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0].kind, "event");
    EXPECT_EQ(entries[0].event->type, "deviceInfo");
    // The journal opens with the device information and the context in force at the start, before
    // any streamed data.
    EXPECT_EQ(entries[1].action, "eyesOpenWork");
    int markers = 0, ticks = 0, samples = 0, contexts = 0;
    for (const auto& entry : entries) {
        markers += entry.kind == "marker";
        ticks += entry.kind == "tick";
        samples += entry.kind == "event" && entry.event->type == "sample";
        contexts += entry.kind == "action" && entry.action == "eyesClosedRecovery";
    }
    EXPECT_EQ(markers, 1);
    // Three seconds were streamed while recording, two and then one, at two ticks a second. The
    // two seconds before the start are not in the journal.
    EXPECT_EQ(ticks, 6);
    EXPECT_GT(samples, 3 * 256);
    EXPECT_EQ(contexts, 1);

    model->revealRecording();
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_EQ(revealed.front(), file);
}

TEST_F(HeadbandLiveIntakeTest, ARecordingNeedsDeviceInformationAndEndsCompleteWhenTheConnectionResets)
{
    model->shutdown();
    model->scan();
    deliver({testing_support::bridgeDevices({{"A1", "Muse-0A1F", -60, std::nullopt}})});
    model->connect(model->devices().front());
    deliver({testing_support::bridgeStatus("connected")}); // no device information this time
    // Without device information the request is turned down quietly, with neither a file nor an
    // error.
    model->startRawRecording();
    EXPECT_FALSE(model->recordingURL());
    EXPECT_FALSE(model->recordingError());

    deliver({synthetic::deviceInfo("Muse S", "51")});
    model->startRawRecording();
    ASSERT_TRUE(model->recordingURL());
    const auto file = *model->recordingURL();
    restartStreamClock();
    stream(1);
    // The bridge drops the connection: the reset stops the recording first, so the journal has its end.
    deliver({testing_support::bridgeStatus("disconnected")});
    EXPECT_FALSE(model->recordingURL());
    bool complete = false;
    readBack(file, complete);
    EXPECT_TRUE(complete);
}

TEST_F(HeadbandLiveIntakeTest, ARecordingThatCannotBeCreatedPublishesTheReason)
{
    std::filesystem::create_directories(folder.path() / "data");
    // A plain file takes the name of the recordings folder, so the folder cannot be created,
    // whatever rights the test runs with.
    testing_support::TemporaryFolder::write(folder.path() / "data" / "muse-recordings",
                                            "a file, not a folder");
    model->startRawRecording();
    EXPECT_FALSE(model->recordingURL());
    ASSERT_TRUE(model->recordingError());
    EXPECT_FALSE(model->recordingError()->empty());
}

TEST_F(HeadbandLiveIntakeTest, SamplesOutsideAConnectionAreDroppedWithoutATrace)
{
    // SetUp left the headband connected, so the test has to disconnect before it sends the sample.
    model->disconnect();
    deliver({eegAt(4)});
    EXPECT_TRUE(model->counts().empty());
    EXPECT_TRUE(model->waveforms()[0].empty());
}

} // namespace

namespace {

TEST_F(HeadbandLiveIntakeTest, APracticeMeasuresTheSignalItFollows)
{
    model->setSelectedTrainingMode(tessavin::BiofeedbackMode::mind);
    model->startTraining();
    stream(2);
    auto mind = model->trainingMeasurement();
    ASSERT_TRUE(mind);
    EXPECT_TRUE(mind->received);
    // Two seconds of EEG count as received but are not yet enough to interpret, and the reason has
    // to tell this apart from having no data.
    EXPECT_FALSE(mind->interpretable);
    EXPECT_NE(mind->reason, "noData");
    // Only the clock moves here, without a tick, so the measurement itself must notice that the
    // EEG has grown old.
    clock->advance(0.6); // no EEG for more than half a second
    mind = model->trainingMeasurement();
    EXPECT_FALSE(mind->received);
    EXPECT_EQ(mind->reason, "noData");
    model->finishTraining();

    model->setSelectedTrainingMode(tessavin::BiofeedbackMode::heart);
    model->startTraining();
    auto heart = model->trainingMeasurement();
    ASSERT_TRUE(heart);
    EXPECT_EQ(heart->reason, "noData");
    model->finishTraining();

    model->setSelectedTrainingMode(tessavin::BiofeedbackMode::breath);
    model->startTraining();
    // Breath practice has no measurement at all, unlike the heart practice, which returns one
    // whose reason is missing data.
    EXPECT_FALSE(model->trainingMeasurement());
    model->finishTraining();
    EXPECT_EQ(model->summaries().size(), 3u);
    // The list runs newest first, and practices that measured nothing still leave a summary.
    EXPECT_EQ(model->summaries().front().mode, tessavin::BiofeedbackMode::breath);
}

} // namespace
