/*
 * Converts an entry's kind to its text and back through one table.
 */
#include "tessavin/collection/CollectionEntry.hpp"

#include "tessavin/ecosystem/EnumTexts.hpp"

namespace tessavin {
namespace {
// Indexed by the enum's value, so the order must follow Kind: visitor is 1 and gives "visitor".
constexpr std::array<std::string_view, 4> kindNames{"life", "visitor", "keepsake", "journey"};
} // namespace

std::string_view toString(CollectionEntry::Kind kind)
{
    return kindNames[static_cast<std::size_t>(kind)];
}

std::optional<CollectionEntry::Kind> parseCollectionEntryKind(std::string_view text)
{
    return enumCaseNamed<CollectionEntry::Kind>(kindNames, text);
}

} // namespace tessavin
