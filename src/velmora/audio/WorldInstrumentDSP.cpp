/*
 * Synthesises each note as a sum of decaying sines and a filtered noise burst, sample by sample,
 * then scales the take down if it is too loud. The distance is turned into one set of parameters
 * before the loop starts; the dry tone then passes a smoothing filter, feeds two separate rooms
 * and is mixed with their output under a closing fade. A take depends on its index and distance
 * alone, so both bank makers give the same result whatever order they render in.
 */
#include "velmora/audio/WorldInstrumentDSP.hpp"

#include "kit/foundation/Numeric.hpp"
#include "velmora/audio/LcgNoise.hpp"
#include "velmora/audio/WorldInstrumentRoom.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

namespace velmora::WorldInstrumentDSP {

namespace {

constexpr std::uint64_t noiseSeed = 5784115420207533902ULL; // "PENTATON"

// Everything of a take that follows from its distance.
struct TakeParameters {
    double duration;
    std::size_t frames;
    double attack;
    double decay1;
    double amplitude2, decay2;
    double amplitude3;
    double amplitude4;
    double noiseAmplitude;
    double toneCoefficient;
    double width;
    double feedback;
    double wet;
    double dry;

    explicit TakeParameters(double distance)
    {
        // A NaN would pass through the clamp, and converting the resulting duration to a frame
        // count would be undefined, so non-finite input becomes 0 first.
        const double d = std::isfinite(distance) ? std::clamp(distance, 0.0, 1.0) : 0.0;
        duration = 3.3 + 3.9 * d;
        frames = static_cast<std::size_t>(duration * sampleRate);
        attack = 0.0025 + 0.027 * d;
        decay1 = 0.68 + 0.87 * d;
        amplitude2 = 0.24 - 0.13 * d;
        decay2 = 0.27 + 0.19 * d;
        amplitude3 = 0.12 - 0.1 * d;
        amplitude4 = 0.075 * d;
        noiseAmplitude = 0.19 - 0.17 * d;
        toneCoefficient = 0.45 - 0.27 * d;
        width = 0.12 + 0.16 * d;
        feedback = 0.48 + 0.24 * d;
        wet = 0.16 + 0.62 * d;
        dry = 1 - 0.42 * wet;
    }
};

void limitPeak(StereoNote& note, float peak)
{
    if (peak <= peakLimit) {
        return;
    }
    // Both channels share one factor, which keeps their balance; a peak of 0.52 halves every
    // sample, and quieter takes are never raised.
    const float scale = peakLimit / peak;
    for (float& sample : note.left) {
        sample *= scale;
    }
    for (float& sample : note.right) {
        sample *= scale;
    }
}

} // namespace

double frequency(int index)
{
    static constexpr std::array<int, 5> steps{0, 2, 4, 7, 9};
    const int clamped = std::clamp(index, 0, noteCount - 1);
    // Index 7 is octave 1, step 2: 50 + 12 + 4 = 66, which gives about 370 Hz.
    const int midi = 50 + 12 * (clamped / 5) + steps[static_cast<std::size_t>(clamped % 5)];
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

StereoNote render(int index, double distance)
{
    const TakeParameters p(distance);
    const double omega = 2 * std::numbers::pi * frequency(index);
    const double pan = std::sin(0.71 * index) * p.width;
    WorldInstrumentRoom leftRoom({1063, 1217, 1423, 1559}, 0, p.feedback);
    WorldInstrumentRoom rightRoom({1091, 1249, 1459, 1597}, 23, p.feedback);
    // Seeded by index but not by distance, so the near and far takes of a note use the same noise.
    LcgNoise noise(noiseSeed + static_cast<std::uint64_t>(std::max(index, 0)), LcgNoise::first);

    StereoNote note;
    note.left.assign(p.frames, 0.0f);
    note.right.assign(p.frames, 0.0f);
    double noiseFilter = 0;
    double tone = 0;
    float peak = 0;
    for (std::size_t n = 0; n < p.frames; ++n) {
        const double t = static_cast<double>(n) / sampleRate;
        const double attack = 1 - std::exp(-t / p.attack);
        const double p1 = 0.61 * std::sin(omega * t) * std::exp(-t / p.decay1);
        const double p2 = p.amplitude2 * std::sin(2.006 * omega * t) * std::exp(-t / p.decay2);
        const double p3 = p.amplitude3 * std::sin(3.987 * omega * t) * std::exp(-t / 0.13);
        const double p4 =
            p.amplitude4 * std::sin(1.499 * omega * t + 0.09 * std::sin(0.73 * t)) * std::exp(-t / 1.8);
        const double white = noise.sampleDouble();
        noiseFilter = noiseFilter + (white - noiseFilter) * 0.19;
        const double strike = p.noiseAmplitude * noiseFilter * std::exp(-t / 0.011);
        // Filtering comes after the attack and before the rooms, so their tails are softened too;
        // a smaller coefficient gives a duller tone.
        tone = tone + (attack * (p1 + p2 + p3 + p4 + strike) - tone) * p.toneCoefficient;
        const double x = 0.4 * tone;
        const double wetL = leftRoom.process(x);
        const double wetR = rightRoom.process(x);
        // Covers the last 0.42 s and fades the room's tail together with the tone; the clamp is
        // needed because the smoothstep does not limit its input.
        const double release =
            kit::smoothstepUnclamped<double>(std::clamp((p.duration - t) / 0.42, 0.0, 1.0));
        const auto left = static_cast<float>(release * ((1 - pan) * x * p.dry + p.wet * wetL));
        const auto right = static_cast<float>(release * ((1 + pan) * x * p.dry + p.wet * wetR));
        note.left[n] = left;
        note.right[n] = right;
        peak = std::max({peak, std::fabs(left), std::fabs(right)});
    }
    limitPeak(note, peak);
    return note;
}

std::vector<NotePair> makeBank()
{
    std::vector<NotePair> bank;
    bank.reserve(noteCount);
    for (int index = 0; index < noteCount; ++index) {
        bank.push_back({render(index, 0), render(index, 1)});
    }
    return bank;
}

std::vector<NotePair> makeBankInParallel(unsigned threads)
{
    std::vector<NotePair> bank(noteCount);
    std::atomic<int> next{0};
    const auto work = [&] {
        // Far takes first: they are the longest, so the threads finish together.
        for (int job = next++; job < 2 * noteCount; job = next++) {
            const bool far = job < noteCount;
            // Job 23 is the near take of note 3; each job writes its own slot of a vector sized
            // beforehand, so no lock is needed.
            const int index = far ? job : job - noteCount;
            (far ? bank[index].far : bank[index].near) = render(index, far ? 1.0 : 0.0);
        }
    };
    std::vector<std::thread> workers;
    // Starts at 1 because the caller works as well: 4 threads means three workers, and 0 or 1
    // means none.
    for (unsigned i = 1; i < std::max(1u, threads); ++i) {
        workers.emplace_back(work);
    }
    work();
    for (std::thread& worker : workers) {
        worker.join();
    }
    return bank;
}

} // namespace velmora::WorldInstrumentDSP
