/*
 * Scans C++ source text and returns the string literals that hold Chinese, each with the line it
 * starts on. chineseLiterals() is a small hand-written lexer: a single position and line counter
 * move through the text, and its helper lambdas advance them while decoding a literal. Decoded
 * pieces are first gathered and joined, and containsChinese() filters them at the end. Escaped
 * code points pass through appendUtf8(), so an escaped character and one typed directly compare
 * equal.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A string literal of C++ source that holds Chinese text, as the program sees it: escapes decoded and
// adjacent literals joined.
struct SourceLiteral {
    std::string text;
    // Counted from 1; for joined literals it is the line of the first piece.
    int line = 0;
};

// Writes one code point as one to four UTF-8 bytes. U+00B7, for example, takes the second branch:
// 0xC0 | 2 and 0x80 | 0x37 give C2 B7. The value is not checked for surrogates or for the Unicode
// upper limit.
inline void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Han ideographs (with the extensions and compatibility block), CJK punctuation and full-width forms.
inline bool containsChinese(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t c = lead;
        std::size_t length = 1;
        // The length checks keep a sequence cut off at the end of the text from being read past
        // it; its lead byte then counts as a single byte, below every range tested.
        if (lead >= 0xF0 && i + 3 < text.size()) {
            c = (lead & 0x07u) << 18 | (text[i + 1] & 0x3Fu) << 12 | (text[i + 2] & 0x3Fu) << 6 |
                (text[i + 3] & 0x3Fu);
            length = 4;
        } else if (lead >= 0xE0 && i + 2 < text.size()) {
            // For example E4 B8 AD gives 0x4000 | 0xE00 | 0x2D = U+4E2D, which is inside the
            // ideograph range.
            c = (lead & 0x0Fu) << 12 | (text[i + 1] & 0x3Fu) << 6 | (text[i + 2] & 0x3Fu);
            length = 3;
        } else if (lead >= 0xC0 && i + 1 < text.size()) {
            // Two-byte sequences end at U+07FF, below the first range, so they are stepped over
            // without being decoded.
            length = 2;
        }
        if ((c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
            (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF)) {
            return true;
        }
        i += length;
    }
    return false;
}

// Every string literal of a C++ source file that holds Chinese text. Comments, character literals and digit
// separators are skipped; raw strings are read as written; "a" "b" counts as one literal "ab".
inline std::vector<SourceLiteral> chineseLiterals(std::string_view source)
{
    std::vector<SourceLiteral> literals;
    std::vector<SourceLiteral> all;
    // Stays true across blanks, line breaks and comments, which may stand between adjacent
    // literals; any other token clears it.
    bool lastWasString = false;
    int line = 1;
    std::size_t i = 0;
    auto isIdentifier = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    // Reads up to count hex digits and returns how many it found, so the caller can advance by
    // that amount. It stops early at a non-digit or at the end of the source.
    auto hex = [&](std::size_t from, std::size_t count, std::uint32_t& value) {
        value = 0;
        std::size_t n = 0;
        for (; n < count && from + n < source.size(); ++n) {
            char c = source[from + n];
            int digit = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
            if (digit < 0) {
                break;
            }
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return n;
    };
    auto addString = [&](std::string text, int at) {
        if (lastWasString && !all.empty()) {
            all.back().text += text;
        } else {
            all.push_back({std::move(text), at});
        }
        lastWasString = true;
    };
    // A quoted literal starting at the quote; returns its decoded text and moves i past it.
    auto readQuoted = [&](char quote) {
        std::string text;
        ++i;
        while (i < source.size() && source[i] != quote) {
            char c = source[i];
            if (c == '\n') {
                // The newline has to be counted here because the final ++i steps over it, out of
                // the main loop's sight.
                ++line; // an unterminated literal: stop at the line's end
                break;
            }
            if (c != '\\' || i + 1 >= source.size()) {
                text += c;
                ++i;
                continue;
            }
            char e = source[i + 1];
            i += 2;
            switch (e) {
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case 'r':
                text += '\r';
                break;
            case '0':
                text += '\0';
                break;
            case 'a':
                text += '\a';
                break;
            case 'b':
                text += '\b';
                break;
            case 'f':
                text += '\f';
                break;
            case 'v':
                text += '\v';
                break;
            case '\n':
                ++line;
                break; // line continuation
            case 'x': {
                std::uint32_t value = 0;
                i += hex(i, 2, value);
                text += static_cast<char>(value);
                break;
            }
            case 'u':
            case 'U': {
                std::uint32_t value = 0;
                i += hex(i, e == 'u' ? 4 : 8, value);
                appendUtf8(text, value);
                break;
            }
            default:
                text += e;
                break; // \\ \" \' \?
            }
        }
        // Steps over the closing quote. On unterminated input i may land one past the end, which
        // the main loop's i < size test still handles.
        ++i;
        return text;
    };
    while (i < source.size()) {
        char c = source[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (source.substr(i, 2) == "//") {
            while (i < source.size() && source[i] != '\n') {
                ++i;
            }
        } else if (source.substr(i, 2) == "/*") {
            std::size_t end = source.find("*/", i + 2);
            end = end == std::string_view::npos ? source.size() : end + 2;
            for (std::size_t k = i; k < end; ++k) {
                line += source[k] == '\n';
            }
            i = end;
        } else if (c == '"') {
            // The line is saved first because readQuoted() advances it when the literal spans
            // lines.
            int at = line;
            addString(readQuoted('"'), at);
        } else if (c == '\'') {
            readQuoted('\'');
            lastWasString = false;
        } else if (isIdentifier(c)) {
            std::size_t start = i;
            // Only a word that begins with a digit may contain apostrophes. In 524'288 the
            // apostrophe would otherwise open a character literal and swallow the code after it,
            // while in L'x' it must end the word.
            while (i < source.size() &&
                   (isIdentifier(source[i]) || (source[i] == '\'' && c >= '0' && c <= '9'))) {
                ++i; // a number keeps its digit separators
            }
            std::string_view word = source.substr(start, i - start);
            bool prefix = word == "u8" || word == "u" || word == "U" || word == "L";
            bool rawPrefix = word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
            if (i < source.size() && source[i] == '"' && rawPrefix) {
                std::size_t open = source.find('(', i);
                std::string delimiter(source.substr(i + 1, open - i - 1));
                // The delimiter is part of the closing mark: in R"x(a)b)x" the search is for )x",
                // so the inner parenthesis stays in the text.
                std::string close = ")" + delimiter + "\"";
                std::size_t end = source.find(close, open);
                end = end == std::string_view::npos ? source.size() : end;
                int at = line;
                std::string text(source.substr(open + 1, end - open - 1));
                for (char k : text) {
                    line += k == '\n';
                }
                // A raw string without its closing mark runs to the end of the source, and the
                // clamp keeps i from going beyond it.
                i = std::min(source.size(), end + close.size());
                addString(std::move(text), at);
            } else if (i < source.size() && source[i] == '"' && prefix) {
                int at = line;
                addString(readQuoted('"'), at);
            } else if (i < source.size() && source[i] == '\'' && prefix) {
                readQuoted('\'');
                lastWasString = false;
            } else {
                // A prefix directly before a quote does not reach this branch, so "a" u8"b" is
                // still joined.
                lastWasString = false;
            }
        } else {
            lastWasString = false;
            ++i;
        }
    }
    // Filtering waits until the joining is done, so a literal whose Chinese appears in a later
    // piece is returned whole, with its first line.
    for (auto& literal : all) {
        if (containsChinese(literal.text)) {
            literals.push_back(std::move(literal));
        }
    }
    return literals;
}

} // namespace testing_support
