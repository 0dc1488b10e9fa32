/*
 * Checks the pack format from both ends: what the writer produces must read back unchanged, and
 * what it must refuse is refused with a telling message. Broken input comes from three places: a
 * valid sample pack with one thing changed, archives built by hand around an index, and sizes
 * patched into the bytes of finished archives or pictures. Two of the tests also measure peak heap
 * use, so a refusal that first allocates gigabytes fails as surely as a wrong answer. The
 * manifest's own lookups, dependency cycles included, are covered here too.
 */
#include "platform/engine/AssetPackFormat.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>

#include "platform/core/Files.h"
#include "platform/core/Zip.h"
#include "platform/engine/Texture.h"
#include "platform/testing/PackFixtures.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/ZipWithMethod.h"

namespace platform {
namespace {

using platform::testing::Bytes;

const std::filesystem::path kFixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures/packs";

// A file that cannot be read gives empty bytes and reports nothing here, so a missing fixture
// shows up later, in the test that uses the picture.
std::vector<uint8_t> Fixture(const std::string& relative) {
    auto bytes = files::ReadBytes(kFixtures / relative);
    return bytes.ok() ? *bytes : std::vector<uint8_t>{};
}

// A valid pack that the tests below build on. The refusal cases change assets by index, so the
// order matters: 0 is the template, 2 the PNG, 4 the atlas, 6 the animation clip and 7 the binary
// text asset. "Body" appears under two kinds on purpose, and the bytes 0x00 and 0xff in "Data"
// show that a text asset need not be text. Manifests have their own test.
AssetPackContents SamplePack() {
    AssetPackContents c;
    c.name = "avatar";
    c.dependencies = {"animation"};
    c.assets = {
        {"Body", AssetKind::Template, Bytes(R"({"children": [{"name": "Bip001", "bone": true}]})")},
        {"Body", AssetKind::Text, Bytes("same name, another kind")},
        {"Face", AssetKind::Texture, Fixture("texture3d_face/F_01_002_000.png")},
        {"Hair", AssetKind::Texture, Fixture("texture3d_hair/H_01_001_000.jpg")},
        {"Icons", AssetKind::Atlas,
         Bytes(R"({"texture": "Face", "sprites": [{"name": "a", "width": 2, "height": 2}]})")},
        {"op", AssetKind::AudioClip, Bytes(R"({"length": 1.5})")},
        {"Wave", AssetKind::AnimationClip, Bytes(R"({"length": 1, "wrapMode": "Loop"})")},
        {"Data", AssetKind::Text, {0x00, 0xff, 0x10}},
    };
    return c;
}

// Compares the assets by position, so the order of the list has to survive the round trip as well
// as the names, kinds and bytes.
TEST(AssetPackFormatTest, WrittenPackReadsBackWithEveryAsset) {
    AssetPackContents original = SamplePack();
    auto bytes = WriteAssetPack(original);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    auto again = WriteAssetPack(original);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*bytes, *again) << "the same contents give the same bytes, so hashes are stable";

    auto read = ReadAssetPack(*bytes);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->name, "avatar");
    EXPECT_EQ(read->dependencies, original.dependencies);
    // Stops the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(read->assets.size(), original.assets.size());
    for (size_t i = 0; i < original.assets.size(); ++i) {
        EXPECT_EQ(read->assets[i].name, original.assets[i].name);
        EXPECT_EQ(read->assets[i].kind, original.assets[i].kind);
        EXPECT_EQ(read->assets[i].bytes, original.assets[i].bytes);
    }
    // A lookup needs both name and kind to match: "Body" is found as a template and as text, but
    // not as a texture.
    EXPECT_NE(read->Find("Body", AssetKind::Template), nullptr);
    EXPECT_NE(read->Find("Body", AssetKind::Text), nullptr);
    EXPECT_EQ(read->Find("Body", AssetKind::Texture), nullptr);

    // The archive names entries by kind, with the picture's own ending.
    auto zip = ReadZipFromMemory(*bytes);
    ASSERT_TRUE(zip.ok());
    std::vector<std::string> names;
    for (auto& e : *zip)
        names.push_back(e.name);
    // The index has to be the first entry of the archive, not merely present.
    EXPECT_EQ(names.front(), "pack.json");
    EXPECT_NE(std::find(names.begin(), names.end(), "texture/Hair.jpg"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "text/Data.bytes"), names.end());
}

