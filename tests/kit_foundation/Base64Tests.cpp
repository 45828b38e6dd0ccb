/*
 * Checks Base64 in both directions, including padding and non-text bytes, and that malformed text
 * yields no value.
 */
#include "kit/foundation/Base64.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Base64, EncodesTheStandardVectorsAndDecodesThemBack)
{
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(kit::base64Encode(bytes), text);
        EXPECT_EQ(kit::base64Decode(text), bytes) << text;
    }
}

TEST(Base64, RefusesMalformedText)
{
    // Zh== and Zm9= have valid characters and padding but non-zero leftover bits: h is 33, binary
    // 100001, whose low four bits must be zero.
    for (const char* text :
         {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm 9", "Zh==", "Zm9=", "=Zm9", "Zg==Zg==", "Zm9v!A==", "Zm-v"}) {
        EXPECT_FALSE(kit::base64Decode(text)) << text;
    }
}

} // namespace
