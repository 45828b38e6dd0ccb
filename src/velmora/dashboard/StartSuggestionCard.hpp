#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/suggestions/StartSuggestion.hpp"

#include <functional>
#include <string>

namespace velmora {

/// One suggestion of the start strip: a card with its emblem, text and reason, or in the compact
/// layout a capsule chip. Tinted sea for built-in seeds and sand for the user's own history.
struct StartSuggestionCard {
    tessavin::StartSuggestion suggestion;
    std::string text;
    bool selected = false;
    bool compact = false;
    std::function<void()> action;

    kit::View body() const;
    operator kit::View() const { return body(); }

  private:
    kit::View card(bool hovering) const;
    kit::View chip(bool hovering) const;
    kit::View emblem() const;
};

} // namespace velmora
