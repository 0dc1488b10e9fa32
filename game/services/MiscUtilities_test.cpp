/*
 * Checks the parts of MiscUtilities that depend on the game's own scenes, user data, gifts and
 * icon tables. The scene tests start tasks through CoroutineHub and step the engine to just before
 * and just after a half second wait, then inspect which scenes are loaded and active. The icon
 * tests fill the data tables, load an asset bundle and follow a kind and an id to a sprite name
 * and an atlas. The equipment scene's mode, user record and load operation are read back through
 * static accessors, so the order of calls within a test matters.
 */
#include "game/services/MiscUtilities.h"

#include <gtest/gtest.h>

#include "game/data/assets/FileManager.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/ConfigStringData.h"
#include "game/data/tables/ItemData.h"
#include "game/data/tables/WeaponData.h"
#include "game/services/CoroutineHub.h"
#include "game/services/SceneList.h"
#include "game/startup/AssetBundleManager.h"
#include "game/testing/BlankScene.h"
#include "game/testing/PackContent.h"
#include "platform/ui/AtlasImage.h"

using Manager = AssetBundles::AssetBundleManager;
using Kind = ClientDataType;

namespace {

// Counts by walking the loaded scenes, because a lookup by name gives one scene and would hide a
// duplicate load.
int ScenesNamed(const std::string& name) {
    int n = 0;
    for (int i = 0; i < platform::Scenes().SceneCount(); ++i)
        n += platform::Scenes().GetSceneAt(i)->Name() == name;
    return n;
}

// The hub takes over the task and runs it up to its first wait at once, which is why a test can
// read some results without stepping the engine.
void Start(platform::Task task) {
    CoroutineHub::GetInstance()->RunTask(std::move(task));
}

class SceneTasks : public ::testing::Test {
protected:
    // Scenes have to be registered before one can be loaded by name, and the step lets the load
    // finish so that the active scene referred to by room is the blank one.
    SceneTasks() {
        SceneList::RegisterScenes(engine->Scenes());
        BlankScene::Load(engine->Scenes());  // a scene to open the equipment over
        engine->Step();
        room = engine->Scenes().RefOf(*engine->Scenes().GetActiveScene());
    }
    // Null while the equipment scene is not loaded, which the tests use to see that a load is
    // still waiting.
    platform::Scene* Equipment() { return engine->Scenes().GetSceneByName("15_Status"); }

