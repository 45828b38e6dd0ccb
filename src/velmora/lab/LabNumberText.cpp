/*
 * Fills number places in looked-up texts and lists counted entries. labNumbers() walks the pattern
 * one byte at a time and formats each accepted place with fixed(); both labCounts() overloads
 * share the joined() template.
 */
#include "velmora/lab/LabNumberText.hpp"

#include "velmora/l10n/L10n.hpp"

#include <cstdio>
#include <vector>

namespace velmora {
namespace {

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

template <class Count> std::string joined(const std::map<std::string, Count>& counts)
{
    std::string text;
    for (const auto& [key, count] : counts) { // a std::map walks its keys in ascending order
        if (!text.empty()) {
            text += " · ";
        }
        text += key + ": " + std::to_string(count);
    }
    return text;
}

} // namespace

std::string labNumbers(std::string_view key, std::initializer_list<double> values)
{
    const std::string pattern = L10n::text(key);
    const std::vector<double> given(values);
    std::size_t next = 0;
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            text += pattern[i];
            continue;
        }
        if (pattern[i + 1] == '%') {
            text += '%';
            ++i;
            continue;
        }
        // `end` runs ahead while `i` stays on the percent sign. For "%.1f" it passes ".1" to reach
        // 'f' with decimals = 1, and `i = end` lets the loop go on after it. Just one digit is
        // read, so "%.12f" stays as written.
        std::size_t end = i + 1;
        int decimals = 6;
        if (pattern[end] == '.' && end + 1 < pattern.size() && pattern[end + 1] >= '0' &&
            pattern[end + 1] <= '9') {
            decimals = pattern[end + 1] - '0';
            end += 2;
        }
        if (end < pattern.size() && pattern[end] == 'f' && next < given.size()) {
            text += fixed(given[next++], decimals);
            i = end;
        } else {
            // Only the percent sign is copied here; the characters after it follow as plain text
            // on the next turns, and no value is used up.
            text += pattern[i];
        }
    }
    return text;
}

std::string labCounts(const std::map<std::string, std::int64_t>& counts)
{
    return joined(counts);
}

std::string labCounts(const std::map<std::string, int>& counts)
{
    return joined(counts);
}

} // namespace velmora
