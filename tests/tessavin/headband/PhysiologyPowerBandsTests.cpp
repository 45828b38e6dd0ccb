#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

#include "HeadbandSynthetic.hpp"
#include "tessavin/headband/PhysiologyAnalyzer.hpp"

using tessavin::EEGBandPowers;
using tessavin::PhysiologyAnalyzer;
using tessavin::PhysiologyQuality;

namespace {

// The periodogram written straight from its definition, to hold the fast transform against.
std::vector<double> naivePSD(const std::vector<double>& samples, double rate)
{
    const std::size_t n = samples.size();
    double windowPower = 0;
    std::vector<double> windowed(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double w =
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        windowPower += w * w;
        windowed[i] = samples[i] * w;
    }
    std::vector<double> out(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k) {
        std::complex<double> sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sum += windowed[i] * std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(k * i) /
                                                     static_cast<double>(n));
        }
        out[k] = (k == 0 || k == n / 2 ? 1.0 : 2.0) * std::norm(sum) / (rate * windowPower);
    }
    return out;
}

// Feeds one whole subwindow; channel 0 gets `channel0`, the others a clean 10 Hz tone.
tessavin::PhysiologySnapshot analyseOneWindow(const std::vector<double>& channel0)
{
    PhysiologyAnalyzer analyzer;
    for (int i = 0; i < 256; ++i) {
        const double t = 10 + i / 256.0;
        const double clean = 20 * std::sin(2 * std::numbers::pi * 10 * t);
        std::array<std::optional<double>, 4> values{channel0[static_cast<std::size_t>(i)], clean, clean,
                                                    clean};
        analyzer.ingestEEG(values, t, 256);
    }
    return analyzer.snapshot();
}

// Feeds the same second twice, so channel 0's band powers are those of that one subwindow once it is usable.
tessavin::PhysiologySnapshot analyseTwoWindows(const std::vector<double>& channel0)
{
    PhysiologyAnalyzer analyzer;
    for (int i = 0; i < 512; ++i) {
        const double t = 10 + i / 256.0;
        const double clean = 20 * std::sin(2 * std::numbers::pi * 10 * t);
        std::array<std::optional<double>, 4> values{channel0[static_cast<std::size_t>(i % 256)], clean, clean,
                                                    clean};
        analyzer.ingestEEG(values, t, 256);
    }
    return analyzer.snapshot();
}

std::vector<double> tone(double hertz, double amplitude, double offset = 0)
{
    std::vector<double> x(256);
    for (int i = 0; i < 256; ++i)
        x[static_cast<std::size_t>(i)] =
            offset + amplitude * std::sin(2 * std::numbers::pi * hertz * i / 256.0);
    return x;
}

} // namespace

TEST(PhysiologySpectrum, FastTransformMatchesTheDefinition)
{
    synthetic::Random random(5);
    for (std::size_t n : {2u, 8u, 64u, 256u}) {
        std::vector<double> x(n);
        for (auto& v : x)
            v = random.gaussian() * 10;
        const auto fast = PhysiologyAnalyzer::oneSidedPSD(x, 256);
        const auto slow = naivePSD(x, 256);
        ASSERT_EQ(fast.size(), n / 2 + 1);
        for (std::size_t k = 0; k < fast.size(); ++k)
            EXPECT_NEAR(fast[k], slow[k], 1e-9 * (1 + slow[k])) << n << " " << k;
    }
    EXPECT_TRUE(PhysiologyAnalyzer::oneSidedPSD(std::vector<double>(100, 1.0), 256).empty());
    EXPECT_TRUE(PhysiologyAnalyzer::oneSidedPSD({}, 256).empty());
    EXPECT_EQ(PhysiologyAnalyzer::oneSidedPSD(std::vector<double>{3.0}, 256), std::vector<double>{0.0});
}

