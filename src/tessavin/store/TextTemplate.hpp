#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The store's user texts are whole Chinese templates with "{0}", "{1}" … so each one is a single key of
/// the translation table, and the application can render an assembled text in English piece by piece.
namespace tessavin::textTemplate {

/// Replaces each "{n}" by arguments[n]; a placeholder without an argument stays as it is.
std::string fill(std::string_view templateText, const std::vector<std::string>& arguments);

/// The texts joined with the separator between them.
std::string join(const std::vector<std::string>& texts, std::string_view separator);

} // namespace tessavin::textTemplate
