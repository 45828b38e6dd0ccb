/*
 * Takes in EEG samples, signal-quality flags, contact states and artifact reports, and decides
 * which channels may feed the shared snapshot. Four-channel samples gather in a partial window;
 * each full one joins the window list and triggers an analysis pass, while a break in timing
 * empties both. Time-stamped masks record spans to distrust, and each new frame is checked against
 * them as it arrives. Mask times are judged against the newest time seen on the streams or by the
 * ticks, so callers must put them all on one time axis. Quality, contact and some artifact changes
 * rerun the analysis without adding to calibration.
 */
#include "tessavin/headband/PhysiologyAnalyzer.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {
namespace {

constexpr double samplePeriod = 1.0 / 256.0;
// 0.45 of a sample period: consecutive samples further off than this break the run.
constexpr double framingTolerance = 0.0017578125;
// A span is of interest from 5 s before to 0.5 s after the reference time. With the reference at
// 100, reports stamped 95 to 100.5 are accepted.
constexpr double maskPastSeconds = 5;
constexpr double maskFutureSeconds = 0.5;
constexpr std::size_t maskLimit = 128;

// Unknown contact does not count as usable here, although ingestEEG does not flag a channel for
// unknown contact alone.
bool usableContact(PhysiologyContact contact)
{
    return contact == PhysiologyContact::good || contact == PhysiologyContact::fair;
}

} // namespace

// Strictly inside nominal ± 0.001 Hz, with the bounds taken as written: 256.001 itself lies outside, although
// 256.001 − 256 computes to a hair under 0.001 in binary. A rate that is not a number is outside too.
bool PhysiologyAnalyzer::withinRateTolerance(double rate, double nominal)
{
    return rate > nominal - 0.001 && rate < nominal + 0.001;
}

PhysiologyAnalyzer::PhysiologyAnalyzer()
{
    partialEEG_.reserve(size_);
    eegWindows_.reserve(6);
    // One more than the limit, because appendMask pushes the new span before it checks the size
    // and merges.
    eegMasks_.reserve(maskLimit + 1);
    ppg_.reserve(2 * 2560);
}

// MARK: - Masks

std::optional<double> PhysiologyAnalyzer::maskReferenceTime() const
{
    // The newest of the times that are set wins, so one stalled stream does not hold the reference
    // back. Nothing is returned until some stream or tick has supplied a time.
    std::optional<double> reference;
    for (const auto& time :
         {lastEEGTime_, lastAccelerationTime_, lastGyroscopeTime_, lastPPGTime_, latestObserverTime_}) {
        if (time && (!reference || *time > *reference))
            reference = *time;
    }
    return reference;
}

bool PhysiologyAnalyzer::outsideReference(double time) const
{
    auto reference = maskReferenceTime();
    // Without a reference every time is accepted, which lets a report arrive before the first
    // sample.
    return reference && (time < *reference - maskPastSeconds || time > *reference + maskFutureSeconds);
}

void PhysiologyAnalyzer::pruneMasks()
{
    auto reference = maskReferenceTime();
    if (!reference)
        return;
    const double ref = *reference;
    std::erase_if(eegMasks_, [ref](const EEGMask& mask) {
        return mask.end < ref - maskPastSeconds || mask.start > ref + maskFutureSeconds;
    });
    for (auto& mask : eegMasks_) {
        // A jaw clench reported at the latest accepted time, ref + 0.5, ends at ref + 1 and is
        // left alone. A later end can only remain if the reference has moved back, and it is cut
        // so that the mask cannot block samples far ahead.
        if (mask.end > ref + 1)
            mask.end = ref + maskFutureSeconds;
    }
    // The same bound for the artifact hold: one reaching more than a second past the reference is
    // dropped entirely.
    if (artifactUntil_ > ref + 1)
        artifactUntil_ = -std::numeric_limits<double>::infinity();
}

