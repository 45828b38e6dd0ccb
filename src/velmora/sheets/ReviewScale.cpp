/*
 * Shows an optional whole-number rating as a slider with a value label and a button that clears
 * it. The two static functions convert between the stored value and the slider's position, and
 * body joins them into the binding the slider uses.
 */
#include "velmora/sheets/ReviewScale.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

double ReviewScale::sliderPosition(std::optional<std::int64_t> value)
{
    // A stored value outside the scale is brought to its nearest end, so 12 stands at 10 and -3 at
    // 0.
    return value ? static_cast<double>(std::clamp<std::int64_t>(*value, 0, 10)) : 5.0;
}

std::int64_t ReviewScale::recordedValue(double position)
{
    // NaN would pass through the clamp, and casting it to an integer is undefined, so every
    // non-finite position records the middle instead. Finite ones are rounded and then clamped:
    // 7.4 gives 7, 7.5 gives 8 and 12 gives 10.
    if (!std::isfinite(position))
        return 5;
    return static_cast<std::int64_t>(std::clamp(std::round(position), 0.0, 10.0));
}

kit::View ReviewScale::body() const
{
    using namespace kit;
    const std::optional<std::int64_t> current = value.get();
    const auto binding = value;
    View valueLabel = current ? Text(std::to_string(*current) + " / 10").foregroundColor(DazirTheme::sea())
                              : Text(L10n::text("未评")).foregroundColor(DazirTheme::muted());
    std::vector<View> head{Text(title).font(Font::system(13, FontWeight::medium)), Spacer()};
    // An unset rating has nothing to take away, so the clearing button exists only beside a set
    // one.
    if (current) {
        head.push_back(
            Button(Text(L10n::text("不记录")).font(Font::system(11)).foregroundColor(DazirTheme::muted()),
                   [binding] { binding.set(std::nullopt); })
                .buttonStyle(PlainButtonStyle()));
    }
    head.push_back(
        valueLabel.font(Font::system(12, FontWeight::regular, FontDesign::rounded)).monospacedDigit());
    SliderOptions wholeSteps;
    wholeSteps.maximum = 10;
    wholeSteps.step = 1;
    // Reading an unset rating gives 5 without storing it; a number is recorded only when the
    // slider writes a position.
    const Binding<double> position{[binding] { return sliderPosition(binding.get()); },
                                   [binding](double p) { binding.set(recordedValue(p)); }};
    return VStack(HAlign::center, 8,
                  {HStack(VAlign::center, std::nullopt, head),
                   Slider(position, wholeSteps)
                       .accessibilityLabel(title)
                       .tint(current ? DazirTheme::sea() : DazirTheme::muted())
                       .opacity(current ? 1.0 : 0.55),
                   HStack({Text(low), Spacer(), Text(high)})
                       .font(Font::system(11))
                       .foregroundColor(DazirTheme::muted())})
        .foregroundColor(DazirTheme::paper());
}

} // namespace velmora
