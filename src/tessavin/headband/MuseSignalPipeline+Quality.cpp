// The headband SDK's quality reports: contact, IsGood verdicts, artifacts, dropped data and pulse quality,
// and the EEG gate (guard, re-arm and the Athena advisory) built on them.
#include <algorithm>
#include <cmath>
#include <limits>

#include "tessavin/headband/MuseSignalPipeline.hpp"

namespace tessavin {
namespace {

// Sorts a reading into bands with half-open lower edges: 1.4 is good, 1.5 fair, 2.5 poor. Anything
// below 0.5 or above 4.5 is unknown, as is an absent or non-finite value.
PhysiologyContact contactFor(const std::optional<double>& value)
{
    if (!value || !std::isfinite(*value))
        return PhysiologyContact::unknown;
    const double v = *value;
    if (v >= 0.5 && v < 1.5)
        return PhysiologyContact::good;
    if (v >= 1.5 && v < 2.5)
        return PhysiologyContact::fair;
    if (v >= 2.5 && v <= 4.5)
        return PhysiologyContact::poor;
    return PhysiologyContact::unknown;
}

int usableContacts(const std::array<PhysiologyContact, 4>& contact)
{
    return static_cast<int>(std::count_if(contact.begin(), contact.end(), [](PhysiologyContact c) {
        return c == PhysiologyContact::good || c == PhysiologyContact::fair;
    }));
}

} // namespace

// Both strings must match exactly; without metadata the answer is false.
bool MuseSignalPipeline::athena1031() const
{
    return metadata_ && metadata_->model == "Muse S Athena" && metadata_->preset == "1031";
}

void MuseSignalPipeline::quality(const RuriRirideEvent& event, double now)
{
    const auto& stamp = event.receivedUptime;
    // Reports may lead the observer by 0.1 s and trail it by 2 s: at `now` = 100, stamps from 98.0
    // to 100.1 pass and others are dropped.
    if (!stamp || !std::isfinite(*stamp) || *stamp < 0 || *stamp > now + 0.1 || *stamp < now - 2.0)
        return;
    const double t = *stamp;

    const bool evidence = event.kind == "isGood" || event.kind == "hsiPrecision";
    if (athena1031() && evidence && !sdkQualityGuardActive_) {
        // Just below t, so the evidence of this very event counts as newer than the re-arm.
        requireFreshSDKQualityEvidence(std::nextafter(t, -std::numeric_limits<double>::infinity()),
                                       "等待新的 HSI 与 SDK IsGood 质量证据");
    }
    if (!event.kind)
        return;
    const std::string& kind = *event.kind;

    if (kind == "isGood") {
        qualityIsGood(event, t);
    } else if (kind == "hsiPrecision") {
        qualityHSI(event, t);
    } else if (kind == "artifact") {
        if (event.headbandOn) {
            // Acts on the change to "off" only, so repeated off reports do not advance
            // `referenceGeneration_` again; an unknown state turning to off counts as a change.
            // The old state has to be read before `setHeadbandOn` passes on the new one.
            if (*event.headbandOn == false && analyzer_.snapshot().headbandOn != false) {
                referenceGeneration_ += 1;
                // With both times cleared, a re-arm cannot be completed by evidence gathered
                // before the headband came off.
                lastHSITime_.reset();
                lastIsGoodTime_.reset();
                requireFreshSDKQualityEvidence(t, "头带已摘下，等待重新佩戴后的 HSI 与 IsGood");
            }
            analyzer_.setHeadbandOn(event.headbandOn);
        }
        if (event.blink == true)
            analyzer_.markArtifact(PhysiologyArtifact::blink, t);
        if (event.jawClench == true)
            analyzer_.markArtifact(PhysiologyArtifact::jawClench, t);
    } else if (kind == "droppedEeg" || kind == "droppedAccel") {
        // One positive entry is enough, and the stream is rejected once per event however many
        // entries are positive.
        if (event.values && std::any_of(event.values->begin(), event.values->end(),
                                        [](const auto& value) { return value && *value > 0; })) {
            reject(kind == "droppedEeg" ? "eeg" : "accel", "sdkDropped", t);
        }
    } else if (kind == "isPpgGood" || kind == "isHeartGood") {
        // Skipped for this model under every preset, unlike the gate, which also asks for preset
        // 1031.
        if (metadata_ && metadata_->model == "Muse S Athena")
            return;
        if (!event.channels || !event.values)
            return;
        const auto& channels = *event.channels;
        // Channel names and values run in parallel, so the position of "IR" selects its value; a
        // values list too short to reach it is ignored.
        auto found = std::find(channels.begin(), channels.end(), "IR");
        if (found == channels.end())
            return;
        const auto index = static_cast<std::size_t>(found - channels.begin());
        if (index >= event.values->size())
            return;
        const auto& value = (*event.values)[index];
        if (value && *value < 0.5) {
            analyzer_.invalidatePulseWindow("SDK 标记 IR 脉搏质量不足");
            health_["ppg"].reasons["sdkPulseQuality"] += 1;
        }
    }
}

void MuseSignalPipeline::qualityIsGood(const RuriRirideEvent& event, double t)
{
    // The four verdicts stand or fall together: one absent, non-finite or out-of-range value voids
    // the report, and `lastIsGoodTime_` then keeps its earlier value.
    const bool valid = event.values && event.values->size() == 4 &&
                       std::all_of(event.values->begin(), event.values->end(), [](const auto& value) {
                           return value && std::isfinite(*value) && *value >= 0 && *value <= 1;
                       });
    if (!valid) {
        const std::array<std::optional<bool>, 4> none{};
        analyzer_.setSDKSignalQuality(none, t, false);
        if (gateActive()) {
            requireFreshSDKQualityEvidence(t, "Athena IsGood 数据无效，等待新的 HSI 与 IsGood");
        } else {
            resetSDKQualityFallback(false, false, false);
            analyzer_.invalidateEEGWindow();
            clearFeedback("Athena IsGood 数据无效");
        }
        return;
    }

    std::array<std::optional<bool>, 4> flags{};
    bool allGood = true;
    for (std::size_t c = 0; c < 4; ++c) {
        // Strictly above one half, so a value of exactly 0.5 counts as not good.
        flags[c] = *(*event.values)[c] > 0.5;
        allGood = allGood && *flags[c];
    }
    // Kept so that the end of the method can tell whether this report changed the advisory.
    const bool advisoryBefore = sdkEEGQualityAdvisory_;
    analyzer_.setSDKSignalQuality(flags, t, advisoryBefore);
    // Must precede `maybeFinishSDKQualityRearm`, which reads this time as its evidence.
    lastIsGoodTime_ = t;

    const auto& snapshot = analyzer_.snapshot();
    const bool hsiStale = !lastHSITime_ || *lastHSITime_ > t || t - *lastHSITime_ > 2.0;
    // EEG has to be fresh and continuous for at least one second before its windows count as
    // evidence.
    const auto eegHealth = health_.find("eeg");
    const bool eegBroken = !fresh("eeg", t) || eegHealth == health_.end() ||
                           !eegHealth->second.continuousSince || t - *eegHealth->second.continuousSince < 1.0;
    // True for other models and presets as well, which keeps the advisory from building up there.
    const bool contextBad = !(athena1031() && usableContacts(snapshot.contact) >= 2 && !hsiStale &&
                              !eegBroken && snapshot.headbandOn != false && snapshot.motion.isFresh);
    // At least two channels would be usable without the SDK verdict but fewer than two are with
    // it: the verdict alone is holding EEG back.
    const bool sdkOnly =
        analyzer_.usableEEGChannelsIgnoringSDKQuality(t).size() >= 2 && snapshot.usableEEGChannels.size() < 2;

    // Runs before the branches because it may clear `sdkQualityRearmAfter_`, letting this same
    // report count towards the advisory.
    maybeFinishSDKQualityRearm(t);

    if (!sdkQualityRearmAfter_ && !contextBad && !snapshot.motion.moving && !allGood &&
        (sdkEEGQualityAdvisory_ || sdkOnly)) {
        // A pause of more than 4 s between rejected reports starts the run again from this one.
        if (lastRejectedQualityTime_ && t - *lastRejectedQualityTime_ > 4.0) {
            rejectedQualityWindows_.clear();
            rejectedQualityStart_ = t;
        }
        if (!rejectedQualityStart_)
            rejectedQualityStart_ = t;
        // A report no newer than the last rejected one adds nothing to the run.
        if (!lastRejectedQualityTime_ || *lastRejectedQualityTime_ < t) {
            if (snapshot.windowEnd) {
                // A window end beyond the range of a 64-bit millisecond count cannot be told apart; leave it
                // out.
                const double milliseconds = std::round(*snapshot.windowEnd * 1000);
                // Converting a double outside the 64-bit range to an integer is undefined. In
                // range, a window end of 12.3456 s becomes 12346, and the set counts repeats of
                // the same window once.
                if (std::fabs(milliseconds) < 9.0e18) {
                    rejectedQualityWindows_.insert(static_cast<std::int64_t>(milliseconds));
                }
            }
            lastRejectedQualityTime_ = t;
        }
        // Both conditions must hold: enough elapsed time and enough distinct windows, so many
        // reports about one window cannot raise the advisory.
        if (t - *rejectedQualityStart_ >= athenaAdvisoryMinimumSpan_ &&
            rejectedQualityWindows_.size() >= athenaAdvisoryMinimumWindows_) {
            sdkEEGQualityAdvisory_ = true;
            sdkQualityGuardActive_ = true;
        }
    } else if (advisoryBefore && contextBad) {
        requireFreshSDKQualityEvidence(t, "Athena 质量证据已过期，等待新的 HSI 与 IsGood");
    } else if (sdkEEGQualityAdvisory_) {
        // The advisory stands.
    } else if (contextBad) {
        resetSDKQualityFallback(false, false, false);
    } else if (lastRejectedQualityTime_ && t - *lastRejectedQualityTime_ > 4.0) {
        // Good reports do not end a run of rejections at once; it is dropped when more than 4 s
        // have passed since the last rejected one.
        resetSDKQualityFallback(false, false, false);
    }

    // The analyzer was given the earlier advisory state above; passing the same flags again
    // applies the new state to this report instead of the next.
    if (sdkEEGQualityAdvisory_ != advisoryBefore)
        analyzer_.setSDKSignalQuality(flags, t, sdkEEGQualityAdvisory_);
}

void MuseSignalPipeline::qualityHSI(const RuriRirideEvent& event, double t)
{
    std::vector<PhysiologyContact> contacts;
    bool complete = false;
    if (event.values) {
        const auto& values = *event.values;
        for (std::size_t i = 0; i < values.size() && i < 4; ++i)
            contacts.push_back(contactFor(values[i]));
        // Complete means four finite values, not four recognised ones: a 9 maps to unknown contact
        // but still counts as a full report.
        complete = values.size() == 4 && std::all_of(values.begin(), values.end(), [](const auto& value) {
                       return value && std::isfinite(*value);
                   });
    }
    if (complete) {
        lastHSITime_ = t;
        analyzer_.setContact(std::span<const PhysiologyContact>(contacts));
        // Read after `setContact`, since the decision is about the contacts just reported.
        if (usableContacts(analyzer_.snapshot().contact) < 2) {
            if (gateActive())
                requireFreshSDKQualityEvidence(t, "Athena 接触质量不足，等待新的 HSI 与 IsGood");
            else
                resetSDKQualityFallback(false, false, false);
        }
        // Cannot complete after the branch above, because it asks for two usable contacts itself.
        maybeFinishSDKQualityRearm(t);
        return;
    }
    // Partial contacts are still handed on, possibly as an empty list, but `lastHSITime_` is not
    // advanced, so an incomplete report never serves as fresh evidence.
    analyzer_.setContact(std::span<const PhysiologyContact>(contacts));
    if (gateActive()) {
        requireFreshSDKQualityEvidence(t, "Athena HSI 数据不完整，等待新的 HSI 与 IsGood");
    } else {
        resetSDKQualityFallback(false, false, false);
        analyzer_.invalidateEEGWindow();
        clearFeedback("Athena HSI 数据无效");
    }
}

// Ends the wait for fresh evidence once every condition holds at `t`. Both report handlers call it
// because HSI and IsGood may arrive in either order.
void MuseSignalPipeline::maybeFinishSDKQualityRearm(double t)
{
    if (!sdkQualityRearmAfter_ || !lastHSITime_ || !lastIsGoodTime_)
        return;
    const double r = *sdkQualityRearmAfter_;
    const double h = *lastHSITime_;
    const double g = *lastIsGoodTime_;
    // The evidence must be strictly newer than the re-arm and at most 2 s old: with r = 10 and h =
    // 11.5 it passes at t = 13 but not at t = 13.6.
    if (!(r < h && h <= t && t - h <= 2.0))
        return;
    if (!(r < g && g <= t && t - g <= 2.0))
        return;
    const auto& snapshot = analyzer_.snapshot();
    if (usableContacts(snapshot.contact) < 2 || snapshot.headbandOn == false || !snapshot.motion.isFresh)
        return;
    if (!fresh("eeg", t))
        return;
    const auto eegHealth = health_.find("eeg");
    if (eegHealth == health_.end() || !eegHealth->second.continuousSince ||
        t - *eegHealth->second.continuousSince < 1.0) {
        return;
    }
    // Only the wait ends; the guard flag is left as it is, so `tick` goes on watching for stale
    // evidence.
    sdkQualityRearmAfter_.reset();
}

} // namespace tessavin
