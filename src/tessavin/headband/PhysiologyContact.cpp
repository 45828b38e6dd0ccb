/*
 * Gives each contact state a stored name and a Chinese display label from one table; only the name
 * can be parsed back.
 */
#include "tessavin/headband/PhysiologyContact.hpp"

#include <array>

namespace tessavin {
namespace {

struct ContactEntry {
    PhysiologyContact value;
    std::string_view name;
    std::string_view label;
};

// Rows must stay in the enum's order, since toString and label index by the enumerator's number. A
// new state needs its row at the same position.
constexpr std::array<ContactEntry, 4> contactEntries{{
    {PhysiologyContact::good, "good", "接触良好"},
    {PhysiologyContact::fair, "fair", "接触一般"},
    {PhysiologyContact::poor, "poor", "接触差"},
    {PhysiologyContact::unknown, "unknown", "接触未知"},
}};

} // namespace

std::string_view toString(PhysiologyContact value)
{
    return contactEntries[static_cast<std::size_t>(value)].name;
}

std::optional<PhysiologyContact> parsePhysiologyContact(std::string_view text)
{
    for (const auto& entry : contactEntries) {
        if (entry.name == text)
            return entry.value;
    }
    return std::nullopt;
}

std::string_view label(PhysiologyContact value)
{
    return contactEntries[static_cast<std::size_t>(value)].label;
}

} // namespace tessavin
