/*
 * Turns the model's ranked suggestions into cards or chips and writes a picked one back into the
 * host's bindings. body() asks the model for suggestions, gives each card an action that runs
 * picked() over the current field values, stores the four results and then calls onPick. The
 * opening time, the step last filled and the layout choice are component state, so they outlast
 * one evaluation of the body. Which card is selected is not stored: it follows from comparing the
 * title with the same displayed text that a pick writes there.
 */
#include "velmora/dashboard/StartSuggestionStrip.hpp"

#include "kit/foundation/Text.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Symbols.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/dashboard/StartSuggestionCard.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <limits>

namespace velmora {

using namespace kit;
using tessavin::StartSuggestion;

namespace {

constexpr double gridSpacing = 10;

View gridCell(View card)
{
    // Both cells of a row get the same open-ended bounds, so neither column claims more width than
    // the other, and narrow content stays at the leading edge.
    return card.frame(FrameBounds{.minWidth = 10,
                                  .maxWidth = std::numeric_limits<double>::infinity(),
                                  .alignment = Alignment::leading()});
}

// Two equally wide flexible columns, filled row by row.
View twoColumnGrid(std::vector<View> cards)
{
    std::vector<View> rows;
    for (std::size_t i = 0; i < cards.size(); i += 2) {
        // An odd count leaves the last card without a partner: with 3 cards, i = 2 finds no
        // cards[3], and an empty spacer takes that cell. Without it the last card would have the
        // whole row to itself.
        View second = i + 1 < cards.size() ? cards[i + 1] : Spacer(0);
        rows.push_back(HStack(VAlign::top, gridSpacing, {gridCell(cards[i]), gridCell(second)}));
    }
    return VStack(HAlign::leading, gridSpacing, rows);
}

std::vector<std::string> idsOf(const std::vector<StartSuggestion>& suggestions)
{
    std::vector<std::string> ids;
    for (const auto& s : suggestions) {
        ids.push_back(s.id);
    }
    return ids;
}

} // namespace

StartSuggestionStrip::PickFields StartSuggestionStrip::picked(PickFields fields,
                                                              const StartSuggestion& suggestion)
{
    // A missing step and an empty one are treated alike from here on.
    const std::string step = suggestion.firstStep.value_or(std::string{});
    if (!step.empty()) {
        fields.firstAction = step;
    } else if (fields.firstAction == fields.filledStep) {
        // The field still holds exactly what the strip put there, so nothing the user wrote is
        // lost. If the strip filled "Open draft" and the user made it "Open draft two", the texts
        // differ and the edit stays. Before any step was filled, filledStep is empty and matches
        // only an empty field, so clearing changes nothing.
        fields.firstAction.clear();
    }
    // Stored even when empty: after a pick without a step, no text left in the field can later be
    // mistaken for one the strip filled.
    fields.filledStep = step;
    // Overwritten even when the suggestion has no task, so the link of an earlier pick does not
    // stay behind under a new title.
    fields.taskID = suggestion.taskID;
    fields.title = displayedText(suggestion);
    return fields;
}

bool StartSuggestionStrip::isEnabled()
{
    // Compared with false instead of tested for true, so a preference that was never set leaves
    // the strip on.
    return L10n::defaults().boolValue("startSuggestionsEnabled") != false;
}

std::string StartSuggestionStrip::displayedText(const StartSuggestion& suggestion)
{
    return suggestion.source == StartSuggestion::Source::seed ? L10n::text(suggestion.text) : suggestion.text;
}

std::string StartSuggestionStrip::reasonText(const StartSuggestion::Reason& reason)
{
    // A label that comes with minutes is a pattern with a place for the number; any other label is
    // looked up as it stands.
    if (const auto minutes = reason.minutes()) {
        return L10n::format(reason.label(), *minutes);
    }
    return L10n::text(reason.label());
}

bool StartSuggestionStrip::isSelected(const std::string& title, const StartSuggestion& suggestion)
{
    // Typing the same words by hand therefore marks the card too, and editing the title takes the
    // mark away.
    return kit::trimmed(title) == displayedText(suggestion);
}

std::string StartSuggestionStrip::symbolName(const StartSuggestion& suggestion)
{
    return Symbols::exists(suggestion.symbol) ? suggestion.symbol : "circle.dotted";
}

std::optional<double> StartSuggestionStrip::mainWindowHeight(const WindowRegistry& windows)
{
    for (const Window* window : windows.all()) {
        if (window->kind() == WindowKind::window && window->isVisible()) {
            return window->frame().height;
        }
    }
    return std::nullopt;
}

View StartSuggestionStrip::body() const
{
    // The builder and the actions made in it hold this copy and not `this`, so they do not depend
    // on how long the strip object itself lives.
    const StartSuggestionStrip self = *this;
    return Component("StartSuggestionStrip", [self](ViewContext& ctx) -> View {
        // The hour the ranking uses is the one at which the strip first showed.
        const auto openedAt = ctx.state<double>(
            "openedAt", (self.wallClock ? self.wallClock->now() : kit::SystemWallClock().now()).seconds);
        // The link between one pick and the next: picked() needs it to tell the strip's own step
        // from the user's text.
        const auto filledStep = ctx.state<std::string>("filledStep", {});
        const auto compact = ctx.state<bool>("compact", false);
        if (!isEnabled()) {
            return EmptyView();
        }
        const auto suggestions = self.model->startSuggestions(self.minutes, kit::Date{openedAt.get()});
        if (suggestions.empty()) {
            return EmptyView();
        }
        const std::string title = self.title.get();
        std::vector<View> cards;
        for (std::size_t rank = 0; rank < suggestions.size(); ++rank) {
            const StartSuggestion& s = suggestions[rank];
            // The suggestion is copied because the list belongs to this evaluation only. The
            // bindings are read when the card is clicked, not when it is built, so text typed in
            // between counts.
            auto pick = [self, filledStep, s] {
                const auto after = picked(
                    {self.title.get(), self.firstAction.get(), filledStep.get(), self.taskID.get()}, s);
                self.firstAction.set(after.firstAction);
                filledStep.set(after.filledStep);
                self.taskID.set(after.taskID);
                self.title.set(after.title);
                // Called last, so the host finds all the fields already filled.
                if (self.onPick) {
                    self.onPick();
                }
            };
            // A card's identity follows the suggestion's id, so it stays the same card when its
            // rank changes. The accessibility identifier follows the place instead: the first card
            // is always startSuggestion.0.
            cards.push_back(
                View(StartSuggestionCard{s, displayedText(s), isSelected(title, s), compact.get(), pick})
                    // A card of fixed size may show a long task of the user's only in part.
                    .elisionAllowed()
                    .id(s.id)
                    .accessibilityIdentifier("startSuggestion." + std::to_string(rank)));
        }
        // The one row is as high as its chips wherever it stands, and shows no bar of its own. Its chips
        // run on past its width on purpose: the row is swiped through.
        View list = compact.get() ? ScrollView(HStack(VAlign::center, 8, cards), Axis::horizontal)
                                        .scrollIndicators(ScrollIndicatorVisibility::hidden)
                                        .sidewaysScrollIntended()
                                        .fixedSize(false, true)
                                  : twoColumnGrid(cards);
        // Either setting alone is enough to stop the motion. The animation below is tied to the
        // ordered ids, so it answers to a change in which suggestions show or in their order, not
        // to a new selection.
        const bool still = self.model->reducedMotion.get() || ctx.environment().reduceMotion;
        const auto heightOf = self.layoutWindowHeight;
        // The window height is read on appearing, not at each evaluation. Until then `compact` is
        // false and the grid is laid out; a height of 639 then switches to the chips, while 640 or
        // no height keeps the grid.
        return VStack(HAlign::leading, 10,
                      {HStack(VAlign::center, 6,
                              {SymbolImage("sparkles")
                                   .font(Font::system(10))
                                   .foregroundColor(DazirTheme::sea().opacity(0.8)),
                               Text(L10n::text("点一件，就能开始"))
                                   .font(Font::system(12))
                                   .foregroundColor(DazirTheme::muted())}),
                       list})
            .animation(still ? std::nullopt : std::optional<Animation>(Animation::easeOut(0.28)),
                       idsOf(suggestions))
            .id(L10n::resolvedLanguage())
            .onAppear(
                [compact, heightOf] { compact.set(isCompactHeight(heightOf ? heightOf() : std::nullopt)); });
    });
}

} // namespace velmora
