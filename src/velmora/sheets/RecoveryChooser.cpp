/*
 * Lays out the rest activities as selectable chips and supplies the guidance sentence for an
 * activity id. The row and the grid are both built from choices() by way of chip, and body lets
 * the available width decide between them. Pressing a chip writes its id into the binding, and a
 * chip counts as selected when the binding reads back that id.
 */
#include "velmora/sheets/RecoveryChooser.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <limits>

namespace velmora {

// Built anew on each call, so the labels are looked up again each time. The ids are matched by
// text in recoveryDescription and must stay the same in both places.
std::vector<RecoveryChooser::Choice> RecoveryChooser::choices()
{
    return {{"walk", L10n::text("走一走"), "figure.walk"},
            {"water", L10n::text("喝水"), "drop"},
            {"lookAway", L10n::text("看远处"), "sun.horizon"},
            {"breathe", L10n::text("呼吸"), "wind"},
            {"quiet", L10n::text("安静待着"), "water.waves"}};
}

std::string recoveryDescription(const std::string& activityID)
{
    if (activityID == "walk")
        return L10n::text("离开椅子，走几步。让身体先于思绪换个地方。");
    if (activityID == "water")
        return L10n::text("慢慢喝一点水，松开肩膀。现在不需要做更多。");
    if (activityID == "lookAway")
        return L10n::text("把视线从屏幕移开。看看窗外，看看远一点的地方。");
    if (activityID == "breathe")
        return L10n::text("按自己的节奏自然呼吸。跟不上动画也没关系。");
    // "quiet" has no branch of its own: it ends here together with unknown and empty ids.
    return L10n::text("什么也不安排。就让这一小段时间，安静地过去。");
}

kit::View RecoveryChooser::chip(const Choice& choice) const
{
    using namespace kit;
    const bool selected = selection.get() == choice.id;
    const Shape box = Shape::roundedRectangle(10, CornerStyle::continuous);
    const Color tint = selected ? DazirTheme::sea() : DazirTheme::muted();
    // Selection shows in the icon, the font weight and the outline width as well as in the colour,
    // so it does not rest on colour alone.
    View label =
        Label(choice.label, selected ? "checkmark" : choice.systemImage)
            .font(Font::system(12, selected ? FontWeight::semibold : FontWeight::regular))
            .foregroundColor(tint)
            .padding(EdgeInsets{10, 11, 10, 11})
            .background(box.fill(selected ? DazirTheme::sea().opacity(0.1) : Color::white().opacity(0.025)))
            .clipShape(box)
            .overlay(selected ? box.stroke(DazirTheme::sea().opacity(0.6), 1.5)
                              : box.stroke(DazirTheme::line(), 1))
            .fixedSize(true, false);
    // The action needs its own copies: `choice` refers into a list that the calling layout
    // function discards when it returns.
    auto binding = selection;
    const std::string id = choice.id;
    View button = Button(label, [binding, id] { binding.set(id); })
                      .buttonStyle(PlainButtonStyle())
                      .accessibilityLabel(choice.label)
                      .accessibilityIdentifier("recovery-" + choice.id);
    return selected ? button.accessibilityAddTraits(AccessibilityTrait::selected) : button;
}

kit::View RecoveryChooser::singleRow() const
{
    std::vector<kit::View> chips;
    for (const auto& choice : choices())
        chips.push_back(chip(choice));
    return kit::HStack(kit::VAlign::center, 8, chips)
        .fixedSize(true, false)
        .accessibilityIdentifier("recoveryChooserRow");
}

kit::View RecoveryChooser::twoColumnGrid() const
{
    using namespace kit;
    const auto all = choices();
    std::vector<View> rows;
    // Takes the choices in pairs: five of them give the rows 0 and 1, 2 and 3, and 4 alone.
    for (std::size_t i = 0; i < all.size(); i += 2) {
        // Both cells of a row have the same bounds with no upper limit on width, so neither column
        // is favoured over the other.
        const auto cell = [&](std::size_t at) {
            return chip(all[at]).frame(FrameBounds{.minWidth = 10,
                                                   .maxWidth = std::numeric_limits<double>::infinity(),
                                                   .alignment = Alignment::leading()});
        };
        // In the last row i is 4 and i + 1 is 5, which is past the end, so a spacer of height 0
        // takes the second cell and keeps the lone chip in its column.
        rows.push_back(HStack(VAlign::center, 8,
                              {cell(i), i + 1 < all.size() ? cell(i + 1) : Spacer().frame(std::nullopt, 0)}));
    }
    return VStack(HAlign::leading, 8, rows).accessibilityIdentifier("recoveryChooserGrid");
}

// The single row is listed first and so is preferred; the grid is the fallback when the row is too
// wide.
kit::View RecoveryChooser::body() const
{
    // Only the width decides the arrangement: the chooser always takes the height of the one it shows.
    return kit::ViewThatFits(kit::Axis::horizontal, {singleRow(), twoColumnGrid()})
        .fixedSize(false, true)
        .accessibilityIdentifier("recoveryChooser");
}

} // namespace velmora
