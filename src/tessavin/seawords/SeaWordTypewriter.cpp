/*
 * Works out when each grapheme cluster of a typed line appears and how long the full line stays.
 * The reveal times drive both the visible count and the typing duration, while the hold depends on
 * character counts alone. Nothing is kept between calls.
 */
#include "tessavin/seawords/SeaWordTypewriter.hpp"

#include "kit/foundation/Text.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessavin::SeaWordTypewriter {

bool isWide(std::string_view character)
{
    const std::u32string scalars = kit::unicodeScalars(character);
    return std::any_of(scalars.begin(), scalars.end(), [](char32_t c) {
        return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
    });
}

bool isPause(std::string_view character)
{
    // The seven full-width marks (comma, full stop, semicolon, colon, enumeration comma, exclamation and
    // question mark), the six Latin ones, the em dash and the ellipsis.
    static constexpr std::array<char32_t, 15> marks{0xFF0C, 0x3002, 0xFF1B, 0xFF1A, 0x3001,
                                                    0xFF01, 0xFF1F, U',',   U'.',   U';',
                                                    U':',   U'!',   U'?',   0x2014, 0x2026};
    // A mark followed by a combining scalar has two scalars and is no pause; the size test also
    // keeps front() off an empty string.
    const std::u32string scalars = kit::unicodeScalars(character);
    return scalars.size() == 1 && std::find(marks.begin(), marks.end(), scalars.front()) != marks.end();
}

std::vector<double> revealTimes(std::string_view text)
{
    const std::vector<std::string_view> characters = kit::graphemes(text);
    std::vector<double> times;
    times.reserve(characters.size());
    double time = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (i > 0) {
            const std::string_view previous = characters[i - 1];
            // The previous character sets the delay, so the first appears at 0: "你，a" gives 0,
            // 0.04 and 0.24.
            time += isWide(previous) ? cjkStep : latinStep;
            if (isPause(previous))
                time += pauseAfterPunctuation;
        }
        times.push_back(time);
    }
    return times;
}

std::size_t visibleCount(std::string_view text, double time)
{
    // NaN compares false with every time, so the search below would otherwise count the whole text
    // as visible.
    if (std::isnan(time) || time < 0)
        return 0;
    const std::vector<double> times = revealTimes(text);
    // A character counts from its exact reveal time, so time 0 already shows the first.
    return static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
}

double typingDuration(std::string_view text)
{
    const std::vector<double> times = revealTimes(text);
    return times.empty() ? 0 : times.back() + latinStep;
}

double hold(std::string_view text)
{
    double wide = 0;
    double other = 0;
    for (std::string_view character : kit::graphemes(text))
        (isWide(character) ? wide : other) += 1;
    // 20 wide and 20 other characters give 10.5; an empty text gives 6, raised to 8.
    return std::clamp(6 + 0.18 * wide + 0.045 * other, minimumHold, maximumHold);
}

} // namespace tessavin::SeaWordTypewriter