void PhysiologyAnalyzer::appendMask(EEGMask mask)
{
    pruneMasks();
    if (!eegMasks_.empty()) {
        EEGMask& newest = eegMasks_.back();
        // Only the newest mask is tried for joining, and only with identical channels and reason.
        // The one-sample allowance joins spans that have no sample between them, so repeated
        // reports grow one entry instead of filling the list.
        if (newest.channels == mask.channels && newest.reason == mask.reason &&
            mask.start <= newest.end + samplePeriod) {
            newest.start = std::min(newest.start, mask.start);
            newest.end = std::max(newest.end, mask.end);
            return;
        }
    }
    eegMasks_.push_back(std::move(mask));
    if (eegMasks_.size() > maskLimit) {
        // Too many separate spans: keep one that covers them all rather than forget any.
        EEGMask merged;
        merged.start = eegMasks_.front().start;
        merged.end = eegMasks_.front().end;
        merged.reason = PhysiologyQuality::sdkSignalRejected;
        std::array<bool, 4> seen{};
        for (const auto& each : eegMasks_) {
            merged.start = std::min(merged.start, each.start);
            merged.end = std::max(merged.end, each.end);
            for (int channel : each.channels) {
                if (channel >= 0 && channel < 4)
                    seen[static_cast<std::size_t>(channel)] = true;
            }
            // The merged span has room for one reason, and motion wins over a rejected signal.
            // This also keeps it from being erased when the advisory policy begins, which removes
            // only sdkSignalRejected masks.
            if (each.reason == PhysiologyQuality::motion)
                merged.reason = PhysiologyQuality::motion;
        }
        for (int channel = 0; channel < 4; ++channel) {
            if (seen[static_cast<std::size_t>(channel)])
                merged.channels.push_back(channel);
        }
        eegMasks_.clear();
        eegMasks_.push_back(std::move(merged));
    }
}

// MARK: - EEG intake

