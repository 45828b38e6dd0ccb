/*
 * Sorts stored source and state texts into cases, decides from the state whether a keepsake is
 * shown, and builds its entry id.
 */
#include "tessavin/collection/CollectionKeepsake.hpp"

#include <algorithm>
#include <cctype>

namespace tessavin {

CollectionKeepsake::Source CollectionKeepsake::Source::from(std::string_view text)
{
    if (text == "tripoLive")
        return {Case::tripoLive, {}};
    if (text == "tripoLibrary")
        return {Case::tripoLibrary, {}};
    // Keeping the text lets two different unknown sources compare unequal.
    return {Case::other, std::string(text)};
}

CollectionKeepsake::State CollectionKeepsake::State::from(std::string_view text)
{
    if (text == "pending")
        return {Case::pending, {}};
    if (text == "ready")
        return {Case::ready, {}};
    if (text == "failed")
        return {Case::failed, {}};
    return {Case::other, std::string(text)};
}

bool CollectionKeepsake::isShown() const
{
    // The relay time counts for pending only: a failed keepsake stays hidden even with
    // relaySubmittedAt set.
    return state.kind == State::Case::ready ||
           (state.kind == State::Case::pending && relaySubmittedAt.has_value());
}

std::string CollectionKeepsake::entryID() const
{
    std::string text = id.uuidString();
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "keepsake." + text;
}

} // namespace tessavin