    platform::testing::TestEngine engine;
    // A reference rather than a pointer: it is resolved again later to see whether the room is
    // still loaded.
    platform::SceneRef room;
};

TEST_F(SceneTasks, SwitchesWaitHalfASecondOfGameTimeThenReplaceEveryScene) {
    struct Case {
        platform::Task (*task)();
        const char* scene;
        float timeScale;
    };
    for (const Case& c : {Case{MiscUtilities::GoTitleScene, "0_Title", 1},
                          Case{MiscUtilities::GoAvatarScene, "1_Download", 1},
                          Case{MiscUtilities::GoLobbyScene, "5_MyRoom", 1},
                          Case{MiscUtilities::GoTitleScene, "0_Title", 0.5f}}) {
        // Two scenes are open before the switch, so a final count of one shows that both were
        // replaced and not just the active one.
        engine->Scenes().LoadScene(BlankScene::kName);
        engine->Scenes().LoadScene("18_Chat", platform::LoadSceneMode::Additive);
        engine->Step();
        engine->GetTime().SetTimeScale(c.timeScale);
        Start(c.task());
        // The wait runs on game time: at a time scale of 0.5 the half second takes 0.5 / 0.5 = 1
        // second of stepping, and the checks fall at 0.95 and 1.05.
        const double wait = 0.5 / c.timeScale;
        engine->StepSeconds(wait - 0.05);
        EXPECT_EQ(engine->Scenes().ActiveSceneName(), BlankScene::kName) << c.scene;
        engine->StepSeconds(0.1);
        EXPECT_EQ(engine->Scenes().ActiveSceneName(), c.scene);
        EXPECT_EQ(engine->Scenes().SceneCount(), 1) << c.scene;
        // The next case loads its starting scenes before it sets its own scale, so normal speed is
        // put back here.
        engine->GetTime().SetTimeScale(1);
    }
}

TEST_F(SceneTasks, TheEquipmentSceneOpensInTheModeOfItsCaller) {
    APIData::UserDataResponse friendRecord;
    friendRecord.UID = "friend-7";
    struct Case {
        bool withRecord;
        int type;
        int mode;
    };
    // Without a record the mode is the type that was passed in. With a friend's record the mode is
    // 1 whatever the type, so types 0 and 2 both end as 1.
    for (const Case& c :
         {Case{false, 0, 0}, Case{false, 2, 2}, Case{true, 1, 1}, Case{true, 0, 1}, Case{true, 2, 1}}) {
        Start(MiscUtilities::OpenEquipmentScene(
            true, c.withRecord ? std::optional(friendRecord) : std::nullopt, c.type));
        // No step comes between the start and this check: the mode and the record are stored
        // before the task first waits.
        EXPECT_EQ(MiscUtilities::EQType(), c.mode) << c.withRecord << " " << c.type;
        EXPECT_EQ(MiscUtilities::EQUserDataResponse().has_value(), c.withRecord);
        if (c.withRecord) {
            EXPECT_EQ(MiscUtilities::EQUserDataResponse()->UID, "friend-7");
        }
    }
}

TEST_F(SceneTasks, OpeningTwiceWhileLoadedLoadsOnceAndAfterAnUnloadLoadsAgain) {
    Start(MiscUtilities::OpenEquipmentScene(false, std::nullopt, 0));
    engine->StepSeconds(0.45);
    EXPECT_EQ(Equipment(), nullptr);
    // No load operation exists during the wait, so the load itself starts after the half second.
    EXPECT_EQ(MiscUtilities::EquipmentSceneAsyncLoad(), nullptr);
    engine->StepSeconds(0.1);
    ASSERT_NE(Equipment(), nullptr);
    EXPECT_EQ(engine->Scenes().ActiveSceneName(), "15_Status");
    EXPECT_NE(engine->Scenes().Resolve(room), nullptr) << "added over the room";
    EXPECT_EQ(engine->Scenes().Resolve(MiscUtilities::EquipmentScene()), Equipment());
    // Kept for comparison: the same operation later means that nothing was loaded again, a
    // different one that a new load took place.
    const platform::SceneLoadOperationPtr first = MiscUtilities::EquipmentSceneAsyncLoad();

    // The equipment scene is already active after the first opening, so the room is made active to
    // let the second opening show its effect.
    ASSERT_TRUE(engine->Scenes().SetActiveScene(room));
    Start(MiscUtilities::OpenEquipmentScene(false, std::nullopt, 0));
    engine->StepSeconds(0.45);
    EXPECT_EQ(engine->Scenes().ActiveSceneName(), BlankScene::kName);
    engine->StepSeconds(0.1);
    EXPECT_EQ(engine->Scenes().ActiveSceneName(), "15_Status");
    EXPECT_EQ(ScenesNamed("15_Status"), 1);
    EXPECT_EQ(MiscUtilities::EquipmentSceneAsyncLoad(), first) << "loaded once";

    // After the unload the stored scene reference no longer leads to a loaded scene, and the next
    // opening has to load anew instead of activating the old one.
    engine->Scenes().UnloadSceneAsync("15_Status");
    engine->Step();
    ASSERT_EQ(Equipment(), nullptr);
    Start(MiscUtilities::OpenEquipmentScene(false, std::nullopt, 0));
    engine->StepSeconds(0.6);
    ASSERT_NE(Equipment(), nullptr);
    EXPECT_EQ(engine->Scenes().ActiveSceneName(), "15_Status");
    EXPECT_NE(MiscUtilities::EquipmentSceneAsyncLoad(), first);
}

TEST_F(SceneTasks, APreloadHoldsTheSceneBackUntilItIsOpened) {
    // The first argument asks for a preload, which starts loading without the half second wait but
    // does not let the scene become active.
    Start(MiscUtilities::OpenEquipmentScene(true, std::nullopt, 0));
    engine->StepFrames(10);
    ASSERT_NE(MiscUtilities::EquipmentSceneAsyncLoad(), nullptr) << "no wait before a preload";
    // The operation stays unfinished however many frames pass; the scene appears once an opening
    // without preload lets it through.
    EXPECT_FALSE(MiscUtilities::EquipmentSceneAsyncLoad()->IsDone());
    EXPECT_EQ(Equipment(), nullptr);
    Start(MiscUtilities::OpenEquipmentScene(true, std::nullopt, 0));
    engine->StepFrames(40);
    EXPECT_EQ(Equipment(), nullptr) << "a second preload changes nothing";

    // The real opening keeps its half second wait even though the scene was prepared, and it
    // finishes the held load instead of adding a second copy.
    Start(MiscUtilities::OpenEquipmentScene(false, std::nullopt, 0));
    engine->StepSeconds(0.45);
    EXPECT_EQ(Equipment(), nullptr);
    engine->StepSeconds(0.1);
    ASSERT_NE(Equipment(), nullptr);
    EXPECT_EQ(engine->Scenes().Resolve(MiscUtilities::EquipmentScene()), Equipment());
    EXPECT_EQ(ScenesNamed("15_Status"), 1);
}

TEST(MiscUtilities, TheRoomMergesWhatTheBattleLeftAndEmptiesTheMailbox) {
    platform::testing::TestEngine engine;
    EXPECT_TRUE(MiscUtilities::UserDataAdditionUpdateList().empty());
    EXPECT_EQ(MiscUtilities::EQType(), 0);
    EXPECT_FALSE(MiscUtilities::EQUserDataResponse().has_value());
    // The accessor gives a reference to the stored list, so names pushed here are the ones the
    // merge reads.
    auto& mailbox = MiscUtilities::UserDataAdditionUpdateList();
    for (const char* name : {"Item", "Currency", "Item"})
        mailbox.push_back(name);
    // The fetch list already has Item and the mailbox holds it twice, so the merge appends
    // Currency alone and keeps the existing order.
    std::vector<std::string> fetch = {"UserData", "Item"};
    MiscUtilities::MergeUserDataAdditionUpdateList(fetch);
    EXPECT_EQ(fetch, (std::vector<std::string>{"UserData", "Item", "Currency"}));
    EXPECT_TRUE(MiscUtilities::UserDataAdditionUpdateList().empty());

    platform::testing::TestEngine other;
    EXPECT_TRUE(MiscUtilities::UserDataAdditionUpdateList().empty()) << "one mailbox per engine";
}

TEST(MiscUtilities, GiftsNameTheCollectionsToRefreshOnceEach) {
    platform::testing::TestEngine engine;
    // A parse error is recorded as a failure and an empty list returned, so the test goes on
    // without reading a missing value.
    auto gifts = [](const char* json) {
        auto list = platform::FromJsonText<std::vector<GiftDataObject>>(json);
        EXPECT_TRUE(list.ok()) << list.error();
        return list.ok() ? *list : std::vector<GiftDataObject>{};
    };
    // The first gift fills in its fields and the others leave most of them out, which must still
    // parse.
    auto read = gifts(R"([{"uuid": "g1", "from": "GM", "message": "hi", "type": "gem", "id": 0, "amount": 50,
                           "endTime": "2030-01-01 00:00:00"}, {"type": "gold"}, {"type": "item", "id": 7},
                          {"type": "item"}])");
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].uuid, "g1");
    EXPECT_EQ(read[0].from, "GM");
    EXPECT_EQ(read[0].amount, 50);
    EXPECT_EQ(read[0].endTime, "2030-01-01 00:00:00");
    EXPECT_EQ(read[2].id, 7);
    // Gem and gold both belong to Currency, and the two items share one entry, so four gifts give
    // two names in order of first appearance.
    EXPECT_EQ(MiscUtilities::GetUpdateCollectionList(read), (std::vector<std::string>{"Currency", "Item"}));
    // Type names are case sensitive: "Item" is as unknown as "coupon". Both map to an empty name,
    // which is listed once like any other.
    EXPECT_EQ(MiscUtilities::GetUpdateCollectionList(
                  gifts(R"([{"type": "Item"}, {"type": "card"}, {"type": "coupon"}, {"type": "weapon"},
                            {"type": "armor"}])")),
              (std::vector<std::string>{"", "Card", "Weapon", "Armor"}));
    EXPECT_TRUE(MiscUtilities::GetUpdateCollectionList({}).empty());
}

