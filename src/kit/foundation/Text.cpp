/*
 * Counts, cuts, decodes and trims UTF-8 text with ICU. forEachGrapheme walks the thread's break
 * iterator over the text and hands byte ranges to a visitor; graphemeCount and graphemes both
 * build on it and fall back to single code points when it returns false. unicodeScalars and
 * trimmed need no iterator and decode the bytes directly.
 */
#include "kit/foundation/Text.hpp"

#include <algorithm>
#include <climits>
#include <memory>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace kit {

namespace {

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// One character break iterator per thread: opening one loads rules, which costs far more than a count.
UBreakIterator* characterIterator()
{
    // The initialiser runs once per thread. If opening fails, the null pointer stays for the life
    // of that thread, and its callers use the code point fallback from then on.
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* opened = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        return std::unique_ptr<UBreakIterator, BreakIteratorCloser>(U_SUCCESS(status) ? opened : nullptr);
    }();
    return iterator.get();
}

bool isIcuWhiteSpace(UChar32 c)
{
    // The decoding macros report ill-formed bytes as a negative value, so these must be ruled out
    // before the property look-up.
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

std::size_t countCodePoints(std::string_view utf8)
{
    std::size_t count = 0;
    int32_t i = 0;
    auto length = static_cast<int32_t>(utf8.size());
    while (i < length) {
        UChar32 c;
        // Moves i past one code point or one ill-formed sequence, at least one byte, so the loop
        // ends.
        U8_NEXT(utf8.data(), i, length, c);
        ++count;
    }
    return count;
}

// Calls `visit(begin, end)` with the byte range of each grapheme cluster; false when ICU could not walk it.
template <class Visit> bool forEachGrapheme(std::string_view utf8, Visit visit)
{
    UBreakIterator* iterator = characterIterator();
    // The walk uses int32_t byte offsets, which cannot address a longer text.
    if (iterator == nullptr || utf8.size() > static_cast<std::size_t>(INT32_MAX)) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    if (U_FAILURE(status)) {
        return false;
    }
    ubrk_setUText(iterator, text, &status);
    const bool walked = U_SUCCESS(status);
    if (walked) {
        // Each boundary ends one cluster and begins the next. For "e", U+0301 and "x" (1 + 2 + 1
        // bytes) the boundaries are 0, 3, 4 and the visitor gets (0, 3) and (3, 4).
        int32_t begin = ubrk_first(iterator);
        for (int32_t end = ubrk_next(iterator); end != UBRK_DONE; end = ubrk_next(iterator)) {
            visit(static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
            begin = end;
        }
    }
    // Detach the iterator from the text before the text goes away.
    UErrorCode ignored = U_ZERO_ERROR;
    // The iterator outlives this call and would otherwise keep referring to the caller's bytes.
    // The empty literal lives as long as the program, so it can stay attached.
    UText* empty = utext_openUTF8(nullptr, "", 0, &ignored);
    ubrk_setUText(iterator, empty, &ignored);
    utext_close(text);
    utext_close(empty);
    return walked;
}

} // namespace

std::size_t graphemeCount(std::string_view utf8)
{
    if (utf8.empty()) {
        return 0;
    }
    std::size_t count = 0;
    if (!forEachGrapheme(utf8, [&count](std::size_t, std::size_t) { ++count; })) {
        return countCodePoints(utf8.substr(0, std::min<std::size_t>(utf8.size(), INT32_MAX)));
    }
    return count;
}

std::vector<std::string_view> graphemes(std::string_view utf8)
{
    std::vector<std::string_view> pieces;
    if (utf8.empty()) {
        return pieces;
    }
    const bool walked = forEachGrapheme(
        utf8, [&](std::size_t begin, std::size_t end) { pieces.push_back(utf8.substr(begin, end - begin)); });
    if (!walked) {
        // Without ICU's rules every code point (or ill-formed byte run) stands alone.
        pieces.clear();
        auto length = static_cast<int32_t>(std::min<std::size_t>(utf8.size(), INT32_MAX));
        int32_t i = 0;
        while (i < length) {
            const int32_t start = i;
            UChar32 c;
            U8_NEXT(utf8.data(), i, length, c);
            pieces.push_back(
                utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return pieces;
}

std::u32string unicodeScalars(std::string_view utf8)
{
    std::u32string result;
    auto length = static_cast<int32_t>(std::min<std::size_t>(utf8.size(), INT32_MAX));
    // The byte length is an upper bound, as every code point takes at least one byte.
    result.reserve(static_cast<std::size_t>(length));
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(utf8.data(), i, length, c);
        result.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return result;
}

std::string trimmed(std::string_view utf8)
{
    auto length = static_cast<int32_t>(std::min<std::size_t>(utf8.size(), INT32_MAX));
    int32_t start = 0;
    while (start < length) {
        // Decoding moves a copy, so start passes a code point only once that is known to be white
        // space. For " é " (bytes 0 to 3) start stops at 1 and end at 3, leaving the two bytes of
        // é.
        int32_t next = start;
        UChar32 c;
        U8_NEXT(utf8.data(), next, length, c);
        if (!isIcuWhiteSpace(c)) {
            break;
        }
        start = next;
    }
    int32_t end = length;
    // start is the lower limit of the backward walk. A text of nothing but white space has start
    // equal to end here and gives an empty string.
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(utf8.data(), start, previous, c);
        if (!isIcuWhiteSpace(c)) {
            break;
        }
        end = previous;
    }
    return std::string(utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

} // namespace kit
