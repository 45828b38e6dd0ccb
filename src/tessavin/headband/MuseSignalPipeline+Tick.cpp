// The pipeline tick: evidence freshness, silent streams, coverage accounting and feedback confirmation.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tessavin/headband/MuseSignalPipeline.hpp"

namespace tessavin {

void MuseSignalPipeline::tick(double now)
{
    if (!std::isfinite(now))
        return;
    // `previousTick_` is kept, so ticks are turned away until time catches up, and the cleared
    // flags deny stage credit to the first interval after that.
    if (previousTick_ && now < *previousTick_) {
        previousFlags_.fill(false);
        clearFeedback("观察时间倒退");
        return;
    }

    // Skipped while a re-arm is already pending, as it would otherwise be moved forward again on
    // each stale tick.
    if (sdkQualityGuardActive_ && !sdkQualityRearmAfter_) {
        auto staleTime = [now](const std::optional<double>& time) {
            return !time || *time > now || now - *time > 2.0;
        };
        const auto& contact = analyzer_.snapshot().contact;
        const auto usable = std::count_if(contact.begin(), contact.end(), [](PhysiologyContact c) {
            return c == PhysiologyContact::good || c == PhysiologyContact::fair;
        });
        const bool stale = staleTime(lastHSITime_) || staleTime(lastIsGoodTime_) || !fresh("eeg", now) ||
                           !fresh("accel", now) || !fresh("gyro", now) || usable < 2;
        if (stale)
            requireFreshSDKQualityEvidence(now, "Athena 质量证据已过期，等待新的 HSI 与 IsGood");
    }

    // The names are copied first so that no iterator into `health_` is held while `reject` runs.
    std::vector<std::string> names;
    names.reserve(health_.size());
    for (const auto& [name, health] : health_)
        names.push_back(name);
    for (const auto& name : names) {
        if (fresh(name, now))
            continue;
        // A stream last marked with another reason keeps that reason instead of being called
        // silent.
        if (health_[name].lastReason == "accepted")
            reject(name, "streamSilent", now);
        health_[name].observedRate.reset();
    }

    // Comes before the snapshot is read, so the flags below describe this tick.
    analyzer_.tick(now);
    const bool rearmPending = sdkQualityRearmAfter_.has_value();

    const auto& snapshot = analyzer_.snapshot();
    // Each stage includes the one before it: received, continuous for a second, two usable
    // channels, both readings available.
    std::array<bool, 4> flags{};
    flags[0] = fresh("eeg", now);
    const auto eegHealth = health_.find("eeg");
    flags[1] = flags[0] && eegHealth != health_.end() && eegHealth->second.continuousSince &&
               now - *eegHealth->second.continuousSince >= 1.0;
    flags[2] = flags[1] && snapshot.usableEEGChannels.size() >= 2;
    flags[3] = flags[2] && snapshot.mind.isAvailable() && snapshot.focus.isAvailable();

    if (previousTick_ && *previousTick_ < now) {
        const double dt = now - *previousTick_;
        coverage_.observedSeconds += dt;
        // A stage earns the interval only if it held at both ends and the gap is at most 1.5 s. If
        // it fails at 10 and holds at 11, that second is observed but not credited.
        auto credited = [&](int stage) {
            const auto index = static_cast<std::size_t>(stage);
            return dt <= 1.5 && previousFlags_[index] && flags[index];
        };
        if (credited(0))
            coverage_.receivedSeconds += dt;
        if (credited(1))
            coverage_.continuousSeconds += dt;
        if (credited(2))
            coverage_.analyzableSeconds += dt;
        if (credited(3)) {
            coverage_.interpretedSeconds += dt;
        } else {
            // The first matching cause takes the whole interval, so interpreted and reason seconds
            // together add up to the observed ones. The interval in which interpretation returns
            // is still booked here, since its start did not qualify.
            std::string reason;
            if (dt > 1.5)
                reason = "observerGap";
            else if (!flags[0])
                reason = "noData";
            else if (!flags[1])
                reason = "timelineWarming";
            else if (snapshot.usableEEGChannels.size() >= 2)
                reason = "interpretationUnavailable";
            else
                reason = std::string(toString(snapshot.signalBlocker));
            coverage_.reasonSeconds[reason] += dt;
        }
    }
    // Stored before the feedback part, which has several early returns.
    previousTick_ = now;
    previousFlags_ = flags;

    if (flags[3] && snapshot.windowEnd && now - *snapshot.windowEnd <= 2.0) {
        const double windowEnd = *snapshot.windowEnd;
        if (lastFeedbackWindow_) {
            // The same window again is no new evidence, so the feedback stays as it was.
            if (*lastFeedbackWindow_ == windowEnd)
                return;
            if (*lastFeedbackWindow_ > windowEnd || windowEnd - *lastFeedbackWindow_ > 2.0) {
                clearFeedback("分析窗口中断");
            }
        }
        lastFeedbackWindow_ = windowEnd;
        // A changed trend restarts the wait while the earlier feedback remains: a change at window
        // end 50.0 is confirmed by a window ending at 52.0 or later. Window time is used, not tick
        // time.
        if (candidate_ != snapshot.focus.trend) {
            candidate_ = snapshot.focus.trend;
            candidateStart_ = windowEnd;
        } else if (!candidateStart_) {
            return;
        }
        if (windowEnd - *candidateStart_ >= 2.0) {
            feedback_ = candidate_;
            feedbackReason_ = sdkEEGQualityAdvisory_
                                  ? "连续新窗口确认 · Athena SDK IsGood 已降为警告 · 相对本次基线"
                                  : "连续新窗口确认 · 相对本次基线";
        }
        return;
    }
    clearFeedback(rearmPending ? "等待新的 HSI 与 SDK IsGood 质量证据" : snapshot.trendReason);
}

} // namespace tessavin
