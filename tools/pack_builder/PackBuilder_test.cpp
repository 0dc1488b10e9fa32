/*
 * Tests the pack builder alone and then together with the loader that consumes its output. The
 * first tests build the fixture packs and a series of small faulty source trees. The last one
 * serves the built files over a local HTTP server and goes through three client runs on the same
 * data folder, counting requests to tell downloads from cache hits. Its stages build on each
 * other, since the cache, the served files and the request counts carry over from one run to the
 * next.
 */
#include "tools/pack_builder/PackBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/Crypto.h"
#include "platform/core/Files.h"
#include "platform/engine/AssetAnimations.h"
#include "platform/engine/AssetMesh.h"
#include "platform/engine/AssetPackLoader.h"
#include "platform/engine/AssetPacks.h"
#include "platform/engine/AudioClipData.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SpriteAtlasData.h"
#include "platform/engine/TextAsset.h"
#include "platform/testing/StaticFileServer.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using namespace std::chrono_literals;
using platform::testing::TempFolder;

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures/packs";

void WriteFile(const std::filesystem::path& file, std::string_view text) {
    // A fatal assertion returns from the function it stands in, which therefore has to return
    // void. It ends this helper only, so the calling test is marked as failed but runs on.
    ASSERT_TRUE(files::WriteText(file, text).ok()) << file;
}

TEST(PackBuilderTest, BuildsTheFixturePacksAndTheirManifest) {
    auto built = PackBuilder::BuildFromFolder(kFixtures);
    ASSERT_TRUE(built.ok()) << built.error();
    std::vector<std::string> names;
    for (auto& p : built->packs) {
        names.push_back(p.name);
        // The hash must be the MD5 of exactly the bytes handed out, and the manifest has to repeat
        // it.
        EXPECT_EQ(p.hash, Md5Hex(p.bytes)) << p.name;
        EXPECT_EQ(built->manifest.GetAssetPackHash(p.name), p.hash);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"animation", "avatar", "background", "bgm", "cutscene", "icon",
                                               "language", "npc", "sceneobject", "sfx", "text_event",
                                               "texture3d_face", "texture3d_hair",
                                               "texture_bg", "texture_face", "ui"}));
    EXPECT_EQ(built->manifest.GetAllAssetPacks(), names);
    EXPECT_EQ(built->manifest.GetDirectDependencies("avatar"),
              (std::vector<std::string>{"animation", "texture3d_face"}));

    // Comparing the manifest packs is enough to compare both builds, since the manifest holds the
    // hash of every pack.
    auto again = PackBuilder::BuildFromFolder(kFixtures);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->manifestPack, built->manifestPack) << "unchanged sources keep their hashes";

    auto manifestPack = ReadAssetPack(built->manifestPack);
    ASSERT_TRUE(manifestPack.ok()) << manifestPack.error();
    EXPECT_EQ(manifestPack->name, "android");

    // Reading packs back shows that the file endings gave the expected kinds and that the names
    // lost them: "Wave_f" is found as an animation clip.
    auto avatar = ReadAssetPack(built->Find("avatar")->bytes);
    ASSERT_TRUE(avatar.ok());
    EXPECT_NE(avatar->Find("PF_AVATAR_999_Arena", AssetKind::Template), nullptr);
    auto language = ReadAssetPack(built->Find("language")->bytes);
    ASSERT_TRUE(language.ok());
    EXPECT_NE(language->Find("LanguageTC", AssetKind::Text), nullptr);
    auto animation = ReadAssetPack(built->Find("animation")->bytes);
    ASSERT_TRUE(animation.ok());
    EXPECT_NE(animation->Find("Wave_f", AssetKind::AnimationClip), nullptr);
}

