#include "kit/foundation/Text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Text, GraphemeClustersCountAsOneCharacterEach)
{
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"此刻，只做这一件", 8},
        {"e\xCC\x81", 1},                        // e + combining acute
        {"\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3", 1}, // a flag: two regional indicators
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
         1},                                     // family, joined by ZWJ
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1}, // thumbs up + skin tone
        {"\r\n", 1},
        {"a\nb", 3},
        // Ill-formed UTF-8: each maximal ill-formed run counts as one replacement character.
        {"\xFF\xFE", 2},
        {"a\xE4\xB8", 2}, // a truncated three-byte sequence
        {"\xC0\xAF", 2},  // an overlong form
        {std::string("a\0b", 3), 3},
    };
    for (const auto& [text, count] : cases) {
        EXPECT_EQ(kit::graphemeCount(text), count) << text;
    }
}

TEST(Text, TrimsUnicodeWhiteSpaceAndNewlinesOnly)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"   ", ""},
        {" \t\n\r\v\f写一句话 \n", "写一句话"},
        {"\xE3\x80\x80全角空格\xE3\x80\x80", "全角空格"}, // U+3000 ideographic space
        {"\xC2\xA0no-break\xC2\x85", "no-break"},         // U+00A0 and U+0085
        {"\xE2\x80\xA8line\xE2\x80\xA9", "line"},         // line and paragraph separators
        {"inner  space", "inner  space"},
        {"\xE2\x80\x8Bzero width\xE2\x80\x8B",
         "\xE2\x80\x8Bzero width\xE2\x80\x8B"}, // U+200B is not white space
        {" \xFF bad \xFE ", "\xFF bad \xFE"},   // ill-formed bytes are kept and stop the trim
        {"\xE4\xB8 ", "\xE4\xB8"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(kit::trimmed(text), expected) << text;
    }
}

} // namespace
