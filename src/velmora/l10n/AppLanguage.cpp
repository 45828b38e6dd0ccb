/*
 * Turns the language choice into its stored text and back, and reduces it to a language to show.
 * parseAppLanguage() compares with toString(), so both directions share one spelling.
 */
#include "velmora/l10n/AppLanguage.hpp"

#include <cctype>

namespace velmora {

std::string_view toString(AppLanguage language)
{
    switch (language) {
    case AppLanguage::system:
        return "system";
    case AppLanguage::chinese:
        return "zh-Hans";
    case AppLanguage::english:
        return "en";
    }
    return "system";
}

std::optional<AppLanguage> parseAppLanguage(std::string_view text)
{
    for (AppLanguage language : allAppLanguages) {
        if (toString(language) == text) {
            return language;
        }
    }
    return std::nullopt;
}

std::string resolved(AppLanguage language, const std::vector<std::string>& preferredLanguages)
{
    switch (language) {
    case AppLanguage::chinese:
        return "zh-Hans";
    case AppLanguage::english:
        return "en";
    case AppLanguage::system:
        break;
    }
    if (preferredLanguages.empty()) {
        return "en";
    }
    // Only the first entry counts: "fr" before "zh-CN" gives "en".
    const std::string& first = preferredLanguages.front();
    // The size check guards both indexes, and the casts keep non-ASCII bytes from reaching
    // std::tolower as negative values.
    bool chinese = first.size() >= 2 && std::tolower(static_cast<unsigned char>(first[0])) == 'z' &&
                   std::tolower(static_cast<unsigned char>(first[1])) == 'h';
    return chinese ? "zh-Hans" : "en";
}

} // namespace velmora
