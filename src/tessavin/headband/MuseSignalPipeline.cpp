/*
 * Turns bridge events into analyzer input and decides when earlier readings no longer hold. A
 * sample passes arrival, contract and clock checks in that order before its values are picked by
 * channel name and handed to the analyzer; a deviceInfo event has to come first, because the
 * contract check reads the stored metadata. A failed sample goes through reject, which restarts
 * that stream's continuity and, for EEG and motion, drops the feedback. A changed device or stream
 * layout goes through boundary, which starts a new segment for every stream at once.
 */
#include "tessavin/headband/MuseSignalPipeline.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>
#include <vector>

namespace tessavin {
namespace {

constexpr std::array<std::string_view, 5> knownStreams{"eeg", "accel", "gyro", "optics", "ppg"};
constexpr std::array<std::string_view, 4> classicModels{"Muse 2", "Muse 2 USB-C", "Muse S", "Muse S Gen 2"};
constexpr std::string_view athenaModel = "Muse S Athena";
constexpr std::array<std::string_view, 4> eegOrder{"TP9", "AF7", "AF8", "TP10"};
constexpr std::array<std::string_view, 3> motionOrder{"x", "y", "z"};

bool isClassic(std::string_view model)
{
    return std::find(classicModels.begin(), classicModels.end(), model) != classicModels.end();
}

bool contains(const std::vector<std::string>& channels, std::string_view name)
{
    return std::find(channels.begin(), channels.end(), name) != channels.end();
}

// EEG counts here too: reject uses this to pick the streams whose loss clears the feedback and
// touches the SDK quality gate. An optics or ppg failure leaves both alone.
bool motionStream(std::string_view stream)
{
    return stream == "eeg" || stream == "accel" || stream == "gyro";
}

// The rate as the shortest decimal that reads back to the same number, with at least one fractional digit.
void appendRate(std::string& out, double rate)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, rate);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    out += text;
    // 256 prints as "256" and becomes "256.0"; text with a point or an exponent, and "nan" or
    // "inf" through their n, stays as it is.
    if (text.find_first_of(".eEn") == std::string_view::npos)
        out += ".0";
}

// The descriptor fields that decide whether readings stay comparable. Availability is not copied,
// so a change in it alone starts no new segment.
struct StreamReferenceContract {
    std::string stream;
    std::optional<std::vector<std::string>> channels;
    std::optional<std::string> unit;
    std::optional<double> rate;
    std::optional<std::string> rateSource;

    bool operator==(const StreamReferenceContract&) const = default;
    // An empty optional sorts before any value, so descriptors with missing fields still get a
    // fixed place.
    bool operator<(const StreamReferenceContract& other) const
    {
        return std::tie(stream, channels, unit, rate, rateSource) <
               std::tie(other.stream, other.channels, other.unit, other.rate, other.rateSource);
    }
};

std::optional<std::vector<StreamReferenceContract>> referenceContracts(const RuriRirideEvent& event)
{
    // A missing stream list stays distinct from an empty one, so going from one to the other
    // counts as a change of contract.
    if (!event.streams)
        return std::nullopt;
    std::vector<StreamReferenceContract> contracts;
    for (const auto& descriptor : *event.streams) {
        contracts.push_back({descriptor.stream, descriptor.channels, descriptor.unit, descriptor.sampleRate,
                             descriptor.sampleRateSource});
    }
    // Sorted by stream name; the remaining fields only break ties, so order alone never counts as a change.
    std::sort(contracts.begin(), contracts.end());
    return contracts;
}

} // namespace

// MARK: - Contracts

