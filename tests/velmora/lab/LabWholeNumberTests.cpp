/*
 * Runs a table of readings and rounding modes through labWholeText and labWholeNumber and checks
 * that the two agree: finite readings become whole digits held within ±1000000000000000, while
 * infinities and NaN give a dash and no number.
 */
#include "velmora/lab/LabWholeNumber.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora {
namespace {

struct WholeCase {
    double value;
    LabRounding rounding;
    std::string text;
};

TEST(LabWholeNumberTest, ReadingsBecomeWholeNumbersByTheirRoundingAndNeverByAnUndefinedConversion)
{
    const double inf = std::numeric_limits<double>::infinity();
    const WholeCase cases[] = {
        {59.9, LabRounding::towardZero, "59"},
        {-59.9, LabRounding::towardZero, "-59"},
        {99.9, LabRounding::towardZero, "99"},
        {71.6, LabRounding::nearest, "72"},
        {42.4, LabRounding::nearest, "42"},
        {4.2, LabRounding::up, "5"},
        {0.2, LabRounding::up, "1"},
        {1e300, LabRounding::towardZero, "1000000000000000"},
        {-1e300, LabRounding::up, "-1000000000000000"},
        {std::numeric_limits<double>::max(), LabRounding::nearest, "1000000000000000"},
        {inf, LabRounding::towardZero, "—"},
        {-inf, LabRounding::up, "—"},
        {std::nan(""), LabRounding::nearest, "—"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(labWholeText(c.value, c.rounding), c.text);
        // The dash marks "no number", so one expected text checks both functions: 4.2 rounded up
        // must give "5" and a value, NaN a dash and an empty optional.
        EXPECT_EQ(labWholeNumber(c.value, c.rounding).has_value(), c.text != "—");
    }
}

} // namespace
} // namespace velmora
