#pragma once

#include <string>
#include <string_view>
#include <vector>

// Unicode scalar-level questions that the keepsake texts ask (letters, numbers, white space, graphemes),
// answered by ICU so callers above the foundation never include it.
namespace kit::unicode {

// The scalars of UTF-8 text; every maximal ill-formed byte run becomes one U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);
// UTF-8 of scalars; a value that is no scalar (a surrogate, above U+10FFFF) is written as U+FFFD.
std::string encodeUtf8(std::u32string_view scalars);

// General category L* or N* (what a person calls a letter or a number, ideographs and all digits included).
bool isLetterOrNumber(char32_t scalar);
// The White_Space property (spaces of every width, tabs, line feeds, line and paragraph separators …).
bool isWhiteSpace(char32_t scalar);
// Line breaks: LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
bool isLineBreak(char32_t scalar);

// The extended grapheme clusters of the text, in order, as views into it (what a person counts as
// characters). Ill-formed bytes never crash: they fall into clusters of their own.
std::vector<std::string_view> graphemeClusters(std::string_view utf8);

} // namespace kit::unicode
