/*
 * Formats numbers as shader text with std::to_chars, which ignores the locale, using a local
 * character array.
 */
#include "kit/gpu/GlslNumber.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace kit::GlslNumber {

std::string integer(std::int64_t value)
{
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

std::string floating(float value)
{
    if (!std::isfinite(value)) {
        throw std::invalid_argument("a shader literal must be finite");
    }
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    std::string result(text, end);
    // 1.0f prints as "1", which becomes "1.0"; "0.5" and "1e+20" stay as they are.
    if (result.find_first_of(".e") == std::string::npos) {
        result += ".0";
    }
    return result;
}

} // namespace kit::GlslNumber
