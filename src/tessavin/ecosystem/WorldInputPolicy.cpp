/*
 * Converts input policies to their stored texts and back through one shared table.
 */
#include "tessavin/ecosystem/WorldInputPolicy.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
// Texts pair with allWorldInputPolicies by position, so reordering either list alone would change
// what stored texts mean.
constexpr enumerations::Table<WorldInputPolicy, 4> worldInputPolicyNames{
    allWorldInputPolicies, {"natural", "eeg", "body", "automatic"}};
} // namespace

std::string_view toString(WorldInputPolicy policy)
{
    return worldInputPolicyNames.text(policy);
}
std::optional<WorldInputPolicy> parseWorldInputPolicy(std::string_view text)
{
    return worldInputPolicyNames.parse(text);
}

} // namespace tessavin
