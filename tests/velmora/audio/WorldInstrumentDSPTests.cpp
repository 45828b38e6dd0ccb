/*
 * Renders notes straight from the synthesis code, without an engine, and checks pitch, length,
 * level and repeatability. A take follows from a note index and a distance, where 0 is the near
 * take and 1 the far one. Pitch and the added fifth are measured as tone amplitudes over the first
 * second.
 */
#include "helpers/Goertzel.hpp"

#include "velmora/audio/WorldInstrumentDSP.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace velmora;
namespace DSP = WorldInstrumentDSP;

TEST(WorldInstrumentDSP, FrequencyRows)
{
    struct Row {
        int index;
        double hertz;
    };
    // Indices outside 0 to 19 take the pitch of the nearest end. Five steps up double the
    // frequency: 0, 5 and 10 give 146.83, 293.66 and 587.33 Hz.
    for (const Row& row : {Row{0, 146.83}, Row{-3, 146.83}, Row{1, 164.81}, Row{3, 220.0}, Row{5, 293.66},
                           Row{8, 440.0}, Row{10, 587.33}, Row{19, 1975.53}, Row{25, 1975.53}}) {
        EXPECT_NEAR(DSP::frequency(row.index), row.hertz, 0.005) << row.index;
    }
}

TEST(WorldInstrumentDSP, TakesHaveTheirLengthsStartAtZeroEndSilentAndRepeatExactly)
{
    const DSP::StereoNote near = DSP::render(8, 0);
    const DSP::StereoNote far = DSP::render(8, 1);
    // At 32,000 Hz the near take lasts 3.3 s. The far take is one frame short of 7.2 s, which
    // would be 230,400.
    EXPECT_EQ(near.frameCount(), 105600u);
    EXPECT_EQ(far.frameCount(), 230399u);
    EXPECT_EQ(near.right.size(), near.left.size());
    for (const auto* take : {&near, &far}) {
        EXPECT_EQ(take->left.front(), 0.0f);
        EXPECT_EQ(take->right.front(), 0.0f);
        EXPECT_LT(std::fabs(take->left.back()), 1e-6);
        EXPECT_LT(std::fabs(take->right.back()), 1e-6);
    }
    const DSP::StereoNote again = DSP::render(8, 0);
    EXPECT_EQ(again.left, near.left);
    EXPECT_EQ(again.right, near.right);
}

TEST(WorldInstrumentDSP, FarTakeCarriesTheSoftFifthAndTheNearTakeDoesNot)
{
    const double f = DSP::frequency(8);
    // Dividing by the fundamental removes the take's loudness, so near and far can be compared.
    // For index 8 the probe lies at 1.499 × 440, about 659.6 Hz.
    const auto fifthShare = [&](const DSP::StereoNote& take) {
        const std::span<const float> firstSecond(take.left.data(), 32000);
        return sorelle_test::toneAmplitude(firstSecond, 1.499 * f, DSP::sampleRate) /
               sorelle_test::toneAmplitude(firstSecond, f, DSP::sampleRate);
    };
    const double far = fifthShare(DSP::render(8, 1));
    const double near = fifthShare(DSP::render(8, 0));
    EXPECT_GT(far, 0.03);
    EXPECT_LT(near, 0.005);
}

TEST(WorldInstrumentDSP, EveryTakeOfTheBankStaysWithinThePeakLimit)
{
    const auto bank = DSP::makeBankInParallel(4);
    ASSERT_EQ(bank.size(), 20u);
    int limited = 0;
    for (std::size_t index = 0; index < bank.size(); ++index) {
        for (const auto* take : {&bank[index].near, &bank[index].far}) {
            float peak = 0;
            for (const auto* channel : {&take->left, &take->right}) {
                for (const float sample : *channel) {
                    peak = std::max(peak, std::fabs(sample));
                }
            }
            EXPECT_LE(peak, DSP::peakLimit * (1 + 1e-6f)) << index;
            // Counts takes whose peak sits on the limit, which is where scaling leaves a loud one.
            // Without such a take the upper bound would show nothing about the scaling.
            limited += std::fabs(peak - DSP::peakLimit) < 1e-6f ? 1 : 0;
        }
    }
    EXPECT_GT(limited, 0) << "loud takes are scaled to the limit";
    const auto serial = DSP::render(13, 1);
    EXPECT_EQ(serial.left, bank[13].far.left) << "rendering order does not matter";
}

TEST(WorldInstrumentDSP, OutOfRangeIndexAndDistance)
{
    const DSP::StereoNote near = DSP::render(2, 0);
    // Distances that are not finite give the near take, positive infinity included, whereas a
    // finite distance above 1 is treated as 1.
    for (const double distance :
         {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(DSP::render(2, distance).left, near.left) << distance;
    }
    EXPECT_EQ(DSP::render(2, 4.5).left, DSP::render(2, 1).left);
    // Below 0: the lowest pitch, but a pan and seed of its own.
    const DSP::StereoNote below = DSP::render(-3, 0);
    const DSP::StereoNote lowest = DSP::render(0, 0);
    EXPECT_NE(below.left, lowest.left);
    const double f = DSP::frequency(0);
    const std::span<const float> belowSecond(below.left.data(), 32000);
    // The neighbouring note, 164.81 Hz, serves as the reference: 146.83 Hz must be ten times
    // stronger, which shows the pitch was held at index 0.
    EXPECT_GT(sorelle_test::toneAmplitude(belowSecond, f, DSP::sampleRate),
              10 * sorelle_test::toneAmplitude(belowSecond, DSP::frequency(1), DSP::sampleRate));
}

} // namespace
