/*
 * Builds whole models from avatar maps with CreateAvatar, re-dresses one with SetAvatar, and
 * checks the meshes, textures, clips, weapons and components that result. Map() gives a readable
 * map with chosen keys replaced, so a test states just what differs. The mode argument is 1 for a
 * battle fighter, 2 for the lobby and 0 for a display. What CreateAvatar dresses can be checked at
 * once, while component start-up and the steps of SetAvatar need frames run by hand through
 * `packs`. The last test takes its map from ClientData instead of writing it out.
 */
#include <gtest/gtest.h>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/PlayerLevelData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/realtime/LobbyPlayerNetwork.h"
#include "game/testing/FighterFixture.h"
#include "platform/engine/Animation.h"
#include "platform/multiplayer/SyncedView.h"

using platform::LogLevel;

namespace {

class Assembly : public ::testing::Test {
protected:
    Assembly() : packs(FighterFixture::AssemblyPacks()) {
        // EXPECT rather than ASSERT, since ASSERT returns from the function and cannot be used in
        // a constructor; a pack error is reported and the test goes on.
        EXPECT_EQ(packs.error, "");
        FighterFixture::Tables();
    }
    // A girl's map without armour rows, changed by `changes`.
    static std::string Map(const platform::Json& changes = platform::Json::object()) {
        platform::Json map = {{"CB_Gender", "0"},   {"CB_Hat", "0"},       {"CB_Cloth", "0"},
                              {"CB_Leggings", "0"}, {"CB_Hands", "0"},     {"CB_Boots", "0"},
                              {"CB_Weapon", "0"},   {"CB_Hair", "2"},      {"CB_HairColor", "4"},
                              {"CB_Eyes", "5"},     {"CB_Name", "someone"}};
        // Replaces the given keys and keeps the rest. The values are not converted, which lets a
        // test put in the number 5 where text is expected.
        map.update(changes);
        return map.dump();
    }
    static std::string Mesh(AvatarController* ac, const char* part) {
        return ac->GetSkinnedMeshRenderer(part)->sharedMesh;
    }
    static std::string Texture(AvatarController* ac, const char* part) {
        auto* mesh = ac->GetSkinnedMeshRenderer(part);
        auto texture = mesh->GetMaterial()->mainTexture();
        // No texture gives "", so a comparison fails with a message instead of the test stopping
        // on a null pointer.
        return texture ? texture->name : "";
    }

