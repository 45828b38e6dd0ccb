#pragma once

#include "kit/desktop/WindowRegistry.hpp"
#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Uuid.hpp"
#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"
#include "tessavin/suggestions/StartSuggestion.hpp"
#include "velmora/app/AppModel.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

/// The row of ready-made first things above the intention sheet's fields: at most four ranked
/// suggestions as cards (or one row of chips in a low window). A pick fills the sheet's intention,
/// first action and linked task; it never starts a round.
struct StartSuggestionStrip {
    std::shared_ptr<AppModel> model;
    double minutes = 25;
    kit::Binding<std::string> title;
    kit::Binding<std::string> firstAction;
    kit::Binding<std::optional<kit::UUID>> taskID;
    std::function<void()> onPick;
    /// Reads the time the strip was first shown (the ranking keeps that hour for its whole life); the
    /// system clock when absent.
    std::shared_ptr<const kit::WallClock> wallClock;
    /// The height of the window the layout follows, read each time the strip is shown; none: the grid.
    std::function<std::optional<double>()> layoutWindowHeight;

    /// The fields a pick reads and writes.
    struct PickFields {
        std::string title;
        std::string firstAction;
        std::string filledStep;
        std::optional<kit::UUID> taskID;
        friend bool operator==(const PickFields&, const PickFields&) = default;
    };
    /// The fields after picking `suggestion`: a step replaces the first action; without one, the strip
    /// takes back only the step it filled itself; the task and the title follow the suggestion.
    static PickFields picked(PickFields fields, const tessavin::StartSuggestion& suggestion);

    /// False only when the preference "startSuggestionsEnabled" holds the Boolean false.
    static bool isEnabled();
    /// A seed's text translated; the user's own texts as written.
    static std::string displayedText(const tessavin::StartSuggestion& suggestion);
    static std::string reasonText(const tessavin::StartSuggestion::Reason& reason);
    /// The title, trimmed of white space at both ends, equals the displayed text exactly.
    static bool isSelected(const std::string& title, const tessavin::StartSuggestion& suggestion);
    /// The suggestion's symbol when the symbol table knows it, else "circle.dotted".
    static std::string symbolName(const tessavin::StartSuggestion& suggestion);
    /// The frame height of the first visible window that is not a panel (sheets and popovers are
    /// not main windows either); none when there is no such window.
    static std::optional<double> mainWindowHeight(const kit::WindowRegistry& windows);
    /// Lower than 640 points gives the one-row layout.
    static bool isCompactHeight(std::optional<double> height) { return height && *height < 640; }

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
