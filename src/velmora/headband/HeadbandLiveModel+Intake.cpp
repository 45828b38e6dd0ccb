/*
 * Feeds headband events into the pipeline and turns the accepted ones into what the views show:
 * latest values, counts, stream descriptors and drawn traces. Quality events take the same route
 * but end as one status line. Both paths ignore events unless the state is "connected" and no
 * intentional disconnect is set. Raw recording starts and stops here too: starting it resets the
 * pipeline and the eye estimate, so the recording begins on a fresh segment. resetData closes the
 * recording before it clears the collected data.
 */
#include <algorithm>
#include <cstdio>

#include "kit/foundation/Uuid.hpp"
#include "tessavin/headband/MuseJournalError.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"

namespace velmora {

namespace {

// The order decides which entry of waveforms_ a channel draws into. drawEEG looks each one up by
// name, so an event may list its channels in another order.
constexpr std::array<std::string_view, 4> waveformChannels = {"TP9", "AF7", "AF8", "TP10"};

// The first position of a channel name in the event's channel list.
std::optional<std::size_t> channelPosition(const tessavin::RuriRirideEvent& event, std::string_view name)
{
    if (!event.channels) {
        return std::nullopt;
    }
    auto found = std::find(event.channels->begin(), event.channels->end(), name);
    if (found == event.channels->end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - event.channels->begin());
}

// Channels and values are separate lists that may differ in length, so the position is checked
// against the values: position 3 with three values gives nullopt. An entry that is itself empty
// gives nullopt as well.
std::optional<double> valueAt(const tessavin::RuriRirideEvent& event, std::optional<std::size_t> position)
{
    if (!position || !event.values || *position >= event.values->size()) {
        return std::nullopt;
    }
    return (*event.values)[*position];
}

// Keeps only the newest `limit` values.
void appendBounded(std::vector<double>& trace, double value, std::size_t limit)
{
    // With a limit of 3 and a full trace, the push makes 4 and the erase drops the first one.
    // Erasing the whole excess also shortens a trace that is over by more than one.
    trace.push_back(value);
    if (trace.size() > limit) {
        trace.erase(trace.begin(), trace.begin() + static_cast<std::ptrdiff_t>(trace.size() - limit));
    }
}

// Shows at most four values and a dash for a missing one, so {1, nothing, 2} reads "SDK 接触：1.0 / —
// / 2.0". Without a value list only the prefix comes back.
std::string precisionLine(const std::optional<std::vector<std::optional<double>>>& values)
{
    std::string line = "SDK 接触：";
    if (!values) {
        return line;
    }
    const std::size_t shown = std::min<std::size_t>(values->size(), 4);
    for (std::size_t index = 0; index < shown; ++index) {
        if (index > 0) {
            line += " / ";
        }
        if (const auto& value = (*values)[index]) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", *value);
            line += text;
        } else {
            line += "—";
        }
    }
    return line;
}

// Whether the descriptor already says what the sample does, so it need not be rebuilt per sample.
bool describes(const tessavin::MuseStreamDescriptor& descriptor, const tessavin::RuriRirideEvent& event)
{
    // A descriptor that carries an availability does not match, so the next accepted sample of
    // that stream replaces it.
    return descriptor.stream == event.stream && descriptor.channels == event.channels &&
           descriptor.unit == event.unit && descriptor.sampleRate == event.sampleRate &&
           descriptor.sampleRateSource == event.sampleRateSource && !descriptor.availability;
}

std::int64_t discontinuities(const tessavin::MuseSignalPipeline& pipeline, const std::string& stream)
{
    // A stream without a health entry counts as 0, so the first sample of a stream can be compared
    // like later ones.
    auto found = pipeline.health().find(stream);
    return found == pipeline.health().end() ? 0 : found->second.discontinuities;
}

} // namespace

void HeadbandLiveModel::clearTrace(const std::string& stream)
{
    // The willChange signal goes out only when there is something to clear. The streams "optics"
    // and "ppg" share a single trace, so either name empties it.
    if (stream == "eeg") {
        const bool anyDrawn = std::any_of(waveforms_.begin(), waveforms_.end(),
                                          [](const std::vector<double>& trace) { return !trace.empty(); });
        if (anyDrawn) {
            willChange.emit();
            for (auto& trace : waveforms_) {
                trace.clear();
            }
        }
    } else if ((stream == "optics" || stream == "ppg") && !opticalWaveform_.empty()) {
        willChange.emit();
        opticalWaveform_.clear();
    }
}

