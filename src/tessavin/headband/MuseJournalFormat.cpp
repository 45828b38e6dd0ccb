/*
 * Tests text against the journal's word lists and identifier rules, so that writer and reader
 * accept the same values.
 */
#include "tessavin/headband/MuseJournalFormat.hpp"

#include <algorithm>

namespace tessavin::MuseJournalFormat {
namespace {

template <std::size_t N> bool among(const std::array<std::string_view, N>& list, std::string_view text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Compares ASCII ranges directly, so the locale has no influence and the bytes of multi-byte UTF-8
// characters are refused.
bool identifierByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

} // namespace

bool isKind(std::string_view text)
{
    return among(kinds, text);
}

bool isAction(std::string_view text)
{
    return among(actions, text);
}

bool isOrigin(std::string_view text)
{
    return among(origins, text);
}

bool isPipelineIdentifier(std::string_view text)
{
    // The prefix takes 14 bytes, hence the minimum of 15.
    return text.starts_with("muse-pipeline-") && text.size() >= 15 && text.size() <= 128 &&
           std::all_of(text.begin(), text.end(), identifierByte);
}

bool isAlgorithmIdentifier(std::string_view text)
{
    return !text.empty() && text.size() <= 128;
}

} // namespace tessavin::MuseJournalFormat
