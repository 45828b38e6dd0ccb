/*
 * Parses record bytes, then walks the whole JSON tree and replaces whole floating-point numbers
 * with integers in place.
 */
#include "tessavin/records/RecordJson.hpp"

#include <cmath>
#include <cstdint>

namespace tessavin::recordJson {

namespace {

// 2^63 and 2^64 as doubles: every double below them (and at least -2^63) converts exactly.
constexpr double twoTo63 = 9223372036854775808.0;
constexpr double twoTo64 = 18446744073709551616.0;

void makeWholeIfIntegral(kit::Json& value)
{
    const double number = value.get<double>();
    // 3.5 truncates to 3, differs and stays a float, as do infinities and NaN.
    if (!std::isfinite(number) || std::trunc(number) != number) {
        return;
    }
    // Signed is tried first, so the unsigned branch gets only values from 2^63 up. The upper
    // bounds are strict because converting 2^63 itself to int64_t would be undefined.
    if (number >= -twoTo63 && number < twoTo63) {
        value = static_cast<std::int64_t>(number);
    } else if (number >= 0 && number < twoTo64) {
        value = static_cast<std::uint64_t>(number);
    }
}

} // namespace

kit::Json parse(std::string_view bytes)
{
    kit::Json json = kit::parseJson(bytes);
    makeWholeNumbersIntegers(json);
    return json;
}

void makeWholeNumbersIntegers(kit::Json& value)
{
    switch (value.type()) {
    case kit::Json::value_t::number_float:
        makeWholeIfIntegral(value);
        return;
    case kit::Json::value_t::object:
    case kit::Json::value_t::array:
        // Iterates by reference so that nested changes reach the original tree.
        for (kit::Json& member : value) {
            makeWholeNumbersIntegers(member);
        }
        return;
    default:
        return;
    }
}

} // namespace tessavin::recordJson