bool MuseSignalPipeline::validContract(const RuriRirideEvent& event) const
{
    // Without a deviceInfo that gave both model and preset there is nothing to check against, so
    // samples that arrive before it fail.
    if (!metadata_ || !metadata_->model || !metadata_->preset || !event.channels)
        return false;
    const auto& channels = *event.channels;
    // A repeated channel name would make the lookup by name ambiguous, and the size checks below
    // rely on the names being distinct.
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (std::find(channels.begin() + static_cast<std::ptrdiff_t>(i) + 1, channels.end(), channels[i]) !=
            channels.end()) {
            return false;
        }
    }
    const std::string& model = *metadata_->model;
    const std::string& preset = *metadata_->preset;
    const bool athena = model == athenaModel;
    const bool classic = isClassic(model);
    if (!athena && !classic)
        return false;
    if (athena && preset != "1021" && preset != "1031")
        return false;
    if (classic && preset != "21" && preset != "51")
        return false;
    if (!event.stream || !event.unit || !event.sampleRate)
        return false;

    const std::string& stream = *event.stream;
    const std::string& unit = *event.unit;
    const double rate = *event.sampleRate;
    if (stream == "eeg") {
        // Both spellings of the microvolt unit pass, but they give different signatures in ingest,
        // so switching between them in mid-stream still causes a boundary.
        if (unit != "uV" && unit != "\u00B5V")
            return false;
        if (rate != 256)
            return false;
        // The four electrodes may come in any order and with further channels beside them; ingest
        // puts them into eegOrder.
        return std::all_of(eegOrder.begin(), eegOrder.end(),
                           [&](auto name) { return contains(channels, name); });
    }
    if (stream == "accel" || stream == "gyro") {
        if (unit != (stream == "accel" ? "g" : "deg/s"))
            return false;
        if (rate != 52)
            return false;
        return channels.size() == 3 && std::all_of(motionOrder.begin(), motionOrder.end(),
                                                   [&](auto name) { return contains(channels, name); });
    }
    if (stream == "optics") {
        if (unit != "uA" || rate != 64)
            return false;
        if (!athena || preset != "1031")
            return false;
        if (channels.size() != 16)
            return false;
        // Sixteen distinct names that include OPTICS1 to OPTICS16 can hold nothing else, so this
        // proves the exact set without looking at its order.
        for (int i = 1; i <= 16; ++i) {
            if (!contains(channels, "OPTICS" + std::to_string(i)))
                return false;
        }
        return true;
    }
    if (stream == "ppg") {
        if (unit != "arbitrary-unit" || rate != 64)
            return false;
        if (!classic || preset != "51")
            return false;
        return contains(channels, "IR");
    }
    // A new stream needs a branch here as well as an entry in knownStreams; with the entry alone
    // its samples are rejected as unsupportedContract.
    return false;
}

bool MuseSignalPipeline::sameReferenceContract(const RuriRirideEvent& old, const RuriRirideEvent& next)
{
    return old.model == next.model && old.preset == next.preset && old.firmware == next.firmware &&
           old.sdkVersion == next.sdkVersion && old.bridgeVersion == next.bridgeVersion &&
           old.backend == next.backend && referenceContracts(old) == referenceContracts(next);
}

// MARK: - Ingest