// Each case takes a fresh sample pack and spoils one thing, so the message found can only come
// from that change.
TEST(AssetPackFormatTest, WriterRefusesWhatWouldNotLoad) {
    struct Case {
        const char* what;
        std::function<void(AssetPackContents&)> change;
        const char* message;
    };
    // Asset 7 renamed to "Body" collides with the text asset at index 1, not with the template at
    // index 0, since names are unique per kind. The PNG cut to 40 bytes still holds its signature
    // and its whole IHDR chunk, which end at byte 33, so a writer that looked only at the header
    // would let it through.
    const Case cases[] = {
        {"slash in a name", [](auto& c) { c.assets[0].name = "a/b"; }, "invalid asset name"},
        {"dot-dot name", [](auto& c) { c.assets[0].name = ".."; }, "invalid asset name"},
        {"empty pack name", [](auto& c) { c.name = ""; }, "invalid pack name"},
        {"depends on itself", [](auto& c) { c.dependencies = {"avatar"}; }, "depends on itself"},
        {"same name and kind twice", [](auto& c) { c.assets[7].name = "Body"; }, "appears twice"},
        {"template that does not read", [](auto& c) { c.assets[0].bytes = Bytes(R"({"chidren": []})"); },
         "unknown member \"chidren\""},
        {"picture that is none", [](auto& c) { c.assets[2].bytes = Bytes("GIF89a"); }, "not a PNG or JPEG"},
        {"picture cut short", [](auto& c) { c.assets[2].bytes.resize(40); }, "picture"},
        {"clip with a negative length", [](auto& c) { c.assets[6].bytes = Bytes(R"({"length": -1})"); },
         "length"},
        {"atlas sprite twice",
         [](auto& c) { c.assets[4].bytes = Bytes(R"({"sprites": [{"name": "a"}, {"name": "a"}]})"); },
         "appears twice"},
    };
    for (auto& c : cases) {
        AssetPackContents contents = SamplePack();
        c.change(contents);
        auto bytes = WriteAssetPack(contents);
        ASSERT_FALSE(bytes.ok()) << c.what;
        // Looks for a part of the message, so the wording around it may change without breaking
        // the case.
        EXPECT_NE(bytes.error().find(c.message), std::string::npos) << c.what << ": " << bytes.error();
    }
}

