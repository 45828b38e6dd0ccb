/*
 * Converts render power tiers to text and back through one table. Its names must stay in the order
 * of `allRenderPowerTiers`, since the two lists are matched by position.
 */
#include "tessavin/world/RenderPowerBudget.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
constexpr enumerations::Table<RenderPowerBudget::Tier, 6> renderPowerTierNames{
    allRenderPowerTiers, {"interactive", "ambient", "working", "rest", "away", "hidden"}};
} // namespace

std::string_view toString(RenderPowerBudget::Tier tier)
{
    return renderPowerTierNames.text(tier);
}
std::optional<RenderPowerBudget::Tier> parseRenderPowerTier(std::string_view text)
{
    return renderPowerTierNames.parse(text);
}

} // namespace tessavin
