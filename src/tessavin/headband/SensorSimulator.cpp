/*
 * Computes synthetic frames from a formula of time and intensity alone, so equal inputs give equal
 * samples and no phase is kept between calls. next moves the sequence on, builds the wave and then
 * lets the selected fault alter the frame.
 */
#include "tessavin/headband/SensorSimulator.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessavin {
namespace {

double clampedIntensity(double intensity)
{
    // Infinity also becomes the neutral 0.5 and is not clamped to 1.
    if (!std::isfinite(intensity))
        return 0.5;
    return std::clamp(intensity, 0.0, 1.0);
}

} // namespace

std::vector<double> SensorSimulator::waveform(double time, double intensity)
{
    std::vector<double> samples;
    samples.reserve(16);
    for (int k = 15; k >= 0; --k) {
        const double p = 2 * std::numbers::pi * (time - k / 32.0);
        // Intensity 0.5 gives a main wave of amplitude 0.53 at 2.4 Hz; intensity 1 gives 0.78 at
        // 3.5 Hz.
        samples.push_back((0.5 * intensity + 0.28) *
                          (std::sin((2.2 * intensity + 1.3) * p) + 0.18 * std::sin(7.1 * p + 0.8)));
    }
    return samples;
}

SensorFrame SensorSimulator::next(kit::Date now, double uptime)
{
    if (fault != SensorFault::outOfOrder)
        ++sequence;
    const double intensity = clampedIntensity(demoIntensity);
    const double frameTime = fault == SensorFault::stale ? uptime - 10 : uptime;
    std::vector<double> samples = waveform(frameTime, intensity);

    kit::Date wallTime = now;
    std::uint64_t frameSequence = sequence;
    std::optional<std::string> reason;
    SensorQuality quality = SensorQuality::valid;
    switch (fault) {
    case SensorFault::normal:
        break;
    case SensorFault::contactLost:
        reason = "模拟接触不良";
        quality = SensorQuality::degraded;
        break;
    case SensorFault::disconnected:
        samples.clear();
        reason = "模拟断连";
        quality = SensorQuality::unavailable;
        break;
    // Quality stays valid, leaving the ten-second age to give the frame away.
    case SensorFault::stale:
        wallTime = now.addingTimeInterval(-10);
        reason = "模拟数据过期";
        break;
    case SensorFault::outOfOrder:
        // With the counter held at 5 this sends 4; zero stays zero because the unsigned value
        // would wrap.
        frameSequence = sequence == 0 ? 0 : sequence - 1;
        reason = "模拟乱序";
        break;
    }
    return SensorFrame(frameSequence, wallTime, frameTime, SensorOrigin::synthetic, std::move(samples),
                       intensity, quality, std::move(reason), "synthetic-demo", 32, std::nullopt);
}

} // namespace tessavin