void PhysiologyAnalyzer::ingestEEG(std::span<const std::optional<double>> values, double t, double sampleRate)
{
    // Bad metadata drops the collected windows but leaves lastEEGTime_ as it was, so the next
    // valid sample is still checked against the last accepted one.
    if (values.size() != 4 || !std::isfinite(t) || !withinRateTolerance(sampleRate, rate_)) {
        clearEEG(PhysiologyQuality::invalidMetadata);
        return;
    }
    if (lastEEGTime_) {
        const double d = t - *lastEEGTime_;
        // A repeated or backward time is refused without moving lastEEGTime_; samples are taken
        // again only once they pass it. A stream that restarts at lower times needs
        // invalidateEEGWindow or reset first.
        if (d <= 0) {
            clearEEG(PhysiologyQuality::discontinuity);
            return;
        }
        // One lost sample makes the step 0.0078125 s, off by 0.0039 s and so beyond the tolerance.
        // The windows are emptied, but this sample is kept as the first of a new run.
        if (std::fabs(d - samplePeriod) > framingTolerance)
            clearEEG(PhysiologyQuality::discontinuity);
    }
    // Set before pruning because this time feeds the mask reference, and before the headband check
    // so that timing stays continuous while the band is off.
    lastEEGTime_ = t;
    pruneMasks();

    if (snapshot_.headbandOn == false) {
        clearEEG(PhysiologyQuality::contactPoor);
        return;
    }
    // Flags that came before any sample time are applied now, stamped with this sample. They are
    // taken out of the pending slot first, and the mask they add ends at t inclusive, so this very
    // frame is already covered.
    if (pendingSDKQuality_) {
        auto pending = *pendingSDKQuality_;
        const bool advisory = pendingSDKQualityAdvisory_;
        pendingSDKQuality_.reset();
        pendingSDKQualityAdvisory_ = false;
        setSDKSignalQuality(pending, t, advisory);
    }

    EEGFrame frame;
    frame.time = t;
    bool anyIssue = false;
    // The first matching cause wins: poor contact, then an advisory rejection with unknown
    // contact, then a missing or out-of-range value, then the masks. The raw value is stored even
    // when it has an issue.
    for (int c = 0; c < 4; ++c) {
        const auto index = static_cast<std::size_t>(c);
        frame.values[index] = values[index];
        std::optional<PhysiologyQuality> issue;
        const auto& value = values[index];
        if (snapshot_.contact[index] == PhysiologyContact::poor) {
            issue = PhysiologyQuality::contactPoor;
        } else if (snapshot_.sdkSignalQualityAdvisory && snapshot_.sdkSignalGood[index] == false &&
                   snapshot_.contact[index] == PhysiologyContact::unknown) {
            issue = PhysiologyQuality::sdkSignalRejected;
        } else if (!value || !std::isfinite(*value) || std::fabs(*value) >= 1'000'000) {
            issue = PhysiologyQuality::missing;
        } else {
            // Searched from the newest mask back, so where spans overlap the most recently added
            // one gives the reason. Both ends of a span count as inside.
            for (auto mask = eegMasks_.rbegin(); mask != eegMasks_.rend(); ++mask) {
                if (std::find(mask->channels.begin(), mask->channels.end(), c) == mask->channels.end())
                    continue;
                if (mask->start <= t && t <= mask->end) {
                    issue = mask->reason;
                    break;
                }
            }
        }
        frame.issues[index] = issue;
        anyIssue = anyIssue || issue.has_value();
    }
    partialEEG_.push_back(frame);

    // 256 frames make a window of about one second. The frames are copied, so the partial buffer
    // keeps its reserved capacity after clear.
    if (partialEEG_.size() >= static_cast<std::size_t>(size_)) {
        eegWindows_.push_back(EEGWindow{partialEEG_});
        partialEEG_.clear();
        dropOldWindows(t);
        const double oldest = eegWindows_.empty() ? t : eegWindows_.front().firstTime();
        // A mask that ended before the oldest kept window can no longer touch any kept frame. With
        // no window left, t is the limit.
        std::erase_if(eegMasks_, [oldest](const EEGMask& mask) { return mask.end < oldest; });
        // The one call here that lets calibration collect, since it follows a newly completed
        // window; the reruns on quality changes pass false and so do not offer the same windows
        // twice.
        analyzeEEG(t, true);
    }

    // A flagged sample takes effect at once instead of waiting for its window to fill. This comes
    // after the analysis so that the newest frame has the last word on the snapshot.
    if (!anyIssue)
        return;
    for (int c = 0; c < 4; ++c) {
        const auto index = static_cast<std::size_t>(c);
        if (!frame.issues[index])
            continue;
        snapshot_.channelQuality[index] = *frame.issues[index];
        snapshot_.channelBands[index].reset();
        std::erase(snapshot_.usableEEGChannels, c);
        snapshot_.aggregateBands.reset();
    }

    // The channels the estimates depend on: those of the current context's baseline, or else those
    // chosen for calibration. With channels 1 and 2 as reference, an issue on channel 0 leaves the
    // estimates standing, while one on channel 1 clears them.
    std::optional<std::vector<int>> reference;
    if (auto found = baseline_.find(snapshot_.context); found != baseline_.end())
        reference = found->second.channels;
    else
        reference = calibrationChannels_;
    const std::string reason = "参与估计的通道有接触、缺失或伪迹标记；等待干净子窗";
    if (!reference) {
        if (snapshot_.usableEEGChannels.size() < 2)
            clearEstimates(reason);
    } else {
        bool touched = false;
        for (int channel : *reference) {
            if (channel >= 0 && channel < 4 && frame.issues[static_cast<std::size_t>(channel)])
                touched = true;
        }
        if (touched)
            clearEstimates(reason);
    }
    // With fewer than two usable channels the signal as a whole counts as blocked, and the
    // lowest-numbered flagged channel supplies the stated cause.
    if (snapshot_.usableEEGChannels.size() < 2) {
        for (const auto& issue : frame.issues) {
            if (!issue)
                continue;
            snapshot_.signalBlocker = blockerFor(*issue);
            snapshot_.signalReason = std::string(label(*issue));
            break;
        }
    }
}

// MARK: - Quality inputs

