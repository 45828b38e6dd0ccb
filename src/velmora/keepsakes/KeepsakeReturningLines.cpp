/*
 * Chooses between the consent offer, a line on the active round's keepsake, and nothing. content()
 * asks the controller about the offer first and looks up a record only when there is none to make,
 * so the two never appear together. body() turns the same result into a view, with an empty one
 * for none.
 */
#include "velmora/keepsakes/KeepsakeReturningLines.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/keepsakes/KeepsakeGoSeeButton.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

using namespace kit;

std::optional<View> KeepsakeReturningLines::content() const
{
    const bool offers = keepsakes->offersChoice(snapshot);
    std::optional<tessavin::KeepsakeRecord> record;
    if (!offers) {
        const tessavin::WorkSessionRecord* active = snapshot.activeWorkSession();
        // With no active work session the controller is asked with nullopt instead of an id.
        record = keepsakes->record(active ? std::optional<kit::UUID>(active->id) : std::nullopt);
        // A record that is not to be shown counts as none, which leaves the column empty below.
        if (record && !record->isShown()) {
            record.reset();
        }
    }
    std::vector<View> column;
    if (offers) {
        // The handlers capture the shared controller, not this struct, so they stay valid after it
        // is gone.
        const auto controller = keepsakes;
        column.push_back(Text(L10n::text("要让 Tripo 把这一轮做成信物吗？只会发送你写下的这句话。"))
                             .font(Font::system(12))
                             .foregroundColor(DazirTheme::paper())
                             .lineSpacing(3)
                             .fixedSize(false, true));
        // Both answers go through setEnabled(), so declining also reaches the controller, as
        // false.
        column.push_back(HStack(VAlign::center, 16,
                                {Button(L10n::text("开启"), [controller] { controller->setEnabled(true); })
                                     .foregroundColor(DazirTheme::sea())
                                     .accessibilityIdentifier("keepsakeOfferAccept"),
                                 Button(L10n::text("先不用"), [controller] { controller->setEnabled(false); })
                                     .foregroundColor(DazirTheme::muted())
                                     .accessibilityIdentifier("keepsakeOfferDecline")})
                             .buttonStyle(PlainButtonStyle())
                             .font(Font::system(12)));
    } else if (record && record->state != tessavin::KeepsakeState::failed) {
        // Failed records were ruled out by the branch condition, so a shown record that is not
        // pending gets the arrival text.
        const bool pending = record->state == tessavin::KeepsakeState::pending;
        const auto controller = keepsakes;
        const kit::UUID id = record->id;
        column.push_back(HStack(VAlign::center, 10,
                                {pending ? Label(L10n::text("这一轮的信物正在海上漂来…"), "water.waves")
                                         : Label(L10n::text("信物到了，在家岛的小湾"), "shippingbox"),
                                 KeepsakeGoSeeButton{[controller, id] { controller->showKeepsake(id); }}}));
    }
    // Empty when no offer is due and the record is absent, not shown or failed.
    if (column.empty()) {
        return std::nullopt;
    }
    return VStack(HAlign::leading, 8, std::move(column))
        .font(Font::system(12))
        .foregroundColor(DazirTheme::muted())
        .accessibilityElement(AccessibilityChildren::contain);
}

View KeepsakeReturningLines::body() const
{
    if (auto shown = content()) {
        return *shown;
    }
    return EmptyView();
}

} // namespace velmora
