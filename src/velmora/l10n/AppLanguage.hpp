#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The user's choice of interface language, stored by its raw text. Listed in picker order.
enum class AppLanguage { system, chinese, english };

inline constexpr std::array<AppLanguage, 3> allAppLanguages = {AppLanguage::system, AppLanguage::chinese,
                                                               AppLanguage::english};

// "system", "zh-Hans", "en".
std::string_view toString(AppLanguage language);
// The raw texts above; anything else is nullopt.
std::optional<AppLanguage> parseAppLanguage(std::string_view text);

// The language texts are shown in: "zh-Hans" or "en". The system choice follows the first preferred
// language (Chinese when it begins with "zh" in any letter case) and is English when there is none.
std::string resolved(AppLanguage language, const std::vector<std::string>& preferredLanguages);

} // namespace velmora
