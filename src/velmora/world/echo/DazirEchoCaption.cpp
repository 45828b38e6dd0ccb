/*
 * Builds the one-line texts for a picked trace or keepsake, each starting with the short day that
 * WorldEcho::shortDay derives from the item's day key and today. A trace adds its minutes, while a
 * keepsake adds its caption once oneLineSentence has flattened it. The functions share no state
 * and can be called in any order.
 */
#include "velmora/world/echo/DazirEchoCaption.hpp"

#include "kit/foundation/Text.hpp"
#include "tessavin/world/WorldEcho.hpp"
#include "velmora/l10n/L10n.hpp"

#include <vector>

namespace velmora::DazirEchoCaption {

namespace {

bool isLineBreak(char32_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Horizontal white space: the space separators and the tab.
bool isHorizontalSpace(char32_t c)
{
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// A cluster is judged by its first scalar, so CR LF counts as a break through its CR. An empty
// cluster gives 0, which is neither a break nor a space.
char32_t firstScalar(std::string_view cluster)
{
    const std::u32string scalars = kit::unicodeScalars(cluster);
    return scalars.empty() ? 0 : scalars.front();
}

} // namespace

std::string oneLineSentence(std::string_view caption)
{
    // Work in grapheme clusters: CR LF is one cluster and so one break, and the length is counted as
    // a person counts characters.
    const std::vector<std::string_view> clusters = kit::graphemes(caption);
    std::vector<std::string_view> joined;
    bool pieceOpen = false;
    for (const std::string_view cluster : clusters) {
        if (isLineBreak(firstScalar(cluster))) {
            pieceOpen = false;
            continue;
        }
        // The joining space waits for the first cluster after a break, so breaks at either end add
        // nothing.
        if (!pieceOpen && !joined.empty()) {
            joined.push_back(" ");
        }
        pieceOpen = true;
        joined.push_back(cluster);
    }
    std::size_t first = 0;
    std::size_t last = joined.size();
    while (first < last && isHorizontalSpace(firstScalar(joined[first]))) {
        ++first;
    }
    while (last > first && isHorizontalSpace(firstScalar(joined[last - 1]))) {
        --last;
    }
    // Trimming comes first, so outer spaces don't count towards the limit: 40 clusters stay whole,
    // 41 become 39 and the ellipsis.
    const bool cut = last - first > longestSentence;
    const std::size_t end = cut ? first + longestSentence - 1 : last;
    std::string text;
    for (std::size_t i = first; i < end; ++i) {
        text += joined[i];
    }
    if (cut) {
        text += "\u2026";
    }
    return text;
}

std::string echoCaptionText(const tessavin::WorldEchoTrace& trace, std::string_view today)
{
    const std::string day = tessavin::WorldEcho::shortDay(trace.dayKey, today);
    if (trace.minutes < 1) {
        return L10n::format("{0} · 不到 1 分钟", day);
    }
    return L10n::format("{0} · {1} 分钟", day, trace.minutes);
}

std::string keepsakeCaptionText(const tessavin::KeepsakeSceneItem& item, std::string_view today)
{
    const std::string day = tessavin::WorldEcho::shortDay(item.dayKey, today);
    const std::string sentence = oneLineSentence(item.caption);
    // A caption of only breaks and spaces also ends up empty, and then no separator follows the
    // day.
    return sentence.empty() ? day : day + " · " + sentence;
}

} // namespace velmora::DazirEchoCaption
