/*
 * Checks the numbers that shade the continents by season and weather, and the text of the
 * constants the shader reads. An instance takes a switch and a calendar; uniform() then gets a
 * time, a preset and a date, and refreshes its recent weather only once the cache has gone stale.
 * The static steps recentWeather, winter and shading are tried without an instance, so their
 * inputs can be set directly. The shader tests first compare the text built under a foreign
 * locale, then give it to the compiler on a headless device.
 */
#include "../HeadlessGpu.hpp"

#include "kit/foundation/Calendar.hpp"
#include "kit/gpu/BindingTable.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "velmora/world/planet/DazirContinentClimate.hpp"
#include "velmora/world/planet/DazirContinentShaders.hpp"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>

using velmora::DazirContinentClimate;
using Preset = tessavin::WorldWeatherPreset;

namespace {

kit::Calendar utcCalendar()
{
    return kit::Calendar(kit::TimeZone::utc());
}

// The hour is fixed at noon, and the UTC calendar makes a date mean the same instant on every
// machine, whatever its own time zone.
kit::Date utcDate(int year, int month, int day)
{
    kit::DateComponents fields;
    fields.year = year;
    fields.month = month;
    fields.day = day;
    fields.hour = 12;
    return utcCalendar().date(fields);
}

// The climate keeps the switch as a callable, so the flag is captured by value; a reference would
// dangle once this function returns.
DazirContinentClimate enabledClimate(bool enabled = true)
{
    return DazirContinentClimate([enabled] { return enabled; }, utcCalendar());
}

} // namespace

// The calls build on one another. Each time is measured from the cached one, not from the call
// before: 1003 and 997 both lie 3 s from 1000 and leave it standing, so 1004.5 is then 4.5 s away
// and refreshes.
TEST(ContinentClimate, TheFirstCallRefreshesThenTheCacheHoldsForFourSecondsOrUntilThePresetChanges)
{
    auto climate = enabledClimate();
    const kit::Date now = utcDate(2026, 3, 1);
    climate.uniform(1000, Preset::rain, now);
    EXPECT_EQ(climate.cachedAt(), 1000);

    climate.uniform(1003, Preset::rain, now);
    EXPECT_EQ(climate.cachedAt(), 1000) << "3 s away reuses the cache";
    climate.uniform(997, Preset::rain, now);
    EXPECT_EQ(climate.cachedAt(), 1000) << "backwards within 4 s too";

    climate.uniform(1004.5, Preset::rain, now);
    EXPECT_EQ(climate.cachedAt(), 1004.5) << "4.5 s away refreshes";

    // The time stays at 1004.5, so only the change of preset can cause this refresh.
    climate.uniform(1004.5, Preset::snow, now);
    EXPECT_EQ(climate.cachedPreset(), Preset::snow) << "a new preset refreshes at once";
    EXPECT_EQ(climate.recent(), DazirContinentClimate::recentWeather(1004.5, Preset::snow));
}

TEST(ContinentClimate, DisabledContinentsGiveTheFixedBlockAndTouchNoCache)
{
    auto climate = enabledClimate(false);
    const auto block = climate.uniform(50, Preset::storm, utcDate(2026, 1, 15));
    EXPECT_EQ(block, DazirContinentClimate::Shading::disabled());
    EXPECT_EQ(block.snow, (kit::Float4{1, 1, 0, 0}));
    // The preset is still empty, which shows that the disabled path returned before it stored
    // anything.
    EXPECT_FALSE(climate.cachedPreset().has_value());
}

// Rain is clamped to 0..1 and then lifts the pool level from 0.34 to 0.90: rain 0.5 gives 0.34 +
// 0.56 × 0.5 = 0.62. Wet ground gets the same clamp but no scaling, so 5 becomes 1 and 0.25 stays.
TEST(ContinentClimate, PoolsFillFromALowLevelToNinetyPercentAndWetGroundIsClamped)
{
    struct Row {
        float rain, wet, pool, wetGround;
    };
    for (const Row row : {Row{0, 0, 0.34f, 0}, Row{-1, -2, 0.34f, 0}, Row{1, 1, 0.90f, 1},
                          Row{3, 5, 0.90f, 1}, Row{0.5f, 0.25f, 0.62f, 0.25f}}) {
        const auto block = DazirContinentClimate::shading(0, 0, row.rain, row.wet);
        EXPECT_FLOAT_EQ(block.water.x, row.pool) << row.rain;
        EXPECT_FLOAT_EQ(block.water.y, row.wetGround) << row.wet;
    }
}

// The first two arguments are winter and fresh snow. With both at 1 the first snow line drops to
// 0.42 × 0.132 ≈ 0.055, about half of its summer 0.1135.
TEST(ContinentClimate, SnowLinesSinkWithWinterAndFreshSnow)
{
    const auto deepWinter = DazirContinentClimate::shading(1, 1, 0, 0);
    EXPECT_NEAR(deepWinter.snow.x, 0.42f * 0.132f, 1e-6);
    EXPECT_NEAR(deepWinter.snow.y, 0.43f * 0.102f, 1e-6);
    EXPECT_EQ(deepWinter.snow.z, 1);
    EXPECT_EQ(deepWinter.state, (kit::Float4{1, 1, 0, 0}));
    const auto summer = DazirContinentClimate::shading(0, 0, 0, 0);
    EXPECT_NEAR(summer.snow.x, 0.1135f, 1e-4);
    EXPECT_NEAR(summer.snow.y, 0.1275f, 1e-4);
}

