#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// The pages of the tools panel; the raw texts name them to the acceptance harness.
enum class ShellToolsPage { list, atmosphere, life, catalog, aurora };

std::string toString(ShellToolsPage page);
std::optional<ShellToolsPage> parseShellToolsPage(std::string_view raw);

} // namespace velmora
