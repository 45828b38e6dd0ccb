#pragma once
// The small enumerations of the sea words, each stored by its raw text.
#include "kit/foundation/Json.hpp"

#include <array>
#include <string_view>

namespace tessavin {

/// When a line may surface; the declaration order is the order of `allSeaWordMoments`.
enum class SeaWordMoment { ambient, roundStart, afterRound, rest, returning, evening };
inline constexpr std::array<SeaWordMoment, 6> allSeaWordMoments{
    SeaWordMoment::ambient, SeaWordMoment::roundStart, SeaWordMoment::afterRound,
    SeaWordMoment::rest,    SeaWordMoment::returning,  SeaWordMoment::evening};
std::string_view toString(SeaWordMoment moment);

/// A line written for this sea, or a classical line quoted with its source.
enum class SeaWordOrigin { original, publicDomain };
std::string_view toString(SeaWordOrigin origin);

/// Whether one language's text of a quoted line is its own wording or our translation.
enum class SeaWordRendering { original, appTranslation };
std::string_view toString(SeaWordRendering rendering);

/// How often lines surface.
enum class SeaWordFrequency { rare, moderate };
inline constexpr std::array<SeaWordFrequency, 2> allSeaWordFrequencies{SeaWordFrequency::rare,
                                                                       SeaWordFrequency::moderate};
std::string_view toString(SeaWordFrequency frequency);

/// Quiet seconds an idle sea waits between ambient lines: [lower, upper).
struct SeaWordInterval {
    double lower;
    double upper;
};
SeaWordInterval ambientInterval(SeaWordFrequency frequency);
/// Seconds that must pass after any line before the next.
double minimumGap(SeaWordFrequency frequency);
/// The chance that an event moment surfaces a line: the base chance, halved for `rare`.
double chance(SeaWordFrequency frequency, SeaWordMoment moment);

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::SeaWordMoment> {
    static Json encode(tessavin::SeaWordMoment value);
    static tessavin::SeaWordMoment decode(const Json& value, const std::string& path);
};
template <> struct kit::JsonCoding<tessavin::SeaWordOrigin> {
    static Json encode(tessavin::SeaWordOrigin value);
    static tessavin::SeaWordOrigin decode(const Json& value, const std::string& path);
};
template <> struct kit::JsonCoding<tessavin::SeaWordRendering> {
    static Json encode(tessavin::SeaWordRendering value);
    static tessavin::SeaWordRendering decode(const Json& value, const std::string& path);
};
template <> struct kit::JsonCoding<tessavin::SeaWordFrequency> {
    static Json encode(tessavin::SeaWordFrequency value);
    static tessavin::SeaWordFrequency decode(const Json& value, const std::string& path);
};
