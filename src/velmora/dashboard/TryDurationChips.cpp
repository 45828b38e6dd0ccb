/*
 * Builds a labelled row of small buttons that write a short length into the host's minutes. body()
 * takes the lengths from tryLengths() and makes one chip for each. No selection is stored: each
 * chip compares the shared binding with its own length, so a change made elsewhere moves the
 * highlight as well.
 */
#include "velmora/dashboard/TryDurationChips.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmora {

using namespace kit;

std::vector<double> TryDurationChips::tryLengths() const
{
    std::vector<double> shown;
    for (const double length : std::array<double, 2>{1, 3}) {
        // Keeps one length from being offered twice: with regular lengths of 3 and 25, only 1 is
        // left to show.
        if (std::find(regular.begin(), regular.end(), length) == regular.end()) {
            shown.push_back(length);
        }
    }
    return shown;
}

View TryDurationChips::chip(double length) const
{
    const auto bound = minutes;
    // Exact comparison of doubles works here because a click stores this very value.
    const bool selected = bound.get() == length;
    // Both try lengths are whole numbers, so the conversion loses nothing and gives "3" in the
    // text and "tryDuration3" as the identifier, without decimals.
    const auto whole = static_cast<std::int64_t>(length);
    const Shape capsule = Shape::capsule();
    View label = Text(L10n::format("{0} 分钟", whole))
                     .font(Font::system(12, selected ? FontWeight::medium : FontWeight::regular))
                     .foregroundColor(selected ? DazirTheme::ink() : DazirTheme::paper())
                     .padding(EdgeInsets{5, 12, 5, 12})
                     .background(capsule.fill(selected ? DazirTheme::sand() : Color::white(0.045)))
                     .overlay(capsule.strokeBorder(selected ? Color::clear() : DazirTheme::line(), 1));
    View button = Button(label, [bound, length] { bound.set(length); })
                      .buttonStyle(PlainButtonStyle())
                      .accessibilityLabel(L10n::format("试玩 {0} 分钟", whole))
                      .accessibilityIdentifier("tryDuration" + std::to_string(whole));
    // The trait tells assistive technology what sighted users see from the fill and the font
    // weight.
    return selected ? button.accessibilityAddTraits(AccessibilityTrait::selected) : button;
}

View TryDurationChips::body() const
{
    std::vector<View> row{Text(L10n::text("试玩"))
                              .font(Font::system(11, FontWeight::medium))
                              .tracking(1)
                              .foregroundColor(DazirTheme::sand())};
    for (const double length : tryLengths()) {
        row.push_back(chip(length));
    }
    return HStack(VAlign::center, 8, row);
}

} // namespace velmora