void PhysiologyAnalyzer::setSDKSignalQuality(std::span<const std::optional<bool>> good,
                                             std::optional<double> monotonicTime,
                                             bool advisoryWhenContactUsable)
{
    if (good.size() != 4) {
        clearEEG(PhysiologyQuality::invalidMetadata);
        return;
    }
    // Without a time of its own the report is dated to the last sample. A time that is not finite
    // or lies outside the reference span drops the report before any flag is stored.
    std::optional<double> t = monotonicTime ? monotonicTime : lastEEGTime_;
    if (t && (!std::isfinite(*t) || outsideReference(*t)))
        return;

    for (std::size_t c = 0; c < 4; ++c)
        snapshot_.sdkSignalGood[c] = good[c];
    if (!advisoryWhenContactUsable) {
        snapshot_.sdkSignalQualityAdvisory = false;
    } else {
        const bool was = snapshot_.sdkSignalQualityAdvisory;
        snapshot_.sdkSignalQualityAdvisory = true;
        // On the switch to advisory, masks from earlier strict rejections are lifted, because they
        // would go on blocking channels whose contact is usable.
        if (!was) {
            std::erase_if(eegMasks_, [](const EEGMask& mask) {
                return mask.reason == PhysiologyQuality::sdkSignalRejected;
            });
        }
    }

    std::vector<int> rejected;
    for (int c = 0; c < 4; ++c) {
        const auto index = static_cast<std::size_t>(c);
        // An unset flag differs from false, so a channel with no verdict is not rejected.
        if (good[index] != false)
            continue;
        if (advisoryWhenContactUsable && usableContact(snapshot_.contact[index]))
            continue;
        rejected.push_back(c);
    }

    if (t) {
        // A rejection covers the second leading up to the report: at t = 20 the mask runs from 19
        // to 20.
        if (!rejected.empty())
            appendMask(EEGMask{*t - 1, *t, rejected, PhysiologyQuality::sdkSignalRejected});
        analyzeEEG(lastEEGTime_ ? *lastEEGTime_ : *t, false);
        return;
    }
    std::array<std::optional<bool>, 4> pending{};
    for (std::size_t c = 0; c < 4; ++c)
        pending[c] = good[c];
    // With no time to place a mask at, the flags wait for the first sample; a later report without
    // a time replaces them.
    pendingSDKQuality_ = pending;
    pendingSDKQualityAdvisory_ = advisoryWhenContactUsable;
    for (int c : rejected)
        snapshot_.channelQuality[static_cast<std::size_t>(c)] = PhysiologyQuality::sdkSignalRejected;
}

void PhysiologyAnalyzer::setSDKSignalQualityAdvisoryPolicy(bool enabled)
{
    snapshot_.sdkSignalQualityAdvisory = enabled;
    // Flags still waiting for a first sample will then be applied strictly, even on channels with
    // good or fair contact.
    if (!enabled)
        pendingSDKQualityAdvisory_ = false;
}

void PhysiologyAnalyzer::setContact(std::span<const PhysiologyContact> contact)
{
    if (contact.size() != 4) {
        clearEEG(PhysiologyQuality::invalidMetadata);
        return;
    }
    // An unchanged report ends here, which spares a repeated analysis pass.
    if (std::equal(contact.begin(), contact.end(), snapshot_.contact.begin()))
        return;
    for (std::size_t c = 0; c < 4; ++c) {
        snapshot_.contact[c] = contact[c];
        switch (contact[c]) {
        case PhysiologyContact::good:
            snapshot_.contactGood[c] = true;
            break;
        case PhysiologyContact::poor:
            snapshot_.contactGood[c] = false;
            break;
        // Fair and unknown both leave the yes-or-no flag unset; only the four-level contact tells
        // them apart.
        default:
            snapshot_.contactGood[c].reset();
            break;
        }
        if (contact[c] == PhysiologyContact::poor) {
            snapshot_.channelQuality[c] = PhysiologyQuality::contactPoor;
            snapshot_.channelBands[c].reset();
        }
    }
    if (lastEEGTime_)
        analyzeEEG(*lastEEGTime_, false);
}

