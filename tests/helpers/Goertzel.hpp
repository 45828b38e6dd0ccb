#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>

namespace sorelle_test {

/// The amplitude of one frequency in a block of samples (Goertzel's single-bin transform): a sine of
/// amplitude A at that frequency gives about A.
inline double toneAmplitude(std::span<const float> samples, double frequency, double sampleRate)
{
    const double omega = 2 * std::numbers::pi * frequency / sampleRate;
    const double coefficient = 2 * std::cos(omega);
    double previous = 0;
    double beforePrevious = 0;
    for (const float sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double real = previous - beforePrevious * std::cos(omega);
    const double imaginary = beforePrevious * std::sin(omega);
    return 2 * std::sqrt(real * real + imaginary * imaginary) / static_cast<double>(samples.size());
}

/// Root mean square of a block.
inline double rms(std::span<const float> samples)
{
    double sum = 0;
    for (const float sample : samples) {
        sum += static_cast<double>(sample) * sample;
    }
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

} // namespace sorelle_test
