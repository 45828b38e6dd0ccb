/*
 * Pulls stereo frames one at a time from the sound generators and checks the samples themselves.
 * Hashes of whole renders pin the exact bits, tone amplitudes check where the energy lies, and
 * closed formulas check the first ocean frame, the thunder's echoes and the ocean's pan. A
 * generator carries its state from frame to frame, so a result depends on how many frames were
 * drawn before it; tests that compare renders therefore begin with a new generator. One test goes
 * through the audio callback instead and checks when it must leave its buffers alone.
 */
#include "helpers/Goertzel.hpp"

#include "velmora/audio/AmbientSources.hpp"
#include "velmora/audio/DazirGenerator.hpp"
#include "velmora/audio/RainGenerator.hpp"
#include "velmora/audio/SpaceGenerator.hpp"
#include "velmora/audio/ThunderRumble.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace velmora;

struct Channels {
    std::vector<float> left;
    std::vector<float> right;
};

// Advances the caller's generator, so a second call with the same one carries on where the first
// stopped.
template <typename Generator> Channels run(Generator& generator, std::size_t frames)
{
    Channels channels{std::vector<float>(frames), std::vector<float>(frames)};
    for (std::size_t i = 0; i < frames; ++i) {
        const StereoFrame frame = generator.next();
        channels.left[i] = frame.left;
        channels.right[i] = frame.right;
    }
    return channels;
}

// Starts from a newly built generator on each call, which is what makes two renders of the same
// length comparable.
template <typename Generator> Channels run(std::size_t frames)
{
    Generator generator;
    return run(generator, frames);
}

// FNV-1a over the samples' bits, left then right: a golden fingerprint of a render.
std::uint64_t fingerprint(const Channels& channels)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const auto* samples : {&channels.left, &channels.right}) {
        for (const float sample : *samples) {
            // Each sample enters as one 32-bit word, not byte by byte, so a standard FNV-1a tool
            // gives other values. Working on bits also tells 0.0 from -0.0 and catches a change in
            // the last bit of a float.
            hash = (hash ^ std::bit_cast<std::uint32_t>(sample)) * 1099511628211ULL;
        }
    }
    return hash;
}

// The share of a block's energy below `cutoff`, from tone amplitudes every 25 Hz up to 20 kHz.
double energyShareBelow(std::span<const float> block, double cutoff)
{
    double below = 0, total = 0;
    // Probes 25, 50, … 19,975 Hz. A tone exactly at the cutoff counts as above it. A silent block
    // gives 0 / 0, a NaN, which fails whichever comparison the caller makes.
    for (double frequency = 25; frequency < 20000; frequency += 25) {
        const double amplitude = sorelle_test::toneAmplitude(block, frequency, 44100);
        total += amplitude * amplitude;
        below += frequency < cutoff ? amplitude * amplitude : 0;
    }
    return below / total;
}

TEST(AmbientGenerators, OceanNoiseStartsFromItsSeedAndEveryLayerRepeatsExactly)
{
    LcgNoise noise(DazirGenerator::seed, LcgNoise::first);
    EXPECT_EQ(noise.draw(), 212873882u);
    // A second noise is needed because the draw above has already used the first value. The two
    // expectations agree: 212873882 / 2^31 is about 0.09913, and 2 × 0.09913 − 1 is about
    // −0.80175.
    LcgNoise again(DazirGenerator::seed, LcgNoise::first);
    const double first = again.sampleDouble();
    EXPECT_NEAR(first, -0.80175, 5e-6);
    // Both terms use the same first noise value: 0.021 × 0.48 × 2.5 = 0.0252 and 0.095 × 0.12 =
    // 0.0114, so the frame is −0.80175 × 0.0366, about −0.0293.
    const double expected = (first * 0.021 * 0.48 * 2.5 + first * 0.095 * 0.12);
    DazirGenerator ocean;
    const StereoFrame frame = ocean.next();
    EXPECT_FLOAT_EQ(frame.left, static_cast<float>(expected)); // the pan is 0 at t = 0
    EXPECT_FLOAT_EQ(frame.right, static_cast<float>(expected));

    constexpr std::size_t second = 44100;
    EXPECT_EQ(fingerprint(run<DazirGenerator>(second)), fingerprint(run<DazirGenerator>(second)));
    // These hashes pin the render bit for bit. Even a reordered sum that sounds the same can
    // change them, so a new value here means the output itself has changed.
    EXPECT_EQ(fingerprint(run<DazirGenerator>(second)), 13746877588666001860ULL);
    EXPECT_EQ(fingerprint(run<SpaceGenerator>(second)), 13576481496827398576ULL);
    EXPECT_EQ(fingerprint(run<RainGenerator>(second)), 5806220528472950268ULL);
    EXPECT_EQ(fingerprint(run<ThunderRumble>(second)), 4761396759256980593ULL);
}