TEST(PhysiologySpectrum, EdgeBinsCarryHalfTheWeight)
{
    // A constant and the Nyquist alternation each land in one edge bin; a tone in the middle is doubled.
    std::vector<double> alternating(256);
    for (int i = 0; i < 256; ++i)
        alternating[static_cast<std::size_t>(i)] = i % 2 ? 1.0 : -1.0;
    const auto nyquist = PhysiologyAnalyzer::oneSidedPSD(alternating, 256);
    const auto constant = PhysiologyAnalyzer::oneSidedPSD(std::vector<double>(256, 1.0), 256);
    EXPECT_EQ(nyquist.size(), 129u);
    EXPECT_NEAR(nyquist[128], constant[0], 1e-12);
    // Parseval for a pure tone: the densities over 1 Hz bins add up to the tone's power a²/2.
    const auto spectrum = PhysiologyAnalyzer::oneSidedPSD(tone(20, 10), 256);
    double total = 0;
    for (double p : spectrum)
        total += p;
    EXPECT_NEAR(total, 50.0, 1e-9);
}

TEST(PhysiologySpectrum, BandsTakeTheirBinsAtOneHertz)
{
    std::vector<double> spectrum(129, 0.0);
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        spectrum[k] = static_cast<double>(k);
    const auto bands = PhysiologyAnalyzer::integrateBands(spectrum, 1);
    EXPECT_EQ(bands.delta, 1 + 2 + 3);
    EXPECT_EQ(bands.theta, 4 + 5 + 6 + 7);
    EXPECT_EQ(bands.alpha, 8 + 9 + 10 + 11 + 12);
    EXPECT_EQ(bands.beta, (13 + 29) * 17 / 2);
    EXPECT_EQ(bands.gamma, (30 + 44) * 15 / 2);
    EXPECT_EQ(PhysiologyAnalyzer::integrateBands({}, 1), EEGBandPowers{});

    const std::vector<EEGBandPowers> list{{1, 2, 3, 4, 5}, {3, 2, 1, 0, 9}, {2, 2, 2, 2, 2}};
    EXPECT_EQ(PhysiologyAnalyzer::combine(list), (EEGBandPowers{2, 2, 2, 2, 5}));
}

TEST(PhysiologySpectrum, TenHertzToneMakesAlphaTheLargestBand)
{
    auto x = tone(10, 20);
    const auto bands = PhysiologyAnalyzer::integrateBands(PhysiologyAnalyzer::oneSidedPSD(x, 256), 1);
    for (double other : {bands.delta, bands.theta, bands.beta, bands.gamma})
        EXPECT_GT(bands.alpha, 100 * other);
    EXPECT_NEAR(bands.alpha, 200.0, 1e-6);

    // The same through the analyzer: two clean subwindows make every channel usable with alpha leading.
    PhysiologyAnalyzer analyzer;
    synthetic::EEGSignal signal;
    signal.tones = {{10, 20}};
    signal.noise = 1;
    for (int i = 0; i < 512; ++i) {
        const double t = 50 + i / 256.0;
        auto v = signal.at(t);
        analyzer.ingestEEG(std::array<std::optional<double>, 4>{v[0], v[1], v[2], v[3]}, t, 256);
    }
    const auto& snapshot = analyzer.snapshot();
    ASSERT_EQ(snapshot.usableEEGChannels, (std::vector<int>{0, 1, 2, 3}));
    ASSERT_TRUE(snapshot.aggregateBands);
    const auto relative = snapshot.aggregateBands->relative();
    EXPECT_GT(relative.alpha, 0.9);
    EXPECT_EQ(snapshot.signalReason, "可分析 4/4 路；仅使用独立干净子窗");
    EXPECT_EQ(snapshot.signalBlocker, tessavin::PhysiologySignalBlocker::none);
}