// 15 April is 90 days after the peak, a little less than a quarter of the year, so the value is
// only near one half and gets the wide tolerance of 0.02.
TEST(ContinentClimate, WinterPeaksInMidJanuaryAndVanishesInMidJuly)
{
    EXPECT_NEAR(DazirContinentClimate::winter(utcCalendar(), utcDate(2026, 1, 15)), 1, 1e-6);
    EXPECT_NEAR(DazirContinentClimate::winter(utcCalendar(), utcDate(2026, 7, 16)), 0, 1e-3);
    EXPECT_NEAR(DazirContinentClimate::winter(utcCalendar(), utcDate(2026, 4, 15)), 0.5, 0.02);
}

TEST(ContinentClimate, RecentWeatherOfAStormIsWetAndTheEarlyLookBackSamplesTimeZero)
{
    const auto storm = DazirContinentClimate::recentWeather(5000, Preset::storm);
    const auto clear = DazirContinentClimate::recentWeather(5000, Preset::clear);
    EXPECT_GT(storm.rain, clear.rain);
    EXPECT_LE(storm.rain, 1);
    EXPECT_EQ(clear.snow, 0);
    // Before 1,750 s every older step samples time 0, which is what a look-back from 0 gives for them.
    EXPECT_EQ(DazirContinentClimate::recentWeather(-20, Preset::rain),
              DazirContinentClimate::recentWeather(0, Preset::rain));
}

namespace {
// Under this facet 1234.5 prints as 1.234,5. The grouping string holds the number 3 as a character
// code, not the digit.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST(ContinentShaderText, ConstantsCarrySixDecimalsWithAPointUnderACommaLocale)
{
    // The locale owns the new facet and deletes it with its last copy. A stream takes the global
    // locale when it is constructed, so makeSource has to run between the two global() calls.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const std::string text = velmora::DazirContinentShaders::makeSource();
    std::locale::global(previous);

    EXPECT_EQ(text, velmora::DazirContinentShaders::source());
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this line.
    EXPECT_EQ(
        text.rfind("\n    // Two continents (DazirContinentLayout). state.x: drawn at all; snow.xy:\n", 0),
        0u);
    EXPECT_NE(text.find("    struct ContinentShading { vec4 state; vec4 snow; vec4 water; };\n"),
              std::string::npos);
    EXPECT_NE(text.find("    const int CONTINENT_COUNT=2;\n"), std::string::npos);
    // The volcano continent's half width, half depth and coast phase, each to six decimals.
    EXPECT_NE(text.find(",0.370000),vec4("), std::string::npos);
    EXPECT_NE(text.find(",0.300000),vec4("), std::string::npos);
    EXPECT_NE(text.find(",1.300000),vec4("), std::string::npos);
    EXPECT_NE(text.find("const vec4 continentAxisZ[2]=vec4[2](vec4("), std::string::npos);
    // A decimal comma would split a number in two, so 0,370000 would raise the count above 3. The
    // array constructor vec4[2]( does not match the search text, which keeps its outer list out of
    // the count.
    for (std::size_t at = text.find("vec4("); at != std::string::npos; at = text.find("vec4(", at + 1)) {
        const std::size_t close = text.find(')', at);
        const std::string inside = text.substr(at + 5, close - at - 5);
        int commas = 0;
        for (char c : inside) {
            commas += c == ',';
        }
        EXPECT_EQ(commas, 3) << inside; // four numbers: no locale comma crept into one of them
    }
}

TEST(ContinentShaderText, TheConstantBlockCompilesAsShaderText)
{
    // A kernel that reads every constant, so the compiler checks each declaration and initialiser.
    const std::string source = kit::BindingTable::glslDefinitions() +
                               velmora::DazirContinentShaders::source() +
                               "#ifdef KERNEL_readContinents\nlayout(local_size_x = 1) in;\n"
                               "layout(std430, binding = KERNEL_BUFFER(0)) buffer Out { vec4 sum; };\n"
                               "void main() { ContinentShading k; k.state = vec4(0.0); k.snow = vec4(0.0);\n"
                               "  k.water = vec4(0.0); sum = k.state;\n"
                               "  for (int i = 0; i < CONTINENT_COUNT; ++i) {\n"
                               "    sum += continentCenter[i] + continentAxisX[i] + continentAxisZ[i]; } }\n"
                               "#endif\n";
    // Only compilation is tested: a compile error has to surface as an exception, and the returned
    // library is dropped without running the kernel.
    EXPECT_NO_THROW(headlessDevice()->makeLibrary(source));
}
