#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Text measured the way a person counts characters: extended grapheme clusters (ICU), so "é" written as
// e + combining accent, a flag or a family emoji each count as one.
// Ill-formed UTF-8 never crashes: each maximal ill-formed byte run counts as one U+FFFD, i.e. one cluster.
std::size_t graphemeCount(std::string_view utf8);

// The text cut into its user-perceived characters (extended grapheme clusters), in order; each piece views
// `utf8`, which must outlive the result. Joined back together the pieces give the text unchanged.
std::vector<std::string_view> graphemes(std::string_view utf8);

// The Unicode scalars of the text; each maximal ill-formed byte run becomes one U+FFFD.
std::u32string unicodeScalars(std::string_view utf8);

// The text without leading and trailing Unicode white space (the White_Space property: spaces of every width,
// tabs, line and paragraph separators, line feeds, carriage returns, U+0085 …).
// Ill-formed bytes are not white space: they stop the trimming and are kept as they are.
std::string trimmed(std::string_view utf8);

} // namespace kit