TEST(PackBuilderTest, RefusesSourcesThatWouldNotLoad) {
    // Each case fills an empty root with sources that have one fault. The message is only part of
    // the expected error, so the wording around it may change.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& root)> make;
        const char* message;
    };
    const Case cases[] = {
        {"unknown dependency",
         [](auto& root) { WriteFile(root / "a/pack.json", R"({"dependencies": ["zzz"]})"); },
         "depends on zzz, which is not in the set"},
        {"dependency cycle",
         [](auto& root) {
             // Both names are in the set, so the check for unknown dependencies passes and the
             // cycle check is the one to refuse.
             WriteFile(root / "a/pack.json", R"({"dependencies": ["b"]})");
             WriteFile(root / "b/pack.json", R"({"dependencies": ["a"]})");
         },
         "depend on each other"},
        {"texture nowhere",
         [](auto& root) {
             WriteFile(root / "a/T.template.json",
                       R"({"children": [{"name": "m", "mesh": {"mesh": "x", "materials": [{"shader": "s",
                          "mainTexture": "Gone"}]}}]})");
         },
         "names texture \"Gone\""},
        {"clip in a pack not depended on",
         [](auto& root) {
             // The clip does exist in pack b, but a has no pack.json and so no dependencies; the
             // search covers a alone.
             WriteFile(root / "a/T.template.json", R"({"animations": {"clips": ["Idle"]}})");
             WriteFile(root / "b/Idle.anim.json", R"({"length": 1})");
         },
         "names animation \"Idle\""},
        {"missing bone",
         [](auto& root) {
             // The template lists a bone but has no node of that name.
             WriteFile(root / "a/T.template.json", R"({"mesh": {"mesh": "x", "bones": ["Bip001"]}})");
         },
         "no bone named Bip001"},
        {"one asset from two files",
         [](auto& root) {
             // Folder and ending differ, yet both files come down to the text asset "Notes".
             WriteFile(root / "a/Notes.txt", "one");
             WriteFile(root / "a/more/Notes.bytes", "two");
         },
         "comes from two files"},
        {"description that does not read",
         [](auto& root) { WriteFile(root / "a/op.audio.json", R"({"length": "long"})"); }, "length"},
        {"bad settings", [](auto& root) { WriteFile(root / "a/pack.json", R"({"deps": []})"); },
         "unknown member \"deps\""},
        {"pack named like the manifest", [](auto& root) { WriteFile(root / "android/x.txt", "x"); },
         "named like the manifest"},
    };
    for (auto& c : cases) {
        // A new folder for each case keeps the sources of one from spoiling the next.
        TempFolder root("packs");
        c.make(root.Path());
        auto built = PackBuilder::BuildFromFolder(root.Path());
        // This has to be a fatal check, because the next line reads the error, which a successful
        // result doesn't have.
        ASSERT_FALSE(built.ok()) << c.what;
        EXPECT_NE(built.error().find(c.message), std::string::npos) << c.what << ": " << built.error();
    }
}

// The client's side: one run on a data folder that outlives it.
class ClientRun : public platform::testing::DeviceRun {
public:
    ClientRun(const std::filesystem::path& data, const std::string& baseUrl) : DeviceRun(data) {
        Loader().SetBaseUrl(baseUrl);
        // The query adds a random number to each address, for example base + "avatar?R=4711". The
        // server's request counts go by path, so the number doesn't split them. The builder
        // captures this, so it may only be called while the run exists.
        Loader().SetUrlBuilder([this](const std::string& base, const std::string& pack) {
            return base + pack + "?R=" + std::to_string((**this).Random().Range(0, 99999));
        });
    }
    AssetPackLoader& Loader() { return (**this).Single<AssetPackLoader>(); }
    // The manifest, then every pack one at a time with its dependencies.
    bool LoadEverything() {
        auto manifest = Loader().Initialize();
        // Being done doesn't mean success: the operation can finish without a manifest, so that is
        // asked separately before Manifest() is used.
        if (!StepUntil([&] { return manifest->IsDone(); }) || !Loader().IsManifestLoaded()) return false;
        for (auto& name : Loader().Manifest()->GetAllAssetPacks()) {
            // Waiting for an empty list before each call keeps the packs from overlapping. The
            // result tells only that the downloads came to an end; a pack that failed is found in
            // DownloadErrors, and the return value is still true.
            if (!StepUntil([&] { return Loader().DownloadsInFlight().empty(); })) return false;
            Loader().LoadPack(name);
        }
        return StepUntil([&] { return Loader().DownloadsInFlight().empty(); });
    }
};

