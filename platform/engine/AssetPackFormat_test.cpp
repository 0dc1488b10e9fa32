#include "platform/engine/AssetPackFormat.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Files.h"
#include "platform/core/Zip.h"
#include "platform/testing/PackFixtures.h"

namespace platform {
namespace {

using platform::testing::Bytes;

const std::filesystem::path kFixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures/packs";

std::vector<uint8_t> Fixture(const std::string& relative) {
    auto bytes = files::ReadBytes(kFixtures / relative);
    return bytes.ok() ? *bytes : std::vector<uint8_t>{};
}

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
    ASSERT_EQ(read->assets.size(), original.assets.size());
    for (size_t i = 0; i < original.assets.size(); ++i) {
        EXPECT_EQ(read->assets[i].name, original.assets[i].name);
        EXPECT_EQ(read->assets[i].kind, original.assets[i].kind);
        EXPECT_EQ(read->assets[i].bytes, original.assets[i].bytes);
    }
    EXPECT_NE(read->Find("Body", AssetKind::Template), nullptr);
    EXPECT_NE(read->Find("Body", AssetKind::Text), nullptr);
    EXPECT_EQ(read->Find("Body", AssetKind::Texture), nullptr);

    // The archive names entries by kind, with the picture's own ending.
    auto zip = ReadZipFromMemory(*bytes);
    ASSERT_TRUE(zip.ok());
    std::vector<std::string> names;
    for (auto& e : *zip)
        names.push_back(e.name);
    EXPECT_EQ(names.front(), "pack.json");
    EXPECT_NE(std::find(names.begin(), names.end(), "texture/Hair.jpg"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "text/Data.bytes"), names.end());
}

TEST(AssetPackFormatTest, WriterRefusesWhatWouldNotLoad) {
    struct Case {
        const char* what;
        std::function<void(AssetPackContents&)> change;
        const char* message;
    };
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
        EXPECT_NE(bytes.error().find(c.message), std::string::npos) << c.what << ": " << bytes.error();
    }
}

TEST(AssetPackFormatTest, ReaderRefusesTruncatedForeignAndNewerFiles) {
    auto good = WriteAssetPack(SamplePack());
    ASSERT_TRUE(good.ok());
    auto zipOf = [](std::vector<ZipEntry> entries) { return *WriteZipToMemory(entries); };
    std::vector<uint8_t> truncated(good->begin(), good->begin() + static_cast<long>(good->size() / 2));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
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
    EXPECT_EQ(manifest.GetAssetPackHash("missing"), "");
    EXPECT_EQ(manifest.GetAllDependencies("avatar"), (std::vector<std::string>{"animation", "texture"}));
    EXPECT_TRUE(manifest.GetAllDependencies("missing").empty());
}

TEST(AssetPackManifestTest, DependenciesInACycleEndWithoutThePackItself) {
    AssetPackManifest manifest({{"a", "1", {"b"}}, {"b", "2", {"c"}}, {"c", "3", {"a", "b"}}});
    EXPECT_EQ(manifest.GetAllDependencies("a"), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(manifest.GetAllDependencies("c"), (std::vector<std::string>{"a", "b"}));
    auto twice = AssetPackManifest::FromJson(Json::parse(R"({"packs": [{"name": "a"}, {"name": "a"}]})"));
    EXPECT_FALSE(twice.ok());
}

}  // namespace
}  // namespace platform
