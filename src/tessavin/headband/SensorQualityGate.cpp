/*
 * Turns optional frames into previews, one per process call, by running checks in a fixed order:
 * presence, stream identity, reported quality, metadata, age, then sequence. The first failure
 * goes through reject, which ends the run of good frames; a frame that passes is recorded by
 * accept and counts towards the required run. The smoothed intensity is carried from call to call,
 * moving to neutral until the run is complete and then following the frames.
 */
#include "tessavin/headband/SensorQualityGate.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {
namespace {

constexpr double neutralIntensity = 0.5;

} // namespace

SensorQualityGate::SensorQualityGate(int requiredFrames, double maximumAge)
    : requiredFrames_(std::max(requiredFrames, 1)), maximumAge_(std::max(maximumAge, 0.1))
{
    // accept appends a whole block before trimming, so there is room for the kept samples plus one
    // block of the largest size.
    waveform_.reserve(waveformLength_ + SensorFrame::maximumSamples);
}

void SensorQualityGate::reset()
{
    lastSequence_.reset();
    lastUptime_.reset();
    streamID_.reset();
    origin_.reset();
    validFrames_ = 0;
    waveform_.clear();
    smoothedIntensity_ = neutralIntensity;
}

SensorPreview SensorQualityGate::reject(SensorQuality quality, std::string message, std::string source)
{
    validFrames_ = 0;
    waveform_.clear();
    // Closes 35% of the gap to neutral per call: 0.9 becomes 0.76, then 0.669. The last sequence
    // and uptime stay, so an old frame is still refused afterwards.
    smoothedIntensity_ += (neutralIntensity - smoothedIntensity_) * 0.35;
    return {{}, smoothedIntensity_, quality, std::move(message), std::move(source), false};
}

void SensorQualityGate::follow(const SensorFrame& frame)
{
    if (streamID_ == frame.streamID && origin_ == frame.origin)
        return;
    // Must come before the two assignments, because reset also clears the identity.
    reset();
    streamID_ = frame.streamID;
    origin_ = frame.origin;
}

bool SensorQualityGate::outOfOrder(const SensorFrame& frame) const
{
    // Equality counts as out of order, which catches duplicates.
    return (lastSequence_ && *lastSequence_ >= frame.sequence) ||
           (lastUptime_ && *lastUptime_ >= frame.receivedUptime);
}

void SensorQualityGate::accept(const SensorFrame& frame)
{
    lastSequence_ = frame.sequence;
    lastUptime_ = frame.receivedUptime;
    ++validFrames_;
    waveform_.insert(waveform_.end(), frame.samples.begin(), frame.samples.end());
    if (waveform_.size() > waveformLength_)
        waveform_.erase(waveform_.begin(), waveform_.end() - static_cast<std::ptrdiff_t>(waveformLength_));
}

SensorPreview SensorQualityGate::process(const std::optional<SensorFrame>& frame, double uptime)
{
    if (!frame)
        return reject(SensorQuality::unavailable, "数据中断，正在回到中性海洋", "无数据");
    follow(*frame);
    std::string source(label(frame->origin));
    if (frame->quality != SensorQuality::valid) {
        return reject(frame->quality, frame->reason.value_or("数据不可用") + "，正在回到中性海洋",
                      std::move(source));
    }
    if (!frame->hasValidMetadata() || !std::isfinite(uptime))
        return reject(SensorQuality::degraded, "数据格式或单位无效，正在回到中性海洋", std::move(source));
    const double age = uptime - frame->receivedUptime;
    if (age < -0.25 || age > maximumAge_)
        return reject(SensorQuality::unavailable, "数据已过期，正在回到中性海洋", std::move(source));
    if (outOfOrder(*frame))
        return reject(SensorQuality::degraded, "数据乱序或重复，正在回到中性海洋", std::move(source));
    // Has to run before accept overwrites lastUptime_.
    if (lastUptime_ && frame->receivedUptime - *lastUptime_ > maximumAge_) {
        // A long silence on the same stream: start counting again without calling it a fault.
        validFrames_ = 0;
        waveform_.clear();
    }
    accept(*frame);

    if (validFrames_ < requiredFrames_) {
        smoothedIntensity_ += (neutralIntensity - smoothedIntensity_) * 0.35;
        return {waveform_,
                smoothedIntensity_,
                SensorQuality::degraded,
                "正在重新积累演示窗口 " + std::to_string(validFrames_) + "/" +
                    std::to_string(requiredFrames_),
                std::move(source),
                false};
    }
    // Moves 22% of the way to the frame's value: from 0.5 towards 0.9 gives 0.588.
    smoothedIntensity_ += (frame->demoIntensity - smoothedIntensity_) * 0.22;
    return {waveform_,
            smoothedIntensity_,
            SensorQuality::valid,
            "环境映射演示中；不代表真实专注程度",
            std::move(source),
            true};
}

} // namespace tessavin
