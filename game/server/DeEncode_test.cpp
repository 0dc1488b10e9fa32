/*
 * Checks the ciphers and digests against fixed answers, by round trips and by their failures. The
 * AES vectors come from an independent tool, and the rotation is recomputed byte by byte here, so
 * an error made alike in both directions still shows. Failure tests read the log of the fixture's
 * engine, where each refused decipherment or empty key must leave one Info line with the common
 * prefix. EncryptString is the exception: it refuses bad sizes through its result, with nothing
 * printed.
 */
#include "game/server/DeEncode.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Base64.h"
#include "platform/testing/TestEngine.h"

namespace {

using platform::LogLevel;

// Matched as a prefix only, so the reason that follows it may change without breaking the tests.
constexpr const char* kCryptoLine = "A Cryptographic error occurred: ";
// Sixteen characters used as sixteen bytes, not as hex digits.
constexpr const char* kIv = "4f1c9a0b7e2d5h6k";

struct AesVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Made once with the command line, e.g. for a 32-byte key:
//   printf '%s' "$plain" | openssl enc -aes-256-cbc -K "$(printf %s "$key" | xxd -p)"
//       -iv "$(printf %s "$iv" | xxd -p)" -base64 -A
const AesVector kOpensslVectors[] = {
    {"0123456789abcdef", R"({"UID":"u-1","token":7})", "kpZ1hGNAjhkRaQOtIx+AR9fSzPG1N6TMQM0M8zCoRH8="},
    {"0123456789abcdef01234567", R"({"UID":"u-1","token":7})",
     "2SuZ109d8d+v7mVZkWODz2SSRhkFtl66kopOWzNpwRk="},
    {"kq3v8zx1mw5n0rt7yb2c4h6j9dplsgfa", R"({"UID":"u-1","token":7})",
     "UwIZ8ufcGacuctzImQwtbO21+e1+ODxnOZWUb89voYI="},
    {"kq3v8zx1mw5n0rt7yb2c4h6j9dplsgfa", "", "FYAewaDajAkXhqJjpuK26Q=="},
    {"kq3v8zx1mw5n0rt7yb2c4h6j9dplsgfa", "遊戲伺服器 ok", "R5GS7+CQO+Oty1rOCpClc4ceIAKCPs4sWNp907s0hD0="},
    // A whole block of plain text gains a whole block of padding.
    {"kq3v8zx1mw5n0rt7yb2c4h6j9dplsgfa", "0123456789abcdef", "2+YCFfTmcg6J6vfe9SoO2YUl2hYd/IYVUrcDQFo4bps="},
};

class DeEncodeTest : public ::testing::Test {
protected:
    // Made anew for each test, so its log starts empty and line counts can be exact.
    platform::testing::TestEngine engine;
};

TEST_F(DeEncodeTest, AesMatchesTheOpensslCommandLine) {
    for (const auto& v : kOpensslVectors) {
        SCOPED_TRACE(std::string(v.key) + " / " + v.plain);
        auto cipher = DeEncode::EncryptString(v.plain, v.key, kIv);
        ASSERT_TRUE(cipher) << cipher.error();
        EXPECT_EQ(*cipher, v.cipher);
        // Deciphers the tabled text and not the fresh result, so each direction is tested on its
        // own.
        EXPECT_EQ(DeEncode::Decrypt(v.cipher, v.key, kIv), std::optional<std::string>(v.plain));
    }
}

// The plain text is three mark bytes and eight letters, 11 bytes in one padded block; only the
// letters may come back.
TEST_F(DeEncodeTest, DecryptDropsALeadingByteOrderMark) {
    // openssl enc of "\xEF\xBB\xBFwith bom" under the 16-byte key.
    EXPECT_EQ(DeEncode::Decrypt("/hNsIQ9McoiTvMndc7LMPg==", "0123456789abcdef", kIv), "with bom");
}

TEST_F(DeEncodeTest, AesRoundTripsForEveryKeySize) {
    // The lengths lie around the 16-byte block: 15 pads to 16, 16 to 32 and 33 to 48. The last
    // text is given its length, 10, because otherwise the string would end at the NUL inside it.
    const std::vector<std::string> texts = {"",
                                            "a",
                                            std::string(15, 'x'),
                                            std::string(16, 'y'),
                                            std::string(33, 'z'),
                                            "中文與 emoji 🎮",
                                            std::string("nul\0inside", 10)};
    for (const char* key :
         {"0123456789abcdef", "0123456789abcdef01234567", "kq3v8zx1mw5n0rt7yb2c4h6j9dplsgfa"}) {
        for (const auto& text : texts) {
            auto cipher = DeEncode::EncryptString(text, key, kIv);
            ASSERT_TRUE(cipher);
            EXPECT_EQ(DeEncode::Decrypt(*cipher, key, kIv), text) << key;
        }
    }
}

TEST_F(DeEncodeTest, EncryptStringRefusesUnusableKeyOrVectorLengths) {
    struct Case {
        const char* key;
        const char* iv;
    };
    // The keys have 5, 17 and 0 bytes, each with a usable vector; the vectors have 5 and 0 bytes,
    // each with a usable key. So each case has just one reason to fail.
    for (const Case& c : {Case{"short", kIv}, Case{"0123456789abcdef0", kIv}, Case{"", kIv},
                          Case{"0123456789abcdef", "short"}, Case{"0123456789abcdef", ""}}) {
        ::testing::internal::CaptureStdout();
        auto cipher = DeEncode::EncryptString("text", c.key, c.iv);
        // The capture ends before the checks, so that their failure messages reach the real output
        // and the next pass can start its own.
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(cipher) << c.key << " / " << c.iv;
        EXPECT_FALSE(cipher.error().empty());
        // Refused before enciphering: nothing is printed.
        EXPECT_EQ(printed, "");
    }
}

TEST_F(DeEncodeTest, DecryptFailuresGiveNoTextWithTheCryptographicLine) {
    // The tabled cipher text of the 32-byte key. The first cases below change only the key or the
    // vector, so that change alone causes the failure.
    const char* good = "UwIZ8ufcGacuctzImQwtbO21+e1+ODxnOZWUb89voYI=";
    struct Case {
        const char* what;
        std::string cipher;
        std::string key;
        std::string iv;
    };
    const Case cases[] = {
        // This wrong key fails the padding check (most wrong keys do).
        {"wrong key", good, "zq3v8zx1mw5n0rt7yb2c4h6j9dplsgfa", kIv},
        {"key of unusable length", good, "kq3v8zx1", kIv},
        {"vector of unusable length", good, "kq3v8zx1mw5n0rt7yb2c4h6j9dplsgfa", "123"},
        {"not whole blocks", platform::Base64Encode(std::string_view("0123456789")), "0123456789abcdef", kIv},
        {"empty cipher text", "", "0123456789abcdef", kIv},
        {"not Base64", "not base64!", "0123456789abcdef", kIv},
    };
    for (const Case& c : cases) {
        // Drops the lines of earlier cases, so that exactly one line can be expected for this one.
        engine.Log().Clear();
        EXPECT_EQ(DeEncode::Decrypt(c.cipher, c.key, c.iv), std::nullopt) << c.what;
        // Must stop the test when it fails, since the next lines index the first entry.
        ASSERT_EQ(engine.Log().Lines().size(), 1u) << c.what;
        EXPECT_EQ(engine.Log().Lines()[0].level, LogLevel::Info);
        EXPECT_TRUE(engine.Log().Lines()[0].text.starts_with(kCryptoLine)) << engine.Log().Dump();
    }
}

TEST_F(DeEncodeTest, FastSchemeRotatesEachByteByItsKeyCharacter) {
    // 'B' = 1: byte 0 left by 1, byte 1 by 0. 'z' = 51 = 0b110011: byte 2 by 3, byte 3 by 6.
    // "ABCD" = 41 42 43 44 -> 82 42 1A 11.
    const std::vector<uint8_t> expected = {0x82, 0x42, 0x1A, 0x11};
    EXPECT_EQ(DeEncode::EncryptFast("ABCD", "Bz"), platform::Base64Encode(expected));
    // The way back rotates left by 7, 8, 5 and 2, where 8 counts as 0: 0x82 left by 7 is 0x41
    // again.
    EXPECT_EQ(DeEncode::DecryptFast(platform::Base64Encode(expected), "Bz"), "ABCD");

    // Index 0 leaves both bytes alone; a character outside the alphabet rotates both by 7.
    EXPECT_EQ(DeEncode::EncryptFast("hi", "A"), platform::Base64Encode(std::string_view("hi")));
    const std::vector<uint8_t> bySeven = {0x80, 0xC0};  // 01 -> 80, 81 -> C0
    EXPECT_EQ(DeEncode::EncryptFast("\x01\x81", "="), platform::Base64Encode(bySeven));
}

// Each key character covers two bytes, so a key of four repeats its counts after eight.
TEST_F(DeEncodeTest, FastKeyRepeatsEveryTwiceItsLength) {
    const std::string key = "q9+Z";
    const size_t n = key.size();
    for (size_t i = 0; i < 3 * n; ++i)
        EXPECT_EQ(DeEncode::GetHalfBase64(key, i), DeEncode::GetHalfBase64(key, i + 2 * n)) << i;
    EXPECT_EQ(DeEncode::GetHalfBase64(key, 2 * n + 1), DeEncode::GetHalfBase64(key, 1));

    // 'q' is 42 = 0b101010, which gives 2 and then 5. Index 8 is past the key's end and comes back
    // to 'q', so it gives 2 again.
    struct Case {
        size_t idx;
        int count;
    };
    // '9' = 61 = 0b111101: low bits 5, next bits 7; '+' = 62: 6 and 7; 'Z' = 25: 1 and 3.
    for (const Case& c : {Case{0, 42 & 7}, Case{1, (42 >> 3) & 7}, Case{2, 5}, Case{3, 7}, Case{4, 6},
                          Case{5, 7}, Case{6, 1}, Case{7, 3}, Case{8, 2}})
        EXPECT_EQ(DeEncode::GetHalfBase64(key, c.idx), c.count) << c.idx;
}

// The tabled rotation (eight bytes at a time over whole periods) must equal byte-by-byte rotation for
// every key length, period alignment and tail.
TEST_F(DeEncodeTest, FastSchemeMatchesTheRotationOfEachByte) {
    // 37 is odd, so the 203 bytes are all different modulo 256, and many lie above 0x7F.
    std::string text;
    for (int i = 0; i < 203; ++i)
        text += static_cast<char>(i * 37 + 11);
    for (const std::string key :
         {"B", "Bz", "q9+Z", "k3Y+/", "not-all=alphabet", "Qm9vdHN0cmFwS2V5MTIzNDU2Nzg5MGFiY2RlZg"}) {
        for (size_t length :
             {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{77}, text.size()}) {
            // Only the count comes from the class; the rotation is worked out here on its own.
            std::vector<uint8_t> expected;
            for (size_t i = 0; i < length; ++i) {
                // Goes through uint8_t first, because a negative char would carry its sign bits
                // into the right shift. A count of 0 needs no special case: b is below 256, so b
                // >> 8 is 0.
                const unsigned b = static_cast<uint8_t>(text[i]);
                const int s = DeEncode::GetHalfBase64(key, i);
                expected.push_back(static_cast<uint8_t>((b << s) | (b >> (8 - s))));
            }
            EXPECT_EQ(DeEncode::EncryptFast(std::string_view(text).substr(0, length), key),
                      platform::Base64Encode(expected))
                << key << " " << length;
        }
    }
}

TEST_F(DeEncodeTest, FastRoundTripsAndKeepsTheLength) {
    // The texts must be valid UTF-8, since DecryptFast replaces ill-formed bytes and such a text
    // would not come back equal.
    const std::vector<std::string> texts = {"", "x", "{\"UID\":\"123\",\"token\":99}", "中文 🎮 text",
                                            std::string(300, '\x7f')};
    for (const char* key : {"A", "Zz", "k3Y+/q", "not-all=alphabet", "a very long key that repeats!"}) {
        for (const auto& text : texts) {
            auto cipher = DeEncode::EncryptFast(text, key);
            ASSERT_TRUE(cipher);
            // Unlike AES, the rotation adds no padding, so the byte count stays the same.
            EXPECT_EQ(platform::Base64Decode(*cipher)->size(), text.size());
            EXPECT_EQ(DeEncode::DecryptFast(*cipher, key), text) << key;
        }
    }
    // Empty text under a usable key is a success with an empty result, distinct from the missing
    // value that marks a failure.
    EXPECT_EQ(DeEncode::EncryptFast("", "Bz"), "");
    EXPECT_EQ(DeEncode::DecryptFast("", "Bz"), "");
}

TEST_F(DeEncodeTest, FastReadsBytesThatAreNotUtf8AsReplacementCharacters) {
    // Key "A" has index 0 and rotates nothing, so these bytes reach the UTF-8 reading unchanged.
    // FF is ill-formed by itself; E2 82 starts a three-byte character that 'b' cuts short, and
    // becomes one replacement.
    const std::vector<uint8_t> bytes = {0xFF, 'a', 0xE2, 0x82, 'b'};
    EXPECT_EQ(DeEncode::DecryptFast(platform::Base64Encode(bytes), "A"),
              "\xEF\xBF\xBD"
              "a"
              "\xEF\xBF\xBD"
              "b");
}

TEST_F(DeEncodeTest, FastFailuresGiveNoTextWithTheCryptographicLine) {
    struct Case {
        const char* what;
        std::optional<std::string> result;
    };
    // The calls run while this array is built, so their log lines exist before the loop starts.
    // "gkI=" is valid Base64, which leaves the empty key as the only cause in that case.
    const Case cases[] = {
        {"decipher text that is not Base64", DeEncode::DecryptFast("%%%", "Bz")},
        {"decipher with an empty key", DeEncode::DecryptFast("gkI=", "")},
        {"encipher with an empty key", DeEncode::EncryptFast("text", "")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, std::nullopt) << c.what;
    EXPECT_EQ(engine.Log().Lines().size(), 3u);
    for (const auto& line : engine.Log().Lines()) {
        EXPECT_EQ(line.level, LogLevel::Info);
        EXPECT_TRUE(line.text.starts_with(kCryptoLine)) << line.text;
    }
}

TEST_F(DeEncodeTest, Md5TextAndItsCheck) {
    EXPECT_EQ(DeEncode::GetMd5Hash(std::string_view("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(DeEncode::GetMd5Hash(std::string_view("abc")), "900150983cd24fb0d6963f7d28e17f72");
    const std::vector<uint8_t> bytes = {'a', 'b', 'c'};
    EXPECT_EQ(DeEncode::GetMd5Hash(bytes), "900150983cd24fb0d6963f7d28e17f72");

    EXPECT_TRUE(DeEncode::VerifyMd5Hash("abc", "900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_TRUE(DeEncode::VerifyMd5Hash("abc", "900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_FALSE(DeEncode::VerifyMd5Hash("abd", "900150983cd24fb0d6963f7d28e17f72"));
    // One digit short: a matching beginning is not enough.
    EXPECT_FALSE(DeEncode::VerifyMd5Hash("abc", "900150983cd24fb0d6963f7d28e17f7"));
    EXPECT_FALSE(DeEncode::VerifyMd5Hash("abc", ""));
}

TEST_F(DeEncodeTest, CrcAndHexHelpers) {
    EXPECT_EQ(DeEncode::GetCRC32Hash({}), 0u);
    const std::string check = "123456789";
    // 0xCBF43926 is the standard check value of CRC-32 for the digits 1 to 9.
    EXPECT_EQ(DeEncode::GetCRC32Hash(std::vector<uint8_t>(check.begin(), check.end())), 0xCBF43926u);

    // Small bytes keep their leading zero, so each byte gives two digits.
    EXPECT_EQ(DeEncode::ByteArrayToString(std::vector<uint8_t>{0x00, 0x0F, 0xAB, 0xFF}), "000fabff");
    EXPECT_EQ(DeEncode::ByteArrayToString({}), "");
    EXPECT_EQ(DeEncode::ByteToString(0x05), "05");
    EXPECT_EQ(DeEncode::ByteToString(0xE0), "e0");

    EXPECT_EQ(DeEncode::GetBase64Byte('A'), 0);
    EXPECT_EQ(DeEncode::GetBase64Byte('a'), 26);
    EXPECT_EQ(DeEncode::GetBase64Byte('0'), 52);
    EXPECT_EQ(DeEncode::GetBase64Byte('/'), 63);
    // '=' is Base64 padding, not a letter of the alphabet, and '-' and '_' belong to the URL
    // variant. '\0' checks that the end of the alphabet's literal is not searched as a character.
    for (char outside : {'=', '-', '_', ' ', '\0'})
        EXPECT_EQ(DeEncode::GetBase64Byte(outside), 255) << outside;
}

}  // namespace
