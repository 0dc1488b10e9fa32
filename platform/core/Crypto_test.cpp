/*
 * Checks the ciphers, digests and hex helpers against fixed answers made elsewhere, then against
 * their own inverse, then with input that must be refused. The AES tests share one iv and vary the
 * key, the length or a single bad argument. A Result is asserted ok before its value is read, so a
 * failure ends that test with the error text instead of reading a value that is not there. The
 * tests keep no state between them and can run in any order.
 */
#include "platform/core/Crypto.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// An owned copy of the text's bytes. The span from AsBytes only views the text and has no ==,
// while a vector can be compared with a decrypted result.
std::vector<uint8_t> Bytes(std::string_view text) {
    auto span = AsBytes(text);
    return {span.begin(), span.end()};
}

// Sixteen characters, one AES block, the only iv length the functions accept.
const std::string_view kIv = "fedcba9876543210";

// Expected cipher texts were made once with the OpenSSL command line, e.g.
//   printf '%s' "$PLAIN" | openssl enc -aes-256-cbc -K $(printf '%s' "$KEY" | xxd -p -c 64)
//       -iv $(printf '%s' "$IV" | xxd -p) | xxd -p -c 256
// (-aes-128-cbc / -aes-192-cbc for the shorter keys), with IV "fedcba9876543210".
struct AesVector {
    std::string_view key;
    std::string_view plain;
    // Lower-case digits, because the test compares this text as it stands with the output of
    // ToHexLower.
    std::string_view cipherHex;
};

// The first three rows keep the text and change the key length: 16, 24 and 32 bytes. Their 43
// bytes of text are padded to 48, hence 96 hex digits.
const AesVector kAesVectors[] = {
    {"0123456789abcdef", "The quick brown fox jumps over the lazy dog",
     "edba03fe193e35946bf5215234d3f84759e7bf360a4b89e541f541c6e84fbb9c24d652004bf731d822d7530bd3844457"},
    {"0123456789abcdefGHIJKLMN", "The quick brown fox jumps over the lazy dog",
     "a145f6ad845a56cc6e32a007697a4ca951fecf40853c0906cd94f9397fc2153d11bc9cd0ddace5bac015bb52ec91b964"},
    {"0123456789abcdef0123456789ABCDEF", "The quick brown fox jumps over the lazy dog",
     "764169843310de0fb528d1f0ace0137bd1bef30ff2a74829589bab1c37f3c9a99f219fe87cc02b5cfcc16f888c8dc650"},
    // No bytes: one whole block of padding.
    {"0123456789abcdef0123456789ABCDEF", "", "3f639090365a0fe5dc1f373eaa91052f"},
    // Exactly one block: padding adds a second.
    {"0123456789abcdef0123456789ABCDEF", "0123456789ABCDEF",
     "8fdcc17616fbf5c19d3730cc7125c8267ea53d9a81f9b73038a5c88badf9b237"},
};

// Each direction is held to the fixed cipher text on its own, since a mistake made alike in both
// would cancel out in a round trip.
TEST(AesCbc, MatchesOpenSslCommandLineBothWays) {
    for (const auto& v : kAesVectors) {
        SCOPED_TRACE(std::string(v.key) + " / '" + std::string(v.plain) + "'");
        auto cipher = AesCbcEncrypt(AsBytes(v.plain), v.key, kIv);
        ASSERT_TRUE(cipher.ok()) << cipher.error();
        EXPECT_EQ(ToHexLower(*cipher), v.cipherHex);

        auto expected = FromHex(v.cipherHex);
        ASSERT_TRUE(expected.ok());
        // Decrypts the bytes of the table, not the cipher made above, so this half does not lean
        // on AesCbcEncrypt.
        auto plain = AesCbcDecrypt(*expected, v.key, kIv);
        ASSERT_TRUE(plain.ok()) << plain.error();
        EXPECT_EQ(*plain, Bytes(v.plain));
    }
}

TEST(AesCbc, RoundTripsEveryKeySizeAndLength) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 300; ++i)
        data.push_back(static_cast<uint8_t>(i * 7));
    for (std::string_view key :
         {"kkkkkkkkkkkkkkkk", "kkkkkkkkkkkkkkkkkkkkkkkk", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"}) {
        // The lengths sit on both sides of a block boundary, where the amount of padding changes;
        // each takes a prefix of the same data.
        for (size_t length : {0u, 1u, 15u, 16u, 17u, 300u}) {
            SCOPED_TRACE(std::to_string(key.size()) + "-byte key, " + std::to_string(length) + " bytes");
            std::span<const uint8_t> plain(data.data(), length);
            auto cipher = AesCbcEncrypt(plain, key, kIv);
            ASSERT_TRUE(cipher.ok()) << cipher.error();
            // Padding adds 1 to 16 bytes, so whole blocks gain one more: 15 gives 16, 16 gives 32,
            // 300 gives 304.
            EXPECT_EQ(cipher->size(), (length / 16 + 1) * 16);
            auto back = AesCbcDecrypt(*cipher, key, kIv);
            ASSERT_TRUE(back.ok()) << back.error();
            EXPECT_EQ(*back, std::vector<uint8_t>(plain.begin(), plain.end()));
        }
    }
}

