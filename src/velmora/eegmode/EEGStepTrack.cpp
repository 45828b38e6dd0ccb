/*
 * Draws the row of steps from one status. current() reduces the status to an index, mark()
 * compares each step with it, and view() chooses markers, lines and label styles from the two, so
 * they can't disagree about the position.
 */
#include "velmora/eegmode/EEGStepTrack.hpp"

#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/eegmode/EEGModePalette.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <array>
#include <string_view>

namespace velmora {

int EEGStepTrack::current() const
{
    if (status.state.kind == tessavin::EEGModeState::Kind::off) {
        // Lies below every step index, so with the mode off mark() gives ahead for each step and
        // no line is coloured.
        return -1;
    }
    return static_cast<int>(status.step());
}

// With the third step current, index 2, steps 0 and 1 are done and step 3 is ahead.
EEGStepTrack::Mark EEGStepTrack::mark(int step) const
{
    const int now = current();
    return step < now ? Mark::done : step == now ? Mark::current : Mark::ahead;
}

kit::View EEGStepTrack::view() const
{
    // Indexed by the step's number, so the order here has to follow the enum's values, and a
    // further step needs a further label.
    static constexpr std::array<std::string_view, 4> labels{"连接", "佩戴", "基线", "世界响应"};
    const kit::Color tint = EEGModePalette::tint(status);
    std::vector<kit::View> row;
    for (const tessavin::EEGModeStep step : tessavin::allEEGModeSteps) {
        const int i = static_cast<int>(step);
        // Each line belongs to the step it leads to, so the first step has none. With index 2
        // current, the lines into 1 and 2 are coloured and the one into 3 is plain.
        if (i > 0) {
            row.push_back(kit::Shape::rectangle()
                              .fill(current() >= i ? kit::Paint(DazirTheme::sea().opacity(0.7))
                                                   : kit::Paint(DazirTheme::line()))
                              .frame(std::nullopt, 1.5)
                              .padding(kit::EdgeInsets{0, 0, 15, 0}));
        }
        kit::View marker;
        switch (mark(i)) {
        case Mark::current:
            marker = kit::ZStack({kit::Shape::circle().stroke(tint.opacity(0.5), 3).frame(15, 15),
                                  kit::Shape::circle().fill(tint).frame(9, 9)});
            break;
        case Mark::done:
            marker = kit::Shape::circle().fill(DazirTheme::sea().opacity(0.85)).frame(9, 9);
            break;
        case Mark::ahead:
            marker = kit::Shape::circle().stroke(DazirTheme::muted().opacity(0.6), 1.2).frame(9, 9);
            break;
        }
        const bool isCurrent = mark(i) == Mark::current;
        row.push_back(kit::VStack(
            kit::HAlign::center, 5,
            {marker.frame(16, 16), kit::Text(L10n::text(labels[static_cast<std::size_t>(i)]))
                                       .font(kit::Font::system(10, isCurrent ? kit::FontWeight::semibold
                                                                             : kit::FontWeight::regular))
                                       .foregroundColor(isCurrent ? DazirTheme::paper() : DazirTheme::muted())
                                       .fixedSize()}));
    }
    return kit::HStack(kit::VAlign::center, 0, std::move(row));
}

} // namespace velmora
