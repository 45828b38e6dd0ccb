#include "kit/foundation/UnicodeText.hpp"

#include <gtest/gtest.h>

namespace {

TEST(UnicodeText, LowercasedWithTheFullMapping)
{
    const std::vector<std::pair<std::string, std::string>> rows{
        {"", ""},
        {"Drink A Glass", "drink a glass"},
        {"ÀÉÎ ΣΑΣ", "àéî σας"}, // final sigma in context
        {"İ", "i\u0307"},       // grows from one code point to two
        {"喝一杯水", "喝一杯水"},
        {"A\xff"
         "B",
         "a\uFFFD"
         "b"}, // an ill-formed byte becomes U+FFFD; nothing else is lost
    };
    for (const auto& [text, lower] : rows)
        EXPECT_EQ(kit::lowercased(text), lower) << text;
}

TEST(UnicodeText, AsciiLowercasesAsTheFullMappingDoes)
{
    // Every ASCII character, alone and beside a non-ASCII one, so that both ways of lowercasing are compared.
    std::string ascii;
    std::string expected;
    for (int c = 0; c < 0x80; ++c) {
        ascii.push_back(static_cast<char>(c));
        expected.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    EXPECT_EQ(kit::lowercased(ascii), expected);
    EXPECT_EQ(kit::lowercased(ascii + "É"), expected + "é");
    EXPECT_EQ(kit::lowercased("É" + ascii), "é" + expected);
}

TEST(UnicodeText, TrimsWhiteSpaceAndPunctuationAtTheEndsOnly)
{
    const std::vector<std::pair<std::string, std::string>> rows{
        {"", ""},
        {" \t\n...", ""},
        {"  “Hello, world!”\u3000", "Hello, world"},
        {"——写报告。", "写报告"},
        {"(a) b", "a) b"},
        {"+5 $", "+5 $"},          // math and currency symbols are not punctuation
        {"\xff.", "\xff"},         // ill-formed bytes stop the trimming and stay
        {".\xe4\xb8", "\xe4\xb8"}, // a truncated sequence at the end too
    };
    for (const auto& [text, trimmed] : rows)
        EXPECT_EQ(kit::trimmedOfWhiteSpaceAndPunctuation(text), trimmed) << text;
}

} // namespace
