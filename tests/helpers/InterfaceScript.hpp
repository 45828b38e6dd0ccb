#pragma once

// Whether a text the interface shows is written in the interface's language: no Chinese character or
// Chinese punctuation in the English interface, no English word in the Chinese one. The user's own words
// and the names the interface keeps in every language are let through. The sweep and the acceptance
// checker hold every text they read to it.
#include "kit/ui/ViewInfo.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace interface_script {

// Names written the same in both interfaces: the program, the headband and its maker's terms, the keepsake
// maker, the keys a text tells the user to press, and the pulse's unit. A word of capitals (EEG, SDK, AF7,
// WASD) or with one small letter (Hz) is a name or a unit by its look and needs no place here.
inline constexpr std::array<std::string_view, 17> namesInEveryLanguage{
    "Sorelle", "Velmora", "Muse",  "Athena", "IsGood", "SpO",  "Tripo",  "Mind", "Focus",
    "App",     "Ctrl",    "Shift", "Alt",    "Esc",    "Home", "Return", "bpm"};

// Texts either interface shows as they are: each language by its own name on its choice, and the language
// setting's title, which names itself in both languages so either reader finds it.
inline constexpr std::array<std::string_view, 3> textsInEveryLanguage{"语言 / Language", "简体中文",
                                                                      "English"};

// The code point at `i` of UTF-8 `text`, and how many bytes it takes; a byte that starts no sequence reads
// as itself.
inline std::pair<char32_t, std::size_t> codePointAt(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 1;
    if (length == 1 || i + length > text.size()) {
        return {lead, 1};
    }
    char32_t value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        value = value << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    return {value, length};
}

// Han characters, Chinese punctuation (、。「」…), the full-width forms (，：（）) and the other scripts of
// East Asia: none of them belongs in an English text.
inline bool isChineseScript(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

inline bool isLatinLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline std::string without(std::string text, std::string_view part)
{
    if (part.empty()) {
        return text;
    }
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        text.replace(at, part.size(), " ");
    }
    return text;
}

// A version written with the data it describes ("velmora-world-input-1.0.1", "muse-pipeline-1.5.0"):
// words joined by hyphens ending in a dotted number. It is the data's own id, shown the same in any
// language. `at` is where a word starts; the version's end, or `at` when none starts there.
inline std::size_t versionEnd(std::string_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && (isLatinLetter(text[end]) || (text[end] >= '0' && text[end] <= '9') ||
                                 text[end] == '-' || text[end] == '.')) {
        ++end;
    }
    const std::string_view token = text.substr(at, end - at);
    const std::size_t lastHyphen = token.rfind('-');
    if (lastHyphen == std::string_view::npos || lastHyphen + 1 >= token.size()) {
        return at;
    }
    const std::string_view number = token.substr(lastHyphen + 1);
    const bool dotted =
        number.find('.') != std::string_view::npos &&
        std::all_of(number.begin(), number.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    return dotted ? end : at;
}

// What in `text` is not written in `language` ("en…" English, anything else Chinese): the first Chinese
// character of an English text, or the first English word of a Chinese one; none when the text is the
// language's own. `ownWords` are the user's (a task, a round's title) and stand in either language.
inline std::optional<std::string> outOfLanguage(std::string_view text, std::string_view language,
                                                const std::vector<std::string>& ownWords = {})
{
    std::string rest(text);
    for (const std::string& own : ownWords) {
        rest = without(std::move(rest), own);
    }
    for (std::string_view kept : textsInEveryLanguage) {
        rest = without(std::move(rest), kept);
    }
    if (language.starts_with("en")) {
        for (std::size_t i = 0; i < rest.size();) {
            const auto [c, length] = codePointAt(rest, i);
            if (isChineseScript(c)) {
                return "Chinese \"" + rest.substr(i, length) + "\" in the English interface";
            }
            i += length;
        }
        return std::nullopt;
    }
    for (std::size_t i = 0; i < rest.size();) {
        if (!isLatinLetter(rest[i])) {
            ++i;
            continue;
        }
        if (const std::size_t version = versionEnd(rest, i); version != i) {
            i = version;
            continue;
        }
        std::size_t end = i;
        while (end < rest.size() && isLatinLetter(rest[end])) {
            ++end;
        }
        const std::string word = rest.substr(i, end - i);
        // A file's name and its extension ("session.json"), and the folders of its path
        // ("/home/ann/.local/…"), are the file's, in any language.
        const bool fileName = (end + 1 < rest.size() && rest[end] == '.' && isLatinLetter(rest[end + 1])) ||
                              (i > 0 && (rest[i - 1] == '.' || rest[i - 1] == '/')) ||
                              (end < rest.size() && rest[end] == '/');
        const auto small =
            std::count_if(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        const bool named = std::find(namesInEveryLanguage.begin(), namesInEveryLanguage.end(), word) !=
                           namesInEveryLanguage.end();
        if (small >= 2 && !named && !fileName) {
            return "English \"" + word + "\" in the Chinese interface";
        }
        i = end;
    }
    return std::nullopt;
}

// Each text of `view` out of `language`, as `"<text>": <what is out of it>`: what it draws or shows (its
// text, tooltip, prompt and value) and its name for assistive tools (its label and hint), in both
// interfaces. A control with no words of its own is named by its tooltip, never by its symbol's id
// ("xmark"), so an English word in a Chinese name is a word the listener hears out of the language.
inline std::vector<std::string> viewOutOfLanguage(const kit::ViewInfo& view, std::string_view language,
                                                  const std::vector<std::string>& ownWords = {})
{
    std::vector<std::string> out;
    for (const std::string* words :
         {&view.text, &view.help, &view.placeholder, &view.value, &view.label, &view.hint}) {
        if (const auto problem = outOfLanguage(*words, language, ownWords)) {
            out.push_back("\"" + *words + "\": " + *problem);
        }
    }
    return out;
}

} // namespace interface_script