// An id's kind is the id divided by the serial range: 1000001 / 1000000 = 1 is a weapon and 1 /
// 1000000 = 0 an item. 99000000 gives 99, which matches no entry.
const char* const kSerialSettings = R"([
    {"key": "serialRange", "content": 1000000},
    {"key": "itemSerialIndex", "content": 0}, {"key": "weaponSerialIndex", "content": 1},
    {"key": "armorSerialIndex", "content": 2}, {"key": "cardSerialIndex", "content": 3},
    {"key": "skillSerialIndex", "content": 4}])";

class Icons : public ::testing::Test {
protected:
    // The run works in the device folder, so that folder must exist first; members are built in
    // the order of their declaration, not of this list.
    Icons() : run(device.Path()) {
        EXPECT_EQ(content.error, "");
        // Item 1 can be shown, item 2 has no atlas name, and item 3 names an atlas that cannot be
        // loaded. The last two must leave the sprite without an atlas.
        EXPECT_TRUE(ItemData::GetInstance().SetItemDataInfo(
            R"([{"id": 1, "atlasName": "IconAtlas", "iconName": "icon_red"},
                {"id": 2, "atlasName": "", "iconName": "icon_x"},
                {"id": 3, "atlasName": "NoAtlas", "iconName": "icon_green"}])"));
        EXPECT_TRUE(WeaponData::GetInstance().SetWeaponDataInfo(
            R"([{"id": 1000001, "atlasName": "IconAtlas", "iconName": "icon_green"}])"));
        EXPECT_TRUE(ArmorData::GetInstance().SetArmorDataInfo(
            R"([{"id": 2000001, "atlasName": "IconAtlas", "iconName": "icon_red"}])"));
        EXPECT_TRUE(CardData::GetInstance().SetCardDataInfo(
            R"([{"id": 3000001, "atlasName": "IconAtlas", "iconName": "icon_blue"}])"));
        EXPECT_TRUE(ConfigStringData::GetInstance().SetConfigStringDataInfo(
            R"([{"key": "goldAtlasName", "content": "IconAtlas"}, {"key": "goldIconName", "content": "icon_blue"},
                {"key": "gemAtlasName", "content": ""}, {"key": "gemIconName", "content": "gem_icon"}])"));
        EXPECT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(kSerialSettings));
        BlankScene::Load(run->Scenes());
        run->Step();
        sprite = platform::CreateObject("Icon")->AddComponent<platform::AtlasImage>();
    }
    // The order is fixed: the address before the manifest, the manifest before the bundle, the
    // bundle before the atlas. The function returns void because the ASSERT macros need that.
    void LoadIconPack() {
        Manager::SetSourceAssetBundleURL(content.CdnUrl());
        auto manifest = Manager::Initialize();
        ASSERT_TRUE(run.StepUntil([&] { return manifest->IsDone(); }));
        Manager::LoadAssetBundle("icon");
        ASSERT_TRUE(run.StepUntil([&] { return Manager::Loader().IsLoaded("icon"); }));
        atlas = FileManager::LoadIcon("IconAtlas");
        ASSERT_NE(atlas, nullptr);
    }
    // The marker name "old" tells a sprite name that was left alone from one that was overwritten
    // with an empty string.
    void Reset() {
        sprite->SetAtlas(platform::ImageAtlasPtr());
        sprite->SetSpriteName("old");
    }

    platform::testing::TempFolder device{"device"};
    PackContent content;
    // Declared after the folder and the content, so it is also destroyed before them.
    PackContent::Run run;
    platform::AtlasImage* sprite = nullptr;
    platform::ImageAtlasPtr atlas;
};