void HeadbandLiveModel::receiveSample(const tessavin::RuriRirideEvent& event, double now)
{
    if (state_ != "connected" || intentionalDisconnect_) {
        return;
    }
    const std::string stream = event.stream.value_or(std::string());
    if (stream == "eeg" && event.isValidSample() && event.receivedUptime) {
        // The recovery hears only of valid EEG samples that arrived recently, whatever the
        // pipeline decides afterwards. With now at 100, an arrival at 98.5 or 100.05 counts, while
        // 97 is too old and 100.5 lies too far ahead.
        const double arrival = *event.receivedUptime;
        if (arrival <= now + 0.1 && now - arrival < 2.0) {
            recovery_.sample(arrival);
        }
    }
    // The count has to be read before ingest, which may raise it. A changed count means a gap in
    // this stream, and the trace is emptied so that the line does not join both sides of the gap.
    // If the sample was accepted, it can still start the new trace below.
    const auto before = discontinuities(pipeline_, stream);
    const bool accepted = pipeline_.ingest(event, now);
    if (!accepted || discontinuities(pipeline_, stream) != before) {
        clearTrace(stream);
    }
    // The code below dereferences these optionals without further checks, so a new use of an event
    // field needs its test here.
    if (!accepted || !event.stream || !event.values || !event.receivedUptime || !event.sequence) {
        return;
    }
    const double arrival = *event.receivedUptime;
    willChange.emit();
    // try_emplace keeps the first arrival, while lastSeen_ moves with each sample; expireStreams
    // measures age from lastSeen_.
    firstSeen_.try_emplace(stream, arrival);
    lastSeen_[stream] = arrival;
    counts_[stream] += 1;
    auto& latest = latest_[stream];
    latest.assign(event.values->begin(), event.values->end()); // reuses the slot's storage
    auto& descriptor = streams_[stream];
    if (!describes(descriptor, event)) {
        descriptor = tessavin::MuseStreamDescriptor(stream, event.channels, event.unit, event.sampleRate);
        descriptor.sampleRateSource = event.sampleRateSource;
    }
    if (stream == "eeg") {
        hasReceivedEEG_ = true;
        // Only sequence numbers divisible by 4 are drawn: 8 is, 9 to 11 only update the latest
        // values and counts.
        if (*event.sequence % 4 == 0) {
            drawEEG(event);
        }
    } else if (stream == "optics") {
        // An event that does not list the channel leaves the trace alone. One that lists it
        // without a value reaches appendOptical with nullopt, which empties the trace.
        if (auto position = channelPosition(event, "OPTICS3")) {
            appendOptical(valueAt(event, position));
        }
    } else if (stream == "ppg") {
        if (auto position = channelPosition(event, "IR")) {
            appendOptical(valueAt(event, position));
        }
    }
}

// A channel that is missing or has no value loses only its own trace; the other channels go on.
// The caller has already emitted willChange.
void HeadbandLiveModel::drawEEG(const tessavin::RuriRirideEvent& event)
{
    for (std::size_t index = 0; index < waveformChannels.size(); ++index) {
        auto value = valueAt(event, channelPosition(event, waveformChannels[index]));
        if (!value) {
            waveforms_[index].clear();
        } else {
            appendBounded(waveforms_[index], *value, waveformLength);
        }
    }
}

void HeadbandLiveModel::appendOptical(std::optional<double> value)
{
    willChange.emit();
    if (!value) {
        opticalWaveform_.clear();
        return;
    }
    appendBounded(opticalWaveform_, *value, opticalWaveformLength);
}

void HeadbandLiveModel::receiveQuality(const tessavin::RuriRirideEvent& event, double now)
{
    if (state_ != "connected" || intentionalDisconnect_) {
        return;
    }
    // The pipeline gets the event before the kind is looked at, so an event without a kind still
    // reaches it.
    pipeline_.ingest(event, now);
    if (!event.kind) {
        return;
    }
    const std::string& kind = *event.kind;
    if (kind == "hsiPrecision") {
        publish(lastQuality_, precisionLine(event.values));
    } else if (kind == "artifact") {
        // Later tests overwrite earlier ones: jaw clench wins over blink, and blink over a band
        // that is off. A flag that is absent equals neither true nor false, so an event without a
        // matching flag keeps the previous line.
        std::optional<std::string> line;
        if (event.headbandOn == false) {
            line = "头带未佩戴";
        }
        if (event.blink == true) {
            line = "检测到眨眼，跳过受影响子窗";
        }
        if (event.jawClench == true) {
            line = "检测到咬牙，跳过受影响子窗";
        }
        if (line) {
            publish(lastQuality_, *line);
        }
    } else if (kind == "droppedEeg") {
        publish(lastQuality_, std::string("SDK 报告 EEG 丢包，检查连续性"));
    }
}

bool HeadbandLiveModel::feedbackUsable() const
{
    return feedbackEnabled_ && state_ == "connected" && hasReceivedEEG_ && pipeline_.fresh("eeg", uptime()) &&
           pipeline_.feedback() != tessavin::PhysiologyTrend::unknown;
}

