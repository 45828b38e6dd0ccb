#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// The kind of a built-in first step. Stored by its case name.
enum class StartSuggestionCategory { write, reply, tidy, chores, body, plan, read, connect, learn };

inline constexpr std::array<StartSuggestionCategory, 9> allStartSuggestionCategories{
    StartSuggestionCategory::write,  StartSuggestionCategory::reply,   StartSuggestionCategory::tidy,
    StartSuggestionCategory::chores, StartSuggestionCategory::body,    StartSuggestionCategory::plan,
    StartSuggestionCategory::read,   StartSuggestionCategory::connect, StartSuggestionCategory::learn};

std::string_view toString(StartSuggestionCategory category);
/// Exact case name; anything else is none.
std::optional<StartSuggestionCategory> parseStartSuggestionCategory(std::string_view text);

} // namespace tessavin