TEST_F(Icons, ReplaceSpriteByTextKind) {
    LoadIconPack();
    struct Case {
        const char* type;
        int id;
        const char* shown;  // null: no atlas, and the old name stays
    };
    // Type text must match in lower case, so "Item" shows nothing. Gold and gem take their names
    // from the string settings and need no real id; gem has no atlas name there and so shows
    // nothing.
    for (const Case& c : {Case{"item", 1, "icon_red"}, Case{"weapon", 1000001, "icon_green"},
                          Case{"armor", 2000001, "icon_red"}, Case{"card", 3000001, "icon_blue"},
                          Case{"gold", 0, "icon_blue"}, Case{"gem", 0, nullptr}, Case{"Item", 1, nullptr},
                          Case{"item", 2, nullptr}, Case{"item", 3, nullptr}, Case{"item", 99, nullptr},
                          Case{"skill", 1, nullptr}, Case{"", 1, nullptr}}) {
        Reset();
        MiscUtilities::ReplaceSprite(c.type, c.id, sprite);
        EXPECT_EQ(sprite->Atlas(), c.shown ? atlas : nullptr) << c.type << " " << c.id;
        EXPECT_EQ(sprite->SpriteName(), c.shown ? c.shown : "old") << c.type << " " << c.id;
    }
    // The name is answered even where no atlas can be found; an unknown type or a missing row
    // gives an empty string.
    EXPECT_EQ(MiscUtilities::GetSpriteName("gem", 0), "gem_icon");
    EXPECT_EQ(MiscUtilities::GetSpriteName("item", 2), "icon_x");
    EXPECT_EQ(MiscUtilities::GetSpriteName("item", 99), "");
    EXPECT_EQ(MiscUtilities::GetSpriteName("Item", 1), "");
    EXPECT_TRUE(run.Log().Contains(platform::LogLevel::Warning, "Missing Item Infomation: 99"));
}