TEST(PhysiologySpectrum, SubwindowChecksRejectAtTheirEdges)
{
    // Whole microvolts keep the differences exact, so a jump of 80 is exactly 80.
    auto withJump = [](double jump) {
        auto x = tone(10, 20);
        for (auto& v : x)
            v = std::round(v);
        const double shift = jump - (x[128] - x[127]);
        for (std::size_t i = 128; i < 256; ++i)
            x[i] += shift;
        return x;
    };
    auto reaching = [](double deviation) {
        auto x = tone(10, 20);
        x[100] = deviation; // the mean stays near zero
        return x;
    };
    // A slow tone clipped so that exactly `count` samples sit at its minimum or maximum.
    auto clipped = [](int count) {
        std::vector<double> x(256);
        std::vector<double> magnitudes(256);
        for (std::size_t i = 0; i < 256; ++i) {
            // Two incommensurate tones, so no two magnitudes come near a tie.
            const double t = static_cast<double>(i) / 256.0;
            x[i] = 40 * std::sin(2 * std::numbers::pi * 3 * t + 0.123) +
                   7 * std::sin(2 * std::numbers::pi * 5.37 * t + 1.1);
            magnitudes[i] = std::fabs(x[i]);
        }
        std::sort(magnitudes.begin(), magnitudes.end(), std::greater<>());
        const double level = magnitudes[static_cast<std::size_t>(count - 1)];
        for (auto& v : x)
            v = std::clamp(v, -level, level);
        return x;
    };
    std::vector<double> repeating(256);
    for (std::size_t i = 0; i < 256; ++i)
        repeating[i] = i < 25 ? static_cast<double>(i) : 25.0;
    std::vector<double> highFrequency(256);
    for (std::size_t i = 0; i < 256; ++i) {
        highFrequency[i] = 20 * std::sin(2 * std::numbers::pi * 70 * i / 256.0) +
                           8 * std::sin(2 * std::numbers::pi * 10 * i / 256.0);
    }

    struct Case {
        const char* name;
        std::vector<double> x;
        PhysiologyQuality expected;
    };
    const std::vector<Case> cases{
        {"clean tone", tone(10, 20), PhysiologyQuality::waiting}, // good, shown as waiting with one window
        {"constant", std::vector<double>(256, 12.0), PhysiologyQuality::flatline},
        {"repeating values", repeating, PhysiologyQuality::flatline},
        {"deviation 151", reaching(151), PhysiologyQuality::excessiveAmplitude},
        {"deviation 149", reaching(149), PhysiologyQuality::abruptChange}, // passes amplitude, jumps
        {"range above 250", tone(10, 126), PhysiologyQuality::excessiveAmplitude},
        {"52 samples clipped", clipped(52), PhysiologyQuality::excessiveAmplitude},
        {"51 samples clipped", clipped(51), PhysiologyQuality::waiting},
        {"jump of 81", withJump(81), PhysiologyQuality::abruptChange},
        {"jump of 80", withJump(80), PhysiologyQuality::waiting},
        {"mostly above 45 Hz", highFrequency, PhysiologyQuality::highFrequencyArtifact},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toString(analyseOneWindow(c.x).channelQuality[0]), toString(c.expected)) << c.name;
    }
}

namespace {

// Tones on whole-hertz bins with seeded phases; a tone on a bin leaks only into its two neighbours under the
// periodic Hann window, so where the power lands is exact.
std::vector<double> tones(const std::vector<std::pair<double, double>>& hertzAndAmplitude, std::uint64_t seed)
{
    synthetic::Random random(seed);
    std::vector<double> x(256, 0.0);
    for (const auto& [hertz, amplitude] : hertzAndAmplitude) {
        const double phase = 2 * std::numbers::pi * random.uniform();
        for (std::size_t i = 0; i < 256; ++i)
            x[i] +=
                amplitude * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / 256.0 + phase);
    }
    return x;
}

std::vector<double> plus(std::vector<double> a, const std::vector<double>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] += b[i];
    return a;
}

// Pink noise: every bin up to Nyquist with an amplitude falling as 1/√f.
std::vector<double> pinkNoise(double scale, std::uint64_t seed)
{
    std::vector<std::pair<double, double>> bins;
    for (int k = 1; k < 128; ++k)
        bins.emplace_back(k, scale / std::sqrt(k));
    return tones(bins, seed);
}