// The counterpart for reading. Most of these archives are zipped directly, because the writer
// would not produce such an index.
TEST(AssetPackFormatTest, ReaderRefusesTruncatedForeignAndNewerFiles) {
    auto good = WriteAssetPack(SamplePack());
    ASSERT_TRUE(good.ok());
    auto zipOf = [](std::vector<ZipEntry> entries) { return *WriteZipToMemory(entries); };
    // A zip keeps its central directory at the end, so the first half of a pack has lost it and no
    // longer opens as an archive at all.
    std::vector<uint8_t> truncated(good->begin(), good->begin() + static_cast<long>(good->size() / 2));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Each index is sound up to the point under test. Version 2, for example, is one above
    // kAssetPackVersion with the format and name correct, so the refusal has to come from the
    // version.
    const Case cases[] = {
        {"empty file", {}, "not a pack archive"},
        {"truncated pack", truncated, "not a pack archive"},
        {"text file", Bytes("<html>Not Found</html>"), "not a pack archive"},
        {"zip without an index", zipOf({{"readme.txt", false, Bytes("hi")}}), "no pack.json"},
        {"index of another format",
         zipOf({{"pack.json", false, Bytes(R"({"format": "other", "version": 1, "name": "x"})")}}),
         "not an asset pack"},
        {"newer version",
         zipOf({{"pack.json", false, Bytes(R"({"format": "asset-pack", "version": 2, "name": "x"})")}}),
         "version 2 is not supported"},
        {"listed entry missing",
         zipOf({{"pack.json", false, Bytes(R"({"format": "asset-pack", "version": 1, "name": "x",
                           "assets": [{"name": "a", "kind": "text", "entry": "text/a.bytes"}]})")}}),
         "is missing"},
        {"unknown kind",
         zipOf({{"pack.json", false, Bytes(R"({"format": "asset-pack", "version": 1, "name": "x",
                           "assets": [{"name": "a", "kind": "script", "entry": "a"}]})")},
                {"a", false, Bytes("x")}}),
         "unknown kind \"script\""},
        {"one entry listed twice",
         zipOf({{"pack.json", false, Bytes(R"({"format": "asset-pack", "version": 1, "name": "x",
                           "assets": [{"name": "a", "kind": "text", "entry": "e"},
                                      {"name": "b", "kind": "text", "entry": "e"}]})")},
                {"e", false, Bytes("x")}}),
         "listed twice"},
    };
    for (auto& c : cases) {
        auto read = ReadAssetPack(c.bytes);
        ASSERT_FALSE(read.ok()) << c.what;
        EXPECT_NE(read.error().find(c.message), std::string::npos) << c.what << ": " << read.error();
    }
}

// Sets the uncompressed size that the central directory declares for the named entry.
void DeclareSize(std::vector<uint8_t>& zip, std::string_view name, uint32_t size) {
    // Walks the bytes for a central directory record: the signature "PK" 1 2, then fixed fields up
    // to offset 46, where the entry name begins. The loop bound keeps both the fixed part and the
    // name inside the buffer. The local header in front of the data is left alone.
    for (size_t at = 0; at + 46 + name.size() <= zip.size(); ++at) {
        if (zip[at] != 'P' || zip[at + 1] != 'K' || zip[at + 2] != 1 || zip[at + 3] != 2) continue;
        // Compares only as many bytes as the given name has, so an entry that merely starts with
        // it would match too. The names used here do not overlap that way.
        if (std::string_view(reinterpret_cast<const char*>(&zip[at + 46]), name.size()) != name) continue;
        // The uncompressed size sits at offset 24, low byte first: 0xFFFFFFF0 is stored as F0 FF
        // FF FF.
        for (int i = 0; i < 4; ++i)
            zip[at + 24 + i] = static_cast<uint8_t>(size >> (8 * i));
        return;
    }
    FAIL() << "no central record for " << name;
}

// The index is read and checked before anything else is inflated: an entry it does not list is never
// read, and a listed entry that declares more than the cap fails before any asset is inflated.
TEST(AssetPackFormatTest, TheIndexIsCheckedBeforeEntriesAreInflated) {
    const auto index = Bytes(R"({"format": "asset-pack", "version": 1, "name": "x",
                                 "assets": [{"name": "a", "kind": "text", "entry": "text/a.bytes"}]})");
    auto unlisted = *WriteZipToMemory({{"pack.json", false, index},
                                       {"text/a.bytes", false, Bytes("kept")},
                                       {"junk.bin", false, Bytes("never read")}});
    // Declares almost 4 GiB for an entry the index does not name. The pack must still read, which
    // shows that unlisted entries do not count towards the size limit.
    DeclareSize(unlisted, "junk.bin", 0xFFFFFFF0u);
    auto read = ReadAssetPack(unlisted);
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_EQ(read->assets.size(), 1u);
    EXPECT_EQ(read->assets[0].bytes, Bytes("kept"));

    auto oversized = *WriteZipToMemory({{"pack.json", false, index}, {"text/a.bytes", false, Bytes("kept")}});
    // The same declared size on a listed entry has to fail, being far over the 512 MiB of
    // kAssetPackMaxBytes although the entry really holds four bytes.
    DeclareSize(oversized, "text/a.bytes", 0xFFFFFFF0u);
    auto refused = ReadAssetPack(oversized);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("exceeds the size limit"), std::string::npos) << refused.error();
}

// Sends a manifest through the writer and the reader, then checks the lookups on the manifest it
// started from.
TEST(AssetPackFormatTest, ManifestPackHoldsTheManifest) {
    AssetPackManifest manifest({{"animation", "aa11", {}},
                                {"avatar", "bb22", {"animation", "texture"}},
                                {"texture", "cc33", {"animation"}}});
    auto bytes = WriteManifestPack("android", manifest);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    auto read = ReadAssetPack(*bytes);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->name, "android");
    ASSERT_EQ(read->assets.size(), 1u);
    EXPECT_EQ(read->assets[0].kind, AssetKind::Manifest);

    EXPECT_EQ(manifest.GetAllAssetPacks(), (std::vector<std::string>{"animation", "avatar", "texture"}));
    EXPECT_EQ(manifest.GetAssetPackHash("avatar"), "bb22");
    // An unknown pack has an empty hash and no dependencies rather than being an error. The loader
    // relies on the empty hash to choose a download without the cache.
    EXPECT_EQ(manifest.GetAssetPackHash("missing"), "");
    // "animation" is reached twice, directly and through "texture", but is listed once.
    EXPECT_EQ(manifest.GetAllDependencies("avatar"), (std::vector<std::string>{"animation", "texture"}));
    EXPECT_TRUE(manifest.GetAllDependencies("missing").empty());
}

