/*
 * Runs the asset loaders against small packs made up in code, and the flag-file functions against
 * a test engine's data folder. The pack fixture builds the contents, starts a run and gives the
 * asset-pack manager their URL; LoadEveryPack then loads the manifest and after it the packs,
 * which the synchronous loaders need before they can find anything. Many tests also check the log,
 * so it is cleared before steps whose exact lines count.
 */
#include "game/data/assets/FileManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>

#include "game/data/storage/ClientFlag.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/services/CoroutineHub.h"
#include "game/startup/AssetBundleManager.h"
#include "game/testing/BlankScene.h"
#include "game/testing/PackContent.h"
#include "platform/core/Files.h"
#include "platform/testing/PackFixtures.h"

using Manager = AssetBundles::AssetBundleManager;
using platform::AssetKind;
using platform::LogLevel;

namespace {

using platform::testing::FacePng;

// A loader as a plain function pointer, which works because the loaders are static members with
// one signature; one loop can then try them all.
struct TemplateLoader {
    const char* pack;
    FileManager::TemplatePtr (*load)(const std::string&);
};

// Every template loader with its pack; each pack holds one template named after the pack, except "avatar",
// which holds the fixture bodies.
const std::vector<TemplateLoader>& TemplateLoaders() {
    static const std::vector<TemplateLoader> loaders = {
        {"avatar", FileManager::LoadAvatar},
        {"background", FileManager::LoadBackground},
        {"slash", FileManager::LoadSlash},
        {"weapon", FileManager::LoadWeapon},
        {"damagevolume", FileManager::LoadDamageVolume},
        {"sceneobject", FileManager::LoadSceneObject},
        {"npc", FileManager::LoadNPC},
        {"fx", FileManager::LoadFX},
        {"camera", FileManager::LoadCamera},
        {"ui", FileManager::LoadUI},
        {"cutscene", FileManager::LoadCutScene},
        {"voice", FileManager::LoadVoice},
    };
    return loaders;
}

std::string TemplateIn(const std::string& pack) {
    return pack == "avatar" ? FileManager::kGirlBaseBody : pack + "Thing";
}

// The packs needed beyond what PackContent brings itself. Assets that tests find but that are not
// listed here, such as "Idle", "Wave_f" or the sound "op", come from PackContent.
std::vector<platform::AssetPackContents> ExtraPacks() {
    std::vector<platform::AssetPackContents> packs;
    for (const auto& loader : TemplateLoaders())
        if (std::string(loader.pack) != "avatar")
            packs.push_back(
                {loader.pack,
                 {},
                 {{TemplateIn(loader.pack), AssetKind::Template, platform::testing::Bytes("{}")}}});
    packs.push_back(
        {"bgm", {}, {{"Theme", AssetKind::AudioClip, platform::testing::Bytes(R"({"length": 90})")}}});
    packs.push_back({"texture_scene", {}, {{"Stage_01", AssetKind::Texture, FacePng()}}});
    // Bait for the path "a/B/c": a loader that took only the last folder would look in texture_b,
    // find "c" and fail the test.
    packs.push_back({"texture_b", {}, {{"c", AssetKind::Texture, FacePng()}}});
    packs.push_back({"text_event", {}, {{"Story_001", AssetKind::Text, platform::testing::Bytes("Line 1")}}});
    // "Bow" has no gendered form and is reached by its plain name; "Cheer" has only the "_m" form
    // and no plain one to fall back on.
    packs.push_back({"animation",
                     {},
                     {{"Bow", AssetKind::AnimationClip, platform::testing::Bytes(R"({"length": 1})")},
                      {"Cheer_m", AssetKind::AnimationClip, platform::testing::Bytes(R"({"length": 1})")}}});
    return packs;
}

class FileManagerPacks : public ::testing::Test {
protected:
    // Uses EXPECT because the ASSERT macros return and cannot stand in a constructor. The URL is
    // set here to be in place before a test calls Initialize.
    FileManagerPacks() : content(ExtraPacks()), run(device.Path()) {
        EXPECT_EQ(content.error, "");
        BlankScene::Load(run->Scenes());
        run->Step();
        Manager::SetSourceAssetBundleURL(content.CdnUrl());
    }
    // Waits for the manifest before starting the task that prepares the packs. The check for
    // failed bundles makes sure that a later null comes from the lookup and not from a pack that
    // did not arrive.
    void LoadEveryPack() {
        auto manifest = Manager::Initialize();
        ASSERT_TRUE(run.StepUntil([&] { return manifest->IsDone(); }));
        platform::TaskHandle prepare =
            CoroutineHub::GetInstance()->RunTask(Manager::PrepareAllAssetBundle());
        ASSERT_TRUE(run.StepUntil([&] { return !prepare.IsRunning(); }));
        ASSERT_TRUE(Manager::FailedAssetBundles().empty());
        run.Log().Clear();
    }

