/*
 * Maps categories to their stored names and back through one table, so both directions agree.
 */
#include "tessavin/suggestions/StartSuggestionCategory.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
// Pairs by position with allStartSuggestionCategories: "write" belongs to the first entry, "learn"
// to the last. Reordering only one list would attach names to the wrong categories.
constexpr enumerations::Table<StartSuggestionCategory, 9> startSuggestionCategoryNames{
    allStartSuggestionCategories,
    {"write", "reply", "tidy", "chores", "body", "plan", "read", "connect", "learn"}};
} // namespace

std::string_view toString(StartSuggestionCategory category)
{
    return startSuggestionCategoryNames.text(category);
}
std::optional<StartSuggestionCategory> parseStartSuggestionCategory(std::string_view text)
{
    return startSuggestionCategoryNames.parse(text);
}

} // namespace tessavin