// Maps onto good, poor and unknown, never fair. The count is left to the other overload, which
// rejects anything but four entries.
void PhysiologyAnalyzer::setContact(std::span<const std::optional<bool>> good)
{
    std::vector<PhysiologyContact> contact;
    contact.reserve(good.size());
    for (const auto& flag : good) {
        if (!flag)
            contact.push_back(PhysiologyContact::unknown);
        else
            contact.push_back(*flag ? PhysiologyContact::good : PhysiologyContact::poor);
    }
    setContact(std::span<const PhysiologyContact>(contact));
}

void PhysiologyAnalyzer::setHeadbandOn(std::optional<bool> on)
{
    if (on != false) {
        snapshot_.headbandOn = on;
        return;
    }
    // Baselines are discarded only on the change to off, so this must be tested before the flag is
    // overwritten. Repeated off reports still clear the EEG and pulse.
    if (snapshot_.headbandOn != false)
        discardBaselines();
    snapshot_.headbandOn = false;
    snapshot_.sdkSignalQualityAdvisory = false;
    clearEEG(PhysiologyQuality::contactPoor);
    clearPulse("头带未佩戴");
}

void PhysiologyAnalyzer::markArtifact(PhysiologyArtifact artifact, double t)
{
    if (!std::isfinite(t) || outsideReference(t))
        return;
    // A blink at t = 10 masks 9.75 to 10.25 on all four channels; a jaw clench or motion masks 9.5
    // to 10.5.
    const double half = artifact == PhysiologyArtifact::blink ? 0.25 : 0.5;
    appendMask(EEGMask{t - half, t + half, {0, 1, 2, 3}, PhysiologyQuality::motion});
    if (artifact != PhysiologyArtifact::blink) {
        // The maximum keeps a late report of an earlier artifact from shortening a hold already in
        // place.
        artifactUntil_ = std::max(artifactUntil_, t + 0.5);
        clearPulse(artifact == PhysiologyArtifact::motion ? "运动期间暂停脉搏估计" : "咬牙期间暂停脉搏估计");
    }
    // Motion voids the current results directly and returns without an analysis pass. Blinks and
    // jaw clenches leave it to the rerun below to decide what still stands.
    if (artifact == PhysiologyArtifact::motion) {
        const std::string reason = "明显头部运动，等待干净子窗";
        snapshot_.channelQuality.fill(PhysiologyQuality::motion);
        for (auto& bands : snapshot_.channelBands)
            bands.reset();
        snapshot_.aggregateBands.reset();
        snapshot_.usableEEGChannels.clear();
        snapshot_.signalBlocker = PhysiologySignalBlocker::artifact;
        snapshot_.signalReason = reason;
        clearEstimates(reason);
        return;
    }
    analyzeEEG(lastEEGTime_ ? *lastEEGTime_ : t, false);
}

void PhysiologyAnalyzer::tick(double t)
{
    if (!std::isfinite(t))
        return;
    // Never moves backward, so a late tick cannot pull the mask reference back.
    latestObserverTime_ = latestObserverTime_ ? std::max(*latestObserverTime_, t) : t;
    pruneMasks();
    snapshot_.motion.isFresh = accelerationFresh(t) && gyroscopeFresh(t);
    // lastEEGTime_ is kept, so clearing repeats on each tick until samples resume. With the last
    // sample at 10, a tick at 12 changes nothing and one at 12.5 clears.
    if (lastEEGTime_ && t - *lastEEGTime_ > staleSeconds_)
        clearEEG(PhysiologyQuality::stale);
    if (lastPPGTime_ && t - *lastPPGTime_ > 2)
        clearPulse("脉搏数据过期");
    if (!snapshot_.motion.isFresh) {
        clearEstimates("运动数据缺失或过期，暂停解释");
        // Only a valid pulse is replaced, so a more specific reason already given for an invalid
        // one survives.
        if (snapshot_.pulse.isValid)
            snapshot_.pulse = PhysiologyPulse::invalid("运动数据缺失或过期");
    }
}

// MARK: - Clearing