    // Members are built in this order and destroyed in reverse: the folder must exist before `run`
    // takes its path, and it outlives that run.
    platform::testing::TempFolder device{"device"};
    PackContent content;
    PackContent::Run run;
};

// Tries 12 loaders with 12 template names, 144 pairs, of which only the 12 with matching packs may
// find something. A loader wired to the wrong pack fails twice: it misses its own template and
// finds another's.
TEST_F(FileManagerPacks, EachTemplateLoaderAsksItsOwnPack) {
    EXPECT_EQ(FileManager::LoadUI("uiThing"), nullptr) << "pack not loaded yet";
    EXPECT_TRUE(run.Log().Lines().empty()) << run.Log().Dump();
    LoadEveryPack();
    for (const auto& loader : TemplateLoaders()) {
        for (const auto& other : TemplateLoaders()) {
            auto got = loader.load(TemplateIn(other.pack));
            // Compares the pointers, not the text. Both entries come from the same static list, so
            // they are equal just when it is the same entry.
            EXPECT_EQ(got != nullptr, loader.pack == other.pack)
                << loader.pack << " asked for " << TemplateIn(other.pack);
            if (got) {
                EXPECT_EQ(got->Name(), TemplateIn(other.pack));
            }
        }
        EXPECT_EQ(loader.load(""), nullptr) << loader.pack;
    }
    ASSERT_NE(FileManager::LoadBGM("Theme"), nullptr);
    EXPECT_EQ(FileManager::LoadBGM("Theme")->length, 90.0f);
    EXPECT_EQ(FileManager::LoadSFX("Theme"), nullptr);
    ASSERT_NE(FileManager::LoadSFX("op"), nullptr);
    EXPECT_EQ(FileManager::LoadSFX("op")->length, 3.25f);
    ASSERT_NE(FileManager::LoadTC("LanguageTC"), nullptr);
    EXPECT_EQ(FileManager::LoadTC("LanguageEN"), nullptr);
    EXPECT_EQ(FileManager::LoadFX("Theme"), nullptr) << "a clip is no template";
    EXPECT_TRUE(run.Log().Lines().empty()) << "plain loaders log nothing: " << run.Log().Dump();
}

TEST_F(FileManagerPacks, PathLoadersTakeThePackFromTheFolder) {
    LoadEveryPack();
    enum Loader { Texture, Texture3D, Text };
    struct Case {
        Loader loader;
        const char* path;
        bool found;
    };
    auto found = [](const Case& c) {
        switch (c.loader) {
            case Texture:
                return FileManager::LoadTexture(c.path) != nullptr;
            case Texture3D:
                return FileManager::Load3DTexture(c.path) != nullptr;
            case Text:
                return FileManager::LoadTextAsset(c.path) != nullptr;
        }
        return false;
    };
    // "SCENE/Stage_01" becomes pack texture_scene and asset "Stage_01". Only the folder is put in
    // lower case, so "Scene/stage_01" misses; "Scene/" leaves an empty asset name.
    for (const Case& c : {Case{Texture, "Scene/Stage_01", true}, Case{Texture, "SCENE/Stage_01", true},
                          Case{Texture, "B/c", true}, Case{Texture3D, "FACE/F_01_002_000", true},
                          Case{Texture3D, "HAIR/H_01_001_000", true}, Case{Text, "Event/Story_001", true},
                          Case{Texture3D, "Scene/Stage_01", false}, Case{Texture, "Scene/stage_01", false},
                          Case{Texture, "Stage_01", false}, Case{Texture, "Scene/", false},
                          Case{Text, "Scene/Stage_01", false},
                          // The folder is everything before the last "/": texture_a/b, which no pack can be
                          // named, so not texture_b.
                          Case{Texture, "a/B/c", false}})
        EXPECT_EQ(found(c), c.found) << c.loader << " " << c.path;
    EXPECT_EQ(FileManager::LoadTextAsset("Event/Story_001")->Text(), "Line 1");
    EXPECT_EQ(FileManager::Load3DTexture("FACE/F_01_002_000")->Width(), 4);
    EXPECT_TRUE(run.Log().Lines().empty()) << run.Log().Dump();
}

TEST_F(FileManagerPacks, AnimationsFallBackAndLogWhatIsMissing) {
    LoadEveryPack();
    ASSERT_NE(FileManager::LoadAnimation("Idle"), nullptr);
    EXPECT_EQ(FileManager::LoadAnimation("Run"), nullptr);
    EXPECT_TRUE(run.Log().Contains(LogLevel::Info, "Missing: animation/Run"));

    struct Case {
        const char* name;
        int gender;
        const char* clip;  // null: none
    };
    // "Wave" with gender 1 tries "Wave_m", then "Wave", and finds neither. Gender 2 acts like 1,
    // since any value but 0 means "_m". "Cheer" with 0 misses without turning to the other
    // gender's clip.
    for (const Case& c : {Case{"Wave", 0, "Wave_f"}, Case{"Wave", 1, nullptr}, Case{"Wave", 2, nullptr},
                          Case{"Bow", 0, "Bow"}, Case{"Bow", 1, "Bow"}, Case{"Cheer", 1, "Cheer_m"},
                          Case{"Cheer", 2, "Cheer_m"}, Case{"Cheer", 0, nullptr}}) {
        run.Log().Clear();
        auto clip = FileManager::LoadSocialAnimation(c.name, c.gender);
        const std::string missing = std::string("Missing: social animation/") + c.name;
        if (c.clip) {
            ASSERT_NE(clip, nullptr) << c.name << " " << c.gender;
            // Comparing with the manager's own asset shows exactly which clip was picked; "Bow"
            // and "Cheer_m" have the same length, which would not tell them apart.
            EXPECT_EQ(clip, Manager::GetAsset<platform::AnimationClipData>("animation", c.clip));
            EXPECT_TRUE(run.Log().Lines().empty());
        } else {
            EXPECT_EQ(clip, nullptr) << c.name << " " << c.gender;
            EXPECT_TRUE(run.Log().Contains(LogLevel::Info, missing)) << run.Log().Dump();
            // One line for the whole call: the first name tried and missed is not logged by
            // itself.
            EXPECT_EQ(run.Log().Lines().size(), 1u);
        }
    }
}

TEST_F(FileManagerPacks, IconsAreAtlasesAndBaseBodiesGiveTheirModel) {
    LoadEveryPack();
    platform::ImageAtlasPtr atlas = FileManager::LoadIcon("IconAtlas");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(FileManager::LoadIcon("IconAtlas"), atlas) << "one atlas per asset";
    ASSERT_NE(atlas->texture, nullptr);
    EXPECT_EQ(atlas->texture->Width(), 16);
    EXPECT_EQ(atlas->GetListOfSprites(), (std::vector<std::string>{"icon_red", "icon_green", "icon_blue"}));
    ASSERT_NE(atlas->GetSprite("icon_blue"), nullptr);
    EXPECT_EQ(atlas->GetSprite("icon_blue")->y, 8);
    EXPECT_EQ(atlas->GetSprite("icon_blue")->borderRight, 2);
    EXPECT_EQ(FileManager::LoadIcon("NoAtlas"), nullptr);
    EXPECT_EQ(FileManager::LoadIcon(""), nullptr);

    AvatarController* boy = FileManager::LoadAvatarController(1, 0);
    ASSERT_NE(boy, nullptr);
    // The same address means that the controller belongs to the shared template LoadAvatar gives,
    // not to a copy; what is changed through it changes the template.
    EXPECT_EQ(&boy->Object(), FileManager::LoadAvatar(FileManager::kBoyBaseBody).get());
    EXPECT_EQ(FileManager::LoadAvatarController(1, 7), boy) << "the mode changes nothing";
    AvatarController* girl = FileManager::LoadAvatarController(0, 0);
    ASSERT_NE(girl, nullptr);
    EXPECT_EQ(&girl->Object(), FileManager::LoadAvatar(FileManager::kGirlBaseBody).get());
    EXPECT_EQ(FileManager::LoadAvatarController(2, 0), nullptr);
    EXPECT_EQ(FileManager::LoadAvatarController(-1, 0), nullptr);
}

// Only the manifest is loaded here, not the packs, so the operations start before their pack is
// there and have to wait for it.
TEST_F(FileManagerPacks, AsynchronousLoadsFinishOnceThePackIsThere) {
    auto manifest = Manager::Initialize();
    ASSERT_TRUE(run.StepUntil([&] { return manifest->IsDone(); }));
    auto avatar = FileManager::LoadAvatarAsync(FileManager::kBoyBaseBody);
    auto weapon = FileManager::LoadWeaponAsync("weaponThing");
    EXPECT_TRUE(run.Log().Contains(LogLevel::Info,
                                   "[AssetBundleManager] Loading PM_AVATAR_999_Arena from avatar bundle"));
    EXPECT_TRUE(
        run.Log().Contains(LogLevel::Info, "[AssetBundleManager] Loading weaponThing from weapon bundle"));
    EXPECT_FALSE(avatar->IsDone());
    ASSERT_TRUE(run.StepUntil([&] { return avatar->IsDone() && weapon->IsDone(); }));
    ASSERT_NE(avatar->GetAsset<platform::SceneObject>(), nullptr);
    EXPECT_NE(avatar->GetAsset<platform::SceneObject>()->GetComponent<AvatarController>(), nullptr);
    EXPECT_NE(weapon->GetAsset<platform::SceneObject>(), nullptr);
    // An asset the pack does not hold still finishes the operation, with null as its result, so a
    // caller waiting on IsDone can go on.
    auto missing = FileManager::LoadWeaponAsync("Nothing");
    ASSERT_TRUE(run.StepUntil([&] { return missing->IsDone(); }));
    EXPECT_EQ(missing->GetAsset<platform::SceneObject>(), nullptr);
}

// Entry 0 is the access time and entry 1 the modification time; both get the same second. Files
// written one right after the other could otherwise be too close in time to order.
void SetLastAccess(const std::filesystem::path& file, time_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

TEST(FileManagerFlags, TraverseListsTheFlagFilesMostRecentlyUsedFirst) {
    platform::testing::TestEngine engine;
    EXPECT_TRUE(FileManager::FileTraverse().empty());
    ClientFlag::Set("Old", 1);
    ClientFlag::Set("Newest", 2);
    ClientFlag::SetStr("Middle", "x");
    const auto& data = engine->PersistentData();
    // These times give an order that is neither that of creation (Old, Newest, Middle) nor that of
    // the names (Middle, Newest, Old), so a list in either of those orders fails.
    SetLastAccess(data.PathOf("ClientFlags/Old"), 1000);
    SetLastAccess(data.PathOf("ClientFlags/Newest"), 3000);
    SetLastAccess(data.PathOf("ClientFlags/Middle"), 2000);
    engine.Log().Clear();
    EXPECT_EQ(FileManager::FileTraverse(), (std::vector<std::string>{"Newest", "Middle", "Old"}));
    ASSERT_EQ(engine.Log().Lines().size(), 3u);
    EXPECT_EQ(engine.Log().Lines()[0].text, "Newest");
    EXPECT_EQ(engine.Log().Lines()[2].text, "Old");
}

TEST(FileManagerFlags, TextFilesAreReadAndDeletedByPlainNamesOnly) {
    platform::testing::TestEngine engine;
    const auto& data = engine->PersistentData();
    // Lies one folder above the flag files, where "../Global.txt" would lead; it must still be
    // there at the end.
    ASSERT_TRUE(data.WriteText("Global.txt", "{}"));
    ClientFlag::SetStr("story_01", "played");
    EXPECT_EQ(FileManager::LoadText("story_01"), "played");
    FileManager::DeleteTextFile("story_01");
    EXPECT_FALSE(data.Exists("ClientFlags/story_01"));
    EXPECT_EQ(FileManager::LoadText("story_01"), "");
    FileManager::DeleteTextFile("never_set");

    // Names that are empty, climb out of the folder, are absolute or hold a separator of either
    // kind. Each is refused twice, by FileManager for the delete and by ClientFlag for the read,
    // which makes the two log lines.
    for (const char* name : {"", "../Global.txt", "/Global.txt", "..", "a\\b", "sub/x"}) {
        engine.Log().Clear();
        FileManager::DeleteTextFile(name);
        EXPECT_EQ(engine.Log().Count(std::string("FileManager refused key \"") + name + "\""), 1) << name;
        EXPECT_EQ(FileManager::LoadText(name), "") << name;
        EXPECT_EQ(engine.Log().Count(std::string("ClientFlag refused key \"") + name + "\""), 1) << name;
        EXPECT_EQ(engine.Log().Lines().size(), 2u) << engine.Log().Dump();
    }
    EXPECT_TRUE(data.Exists("Global.txt"));
}

}  // namespace