TEST(PackBuilderTest, BuiltPacksAreServedDownloadedCachedAndLoadByNameAndKind) {
    TempFolder content("content"), device("device");
    auto built = PackBuilder::BuildFromFolder(kFixtures);
    ASSERT_TRUE(built.ok()) << built.error();
    ASSERT_TRUE(PackBuilder::Write(*built, content.Path() / "android").ok());
    StaticFileServer server(content.Path());
    const std::string base = server.Url("/android/");
    // All three runs get this folder, and so what one of them caches is there for the next.
    const auto data = device.Path() / "data";
    auto requests = [&](const std::string& pack) { return server.RequestCount("/android/" + pack); };

    // The first run: a dependency held back at the server keeps an asynchronous load waiting.
    std::atomic<bool> release{false};
    auto face = *files::ReadBytes(content.Path() / "android/texture3d_face");
    // The handler takes over this one path and answers only after release is set. It copies the
    // pack bytes but refers to release, and it stays installed for the later runs, where release
    // is already true and the answer comes at once.
    server.Server().Handle("/android/texture3d_face", [&, face](const LocalHttpRequest&) {
        while (!release)
            std::this_thread::sleep_for(1ms);
        return LocalHttpResponse::Bytes(face);
    });
    {
        ClientRun run(data, base);
        auto manifest = run.Loader().Initialize();
        ASSERT_TRUE(run.StepUntil([&] { return manifest->IsDone(); }));
        ASSERT_TRUE(run.Loader().IsManifestLoaded());
        auto op = run.Loader().LoadAssetAsync<SceneObject>("avatar", "PF_AVATAR_999_Arena");
        // The avatar pack depends on animation and texture3d_face. With the first two loaded and
        // only the third held back, the operation can be waiting for nothing else.
        ASSERT_TRUE(run.StepUntil(
            [&] { return run.Loader().IsLoaded("avatar") && run.Loader().IsLoaded("animation"); }));
        (*run).StepFrames(5);
        // The extra frames give a load that ignores its dependencies time to finish wrongly.
        EXPECT_FALSE(op->IsDone()) << "texture3d_face is still on its way";
        release = true;
        ASSERT_TRUE(run.StepUntil([&] { return op->IsDone(); }));
        auto avatar = op->GetAsset<SceneObject>();
        ASSERT_NE(avatar, nullptr);
        auto* face = avatar->GetTransform().Find("face")->Object().GetComponent<AssetMesh>();
        ASSERT_NE(face, nullptr);
        // The texture comes from the pack that was held back, so this shows that the reference was
        // resolved after the wait.
        ASSERT_NE(face->Materials()[0].texture, nullptr);
        EXPECT_EQ(face->Materials()[0].texture->Width(), 4);
        EXPECT_EQ(face->Materials()[0].texture->Height(), 2);
        auto* clips = avatar->GetComponent<AssetAnimations>();
        ASSERT_NE(clips, nullptr);
        ASSERT_NE(clips->GetClip("Wave_f"), nullptr);
        EXPECT_EQ(clips->GetClip("Wave_f")->events.size(), 3u);

        // The packs loaded above are asked for again here, and the count of one request each below
        // proves that they aren't fetched twice.
        ASSERT_TRUE(run.LoadEverything());
        AssetPackLoader& loader = run.Loader();
        EXPECT_TRUE(loader.DownloadErrors().empty());
        EXPECT_EQ(loader.GetAsset<AudioClipData>("sfx", "op")->length, 3.25f);
        EXPECT_EQ(loader.GetAsset<TextAsset>("language", "LanguageTC")->Text(),
                  "Title=遊戲標題\nHello=你好\n");
        auto atlas = loader.GetAsset<SpriteAtlasData>("icon", "IconAtlas");
        ASSERT_NE(atlas, nullptr);
        ASSERT_NE(atlas->texture, nullptr);
        EXPECT_EQ(atlas->texture->Width(), 16);
        EXPECT_EQ(atlas->GetSprite("icon_blue")->borderLeft, 2);
        auto hair = loader.GetAsset<PixelTexture>("texture3d_hair", "H_01_001_000");
        ASSERT_NE(hair, nullptr);
        EXPECT_EQ(hair->Width(), 8);
        EXPECT_EQ(hair->Height(), 4);
        // The icon pack holds an atlas and a texture both called "IconAtlas"; the requested type
        // decides which is returned.
        EXPECT_EQ(loader.GetAsset<PixelTexture>("icon", "IconAtlas")->Height(), 16) << "same name, other kind";
        EXPECT_EQ(loader.GetAsset<TextAsset>("sfx", "op"), nullptr) << "wrong kind";
        EXPECT_EQ(loader.GetAsset<AudioClipData>("sfx", ""), nullptr) << "empty name";
        EXPECT_EQ(loader.GetAsset<AnimationClipData>("animation", "Idle")->wrapMode, WrapMode::Loop);
    }
    // One request for each pack, even for those wanted both directly and as a dependency.
    for (auto& p : built->packs)
        EXPECT_EQ(requests(p.name), 1) << p.name;

    // A second run: every pack comes from the cache; only the manifest is fetched again.
    {
        // The first run ended with its block, so nothing is left in memory and only the data
        // folder can supply the packs.
        ClientRun run(data, base);
        ASSERT_TRUE(run.LoadEverything());
        EXPECT_TRUE(run.Loader().DownloadErrors().empty());
        EXPECT_NE(run.Loader().GetAsset<SceneObject>("avatar", "PF_AVATAR_999_Arena"), nullptr);
        // The log line appears for a pack taken from the cache as well, so it can't serve as proof
        // of a download; the request counts do that.
        EXPECT_TRUE(run.Log().Contains(LogLevel::Info, "Downloading avatar is done"));
        // Cleared at the end of this run so that the third one has to fetch everything again. The
        // counts below are still those of a run served from the cache.
        Status cleared = (*run).Single<AssetPacks>().ClearCache();
        EXPECT_TRUE(cleared.ok()) << cleared.error();
    }
    // The manifest is asked for once in each run, which makes two.
    EXPECT_EQ(requests("android"), 2);
    for (auto& p : built->packs)
        EXPECT_EQ(requests(p.name), 1) << p.name;

    // After clearing, the packs are fetched again; a truncated and a foreign file fail by name.
    auto sfx = built->Find("sfx")->bytes;
    // The first third of the file is kept, so the download itself succeeds but the content is
    // incomplete.
    ASSERT_TRUE(
        files::WriteBytes(content.Path() / "android/sfx",
                          std::vector<uint8_t>(sfx.begin(), sfx.begin() + static_cast<long>(sfx.size() / 3)))
            .ok());
    // These are the complete bytes of the texture3d_face pack, readable in themselves but served
    // under another pack's name.
    ASSERT_TRUE(files::WriteBytes(content.Path() / "android/icon", face).ok());
    {
        ClientRun run(data, base);
        // True in spite of the two bad files, since the downloads do come to an end; the errors
        // are checked separately.
        ASSERT_TRUE(run.LoadEverything());
        const auto& errors = run.Loader().DownloadErrors();
        EXPECT_EQ(errors.size(), 2u);
        // The count test avoids at() throwing for a missing key, so a missing error shows up as a
        // failed comparison.
        EXPECT_EQ(errors.count("sfx") ? errors.at("sfx") : "", "sfx is not a valid asset bundle.");
        EXPECT_EQ(errors.count("icon") ? errors.at("icon") : "", "icon is not a valid asset bundle.");
        EXPECT_EQ(run.Loader().GetAsset<AudioClipData>("sfx", "op"), nullptr);
        // A pack that failed doesn't keep the others from loading.
        EXPECT_NE(run.Loader().GetAsset<TextAsset>("language", "LanguageTC"), nullptr);
        // A file that was refused must not enter the cache under the expected hash, or later runs
        // would take it from there.
        EXPECT_FALSE((*run).Single<AssetPacks>().IsCached("sfx", built->Find("sfx")->hash));
    }
    // One request from the first run and one from the third. The refused packs are included, so
    // they weren't tried again within the run.
    for (auto& p : built->packs)
        EXPECT_EQ(requests(p.name), 2) << p.name;
}

}  // namespace
