/*
 * Turns a keepsake source into text and back for JSON coding, so both functions must keep the same
 * spellings; unknown text gives none.
 */
#include "tessavin/keepsake/KeepsakeSource.hpp"

namespace tessavin {

std::string_view toString(KeepsakeSource source)
{
    return source == KeepsakeSource::tripoLive ? "tripoLive" : "tripoLibrary";
}

std::optional<KeepsakeSource> parseKeepsakeSource(std::string_view text)
{
    if (text == "tripoLive") {
        return KeepsakeSource::tripoLive;
    }
    if (text == "tripoLibrary") {
        return KeepsakeSource::tripoLibrary;
    }
    return std::nullopt;
}

} // namespace tessavin