TEST(AmbientGenerators, CallbackWritesNothingWithoutTwoBuffersDataOrFrames)
{
    const auto source = AmbientSources::makeDazirSource();
    DazirGenerator generator;
    // The value 7 marks samples the callback has not touched.
    std::vector<float> left(64, 7.0f), right(64, 7.0f);
    struct Case {
        const char* name;
        std::uint32_t count;
        float* leftData;
        float* rightData;
        std::uint32_t frames;
    };
    // Each case spoils one condition and keeps the others good, so a refusal can be traced to that
    // condition. In the first case both pointers are valid and the count alone must stop the
    // write.
    for (const Case& c : {Case{"one buffer", 1, left.data(), right.data(), 64},
                          Case{"no left data", 2, nullptr, right.data(), 64},
                          Case{"no right data", 2, left.data(), nullptr, 64},
                          Case{"no frames", 2, left.data(), right.data(), 0}}) {
        kit::AudioBufferList list;
        list.count = c.count;
        // 256 bytes is 64 frames of one 4-byte float each.
        list.buffers[0] = {c.leftData, 256};
        list.buffers[1] = {c.rightData, 256};
        EXPECT_EQ(AmbientSources::render(generator, c.frames, list), 0) << c.name;
        EXPECT_EQ(left[0], 7.0f) << c.name;
        EXPECT_EQ(right[63], 7.0f) << c.name;
    }
    // The same buffers with nothing missing must be written, or the cases above would pass with a
    // callback that does nothing.
    kit::AudioBufferList list;
    list.count = 2;
    list.buffers[0] = {left.data(), 256};
    list.buffers[1] = {right.data(), 256};
    EXPECT_EQ(AmbientSources::render(generator, 64, list), 0);
    EXPECT_NE(left[0], 7.0f);
}

TEST(AmbientGenerators, ThunderStaysStrictlyInsideOneOverMinutes)
{
    ThunderRumble thunder;
    float largest = 0;
    for (std::size_t i = 0; i < 44100 * 180; ++i) {
        const StereoFrame frame = thunder.next();
        largest = std::max({largest, std::fabs(frame.left), std::fabs(frame.right)});
    }
    EXPECT_LT(largest, 1.0f);
    EXPECT_GT(largest, 0.3f);
}

