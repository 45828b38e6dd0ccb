/*
 * Works out the words and the layout for one instant of a breathing guide. Nothing is kept between
 * calls: body() gets its text from caption() and adds only fonts, spacing and accessibility data.
 * caption() turns the date into elapsed seconds, asks the shared guide for the half of the breath,
 * and lets stillness override both the settling words and the phase.
 */
#include "velmora/protection/BreathingCaption.hpp"

#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/world/BreathingGuide.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <cmath>

namespace velmora {
namespace {

// In seconds from the epoch; used by the immersive presentation only.
constexpr double settlingSeconds = 8;

// Drops the fraction, so 4.9 gives 4. NaN and infinity give 0, because casting them to an integer
// is undefined.
long long wholeSeconds(double seconds)
{
    return std::isfinite(seconds) ? static_cast<long long>(std::trunc(seconds)) : 0;
}

} // namespace

BreathingCaption::Content BreathingCaption::caption(kit::Date date, bool systemReduceMotion) const
{
    const double since = date.timeIntervalSince(epoch);
    // A date before the epoch counts as the start: 3 s early gives since = -3 and elapsed = 0.
    const double elapsed = std::isfinite(since) && since > 0 ? since : 0.0;
    const auto state = tessavin::BreathingGuide::state(elapsed, inhaleSeconds, exhaleSeconds);
    if (isStill(systemReduceMotion)) {
        return {L10n::text("按自己的节奏呼吸"), L10n::text("不必跟上。也可以闭眼，或离开屏幕。"),
                L10n::text("静态呼吸提示，不测量呼吸。可以按自己的节奏。")};
    }
    Content content;
    // At exactly 8 s the comparison fails and the phase words take over.
    if (presentation == Presentation::immersive && elapsed < settlingSeconds) {
        content.title = L10n::text("放松肩膀，让呼吸自然发生");
        content.detail = L10n::text("极光会陪着你慢慢起伏，不必跟上。");
    } else {
        content.title = L10n::text(state.phase == tessavin::BreathingPhase::inhale ? "缓缓吸气" : "慢慢呼气");
        content.detail = L10n::format("{0} 秒吸气 · {1} 秒呼气 · 不必跟上", wholeSeconds(inhaleSeconds),
                                      wholeSeconds(exhaleSeconds));
    }
    // Quotes the title, so it has to follow both branches above.
    content.accessibilityLabel =
        L10n::format("视觉呼吸引导，不测量呼吸。{0}；可以按自己的节奏。", content.title);
    return content;
}

kit::View BreathingCaption::body(kit::Date date, bool systemReduceMotion) const
{
    using namespace kit;
    const Content content = caption(date, systemReduceMotion);
    const bool immersive = presentation == Presentation::immersive;
    const auto alignment = immersive ? TextAlignment::center : TextAlignment::leading;
    return VStack(immersive ? HAlign::center : HAlign::leading, immersive ? 12 : 7,
                  {Text(content.title)
                       .font(Font::system(immersive ? 25 : 16, FontWeight::light))
                       .tracking(immersive ? 2 : 3)
                       .foregroundColor(DazirTheme::paper()),
                   Text(content.detail)
                       .font(Font::system(immersive ? 12 : 11))
                       .foregroundColor(DazirTheme::paper().opacity(0.62))})
        .multilineTextAlignment(alignment)
        .accessibilityLabel(content.accessibilityLabel)
        .accessibilityIdentifier("breathingCaption");
}

} // namespace velmora