void PhysiologyAnalyzer::clearEEG(PhysiologyQuality reason)
{
    // Drops the frames and derived results, but keeps the masks, the last sample time and the
    // baselines, so intake can go on with the next sample.
    partialEEG_.clear();
    eegWindows_.clear();
    snapshot_.channelQuality.fill(reason);
    for (auto& bands : snapshot_.channelBands)
        bands.reset();
    snapshot_.windowStart.reset();
    snapshot_.windowEnd.reset();
    snapshot_.usableEEGChannels.clear();
    snapshot_.qualityValidFraction = 0;
    snapshot_.signalBlocker = blockerFor(reason);
    snapshot_.signalReason = std::string(label(reason));
    snapshot_.aggregateBands.reset();
    snapshot_.experimentalLogRatio.reset();
    clearEstimates("质量不足，暂停解释并回到中性");
}

void PhysiologyAnalyzer::invalidateEEGWindow()
{
    clearEEG(PhysiologyQuality::discontinuity);
    eegMasks_.clear();
    pendingSDKQuality_.reset();
    pendingSDKQualityAdvisory_ = false;
    // Forgetting the time lets the next sample start a run at any time stamp, without being
    // measured against the old one.
    lastEEGTime_.reset();
    // Collection goes on but counts from zero, so that one baseline does not mix windows from
    // before and after the break. Finished baselines are kept.
    if (snapshot_.calibration.isCollecting) {
        baselineSamples_.clear();
        lastCalibrationWindowEnd_.reset();
        snapshot_.calibration.cleanSeconds = 0;
        snapshot_.calibration.independentWindowCount = 0;
    }
}

void PhysiologyAnalyzer::reset()
{
    snapshot_ = PhysiologySnapshot();
    partialEEG_.clear();
    eegWindows_.clear();
    eegMasks_.clear();
    pendingSDKQuality_.reset();
    pendingSDKQualityAdvisory_ = false;
    lastEEGTime_.reset();
    forgetMotionSamples();
    artifactUntil_ = -std::numeric_limits<double>::infinity();
    baseline_.clear();
    baselineSamples_.clear();
    calibrationChannels_.reset();
    lastCalibrationWindowEnd_.reset();
    clearPulse("等待连续脉搏数据");
    lastPPGTime_.reset();
    // A leftover time would spoil a stream that restarts lower: with 500 still held, an artifact
    // at 3 would be refused as more than 5 s old.
    latestObserverTime_.reset();
}

std::vector<int> PhysiologyAnalyzer::usableEEGChannelsIgnoringSDKQuality(double t) const
{
    std::vector<int> result;
    if (!std::isfinite(t) || snapshot_.headbandOn == false)
        return result;
    if (!lastAccelerationTime_ || !lastGyroscopeTime_)
        return result;
    for (double last : {*lastAccelerationTime_, *lastGyroscopeTime_}) {
        const double age = t - last;
        // Allows a motion sample up to 0.1 s ahead of t. Written as a negated range so that an age
        // that is not a number fails too.
        if (!(age >= -0.1 && age <= 2))
            return result;
    }
    if (snapshot_.motion.moving || !(artifactUntil_ < t))
        return result;

    // Pointers into eegWindows_, valid because this const method leaves the list alone.
    std::vector<const EEGWindow*> recent;
    for (const auto& window : eegWindows_) {
        if (window.lastTime() <= t && t - window.lastTime() < 4)
            recent.push_back(&window);
    }
    if (recent.empty())
        return result;
    for (int c = 0; c < 4; ++c) {
        if (!usableContact(snapshot_.contact[static_cast<std::size_t>(c)]))
            continue;
        int clean = 0;
        std::optional<double> newestClean;
        for (const EEGWindow* window : recent) {
            if (evaluate(*window, c, true).second) {
                ++clean;
                if (!newestClean || window->lastTime() > *newestClean)
                    newestClean = window->lastTime();
            }
        }
        // Needs two clean windows ending within the last 4 s, the newer less than 2 s ago. With
        // clean ones ending at 10 and 11, the channel passes at t = 12.5 but not at 13.5. The
        // count is tested first, so newestClean is set when read.
        if (clean >= 2 && t - *newestClean < 2)
            result.push_back(c);
    }
    return result;
}

} // namespace tessavin