TEST(AesCbc, KeyAndIvBytesAreUsedRaw) {
    // A key with a zero byte and high bytes must not be cut short or re-encoded.
    std::string key("\0\x01\xff\x80xxxxxxxxxxxx", 16);
    // The explicit length keeps the leading zero byte, at which a plain literal would end as an
    // empty string. The keys differ only in the fourth byte, 0x80 against 0x81, so cutting at the
    // zero or replacing high bytes would make them equal.
    std::string otherKey("\0\x01\xff\x81xxxxxxxxxxxx", 16);
    auto a = AesCbcEncrypt(AsBytes("same text"), key, kIv);
    auto b = AesCbcEncrypt(AsBytes("same text"), otherKey, kIv);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(*a, *b);
}

TEST(AesCbc, BadArgumentsAreReportedFailures) {
    const std::string_view key = "0123456789abcdef";
    // One whole block, so the decrypt rows with a bad key or iv are not refused for their length
    // instead.
    auto block = Bytes("0123456789abcdef");
    struct Case {
        // Names the row in the failure trace.
        const char* what;
        bool decrypt;
        std::vector<uint8_t> input;
        std::string_view key;
        std::string_view iv;
    };
    const Case cases[] = {
        {"15-byte key", false, block, "0123456789abcde", kIv},
        {"33-byte key", false, block, "0123456789abcdef0123456789abcdefX", kIv},
        {"empty key", true, block, "", kIv},
        {"15-byte iv", false, block, key, "fedcba987654321"},
        {"17-byte iv", true, block, key, "fedcba98765432100"},
        {"cipher not whole blocks", true, Bytes("0123456789abcdef0"), key, kIv},
        {"empty cipher", true, {}, key, kIv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = c.decrypt ? AesCbcDecrypt(c.input, c.key, c.iv) : AesCbcEncrypt(c.input, c.key, c.iv);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error().empty());
    }
}

TEST(AesCbc, WrongKeyFailsOnPadding) {
    // The text has 23 bytes, so its last block ends in nine bytes of padding. The two keys differ
    // only in the case of the last letter. The outcome is fixed for these inputs, but another
    // wrong key could pass the padding check by chance, so a change of text or key may need a new
    // choice.
    auto cipher = AesCbcEncrypt(AsBytes("a secret of some length"), "0123456789abcdef", kIv);
    ASSERT_TRUE(cipher.ok());
    auto r = AesCbcDecrypt(*cipher, "0123456789abcdeF", kIv);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("padding"), std::string::npos) << r.error();
    // The failure leaves nothing behind: the right key still works afterwards.
    auto good = AesCbcDecrypt(*cipher, "0123456789abcdef", kIv);
    ASSERT_TRUE(good.ok()) << good.error();
    EXPECT_EQ(*good, Bytes("a secret of some length"));
}

TEST(Md5, KnownDigests) {
    EXPECT_EQ(Md5Hex(std::string_view()), "d41d8cd98f00b204e9800998ecf8427e");
    // A default span and a default string_view both hold a null pointer with length zero, which
    // both overloads must take as no bytes.
    EXPECT_EQ(Md5Hex(std::span<const uint8_t>()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    // The raw digest must have the byte order of the hex text: 0x90 is its first pair and 0x72 its
    // last.
    auto raw = Md5("abc");
    EXPECT_EQ(raw[0], 0x90);
    EXPECT_EQ(raw[15], 0x72);
}

TEST(Crc32, KnownValues) {
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32(std::string_view()), 0u);
    EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    // The same digits through the span overload must give the same sum as through the text
    // overload.
    auto bytes = Bytes("123456789");
    EXPECT_EQ(Crc32(std::span<const uint8_t>(bytes)), 0xCBF43926u);
}

TEST(Hex, RoundTripAndCase) {
    // All 256 byte values, so each hex digit occurs in both halves of a pair.
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<uint8_t>(i));
    std::string hex = ToHexLower(all);
    EXPECT_EQ(hex.substr(0, 8), "00010203");
    EXPECT_EQ(hex.substr(hex.size() - 4), "feff");
    auto back = FromHex(hex);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, all);

    auto upper = FromHex("DEADbeef");
    ASSERT_TRUE(upper.ok());
    EXPECT_EQ(*upper, (std::vector<uint8_t>{0xde, 0xad, 0xbe, 0xef}));
    // Empty text is valid and means no bytes; it is not a failure.
    auto empty = FromHex("");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());
}

TEST(Hex, RefusesMalformedText) {
    // Odd lengths, a bad character in either half of a pair, and forms a number parser might
    // accept, such as "0x00" and "+1". The last row needs its explicit length to hold a zero
    // character.
    const std::string_view cases[] = {
        "a", "abc", "0g", "g0", "0x00", " 00", "00 ", "+1", std::string_view("0\0", 2)};
    for (auto bad : cases) {
        SCOPED_TRACE(std::string(bad));
        auto r = FromHex(bad);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error().empty());
    }
}

}  // namespace
}  // namespace platform
