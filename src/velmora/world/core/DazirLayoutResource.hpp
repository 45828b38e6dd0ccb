#pragma once

#include "kit/foundation/Outcome.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::DazirLayoutResource {

using ResourceURL =
    std::function<std::optional<std::filesystem::path>(std::string_view name, std::string_view extension)>;

/// Finds, reads, decodes and checks one of the world's authored layouts (`Layout::resourceName`, a JSON
/// table that `Layout::Table::decode` reads and `Layout::make` checks): the layout, or why there is none.
template <class Layout> kit::Outcome<Layout> load(const ResourceURL& resourceURL)
{
    const std::string name = std::string(Layout::resourceName) + ".json";
    const std::optional<std::filesystem::path> file = resourceURL(Layout::resourceName, "json");
    if (!file) {
        return kit::Outcome<Layout>::failure(name + " not found");
    }
    try {
        std::optional<Layout> layout = Layout::make(Layout::Table::decode(DazirFileBytes(*file).readAll()));
        if (!layout) {
            return kit::Outcome<Layout>::failure(name + " breaks the layout's rules");
        }
        return std::move(*layout);
    } catch (const std::exception& error) {
        return kit::Outcome<Layout>::failure(name + ": " + error.what());
    }
}

} // namespace velmora::DazirLayoutResource
