#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {
class Defaults;
}

namespace velmora {

/// How the model reads a stored setting at launch. No read fails: a missing, mistyped or out-of-range
/// value gives the default or the nearest bound.
namespace ModelSettingReads {

/// The preferences' own Boolean reading: a Boolean, a number other than 0, or the texts "true"/"YES"/
/// "yes"/"1"; false otherwise and when missing.
bool boolRead(const kit::Defaults& defaults, std::string_view key);
/// The stored Boolean, or the default for a missing key or any other stored type.
bool boolOr(const kit::Defaults& defaults, std::string_view key, bool fallback);
/// The stored number, or the default for a missing key, another type or a value that is not finite;
/// then clamped, lower bound first.
double numberOr(const kit::Defaults& defaults, std::string_view key, double fallback, double lower,
                double upper);
/// A number within 0…1.
double unit(const kit::Defaults& defaults, std::string_view key, double fallback);
/// The stored text, empty when missing or of another type.
std::string text(const kit::Defaults& defaults, std::string_view key);

/// A stored enumeration: its exact raw text, else the default case.
template <class E>
E textEnum(const kit::Defaults& defaults, std::string_view key, std::optional<E> (*parse)(std::string_view),
           E fallback)
{
    return parse(text(defaults, key)).value_or(fallback);
}

} // namespace ModelSettingReads
} // namespace velmora
