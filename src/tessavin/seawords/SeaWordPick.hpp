#pragma once

#include "tessavin/seawords/SeaWord.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tessavin {

/// A line chosen for display, with its text and attribution already in the display language. Never stored.
struct SeaWordPick {
    SeaWord word;
    SeaWordMoment moment = SeaWordMoment::ambient;
    std::string text;
    std::optional<std::string> source;

    static SeaWordPick of(const SeaWord& word, SeaWordMoment moment, std::string_view languageCode)
    {
        return {word, moment, word.text(languageCode), word.sourceText(languageCode)};
    }

    friend bool operator==(const SeaWordPick&, const SeaWordPick&) = default;
};

} // namespace tessavin
