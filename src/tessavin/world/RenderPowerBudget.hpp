#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// How one ocean view may spend power: a named tier, a frame rate (0: no frames driven), the widest drawable,
/// whether to skip frames whose picture would not change, and when a hidden view gives its targets back.
struct RenderPowerBudget {
    enum class Tier { interactive, ambient, working, rest, away, hidden };

    Tier tier = Tier::ambient;
    int framesPerSecond = 24;
    int maxDrawableWidth = 1920;
    bool drawsOnlyOnChange = false;
    /// Seconds after which the view's render targets are released; none keeps them.
    std::optional<double> releasesTargetsAfter;

    friend bool operator==(const RenderPowerBudget&, const RenderPowerBudget&) = default;
};

inline constexpr std::array<RenderPowerBudget::Tier, 6> allRenderPowerTiers{
    RenderPowerBudget::Tier::interactive, RenderPowerBudget::Tier::ambient, RenderPowerBudget::Tier::working,
    RenderPowerBudget::Tier::rest,        RenderPowerBudget::Tier::away,    RenderPowerBudget::Tier::hidden};

std::string_view toString(RenderPowerBudget::Tier tier);
/// Exact raw text; anything else is none.
std::optional<RenderPowerBudget::Tier> parseRenderPowerTier(std::string_view text);

} // namespace tessavin