TEST_F(Icons, ReplaceSpriteByDataKindResolvesUnknownFromTheId) {
    LoadIconPack();
    struct Case {
        Kind type;
        int id;
        const char* shown;
    };
    // Unknown is resolved through the serial settings, so 1000001 is looked up as a weapon and 1
    // as an item. Skill ids give no icon, whether the kind is stated or derived.
    for (const Case& c : {Case{Kind::Unknown, 1000001, "icon_green"}, Case{Kind::Unknown, 1, "icon_red"},
                          Case{Kind::Item, 1, "icon_red"}, Case{Kind::Card, 3000001, "icon_blue"},
                          Case{Kind::Armor, 2000001, "icon_red"}, Case{Kind::Gold, 0, "icon_blue"},
                          Case{Kind::Gem, 0, nullptr}, Case{Kind::Skill, 4000001, nullptr},
                          Case{Kind::Unknown, 4000001, nullptr}, Case{Kind::Unknown, 99000000, nullptr}}) {
        Reset();
        MiscUtilities::ReplaceSprite(sprite, c.type, c.id);
        EXPECT_EQ(sprite->Atlas(), c.shown ? atlas : nullptr) << static_cast<int>(c.type) << " " << c.id;
        EXPECT_EQ(sprite->SpriteName(), c.shown ? c.shown : "old") << static_cast<int>(c.type) << " " << c.id;
    }
    EXPECT_EQ(MiscUtilities::GetSpriteName(Kind::Unknown, 1000001), "icon_green");
    EXPECT_EQ(MiscUtilities::GetSpriteName(Kind::Skill, 4000001), "");
}

TEST_F(Icons, TheDataKindFormRemembersAnAtlasThatWasNotThereYet) {
    // This call has to come before the pack is loaded: it is the failed lookup that the later
    // calls must still see.
    EXPECT_EQ(MiscUtilities::GetSpriteAtlas(Kind::Item, 1), nullptr) << "the icon pack is not loaded";
    LoadIconPack();
    EXPECT_EQ(MiscUtilities::GetSpriteAtlas(Kind::Item, 1), nullptr) << "the failed load is kept for the run";
    // The weapon was never asked for before, yet it gets null too, because the result is
    // remembered by atlas name and not by kind or id.
    EXPECT_EQ(MiscUtilities::GetSpriteAtlas(Kind::Weapon, 1000001), nullptr) << "same atlas name";
    EXPECT_EQ(MiscUtilities::GetSpriteAtlas("item", 1), atlas) << "the text form loads every time";
}

}  // namespace