// The share above 45 Hz as the check read it before mains lines were set aside.
double shareWithEveryHighBin(const std::vector<double>& x)
{
    const auto spectrum = PhysiologyAnalyzer::oneSidedPSD(x, 256);
    double high = 0;
    for (std::size_t k = 45; k <= 89; ++k)
        high += spectrum[k];
    return high / PhysiologyAnalyzer::integrateBands(spectrum, 1).total();
}

void expectSameBands(const EEGBandPowers& a, const EEGBandPowers& b, const std::string& name)
{
    for (auto member : {&EEGBandPowers::delta, &EEGBandPowers::theta, &EEGBandPowers::alpha,
                        &EEGBandPowers::beta, &EEGBandPowers::gamma}) {
        EXPECT_NEAR(a.*member, b.*member, 1e-9 * (1 + b.*member)) << name;
    }
}

} // namespace

TEST(PhysiologySpectrum, MainsLinesAreNotMuscle)
{
    const auto clean = plus(tone(10, 20), pinkNoise(1.5, 3));
    const auto cleanResult = analyseTwoWindows(clean);
    ASSERT_EQ(cleanResult.channelQuality[0], PhysiologyQuality::good);
    ASSERT_TRUE(cleanResult.channelBands[0]);

    struct Row {
        const char* name;
        double mainsHertz;
        double amplitude;
    };
    for (const Row& row :
         {Row{"50 Hz line", 50, 25}, Row{"60 Hz line", 60, 25}, Row{"strong 50 Hz line", 50, 40}}) {
        const auto withLine = plus(clean, tone(row.mainsHertz, row.amplitude));
        ASSERT_GT(shareWithEveryHighBin(withLine), 0.75) << row.name; // the old rule called it an artifact
        const auto result = analyseTwoWindows(withLine);
        EXPECT_EQ(toString(result.channelQuality[0]), toString(PhysiologyQuality::good)) << row.name;
        ASSERT_TRUE(result.channelBands[0]) << row.name;
        expectSameBands(*result.channelBands[0], *cleanResult.channelBands[0], row.name);
    }
}

TEST(PhysiologySpectrum, BroadbandPowerAboveFortyFiveHertzStillCounts)
{
    // Ten tones spread over 46–86 Hz, three bins apart and clear of the mains bins, against a 20 µV alpha
    // tone (band total 200 µV²): the high share is 10 × a²/2 / 200 = a²/40, so a² = 40 × share sets it
    // exactly.
    const std::vector<double> combHertz{46, 55, 65, 68, 71, 74, 77, 80, 83, 86};
    auto windowAtShare = [&](double share, std::optional<double> mainsHertz) {
        std::vector<std::pair<double, double>> comb;
        for (double hertz : combHertz)
            comb.emplace_back(hertz, std::sqrt(40 * share));
        auto x = plus(tone(10, 20), tones(comb, 11));
        if (mainsHertz)
            x = plus(x, tone(*mainsHertz, 25));
        return x;
    };
    struct Row {
        double share;
        std::optional<double> mainsHertz;
        PhysiologyQuality expected;
    };
    const std::vector<Row> rows{
        {0.755, std::nullopt, PhysiologyQuality::highFrequencyArtifact},
        {0.745, std::nullopt, PhysiologyQuality::good},
        {0.755, 50, PhysiologyQuality::highFrequencyArtifact},
        {0.745, 50, PhysiologyQuality::good},
        {0.755, 60, PhysiologyQuality::highFrequencyArtifact},
        {0.745, 60, PhysiologyQuality::good},
    };
    for (const auto& row : rows) {
        const auto result = analyseTwoWindows(windowAtShare(row.share, row.mainsHertz));
        EXPECT_EQ(toString(result.channelQuality[0]), toString(row.expected))
            << row.share << " mains " << row.mainsHertz.value_or(0);
    }
}
