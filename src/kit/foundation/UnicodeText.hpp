#pragma once

#include <string>
#include <string_view>

namespace kit {

// Unicode folding used when texts typed by the user are compared with built-in texts.

// The text with Unicode's default full lowercase mapping (locale-independent: "İ" becomes "i̇",
// "ẞ" becomes "ß"). Ill-formed UTF-8 byte runs become U+FFFD.
std::string lowercased(std::string_view utf8);

// The text without leading and trailing characters that are white space (the White_Space property)
// or punctuation (general categories Pc, Pd, Ps, Pe, Pi, Pf, Po). Ill-formed bytes stop the trimming
// and are kept as they are.
std::string trimmedOfWhiteSpaceAndPunctuation(std::string_view utf8);

} // namespace kit