    FighterPacks packs;
};

// Ids are padded to three digits in asset names: hair 2 with colour 4 must give "PF_HAIR_002_004",
// and eyes 5 "PF_EYES_005_000".
TEST_F(Assembly, AnUnarmedGirlPlaysTheFirstClassIdle) {
    platform::SceneObject* model = AvatarController::CreateAvatar(Map(), nullptr, 1);
    ASSERT_NE(model, nullptr);
    auto* ac = model->GetComponent<AvatarController>();
    EXPECT_EQ(ac->Gender, 0);
    EXPECT_EQ(ac->GetLastAnimationName(), "PF_1_idle");
    EXPECT_EQ(ac->rightHandDummy()->ChildCount(), 0);
    EXPECT_EQ(ac->leftHandDummy()->ChildCount(), 0);
    EXPECT_TRUE(ac->GetSkinnedMeshByFullName("PF_HAIR_002")->Object().ActiveSelf());
    EXPECT_FALSE(ac->GetSkinnedMeshByFullName("PF_HAIR_001")->Object().ActiveSelf());
    EXPECT_EQ(Texture(ac, "HAIR_002"), "PF_HAIR_002_004");
    EXPECT_EQ(Texture(ac, "EYES"), "PF_EYES_005_000");
    EXPECT_TRUE(ac->isBlink);
    EXPECT_EQ(Mesh(ac, "CLOTH"), "PF_cloth_base") << "a slot without a row keeps the base part";
}

TEST_F(Assembly, EachModeGetsItsOwnNetworkPartsAndMover) {
    platform::SceneObject* parent = platform::CreateObject("Previews");
    // Weapon 1000003 is a class 3 lance, so a boy gets "PM_3_" clips, a lance in the right hand
    // and a shield in the left.
    platform::SceneObject* battle =
        AvatarController::CreateAvatar(Map({{"CB_Weapon", "1000003"}, {"CB_Gender", "1"}}), parent, 1);
    platform::SceneObject* lobby = AvatarController::CreateAvatar(Map(), nullptr, 2);
    platform::SceneObject* display = AvatarController::CreateAvatar(Map({{"CB_Gender", "1"}}), parent, 0);
    ASSERT_TRUE(battle && lobby && display);
    // The frame lets enabled fighters start and destroyed components go. The display fighter was
    // disabled before it, which is why its SkillComponentLV stays empty.
    packs.Frames(1);

    EXPECT_EQ(battle->Parent(), parent);
    auto* fighter = battle->GetComponent<ActionActor>();
    EXPECT_EQ(fighter->IdleAnimationName, "PM_3_ready");
    EXPECT_EQ(fighter->RunAnimationName, "PM_3_run");
    auto* ac = battle->GetComponent<AvatarController>();
    EXPECT_EQ(ac->rightHandDummy()->GetChild(0)->Object().Name(), "LANCE_003(Clone)");
    EXPECT_EQ(ac->leftHandDummy()->GetChild(0)->Object().Name(), "SHIELD_003(Clone)");
    ASSERT_NE(battle->GetComponent<ArenaPlayerNetwork>(), nullptr);
    auto* battleView = battle->GetComponent<platform::net::SyncedView>();
    ASSERT_EQ(battleView->ObservedComponents().size(), 1u);
    EXPECT_EQ(battleView->ObservedComponents()[0].Get(), battle->GetComponent<ArenaPlayerNetwork>());
    EXPECT_TRUE(fighter->SkillComponentLV.has_value()) << "a battle fighter starts";

    EXPECT_EQ(lobby->GetComponent<ArenaPlayerNetwork>(), nullptr);
    auto* lobbyNetwork = lobby->GetComponent<LobbyPlayerNetwork>();
    ASSERT_NE(lobbyNetwork, nullptr);
    auto* view = lobby->GetComponent<platform::net::SyncedView>();
    // Exactly one entry: the arena component has left the list and the lobby one has taken its
    // place.
    ASSERT_EQ(view->ObservedComponents().size(), 1u);
    EXPECT_EQ(view->ObservedComponents()[0].Get(), lobbyNetwork);
    EXPECT_EQ(view->Synchronization(), platform::net::ViewSynchronization::UnreliableOnChange);
    EXPECT_FLOAT_EQ(lobby->GetComponent<platform::CharacterMover>()->radius, 0.3f);

    auto* shown = display->GetComponent<ActionActor>();
    EXPECT_FALSE(shown->Enabled());
    EXPECT_FALSE(shown->isNPC);
    EXPECT_EQ(shown->myGender, 1);
    EXPECT_FALSE(shown->SkillComponentLV.has_value()) << "a display model never starts its fighter";
    EXPECT_FALSE(display->GetComponent<platform::net::SyncedView>()->Enabled());
    EXPECT_FALSE(display->GetComponent<platform::CharacterMover>()->Enabled());
    EXPECT_EQ(display->GetComponent<ArenaPlayerNetwork>(), nullptr);
    EXPECT_EQ(display->GetComponent<AvatarController>()->GetLastAnimationName(), "PM_1_idle");
}

TEST_F(Assembly, SetAvatarDressesPartByPartAndPutsBackTheBaseForSlotsWithoutARow) {
    platform::SceneObject* model =
        AvatarController::CreateAvatar(Map({{"CB_Cloth", "2000101"}, {"CB_Hat", "2000512"}}), nullptr, 2);
    ASSERT_NE(model, nullptr);
    auto* ac = model->GetComponent<AvatarController>();
    EXPECT_EQ(Mesh(ac, "CLOTH"), "cloth_101");
    EXPECT_EQ(Texture(ac, "CLOTH"), "101");
    EXPECT_EQ(Mesh(ac, "HAT"), "hat_512");

    // Re-dressed with no cloth row, a dagger and other hair: the base cloth comes back with "armor/000".
    platform::TaskHandle dress = ac->RunTask(AvatarController::SetAvatar(
        ac->HandleOf<AvatarController>(),
        Map({{"CB_Cloth", "31337"}, {"CB_Hat", "2000512"}, {"CB_Weapon", "1000002"}, {"CB_Hair", "1"}}), 2));
    int frames = 0;
    // Sampled before each frame. Hair 1 showing while the right hand is empty means the order was
    // broken. The sample can catch it because SetAvatar waits one more frame after changing the
    // hair, so the loop runs once more with the new hair.
    bool weaponBeforeHair = true;
    while (dress.IsRunning() && frames < 500) {
        bool hairChanged = ac->GetSkinnedMeshByFullName("PF_HAIR_001")->Object().ActiveSelf();
        if (hairChanged && ac->rightHandDummy()->ChildCount() == 0) weaponBeforeHair = false;
        packs.Frames(1);
        ++frames;
    }
    // Five slots take at least a frame each, then come two more waits: 5 + 2 = 7.
    EXPECT_GE(frames, 7);
    EXPECT_TRUE(weaponBeforeHair);
    EXPECT_EQ(Mesh(ac, "CLOTH"), "PF_cloth_base");
    EXPECT_EQ(Texture(ac, "CLOTH"), "000");
    EXPECT_EQ(Mesh(ac, "HAT"), "hat_512");
    EXPECT_EQ(ac->rightHandDummy()->GetChild(0)->Object().Name(), "DAGGER_002(Clone)");
    EXPECT_EQ(model->GetComponent<ActionActor>()->IdleAnimationName, "PF_2_idle");
    EXPECT_TRUE(ac->GetSkinnedMeshByFullName("PF_HAIR_001")->Object().ActiveSelf());
}

TEST_F(Assembly, AMapThatCannotBeReadBuildsNothingAndChangesNothing) {
    platform::SceneObject* model = AvatarController::CreateAvatar(Map(), nullptr, 1);
    ASSERT_NE(model, nullptr);
    auto* ac = model->GetComponent<AvatarController>();
    // In order: two texts that are not objects, two genders outside 0 and 1, a number with
    // letters, a path in place of an id, a JSON number instead of text, a value above the 32-bit
    // limit of 2147483647, and a map that stops after its gender, so "CB_Hat" is the first key
    // found missing.
    const std::vector<std::string> bad = {
        "not json",
        "[1, 2]",
        Map({{"CB_Gender", "2"}}),
        Map({{"CB_Gender", "-1"}}),
        Map({{"CB_Cloth", "12abc"}}),
        Map({{"CB_Weapon", "../../weapon"}}),
        Map({{"CB_Eyes", 5}}),
        Map({{"CB_Hair", "99999999999"}}),
        platform::Json{{"CB_Gender", "0"}}.dump(),
    };
    for (const std::string& map : bad) {
        // Cleared for each map, so a warning from the one before cannot satisfy the check.
        packs.run.Log().Clear();
        EXPECT_EQ(AvatarController::CreateAvatar(map, nullptr, 1), nullptr) << map;
        EXPECT_TRUE(packs.run.Log().AnyContains("Avatar map refused: ")) << map;
        platform::TaskHandle dress =
            ac->RunTask(AvatarController::SetAvatar(ac->HandleOf<AvatarController>(), map, 1));
        // No frame is run: the refusal comes before the first wait, so the task has already ended
        // when RunTask returns.
        EXPECT_FALSE(dress.IsRunning()) << map;
    }
    EXPECT_EQ(Mesh(ac, "CLOTH"), "PF_cloth_base");
    EXPECT_EQ(ac->GetLastAnimationName(), "PF_1_idle");
}

// Goes the whole way from stored player data to a fighter: GetAvatarJson writes the map and
// CreateAvatar must accept it, so the two have to agree on keys and on ids written as text.
TEST_F(Assembly, AFullyEquippedPlayerBecomesABattleFighter) {
    using Records = ClientDataRecords;
    ASSERT_TRUE(
        ConfigIntData::GetInstance().SetConfigIntDataInfo(R"([{"key": "playerExpCurve", "content": 0}])"));
    ASSERT_TRUE(
        PlayerLevelData::GetInstance().SetPlayerLevelDataInfo(R"([{"level": 1, "hp": 1000, "atk": 100}])"));
    // One row for each flag from 1 to 64. Back (32) and extra (64) have no key among the slots
    // CreateAvatar dresses, so none of the checks below cover them.
    ASSERT_TRUE(ArmorData::GetInstance().SetArmorDataInfo(
        R"([{"id": 2000101, "type": 2, "prefabName": "PF_AVATAR_101", "texPrefix": "101"},
            {"id": 2000512, "type": 1, "prefabName": "PF_AVATAR_512", "texPrefix": "101"},
            {"id": 2000300, "type": 4, "prefabName": "PF_AVATAR_999_Arena", "texPrefix": "000"},
            {"id": 2000400, "type": 8, "prefabName": "PF_AVATAR_999_Arena", "texPrefix": "000"},
            {"id": 2000500, "type": 16, "prefabName": "PF_AVATAR_999_Arena", "texPrefix": "000"},
            {"id": 2000600, "type": 32, "prefabName": "PF_AVATAR_999_Arena"},
            {"id": 2000700, "type": 64, "prefabName": "PF_AVATAR_999_Arena"}])"));
    ClientData& data = ClientData::instance();
    data.userdata.emplace();
    data.avatardata = FighterFixture::PlayerLook();
    data.armor.emplace();
    // The hat comes first, so piece 0 becomes "a0" with id 2000512. The suit refers to pieces by
    // uuid, while the map needs their table ids.
    const int armour[] = {2000512, 2000101, 2000300, 2000400, 2000500, 2000600, 2000700};
    Records::SuitSet worn;
    worn.armor.emplace();
    for (int i = 0; i < 7; ++i) {
        Records::Armor piece;
        piece.uuid = "a" + std::to_string(i);
        piece.id = armour[i];
        data.armor->push_back(piece);
        worn.armor->push_back(piece.uuid);
    }
    data.weapon.emplace(1);
    data.weapon->front().uuid = "w1";
    data.weapon->front().id = 1000003;
    worn.weapon = "w1";
    data.suitSet = std::vector<Records::SuitSet>{worn};
    // An index into suitSet, so 0 selects the one suit stored above.
    data.wearingSuitSet = 0;

    const std::string map = data.GetAvatarJson();
    platform::SceneObject* model = AvatarController::CreateAvatar(map, nullptr, 1);
    ASSERT_NE(model, nullptr) << map;
    packs.Frames(1);
    auto* ac = model->GetComponent<AvatarController>();
    EXPECT_EQ(Mesh(ac, "HAT"), "hat_512") << map;
    EXPECT_EQ(Mesh(ac, "CLOTH"), "cloth_101");
    EXPECT_EQ(Texture(ac, "LEGGINGS"), "000");
    EXPECT_EQ(ac->rightHandDummy()->GetChild(0)->Object().Name(), "LANCE_003(Clone)");
    EXPECT_EQ(Texture(ac, "EYES"), "PF_EYES_005_000");
    auto* fighter = model->GetComponent<ActionActor>();
    EXPECT_EQ(fighter->IdleAnimationName, "PF_3_ready");
    EXPECT_EQ(fighter->SlashFX->Name(), "hit_blade");
    EXPECT_EQ(fighter->SkillID_T, ActionActor::kPlayerSkillT);
    EXPECT_EQ(ActionActor::ActionActorList().back().Get(), fighter);
}

}  // namespace