TEST(AmbientGenerators, ThunderEchoesStartAtTheirTapsAndRepeatEarlierRumble)
{
    // Undo the soft limit, then take away the direct rumble: what is left is the echoes alone.
    ThunderRumble thunder;
    // Long enough to pass the last tap at frame 11,951 and leave about 8,000 frames in which all
    // the echoes overlap.
    constexpr std::size_t frames = 20000;
    std::vector<float> rumble(frames), echoLeft(frames), echoRight(frames);
    for (std::size_t n = 0; n < frames; ++n) {
        const StereoFrame frame = thunder.next();
        // The inverse of y = x / (1 + |x|): an input of 1 is limited to 0.5, and 0.5 / (1 − 0.5)
        // gives 1 back. It needs |y| below 1, which the limiter keeps.
        const auto unlimited = [](float y) { return y / (1.0f - std::fabs(y)); };
        const float left = unlimited(frame.left);
        const float right = unlimited(frame.right);
        // Must be read after next(), so that it belongs to the frame just returned.
        rumble[n] = thunder.lastRumble();
        // The side signal is added on the left and subtracted on the right, so it is removed with
        // opposite signs.
        echoLeft[n] = left - 0.77f * rumble[n] - 0.12f * thunder.lastSide();
        echoRight[n] = right - 0.74f * rumble[n] + 0.12f * thunder.lastSide();
    }
    // The taps lie at about 0.09 s (3,969 frames) and 0.271 s (11,951) on the left, and 0.173 s
    // (7,629) and 0.271 s on the right. The comparison comes before each subtraction because n is
    // unsigned and would wrap below the tap.
    const auto expectedLeft = [&](std::size_t n) {
        return (n >= 3969 ? 0.24f * rumble[n - 3969] : 0.0f) +
               (n >= 11951 ? 0.16f * rumble[n - 11951] : 0.0f);
    };
    const auto expectedRight = [&](std::size_t n) {
        return (n >= 7629 ? 0.25f * rumble[n - 7629] : 0.0f) +
               (n >= 11951 ? 0.18f * rumble[n - 11951] : 0.0f);
    };
    double worst = 0;
    for (std::size_t n = 0; n < frames; ++n) {
        worst = std::max({worst, std::fabs(double(echoLeft[n]) - expectedLeft(n)),
                          std::fabs(double(echoRight[n]) - expectedRight(n))});
    }
    EXPECT_LT(worst, 2e-5);
    // Frame 4,369 lies after the first left tap and before the second, so this is 0.24 ×
    // rumble[400]. Without it a silent thunder would pass the comparison above.
    EXPECT_GT(std::fabs(expectedLeft(3969 + 400)), 1e-3) << "the echo is audible, not vanishingly small";
}

TEST(AmbientGenerators, SpectraDeepSpacePeaksOceanLowRainBright)
{
    constexpr double rate = 44100;
    const Channels space = run<SpaceGenerator>(44100 * 4);
    for (const double peak : {65.4, 98.0, 130.8, 196.1}) {
        const double at = sorelle_test::toneAmplitude(space.left, peak, rate);
        EXPECT_GT(at, 0.02) << peak;
        // Four seconds of signal separate tones about 0.25 Hz apart, so a probe 9 Hz away is well
        // clear of the peak.
        EXPECT_GT(at, 20 * sorelle_test::toneAmplitude(space.left, peak + 9, rate)) << peak;
    }
    EXPECT_LT(sorelle_test::toneAmplitude(space.left, 300, rate), 0.002);

    const Channels ocean = run<DazirGenerator>(44100);
    const Channels rain = run<RainGenerator>(44100);
    // Skips the first half second and measures the next tenth of a second.
    const std::span<const float> oceanBlock(ocean.left.data() + 22050, 4410);
    const std::span<const float> rainBlock(rain.left.data() + 22050, 4410);
    EXPECT_GT(energyShareBelow(oceanBlock, 1000), 0.8);
    EXPECT_LT(energyShareBelow(rainBlock, 1000), 0.5);
    // The probes all lie below 20,000 Hz, so the first share is 1 and the difference is the share
    // at 5,000 Hz and above.
    EXPECT_GT(energyShareBelow(rainBlock, 20000) - energyShareBelow(rainBlock, 5000), 0.2)
        << "rain reaches high";
}

TEST(AmbientGenerators, OceanPanReachesNinetyAndHundredTenPercent)
{
    // A quarter and three quarters of the way through the pan's cycle, at about 14.3 s and 42.8 s.
    EXPECT_NEAR(DazirGenerator::pan(std::numbers::pi / 2 / 0.11), 0.1, 1e-12);
    EXPECT_NEAR(DazirGenerator::pan(3 * std::numbers::pi / 2 / 0.11), -0.1, 1e-12);
    const auto extreme = static_cast<std::size_t>(std::lround(std::numbers::pi / 2 / 0.11 * 44100));
    DazirGenerator ocean;
    // One frame more than the index, so that the frame at the extreme is itself rendered.
    const Channels channels = run(ocean, extreme + 1);
    const double left = channels.left[extreme];
    const double right = channels.right[extreme];
    // The pan factors 0.9 and 1.1 average to 1, so the mean of the channels is the signal before
    // panning.
    const double mono = (left + right) / 2;
    EXPECT_NEAR(left / mono, 0.9, 1e-5);
    EXPECT_NEAR(right / mono, 1.1, 1e-5);
}

} // namespace
