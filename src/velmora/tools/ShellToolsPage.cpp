/*
 * Converts panel pages to and from their raw texts by searching one table, so both directions
 * agree.
 */
#include "velmora/tools/ShellToolsPage.hpp"

#include <array>
#include <utility>

namespace velmora {

namespace {

// A new page needs an entry here and a larger array size; without the entry toString() falls back
// to "list".
constexpr std::array<std::pair<ShellToolsPage, std::string_view>, 5> raws{{
    {ShellToolsPage::list, "list"},
    {ShellToolsPage::atmosphere, "atmosphere"},
    {ShellToolsPage::life, "life"},
    {ShellToolsPage::catalog, "catalog"},
    {ShellToolsPage::aurora, "aurora"},
}};

} // namespace

std::string toString(ShellToolsPage page)
{
    for (const auto& [value, raw] : raws) {
        if (value == page) {
            return std::string(raw);
        }
    }
    return "list";
}

std::optional<ShellToolsPage> parseShellToolsPage(std::string_view raw)
{
    for (const auto& [value, text] : raws) {
        if (text == raw) {
            return value;
        }
    }
    // Matching is exact, so "Life" yields no page.
    return std::nullopt;
}

} // namespace velmora
