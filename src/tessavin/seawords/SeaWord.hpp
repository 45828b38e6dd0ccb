#pragma once

#include "tessavin/seawords/SeaWordEnumerations.hpp"
#include "tessavin/seawords/SeaWordText.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessavin {

/// One line of the sea words, in both languages.
struct SeaWord {
    std::string id;
    std::string zh;
    std::string en;
    SeaWordOrigin origin = SeaWordOrigin::original;
    std::vector<SeaWordMoment> moments;
    /// The attribution of a quoted line; only on public-domain lines.
    std::optional<SeaWordText> source;
    /// Per language key ("zh", "en"): the line's own wording or our translation; only on public-domain lines.
    std::optional<std::map<std::string, SeaWordRendering>> rendering;

    const std::string& text(std::string_view languageCode) const
    {
        return SeaWordText::isEnglish(languageCode) ? en : zh;
    }
    std::optional<std::string> sourceText(std::string_view languageCode) const;
    bool carries(SeaWordMoment moment) const;

    friend bool operator==(const SeaWord&, const SeaWord&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::SeaWord> {
    static Json encode(const tessavin::SeaWord& value);
    static tessavin::SeaWord decode(const Json& value, const std::string& path);
};
