/*
 * Compares the hasher's digests with fixed expected values, then checks that feeding a text in
 * pieces, in one call or as a byte vector gives the same result.
 */
#include "kit/foundation/Sha256.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using kit::Sha256;

TEST(Sha256, KnownVectors)
{
    struct Case {
        std::string input;
        const char* hex;
    };
    // The last input passes its length because a plain C string would end at the zero byte. The
    // third is 56 bytes long, which leaves too little of a 64-byte block for the padding and
    // length, so a second block is needed.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string("\0\xff", 2), "06eb7d6a69ee19e5fbdf749018d3d2abfa04bcbd1365db312eb86dc7169389b8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sha256::hexDigest(c.input), c.hex) << c.input.substr(0, 20);
    }
}

TEST(Sha256, PiecesGiveTheSameDigestAndTheHasherStartsOver)
{
    const std::string text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    Sha256 hasher;
    // 56 bytes in steps of 7 make eight updates.
    for (std::size_t i = 0; i < text.size(); i += 7) {
        hasher.update(std::string_view(text).substr(i, 7));
    }
    EXPECT_EQ(Sha256::hex(hasher.finish()), Sha256::hexDigest(text));
    // After finish the hasher is empty again.
    EXPECT_EQ(Sha256::hex(hasher.finish()), Sha256::hexDigest(""));

    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(Sha256::hash(bytes), Sha256::hash(text));
}

} // namespace
