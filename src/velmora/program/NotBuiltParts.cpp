/*
 * Decides whether a part is built by searching a fixed table of absent ones.
 */
#include "velmora/program/NotBuiltParts.hpp"

#include <algorithm>

namespace velmora {

const std::vector<NotBuiltParts::Entry>& NotBuiltParts::entries()
{
    static const std::vector<Entry> table{};
    return table;
}

bool NotBuiltParts::isBuilt(std::string_view name)
{
    const auto& table = entries();
    // With the table empty this is true for every name, even a misspelt one.
    return std::none_of(table.begin(), table.end(),
                        [name](const Entry& entry) { return entry.name == name; });
}

} // namespace velmora