// A new data segment: any open eyes-closed period ends and the estimate starts over with it.
void HeadbandLiveModel::resetEyeToSegment()
{
    // Storing the generation marks this segment as handled; canSkipIdleTick does not skip while
    // the stored and the current one differ.
    eyeEstimator_.reset();
    publish(eyeState_, tessavin::EyeObservationState::unknown);
    eyeReferenceGeneration_ = pipeline_.referenceGeneration();
}

void HeadbandLiveModel::resetData()
{
    // The recording and the open eye interval are closed first, while the state they belong to
    // still exists. resetEyeToSegment at the end sets the eye state to unknown.
    stopRawRecording();
    finishEyeInterval(wallNow());
    // A copy of the context is taken before the reset and set again after it, so clearing the data
    // does not change the chosen context.
    const auto context = pipeline_.analyzer().snapshot().context;
    pipeline_.reset(false);
    pipeline_.setContext(context);
    firstSeen_.clear();
    lastSeen_.clear();
    willChange.emit();
    for (auto& trace : waveforms_) {
        trace.clear();
    }
    latest_.clear();
    counts_.clear();
    observedRates_.clear();
    opticalWaveform_.clear();
    streams_.clear();
    battery_.reset();
    hasReceivedEEG_ = false;
    lastQuality_ = "正在重新积累数据";
    resetEyeToSegment();
}

void HeadbandLiveModel::startRawRecording()
{
    // Recording needs a connection and known metadata, which becomes the first entry. A call
    // during a running recording does nothing.
    if (state_ != "connected" || journal_ || !pipeline_.metadata()) {
        return;
    }
    const double time = uptime();
    const auto file = recordingDirectory_ / ("Muse-" + kit::UUID::random().uuidString() + ".jsonl");
    try {
        // If the writer throws, the assignment never happens: journal_ stays empty, and the
        // running data is not reset.
        journal_ = std::make_unique<tessavin::MuseJournalWriter>(file, time, "live", journalLimit, wallNow());
    } catch (const std::exception& error) {
        publish(recordingError_, std::string(error.what()));
        return;
    }
    publish(recordingURL_, file);
    publish(recordingError_, std::nullopt);
    // The eye interval ends before the reset, as in resetData. The metadata is dereferenced
    // further down, so reset(true) must leave it in place.
    finishEyeInterval(wallNow());
    pipeline_.reset(true);
    resetEyeToSegment();
    pendingEyeStart_.reset();
    const bool eyesClosedContext =
        pipeline_.analyzer().snapshot().context == tessavin::PhysiologyContext::eyesClosedRecovery;
    // Metadata and context go in ahead of any sample batch, stamped with the time the writer was
    // opened with.
    journal_->append({tessavin::MuseJournalEntry("event", time, *pipeline_.metadata()),
                      tessavin::MuseJournalEntry("action", time, std::nullopt,
                                                 eyesClosedContext ? "eyesClosedRecovery" : "eyesOpenWork")});
}

void HeadbandLiveModel::stopRawRecording()
{
    if (!journal_) {
        return;
    }
    // Events collected since the last append are written before the journal finishes. The clear
    // leaves the moved-from batch in a known empty state.
    if (!journalBatch_.empty()) {
        journal_->append(std::move(journalBatch_));
        journalBatch_.clear();
    }
    journal_->finish(uptime());
    // Error and file are read from the writer before it is destroyed. Without an error this also
    // clears an older message.
    publish(recordingError_, journal_->error());
    publish(lastRecordingURL_, journal_->url());
    journal_.reset();
    publish(recordingURL_, std::nullopt);
}

void HeadbandLiveModel::journalAction(const std::string& name)
{
    if (journal_) {
        journal_->append({tessavin::MuseJournalEntry("action", uptime(), std::nullopt, name)});
    }
}

void HeadbandLiveModel::markRecording(std::string_view label)
{
    // A label outside markerLabels is dropped silently, as is any label while nothing is being
    // recorded.
    const bool known = std::find(markerLabels.begin(), markerLabels.end(), label) != markerLabels.end();
    if (known && journal_) {
        journal_->append({tessavin::MuseJournalEntry("marker", uptime(), std::nullopt, std::string(label))});
    }
}

void HeadbandLiveModel::revealRecording()
{
    // A running recording takes precedence over the last finished one.
    const auto& file = recordingURL_ ? recordingURL_ : lastRecordingURL_;
    if (file && revealFile_) {
        revealFile_(*file);
    }
}

void HeadbandLiveModel::waitForRecordingWrites()
{
    if (journal_) {
        // The empty task exists only to be waited for: on a queue that runs its tasks in order,
        // sync returns once the earlier writes are done.
        journal_->queue().sync([] {});
    }
}

} // namespace velmora