bool MuseSignalPipeline::ingest(const RuriRirideEvent& event, double now)
{
    // True means that a sample was accepted. The deviceInfo and quality events take effect and
    // still return false.
    if (!std::isfinite(now) || event.schemaVersion != 1)
        return false;
    if (event.type == "deviceInfo") {
        // The comparison needs the old metadata, so it runs before the overwrite. The first
        // deviceInfo has nothing to differ from and causes no boundary.
        if (metadata_ && !sameReferenceContract(*metadata_, event))
            boundary();
        metadata_ = event;
        return false;
    }
    if (event.type == "quality") {
        quality(event, now);
        invalidateFeedbackIfNeeded();
        return false;
    }
    if (event.type != "sample" || !event.stream)
        return false;
    if (std::find(knownStreams.begin(), knownStreams.end(), *event.stream) == knownStreams.end())
        return false;
    const std::string& stream = *event.stream;

    // Counted before any check, so received, missingValues and lastArrival also cover samples that
    // are rejected further down.
    MuseStreamHealth& health = health_[stream];
    health.received += 1;
    if (event.values) {
        health.missingValues += std::count_if(event.values->begin(), event.values->end(),
                                              [](const auto& value) { return !value; });
    }
    health.lastArrival = event.receivedUptime;

    const auto& arrivalValue = event.receivedUptime;
    // NaN needs its own test because it compares false with everything and would slip through the
    // arrival window below; positive infinity is caught there.
    if (!event.isValidSample() || !arrivalValue || *arrivalValue < 0 || std::isnan(*arrivalValue) ||
        !event.sampleRate || !event.sequence || !event.channels || !event.values) {
        reject(stream, "invalidMetadata", now);
        return false;
    }
    const double arrival = *arrivalValue;
    // With now at 100, an arrival at 97.9 is too old and one at 100.2 too far ahead, while 98.5
    // passes.
    if (arrival > now + 0.1 || arrival < now - 2.0) {
        reject(stream, "staleArrival", now);
        return false;
    }
    if (!validContract(event)) {
        reject(stream, "unsupportedContract", now);
        return false;
    }
    const bool motion = stream == "accel" || stream == "gyro";
    // A motion reading is useful just as a whole vector, so one missing axis rejects the sample.
    // EEG and optical samples may carry gaps.
    if (motion && std::any_of(event.values->begin(), event.values->end(), [](const auto& v) { return !v; })) {
        reject(stream, "missingVector", now);
        return false;
    }

    // For example "uV/256.0/TP9,AF7,AF8,TP10". Channel order is part of it, so the same channels
    // in another order count as a new contract.
    signature_.clear();
    signature_ += event.unit.value_or("");
    signature_ += '/';
    appendRate(signature_, *event.sampleRate);
    signature_ += '/';
    for (std::size_t i = 0; i < event.channels->size(); ++i) {
        if (i > 0)
            signature_ += ',';
        signature_ += (*event.channels)[i];
    }
    // This has to come before the clock lookup, since boundary empties clocks_ and contracts_ and
    // would leave a reference taken earlier dangling.
    if (auto found = contracts_.find(stream); found != contracts_.end() && found->second != signature_)
        boundary();
    contracts_[stream] = signature_;

    const bool regularize = stream == "eeg" || stream == "optics" || stream == "ppg";
    MuseSampleClock& clock = clocks_[stream];
    const int before = clock.discontinuities();
    const auto time = clock.time(event.sdkTimestamp, arrival, *event.sequence, *event.sampleRate, regularize);
    const int growth = clock.discontinuities() - before;
    // A gap restarts the stream but need not lose the sample: if the clock still gave a time, the
    // sample goes on as the first of the new run. It then counts under both timelineGap and
    // accepted, and lastReason ends as "accepted".
    if (growth > 0) {
        health_[stream].discontinuities += growth;
        reject(stream, "timelineGap", now);
    }
    if (!time)
        return false;

    MuseStreamHealth& accepted = health_[stream];
    accepted.accepted += 1;
    accepted.lastAccepted = arrival;
    accepted.nominalRate = *event.sampleRate;
    accepted.clockSkewSeconds = arrival - *time;
    if (!accepted.continuousSince)
        accepted.continuousSince = arrival;
    accepted.lastReason = "accepted";
    auto& arrivals = rateArrivals_[stream];
    arrivals.push_back(arrival);
    // Keeps the last five seconds of arrivals, and at most 10,001 of them, which makes 10,000
    // intervals.
    while (!arrivals.empty() && arrivals.front() < arrival - 5.0)
        arrivals.pop_front();
    while (arrivals.size() > 10'001)
        arrivals.pop_front();
    // The rate counts intervals, not arrivals: 53 arrivals over 1.0 s give 52. Under one second of
    // span the previous value stays, which is empty after a reject.
    if (!arrivals.empty() && arrival - arrivals.front() >= 1.0) {
        accepted.observedRate = static_cast<double>(arrivals.size() - 1) / (arrival - arrivals.front());
    }

    // Values by channel name: the first position of each wanted name.
    const auto& channels = *event.channels;
    const auto& values = *event.values;
    // The position found in channels is used as the index into values, so the two lists have to
    // run parallel.
    auto pick = [&](std::string_view name) -> std::optional<double> {
        auto found = std::find(channels.begin(), channels.end(), name);
        if (found == channels.end())
            return std::nullopt;
        return values[static_cast<std::size_t>(found - channels.begin())];
    };
    if (stream == "eeg") {
        // While new quality evidence is awaited, EEG is kept from the analyzer. The sample is
        // still accepted, so health and fresh go on reporting the stream as alive.
        if (!sdkQualityRearmAfter_) {
            ordered_.clear();
            for (auto name : eegOrder)
                ordered_.push_back(pick(name));
            analyzer_.ingestEEG(ordered_, *time, *event.sampleRate);
        }
    } else if (motion) {
        // The contract and the missing-vector check have already ensured three present values, so
        // NAN is just a fallback for the optional.
        std::vector<double> vector;
        vector.reserve(3);
        for (auto name : motionOrder)
            vector.push_back(pick(name).value_or(NAN));
        if (stream == "accel")
            analyzer_.ingestMotion(std::move(vector), std::nullopt, *time);
        else
            analyzer_.ingestMotion(std::nullopt, std::move(vector), *time);
    } else {
        analyzer_.ingestPPG(pick(stream == "optics" ? "OPTICS3" : "IR"), *time, *event.sampleRate);
    }
    invalidateFeedbackIfNeeded();
    return true;
}

// The limit is strict: a sample accepted at 10.0 is fresh at 10.4 and no longer at 10.5. A now
// before the last sample gives false, as does a boundary until the next accepted sample.
bool MuseSignalPipeline::fresh(std::string_view stream, double now) const
{
    auto found = health_.find(stream);
    if (found == health_.end() || !found->second.lastAccepted)
        return false;
    const double last = *found->second.lastAccepted;
    return last <= now && now - last < 0.5;
}

// MARK: - Rejection and feedback

bool MuseSignalPipeline::gateActive() const
{
    return sdkQualityGuardActive_ || sdkEEGQualityAdvisory_ || sdkQualityRearmAfter_.has_value();
}

// Books the failure and breaks the stream's run: continuity, arrivals and observed rate start
// over, and the matching analyzer window is dropped. The received and lastAccepted fields stay, so
// fresh can hold for a moment after a rejection.
void MuseSignalPipeline::reject(const std::string& stream, const std::string& reason, double time)
{
    const bool gated = motionStream(stream);
    if (gated) {
        // With the quality gate in play, an interruption demands new evidence from this time on.
        // Otherwise just the rejected quality windows gathered so far are forgotten.
        if (gateActive())
            requireFreshSDKQualityEvidence(time, "连续性中断，等待新的 HSI 与 IsGood");
        else
            resetSDKQualityFallback(false, false, false);
    }
    MuseStreamHealth& health = health_[stream];
    health.reasons[reason] += 1;
    health.lastReason = reason;
    health.continuousSince.reset();
    rateArrivals_[stream].clear();
    health.observedRate.reset();
    if (stream == "eeg")
        analyzer_.invalidateEEGWindow();
    else if (stream == "accel" || stream == "gyro")
        analyzer_.invalidateMotionWindow();
    else
        analyzer_.invalidatePulseWindow("光学采样中断，重新积累");
    // Runs after the gate handling because the wording depends on whether a rearm is now pending.
    if (gated)
        clearFeedback(sdkQualityRearmAfter_ ? "等待新的 HSI 与 SDK IsGood 质量证据" : reason);
}

// Drops the pending candidate together with the published trend, so nothing gathered before the
// call carries past it.
void MuseSignalPipeline::clearFeedback(const std::string& reason)
{
    feedback_ = PhysiologyTrend::unknown;
    feedbackReason_ = reason;
    candidate_ = PhysiologyTrend::unknown;
    candidateStart_.reset();
    lastFeedbackWindow_.reset();
}

// The advisory and its rejected windows go in any case; the flags add the evidence times, the
// pending rearm and the guard. Passing false for clearRearm keeps a wait for evidence going.
void MuseSignalPipeline::resetSDKQualityFallback(bool clearQualityTimes, bool clearRearm, bool clearGuard)
{
    sdkEEGQualityAdvisory_ = false;
    rejectedQualityWindows_.clear();
    rejectedQualityStart_.reset();
    lastRejectedQualityTime_.reset();
    if (clearQualityTimes) {
        lastHSITime_.reset();
        lastIsGoodTime_.reset();
    }
    if (clearRearm)
        sdkQualityRearmAfter_.reset();
    if (clearGuard)
        sdkQualityGuardActive_ = false;
}

void MuseSignalPipeline::requireFreshSDKQualityEvidence(double time, const std::string& reason)
{
    sdkQualityGuardActive_ = true;
    sdkEEGQualityAdvisory_ = false;
    rejectedQualityWindows_.clear();
    rejectedQualityStart_.reset();
    lastRejectedQualityTime_.reset();
    // The rearm time moves forward only: with 12.0 pending, a call at 11.5 leaves 12.0, so
    // evidence already ruled out as too old does not become valid again.
    sdkQualityRearmAfter_ = sdkQualityRearmAfter_ ? std::max(*sdkQualityRearmAfter_, time) : time;
    analyzer_.setSDKSignalQualityAdvisoryPolicy(false);
    analyzer_.invalidateEEGWindow();
    clearFeedback(reason);
}

void MuseSignalPipeline::invalidateFeedbackIfNeeded()
{
    const auto& snapshot = analyzer_.snapshot();
    // Can clear the feedback but not set it. An unknown headbandOn passes, because an empty
    // optional is unequal to false; a definite false clears.
    const bool keep = snapshot.usableEEGChannels.size() >= 2 && snapshot.mind.isAvailable() &&
                      snapshot.focus.isAvailable() && snapshot.motion.isFresh && !snapshot.motion.moving &&
                      snapshot.headbandOn != false;
    if (!keep)
        clearFeedback(snapshot.trendReason);
}

// MARK: - Segments

void MuseSignalPipeline::resetAnalyzerKeepingContext()
{
    // Copied before the reset, since the context is to be put back afterwards.
    const PhysiologyContext context = analyzer_.snapshot().context;
    analyzer_.reset();
    analyzer_.setContext(context);
}

void MuseSignalPipeline::reset(bool keepMetadata)
{
    // Unlike boundary, this also forgets health counters, coverage and the tick history. The
    // generation goes up in both, so a holder of an older number can tell that its reference has
    // ended.
    referenceGeneration_ += 1;
    resetAnalyzerKeepingContext();
    clocks_.clear();
    contracts_.clear();
    rateArrivals_.clear();
    health_.clear();
    coverage_ = MuseCoverage();
    previousTick_.reset();
    previousFlags_.fill(false);
    resetSDKQualityFallback(true, true, true);
    clearFeedback("等待新连续片段");
    if (!keepMetadata)
        metadata_.reset();
}

void MuseSignalPipeline::boundary()
{
    referenceGeneration_ += 1;
    resetAnalyzerKeepingContext();
    clocks_.clear();
    contracts_.clear();
    rateArrivals_.clear();
    previousFlags_.fill(false);
    resetSDKQualityFallback(true, true, true);
    // The counters survive a boundary. Clearing lastAccepted makes fresh false until the new
    // segment delivers a sample.
    for (auto& [name, health] : health_) {
        health.continuousSince.reset();
        health.lastAccepted.reset();
        health.lastReason = "boundary";
    }
    clearFeedback("数据段已改变，需要重新确认基线");
}

void MuseSignalPipeline::calibrate()
{
    // Passing no channels lets the analyzer fix the set from the first suitable window.
    analyzer_.startCalibration(std::nullopt);
    clearFeedback("正在校准");
}

void MuseSignalPipeline::setContext(PhysiologyContext context)
{
    // The feedback is cleared even when the context is the same as before, a case in which the
    // analyzer itself changes nothing.
    analyzer_.setContext(context);
    clearFeedback("情境已改变");
}

} // namespace tessavin
