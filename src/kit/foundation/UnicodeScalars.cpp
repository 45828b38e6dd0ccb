/*
 * Converts between UTF-8 and UTF-32 and classifies single code points with ICU's property data.
 * Decoding and grapheme splitting are passed on to the shared text functions, while encoding is
 * done here.
 */
#include "kit/foundation/UnicodeScalars.hpp"

#include "kit/foundation/Text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace kit::unicode {

std::u32string decodeUtf8(std::string_view utf8)
{
    return unicodeScalars(utf8);
}

std::string encodeUtf8(std::u32string_view scalars)
{
    std::string out;
    out.reserve(scalars.size());
    for (char32_t scalar : scalars) {
        // Replacing these values first matters because U8_APPEND reports them as errors, and the
        // scalar would then be dropped. For example, 0xD800 comes out as the three bytes EF BF BD.
        if (scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) {
            scalar = 0xFFFD;
        }
        char buffer[4];
        int32_t length = 0;
        UBool failed = false;
        U8_APPEND(buffer, length, 4, static_cast<UChar32>(scalar), failed);
        if (!failed) {
            out.append(buffer, static_cast<std::size_t>(length));
        }
    }
    return out;
}

bool isLetterOrNumber(char32_t scalar)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool isWhiteSpace(char32_t scalar)
{
    return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_WHITE_SPACE);
}

bool isLineBreak(char32_t scalar)
{
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

std::vector<std::string_view> graphemeClusters(std::string_view utf8)
{
    return graphemes(utf8);
}

} // namespace kit::unicode