TEST(AssetPackManifestTest, DependenciesInACycleEndWithoutThePackItself) {
    AssetPackManifest manifest({{"a", "1", {"b"}}, {"b", "2", {"c"}}, {"c", "3", {"a", "b"}}});
    // From "a" the walk reaches "b", then "c", which leads back to "a" and "b". The start is left
    // out and "b" is not repeated, so the walk ends with two names.
    EXPECT_EQ(manifest.GetAllDependencies("a"), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(manifest.GetAllDependencies("c"), (std::vector<std::string>{"a", "b"}));
    // Two packs of one name would make every lookup by name ambiguous, so parsing fails.
    auto twice = AssetPackManifest::FromJson(Json::parse(R"({"packs": [{"name": "a"}, {"name": "a"}]})"));
    EXPECT_FALSE(twice.ok());
}

// A picture whose header declares another size: JPEG's frame header, PNG's IHDR.
std::vector<uint8_t> Declaring(std::vector<uint8_t> picture, uint16_t width, uint16_t height) {
    // 0x89 is the first byte of a PNG. IHDR is its first chunk, with the width at bytes 16 to 19
    // and the height at 20 to 23, high byte first: 4097 becomes 00 00 10 01.
    if (picture.size() > 24 && picture[0] == 0x89) {
        for (int i = 0; i < 4; ++i) {
            picture[16 + i] = static_cast<uint8_t>(uint32_t{width} >> (24 - 8 * i));
            picture[20 + i] = static_cast<uint8_t>(uint32_t{height} >> (24 - 8 * i));
        }
        return picture;
    }
    // Starts after the two-byte start marker and looks for a baseline (C0) or progressive (C2)
    // frame header. Marker, length and sample precision take five bytes, then the height comes
    // before the width, two bytes each.
    for (size_t at = 2; at + 9 < picture.size(); ++at)
        if (picture[at] == 0xFF && (picture[at + 1] == 0xC0 || picture[at + 1] == 0xC2)) {
            picture[at + 5] = static_cast<uint8_t>(height >> 8), picture[at + 6] = static_cast<uint8_t>(height);
            picture[at + 7] = static_cast<uint8_t>(width >> 8), picture[at + 8] = static_cast<uint8_t>(width);
            return picture;
        }
    ADD_FAILURE() << "no frame header";
    return picture;
}

// Builds an index from pairs of asset name and entry path. The kind is the part of the path before
// the slash, so "texture/p0.png" is listed as a "texture". Nothing is escaped, so names and paths
// must not contain quotes or backslashes.
std::vector<uint8_t> IndexOf(const std::vector<std::pair<std::string, std::string>>& assets) {
    std::string text = R"({"format": "asset-pack", "version": 1, "name": "x", "assets": [)";
    for (size_t i = 0; i < assets.size(); ++i)
        text += (i ? "," : "") + std::string(R"({"name": ")") + assets[i].first + R"(", "kind": ")" +
                assets[i].second.substr(0, assets[i].second.find('/')) + R"(", "entry": ")" + assets[i].second +
                "\"}";
    return Bytes(text + "]}");
}

// Packs of a few hundred bytes that would take gigabytes as they were: pictures declaring more than a
// phone's texture (refused from their header, before decoding, by the pack and by the texture alike)
// and a text asset compressed with bzip2 claiming 500 MiB. Each is refused and stays far below 64 MiB.
TEST(AssetPackFormatTest, PacksAndPicturesBeyondAPhoneAreRefusedSmall) {
    const std::vector<uint8_t> jpeg = Fixture("texture3d_hair/H_01_001_000.jpg");
    const std::vector<uint8_t> png = Fixture("texture3d_face/F_01_002_000.png");
    const std::vector<uint8_t> huge = Declaring(jpeg, 8192, 8192);
    // The other side is tiny, here and in the JPEG below, so the total number of pixels is small
    // and only the long side can be out of range.
    const std::vector<uint8_t> tooWide = Declaring(png, 4097, 2);
    const std::vector<uint8_t> tooTall = Declaring(jpeg, 8, 4097);
    using testsupport::MethodEntry;
    auto picturePack = [&](const std::vector<uint8_t>& picture, int copies) {
        std::vector<std::pair<std::string, std::string>> listed;
        std::vector<MethodEntry> entries;
        for (int i = 0; i < copies; ++i) {
            const std::string entry = "texture/p" + std::to_string(i) + (picture[0] == 0x89 ? ".png" : ".jpg");
            listed.push_back({"p" + std::to_string(i), entry});
            entries.push_back({entry, picture});
        }
        // The index goes to the front but is made last, since it needs the full list of entries.
        entries.insert(entries.begin(), MethodEntry{"pack.json", IndexOf(listed)});
        return testsupport::ZipWithMethods(entries);
    };
    std::vector<uint8_t> bzip2 = testsupport::ZipWithMethods(
        {{"pack.json", IndexOf({{"t", "text/t.bytes"}})},
         {"text/t.bytes", std::vector<uint8_t>(1 << 20, 'x'), ZIP_CM_BZIP2}});
    // 500 MiB is below the 512 MiB cap, so the size limit cannot be what refuses this entry; the
    // compression method has to be.
    ASSERT_TRUE(testsupport::DeclareEntrySize(bzip2, "text/t.bytes", 500u << 20));
    struct Case {
        const char* what;
        std::vector<uint8_t> pack;
        const std::vector<uint8_t>* picture;
        const char* error;
    };
    const Case cases[] = {
        {"an 8192 x 8192 JPEG", picturePack(huge, 1), &huge, "picture size out of range"},
        {"four of them", picturePack(huge, 4), &huge, "picture size out of range"},
        {"a PNG 4097 wide", picturePack(tooWide, 1), &tooWide, "picture size out of range"},
        {"a JPEG 4097 tall", picturePack(tooTall, 1), &tooTall, "picture size out of range"},
        {"bzip2 text", bzip2, nullptr, "compression method 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(c.pack.size(), 4096u);
        // Reset once the packs are built, so that the measurement covers the reading and the
        // texture load, not the making of the input.
        HeapPeak::Reset();
        auto read = ReadAssetPack(c.pack);
        ASSERT_FALSE(read.ok());
        EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
        // The texture must refuse the same picture on its own, without a pack around it, and still
        // report its width of 8 afterwards instead of taking the declared one.
        if (c.picture) {
            PixelTexture texture;
            EXPECT_FALSE(texture.LoadImage(*c.picture));
            EXPECT_EQ(texture.Width(), 8);
        }
        EXPECT_LT(HeapPeak::PeakAbove(), size_t{64} << 20);
    }
}

// A picture is decoded into the texture's own storage: the pixels are never held twice (the decoder's
// three colour planes of a quarter of the pixels' size each are all it holds beside them).
TEST(AssetPackFormatTest, APictureIsDecodedIntoTheTextureOnce) {
    constexpr int kSide = 1024;
    std::vector<uint8_t> rgb(size_t{kSide} * kSide * 3);
    // Fills the picture with varying values instead of one flat colour.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>((i * 7) ^ (i >> 11));
    std::vector<uint8_t> jpeg;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            // The encoder hands over its output in pieces, so each call appends to what is already
            // there.
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &jpeg, kSide, kSide, 3, rgb.data(), 95);
    PixelTexture texture;
    HeapPeak::Reset();
    ASSERT_TRUE(texture.LoadImage(jpeg));
    const size_t peak = HeapPeak::PeakAbove();
    ASSERT_EQ(texture.Width(), kSide);
    const size_t pixels = texture.Pixels().size();
    // The lower bound shows that the measurement saw the texture's storage at all; a counter stuck
    // at zero would pass the upper bound.
    EXPECT_GE(peak, pixels);
    // The pixels plus three planes of a quarter each come to 14/8 of the pixels. The limit of 15/8
    // leaves a little for the decoder's small buffers, while a second copy of the pixels would
    // need at least 16/8.
    EXPECT_LT(peak, pixels * 15 / 8);
}

}  // namespace
}  // namespace platform
