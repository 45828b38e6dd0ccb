/*
 * Gives each measurement context a stored name and a Chinese display label from one table, and
 * parses the name back.
 */
#include "tessavin/headband/PhysiologyContext.hpp"

#include <array>

namespace tessavin {
namespace {

struct ContextEntry {
    PhysiologyContext value;
    std::string_view name;
    std::string_view label;
};

// Kept in enum order because toString and label index by number; a swapped row would make them
// disagree with parsing, which reads the row's own value.
constexpr std::array<ContextEntry, 2> contextEntries{{
    {PhysiologyContext::eyesOpenWork, "eyesOpenWork", "睁眼工作"},
    {PhysiologyContext::eyesClosedRecovery, "eyesClosedRecovery", "闭眼恢复"},
}};

} // namespace

std::string_view toString(PhysiologyContext value)
{
    return contextEntries[static_cast<std::size_t>(value)].name;
}

std::optional<PhysiologyContext> parsePhysiologyContext(std::string_view text)
{
    for (const auto& entry : contextEntries) {
        if (entry.name == text)
            return entry.value;
    }
    return std::nullopt;
}

std::string_view label(PhysiologyContext value)
{
    return contextEntries[static_cast<std::size_t>(value)].label;
}

} // namespace tessavin
