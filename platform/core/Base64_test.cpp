#include "platform/core/Base64.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

std::string AsText(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(Base64, KnownEncodings) {
    // The test vectors of RFC 4648, section 10.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : cases) {
        SCOPED_TRACE(std::string(plain));
        EXPECT_EQ(Base64Encode(plain), encoded);
        auto decoded = Base64Decode(encoded);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(AsText(*decoded), plain);
    }
}

TEST(Base64, RoundTripsEveryByteValueAndLength) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 256; ++i)
        data.push_back(static_cast<uint8_t>(255 - i));
    for (size_t length = 0; length <= data.size(); length += 1 + length / 8) {
        std::span<const uint8_t> part(data.data(), length);
        std::string encoded = Base64Encode(part);
        EXPECT_EQ(encoded.size(), (length + 2) / 3 * 4);
        auto decoded = Base64Decode(encoded);
        ASSERT_TRUE(decoded.ok()) << length << ": " << decoded.error();
        EXPECT_EQ(*decoded, std::vector<uint8_t>(part.begin(), part.end())) << length;
    }
    // Both non-alphanumeric letters of the alphabet.
    EXPECT_EQ(Base64Encode(std::vector<uint8_t>{0xfb, 0xff}), "+/8=");
}

TEST(Base64, RefusesInvalidInput) {
    const std::string_view cases[] = {
        "Zg",            // missing padding
        "Zg=",           // short padding
        "Zm9vY",         // length not a multiple of 4
        "Zm9v\n",        // line break
        "Zm9v Yg==",     // space inside
        " Zm9v",         // leading space (also wrong length)
        "Zm9-",          // URL-safe alphabet
        "Zm9_",          //
        "Zm*v",          // foreign character
        "Z===",          // too much padding
        "====",          //
        "Zg==Zg==",      // padding in the middle
        "Zm=v",          // padding before data
        "Zh==",          // unused bits set (not canonical for "f")
        "Zm9=",          // unused bits set (not canonical for "fo")
        "Zm9v\xc3\xa9",  // non-ASCII
    };
    for (auto text : cases) {
        SCOPED_TRACE(std::string(text));
        auto r = Base64Decode(text);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error().empty());
    }
    // A zero byte is not a terminator.
    EXPECT_FALSE(Base64Decode(std::string_view("Zm9v\0\0\0\0", 8)).ok());
}

}  // namespace
}  // namespace platform
