#include "tessavin/world/RenderPowerBudget.hpp"

#include "tessavin/records/Enumerations.hpp"

namespace tessavin {
namespace {
constexpr enumerations::Table<RenderPowerBudget::Tier, 6> table{
    allRenderPowerTiers, {"interactive", "ambient", "working", "rest", "away", "hidden"}};
} // namespace

std::string_view toString(RenderPowerBudget::Tier tier)
{
    return table.text(tier);
}
std::optional<RenderPowerBudget::Tier> parseRenderPowerTier(std::string_view text)
{
    return table.parse(text);
}

} // namespace tessavin
