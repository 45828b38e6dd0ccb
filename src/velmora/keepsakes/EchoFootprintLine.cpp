/*
 * Rebuilds the echo scene from the snapshot on each call and turns its summary into one muted
 * label with the number of floats and the earliest day.
 */
#include "velmora/keepsakes/EchoFootprintLine.hpp"

#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "tessavin/world/WorldEcho.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

using namespace kit;

std::optional<View> EchoFootprintLine::content() const
{
    // The same scene the world feed builds, so the count is the bay's own.
    tessavin::WorldEchoScene scene;
    scene.traces = tessavin::WorldEcho::traces(snapshot);
    scene.todayKey = snapshot.dayKey;
    scene.bottle = tessavin::WorldEcho::bottle(snapshot);
    const tessavin::WorldEchoSummary summary = tessavin::WorldEcho::summary(scene);
    // The label needs both values; this check is also what allows earliestDayKey to be
    // dereferenced below.
    if (summary.count < 1 || !summary.earliestDayKey) {
        return std::nullopt;
    }
    return Label(L10n::format("海湾里的浮子：{0} 枚 · 最早 {1}", summary.count,
                              tessavin::WorldEcho::shortDay(*summary.earliestDayKey, scene.todayKey)),
                 "circle.circle")
        .font(Font::system(12))
        .foregroundColor(DazirTheme::muted())
        .accessibilityElement(AccessibilityChildren::combine);
}

View EchoFootprintLine::body() const
{
    // For callers that must have a View: the missing line becomes an empty view instead of
    // nothing.
    return content().value_or(EmptyView());
}

} // namespace velmora
