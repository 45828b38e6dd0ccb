/*
 * Converts the scope to and from its stored name through one shared table, so both directions
 * agree on the spelling.
 */
#include "tessavin/world/EyeDimScope.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
// The texts must keep the order of `allEyeDimScopes`.
constexpr enumerations::Table<EyeDimScope, 3> eyeDimScopeNames{allEyeDimScopes,
                                                               {"off", "rest", "restAndWork"}};
} // namespace

std::string_view toString(EyeDimScope value)
{
    return eyeDimScopeNames.text(value);
}
std::optional<EyeDimScope> parseEyeDimScope(std::string_view text)
{
    return eyeDimScopeNames.parse(text);
}

} // namespace tessavin
