/*
 * Turns a keepsake state into text and back, with unknown text giving none.
 */
#include "tessavin/keepsake/KeepsakeState.hpp"

namespace tessavin {

std::string_view toString(KeepsakeState state)
{
    switch (state) {
    case KeepsakeState::pending:
        return "pending";
    case KeepsakeState::ready:
        return "ready";
    case KeepsakeState::failed:
        return "failed";
    }
    return "pending";
}

std::optional<KeepsakeState> parseKeepsakeState(std::string_view text)
{
    // Parsing compares against toString, so spellings cannot drift apart, but a new state must be
    // added to this list.
    for (KeepsakeState state : {KeepsakeState::pending, KeepsakeState::ready, KeepsakeState::failed}) {
        if (text == toString(state)) {
            return state;
        }
    }
    return std::nullopt;
}

} // namespace tessavin
