#pragma once

#include <string_view>
#include <vector>

namespace tessavin {

/// When each character of a sea word appears, how long the finished line stays and how long it fades.
/// A character is a user-perceived character (a grapheme cluster). All times are seconds.
namespace SeaWordTypewriter {

inline constexpr double latinStep = 0.028;
inline constexpr double cjkStep = 0.04;
inline constexpr double pauseAfterPunctuation = 0.16;
inline constexpr double minimumHold = 8;
inline constexpr double maximumHold = 12;
inline constexpr double dissolve = 1.6;

/// The time after typing starts at which each character becomes visible.
std::vector<double> revealTimes(std::string_view text);
/// Characters visible at `time`; 0 for a negative time or NaN.
std::size_t visibleCount(std::string_view text, double time);
/// 0 for an empty text, else the last reveal time plus one Latin step.
double typingDuration(std::string_view text);
/// 6 s + 0.18 s per wide character + 0.045 s per other character, kept within 8 to 12 s.
double hold(std::string_view text);

/// Whether the character holds a scalar of the CJK symbols, kana, ideograph or full-width blocks.
bool isWide(std::string_view character);
/// One of "，。；：、！？,.;:!?—…".
bool isPause(std::string_view character);

} // namespace SeaWordTypewriter
} // namespace tessavin
