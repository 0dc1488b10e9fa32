/*
 * Checks that PixelTexture decodes PNG and JPEG, refuses bad or oversized input and encodes PNG
 * without loss. The input comes from fixture files, from JPEGs encoded on the spot, and from a
 * valid PNG with single header fields overwritten. Each picture is loaded into a new texture,
 * whose size and pixels are then read back.
 */
#include "platform/engine/Texture.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>

#include "platform/core/Files.h"

namespace platform {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures/packs";

std::vector<uint8_t> ReadFixture(const std::string& relative) {
    auto bytes = files::ReadBytes(kFixtures / relative);
    // EXPECT is used because ASSERT needs a function returning void; a missing fixture gives empty
    // bytes, which LoadImage then refuses.
    EXPECT_TRUE(bytes.ok()) << relative;
    return bytes.ok() ? *bytes : std::vector<uint8_t>{};
}

std::vector<uint8_t> MakeJpeg(int width, int height, Color32 colour) {
    // Three bytes a pixel: JPEG has no alpha, so the colour's fourth component is dropped.
    std::vector<uint8_t> rgb(static_cast<size_t>(width * height) * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = colour.r;
        rgb[i + 1] = colour.g;
        rgb[i + 2] = colour.b;
    }
    std::vector<uint8_t> out;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* o = static_cast<std::vector<uint8_t>*>(context);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, width, height, 3, rgb.data(), 95);
    return out;
}

TEST(PixelTextureTest, PicturesDecodeToTheirSize) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int width, height;
    };
    // 33 x 17 is not a multiple of JPEG's 8 x 8 blocks, so the edge blocks are only partly used.
    const Case cases[] = {
        {"PNG fixture", ReadFixture("texture3d_face/F_01_002_000.png"), 4, 2},
        {"JPEG fixture", ReadFixture("texture3d_hair/H_01_001_000.jpg"), 8, 4},
        {"JPEG made here", MakeJpeg(33, 17, {10, 200, 30, 255}), 33, 17},
    };
    for (auto& c : cases) {
        // No case is 1 x 1, so a matching size can only come from the load.
        PixelTexture texture(1, 1);
        EXPECT_TRUE(texture.LoadImage(c.bytes)) << c.what;
        EXPECT_EQ(texture.Width(), c.width) << c.what;
        EXPECT_EQ(texture.Height(), c.height) << c.what;
    }
}

TEST(PixelTextureTest, DecodedPixelsKeepColourAndAlpha) {
    PixelTexture png;
    ASSERT_TRUE(png.LoadImage(ReadFixture("texture3d_face/F_01_002_000.png")));
    EXPECT_EQ(png.GetPixel(0, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(png.GetPixel(3, 0), (Color32{255, 255, 255, 255}));
    // The half-transparent pixel shows that alpha is kept from the file.
    EXPECT_EQ(png.GetPixel(1, 1), (Color32{128, 128, 128, 128}));

    // JPEG is lossy: a flat colour comes back close, fully opaque.
    PixelTexture jpeg;
    ASSERT_TRUE(jpeg.LoadImage(ReadFixture("texture3d_hair/H_01_001_000.jpg")));
    Color32 c = jpeg.GetPixel(4, 2);
    EXPECT_NEAR(c.r, 240, 6);
    EXPECT_NEAR(c.g, 140, 6);
    EXPECT_NEAR(c.b, 20, 6);
    EXPECT_EQ(c.a, 255);
}

TEST(PixelTextureTest, BytesThatAreNoPictureStillLeaveATexture) {
    // The empty input stops at the size check. The other two are shorter than a PNG signature, so
    // the chunk check lets them through and stb_image's header read refuses them.
    const std::vector<uint8_t> notPictures[] = {
        {}, {'h', 'e', 'l', 'l', 'o'}, {0x89, 'P', 'N', 'G', '\r', '\n'}};
    for (auto& bytes : notPictures) {
        PixelTexture texture(2, 2);
        EXPECT_FALSE(texture.LoadImage(bytes));
        EXPECT_GT(texture.Width(), 0);
        EXPECT_GT(texture.Height(), 0);
        EXPECT_EQ(texture.Pixels().size(), static_cast<size_t>(texture.Width() * texture.Height() * 4));
    }
}

// Found by fuzzing: a 6 x 3 PNG whose IDAT chunk claims 1.2 GB, and pictures that declare sides beyond
// what is decoded; each is refused before anything of that size is allocated.
TEST(PixelTextureTest, PicturesThatClaimMoreThanTheyHoldAreRefusedUnread) {
    std::vector<uint8_t> png = ReadFixture("texture3d_face/F_01_002_000.png");
    // The edits reach byte 36 and the cut below takes 44 bytes, so the fixture must be longer than
    // that.
    ASSERT_GT(png.size(), 45u);
    std::vector<uint8_t> hugeChunk = png;
    // The first chunk after IHDR (8 signature + 25 IHDR bytes) gets the length 0x4B000012.
    hugeChunk[33] = 0x4b, hugeChunk[34] = 0, hugeChunk[35] = 0, hugeChunk[36] = 0x12;
    // 0x2001 is 8193, above the limit of 4096. The chunk lengths stay true, so this one passes the
    // chunk check and is stopped by its declared size.
    std::vector<uint8_t> wide = png;
    // IHDR's width (big-endian at 16) beyond the largest side.
    wide[16] = 0, wide[17] = 0, wide[18] = 0x20, wide[19] = 0x01;
    // The same claim in a header cut off after its type.
    std::vector<uint8_t> cutHeader(hugeChunk.begin(), hugeChunk.begin() + 44);
    // One row more than the largest side, which reaches the size check on the JPEG path.
    std::vector<uint8_t> tallJpeg = MakeJpeg(1, kMaxPictureSide + 1, {0, 0, 0, 255});
    for (const auto* bytes : {&hugeChunk, &cutHeader, &wide, &tallJpeg}) {
        PixelTexture texture(2, 2);
        EXPECT_FALSE(texture.LoadImage(*bytes));
        // 8 is the placeholder's width; a texture left alone would still be 2 wide.
        EXPECT_EQ(texture.Width(), 8);
    }
}

TEST(PixelTextureTest, PngEncodingDecodesToTheSamePixels) {
    // Low and zero alpha are included, so a loss of alpha or of colour under it would show.
    PixelTexture original(3, 2, TextureFormat::RGBA32);
    original.Fill({1, 2, 3, 4});
    original.SetPixel(2, 1, {250, 128, 0, 255});
    original.SetPixel(0, 1, {0, 0, 0, 0});
    auto png = original.EncodeToPNG();
    ASSERT_FALSE(png.empty());
    PixelTexture decoded;
    ASSERT_TRUE(decoded.LoadImage(png));
    EXPECT_EQ(decoded.Width(), 3);
    EXPECT_EQ(decoded.Height(), 2);
    // PNG is lossless, so the bytes must match exactly, unlike the JPEG comparison with its
    // tolerance.
    EXPECT_EQ(decoded.Pixels(), original.Pixels());
}

}  // namespace
}  // namespace platform
