/*
 * Prepares typed text for comparison by lowercasing it and by trimming its ends. Lowercasing takes
 * a short path for pure ASCII and otherwise goes from UTF-8 to UTF-16 and back through ICU,
 * returning the input unchanged if a step fails. Trimming works on the UTF-8 bytes directly and
 * moves two offsets inwards.
 */
#include "kit/foundation/UnicodeText.hpp"

#include <algorithm>
#include <climits>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <vector>

namespace kit {

namespace {

bool isWhiteSpaceOrPunctuation(UChar32 c)
{
    // U8_NEXT and U8_PREV yield a negative value for ill-formed bytes, so the first test makes
    // both trimming loops stop there.
    return c >= 0 && (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) || u_ispunct(c));
}

} // namespace

std::string lowercased(std::string_view utf8)
{
    // A quarter of INT32_MAX leaves room for the lowercase buffer, three times the source plus
    // one, within ICU's int32_t lengths.
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT32_MAX / 4)) {
        return std::string(utf8);
    }
    // ASCII lowercases byte by byte to the same result, without the round trip through UTF-16.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string result(utf8);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return result;
    }
    const auto length = static_cast<int32_t>(utf8.size());
    UErrorCode status = U_ZERO_ERROR;
    // UTF-16 never needs more units than UTF-8 has bytes.
    std::vector<UChar> source(static_cast<std::size_t>(length));
    int32_t sourceLength = 0;
    u_strFromUTF8WithSub(source.data(), length, &sourceLength, utf8.data(), length, 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) {
        return std::string(utf8);
    }
    // A full lowercase mapping can grow a text (one code unit can map to up to three).
    std::vector<UChar> lower(static_cast<std::size_t>(sourceLength) * 3 + 1);
    const int32_t lowerLength = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), source.data(),
                                             sourceLength, "", &status);
    if (U_FAILURE(status)) {
        return std::string(utf8);
    }
    // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two
    // units. The surplus is cut off once the real length is known.
    std::string result(static_cast<std::size_t>(lowerLength) * 3, '\0');
    int32_t resultLength = 0;
    u_strToUTF8(result.data(), static_cast<int32_t>(result.size()), &resultLength, lower.data(), lowerLength,
                &status);
    if (U_FAILURE(status)) {
        return std::string(utf8);
    }
    result.resize(static_cast<std::size_t>(resultLength));
    return result;
}

std::string trimmedOfWhiteSpaceAndPunctuation(std::string_view utf8)
{
    if (utf8.size() > static_cast<std::size_t>(INT32_MAX)) {
        return std::string(utf8);
    }
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(utf8.data(), next, length, c);
        if (!isWhiteSpaceOrPunctuation(c)) {
            break;
        }
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        // The backward scan is bounded by begin, so text made up wholly of trimmed characters ends
        // as an empty string. For the six bytes of "Hi!" in double quotes plus a space, begin
        // stops at 1 and end at 3, leaving Hi.
        int32_t previous = end;
        UChar32 c;
        U8_PREV(utf8.data(), begin, previous, c);
        if (!isWhiteSpaceOrPunctuation(c)) {
            break;
        }
        end = previous;
    }
    return std::string(utf8.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

} // namespace kit
