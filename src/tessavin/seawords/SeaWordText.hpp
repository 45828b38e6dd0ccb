#pragma once

#include "kit/foundation/Json.hpp"

#include <string>
#include <string_view>

namespace tessavin {

/// A pair of texts, one for each display language.
struct SeaWordText {
    std::string zh;
    std::string en;

    /// English when the language code, lowercased, begins with "en"; Chinese for every other code.
    static bool isEnglish(std::string_view languageCode);
    const std::string& text(std::string_view languageCode) const { return isEnglish(languageCode) ? en : zh; }

    friend bool operator==(const SeaWordText&, const SeaWordText&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::SeaWordText> {
    static Json encode(const tessavin::SeaWordText& value);
    static tessavin::SeaWordText decode(const Json& value, const std::string& path);
};
