/*
 * Splits noise into bands with low-pass filters of different speeds, mixes them into a rumble and
 * adds delayed copies of it.
 */
#include "velmora/audio/ThunderRumble.hpp"

#include <cmath>

namespace velmora {

ThunderRumble::ThunderRumble() : delay_(std::make_unique<float[]>(delayLength))
{
}

StereoFrame ThunderRumble::next()
{
    const float p = 2.0f * noise_.unitFloat() - 1.0f;
    const float u2 = noise_.unitFloat();
    sub_ = sub_ + (p - sub_) * 0.008f;
    const float q = 2.0f * u2 - 1.0f;
    body_ = body_ + (p - body_) * 0.022f;
    air_ = air_ + (p - air_) * 0.068f;
    dc_ = dc_ + (sub_ - dc_) * 0.0025f;
    side_ = side_ + (q - side_) * 0.012f;
    // Differences of neighbouring low-passes leave bands; taking dc_ from sub_ removes the slowest
    // drift.
    const float r = 0.3f * (air_ - body_) + 1.35f * (body_ - sub_) + 4.2f * (sub_ - dc_);
    lastRumble_ = r;
    delay_[cursor_] = r;
    // Adding the length first keeps the unsigned sum from wrapping below zero: cursor 0 reads slot
    // 12,415, written 3,969 frames ago.
    const float a = delay_[wrap(cursor_ + delayLength - tapAFrames)];
    const float b = delay_[wrap(cursor_ + delayLength - tapBFrames)];
    const float c = delay_[wrap(cursor_ + delayLength - tapCFrames)];
    cursor_ = wrap(cursor_ + 1);
    const float left = 0.24f * a + 0.77f * r + 0.16f * c + 0.12f * side_;
    const float right = 0.25f * b + 0.74f * r + 0.18f * c - 0.12f * side_;
    return {left / (std::fabs(left) + 1.0f), right / (std::fabs(right) + 1.0f)};
}

} // namespace velmora
