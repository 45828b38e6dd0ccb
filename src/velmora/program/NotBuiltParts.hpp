#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// The one table of what the program does not have yet: a main-window slot (by its field name in
/// `DashboardSlots`) or a subsystem, with the reason in a user's words. The program leaves exactly these
/// slots empty and offers no command that would open one; the README says the same.
namespace NotBuiltParts {

struct Entry {
    std::string name;
    std::string reason;
};

const std::vector<Entry>& entries();
/// Whether `name` (a slot or a subsystem) is absent from the table.
bool isBuilt(std::string_view name);

} // namespace NotBuiltParts

} // namespace velmora
