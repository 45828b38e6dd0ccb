/*
 * Converts input policies to and from their stored strings through one table, whose names must
 * keep the order of allWorldInputPolicies or choices already stored change meaning.
 */
#include "tessavin/world/WorldInputPolicy.hpp"

#include "tessavin/records/Enumerations.hpp"

namespace tessavin {
namespace {
constexpr enumerations::Table<WorldInputPolicy, 4> table{allWorldInputPolicies,
                                                         {"natural", "eeg", "body", "automatic"}};
} // namespace

std::string_view toString(WorldInputPolicy policy)
{
    return table.text(policy);
}
std::optional<WorldInputPolicy> parseWorldInputPolicy(std::string_view text)
{
    return table.parse(text);
}

} // namespace tessavin
