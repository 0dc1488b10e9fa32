/*
 * Runs fighters through their buffs, shields, auras and passives in a small arena and checks the
 * records, the published status, the icons and the effect objects. The buff table at the top feeds
 * all tests; a fighter is named and configured, then gets one frame to start, and time moves only
 * when a test steps it. Single-client tests share one engine through a common fixture, with a
 * derived one that places four fighters around an aura. The last fixture runs three connected
 * clients and checks that each works out the same aura for itself.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/tables/BasicAdditionData.h"
#include "game/data/tables/NPCData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/AuraVolume.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/services/PoolManager.h"
#include "game/testing/FighterFixture.h"
#include "game/testing/PackContent.h"
#include "game/testing/RigPacks.h"
#include "platform/engine/Collider.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/NetworkedComponent.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/MultiplayerRig.h"
#include "platform/ui/AtlasImage.h"

namespace {

using P = FighterPacks;

// 101 a heal tick, 102 a permanent speed buff, 103 and 104 short-lived ones, 110 the aura hand-out, 301
// and 302 shields, 9xx auras by receivers and viewers.
constexpr const char* kBuffRows = R"([
  {"id": 101, "type": 7, "parameter1": 2, "parameter2": 5, "duration": 10, "maxStackCount": 2,
   "buffFX": "fx_heal", "isShowIcon": true, "atlasName": "Buffs", "iconName": "heal"},
  {"id": 102, "type": 1, "parameter1": 3, "parameter2": 7, "duration": 999, "maxStackCount": 3},
  {"id": 103, "type": 1, "parameter1": -1, "duration": 0, "maxStackCount": 1, "isShowIcon": true,
   "iconName": "slow"},
  {"id": 104, "type": 5, "parameter1": 20, "duration": 1, "maxStackCount": 5},
  {"id": 110, "type": 2, "parameter1": 10, "duration": 5, "maxStackCount": 9},
  {"id": 301, "type": 22, "parameter1": 3, "parameter2": 100, "parameter3": 10, "parameter4": 2,
   "parameter5": 50, "powerType": 1, "duration": 30, "maxStackCount": 1, "buffFX": "fx_shield"},
  {"id": 302, "type": 22, "parameter2": 60, "parameter5": 40, "powerType": 1, "duration": 30,
   "maxStackCount": 1, "buffFX": "fx_shield"},
  {"id": 901, "type": 1000, "sparameter1": "Aura_Ring", "parameter1": 0, "parameter2": 110, "duration": 999},
  {"id": 902, "type": 1000, "sparameter1": "Aura_Ring", "parameter1": 1, "parameter2": 110, "duration": 999},
  {"id": 903, "type": 1000, "sparameter1": "Aura_Ring", "parameter1": 2, "parameter2": 110, "duration": 999},
  {"id": 904, "type": 1000, "sparameter1": "Aura_Ring", "parameter1": 0, "parameter2": 110,
   "parameter3": 1, "duration": 999},
  {"id": 905, "type": 1000, "sparameter1": "No_Such_Ring", "parameter2": 110, "duration": 999},
  {"id": 906, "type": 1000, "sparameter1": "Plain_Ring", "parameter2": 110, "duration": 999}])";

// Adds what the buff rows name to the fixture's usual packs: empty effect templates and two
// volumes. Aura_Ring has the component and a trigger of radius 3, while Plain_Ring has neither and
// stands for a volume without aura logic.
std::vector<platform::AssetPackContents> BuffPacks() {
    std::vector<platform::AssetPackContents> packs = FighterFixture::Packs();
    for (auto& pack : packs)
        if (pack.name == "fx")
            for (const char* fx : {"fx_heal", "fx_shield", "fx_npc_shield"})
                pack.assets.push_back(P::Template(fx, "{}"));
    packs.push_back(P::Pack("damagevolume", {},
                            {P::Template("Aura_Ring", R"({"components": [{"type": "AuraVolume"},
                               {"type": "SphereCollider", "radius": 3, "isTrigger": true}],
                               "children": [{"name": "Ring"}]})"),
                             P::Template("Plain_Ring", R"({"children": [{"name": "Ring"}]})")}));
    return packs;
}

// A failed assertion here ends only this helper, not the test that called it. The additions make
// level 1 worth a tenth and level 3 a half of a skill's base value.
void LoadBuffTables() {
    ASSERT_TRUE(BuffData::GetInstance().SetBuffInfo(kBuffRows));
    ASSERT_TRUE(BasicAdditionData::GetInstance().SetBasicAdditionDataInfo(
        R"([{"level": 1, "skillAddition1": 0.1}, {"level": 3, "skillAddition1": 0.5}])"));
}

class Buffs : public ::testing::Test {
protected:
    // The packs come first, because the arena objects below need their engine. A constructor can't
    // use the ASSERT macros, which return from the function, so a failure is only recorded.
    Buffs() : packs(BuffPacks()) {
        EXPECT_EQ(packs.error, "");
        LoadBuffTables();
        auto* battle = platform::CreateObject("Arena");
        arena = battle->AddComponent<ArenaMain>();
        referee = battle->AddComponent<ArenaReferee>();
        battle->AddComponent<PoolManager>();
        // Buff times run only in this state, so tests about standing timers switch it back to
        // Ready.
        referee->GameState = ArenaGameState::GameStart;
    }

    // A started fighter of the fixture under that name, set up before it starts.
    ActionActor* Fighter(const std::string& name, int team = 0, platform::Vector3 at = {},
                         const std::function<void(ActionActor&)>& setUp = nullptr) {
        platform::SceneObject* made = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
        if (!made) return nullptr;
        // The name has to be right before buffs are added: the referee and the icon rows both find
        // a fighter by it.
        made->SetName(name);
        made->GetTransform().SetPosition(at);
        auto* fighter = made->GetComponent<ActionActor>();
        fighter->myTeam = team;
        // Runs before the first frame, because the shield and passives of a computer fighter are
        // built from these fields when it starts.
        if (setUp) setUp(*fighter);
        // One frame lets the new fighter start.
        packs.Frames(1);
        return fighter;
    }
    // The result points into buffPool, so fetch it again after adding or removing a buff.
    const BuffRecord* Record(ActionActor& fighter, int id) {
        for (const BuffRecord& b : fighter.buffPool)
            if (b.ID == id) return &b;
        return nullptr;
    }
    // A buff that isn't held counts as 0 stacks, which lets tests compare whole groups of
    // fighters.
    int Stack(ActionActor& fighter, int id) {
        const BuffRecord* b = Record(fighter, id);
        return b ? b->Stack : 0;
    }
    // Builds the same name that RefreshBuffUI takes for the local player.
    std::string LocalUser() {
        return "User" + std::to_string(platform::net::MultiplayerClient::Get().LocalPlayer().ActorNumber());
    }

    // Declared first, so it is set up before the constructor fills the arena.
    FighterPacks packs;
    ArenaMain* arena = nullptr;
    ArenaReferee* referee = nullptr;
};

TEST_F(Buffs, AHeldBuffIsRefreshedStackedUpToItsLimitAndKeepsItsTickPhase) {
    ActionActor* f = Fighter("Hero");
    ASSERT_NE(f, nullptr);
    f->AddBuff(101, 1);
    ASSERT_EQ(f->buffPool.size(), 1u);
    // The reference stays good through this test, as refreshing a held buff neither adds nor moves
    // a record.
    BuffRecord& heal = f->buffPool[0];
    EXPECT_EQ(heal.Type, 7);
    EXPECT_EQ(heal.Stack, 1);
    EXPECT_FLOAT_EQ(heal.Time, 10);
    EXPECT_FLOAT_EQ(heal.Extend, 2) << "the first tick comes parameter1 seconds after the start";
    ASSERT_TRUE(heal.FX);
    EXPECT_EQ(heal.FX->GetTransform().Parent(), &f->GetTransform());

    // Both values are moved off their starting points, so that the loop can tell a reset from a
    // field left alone: Time must return to 10 and Extend must stay at 1.25.
    heal.Time = 4;
    heal.Extend = 1.25f;  // the referee's tick clock
    platform::SceneObject* fx = heal.FX.Get();
    // The first pass goes from 1 to 2 stacks; the second meets the row's limit of 2 and stays
    // there.
    for (int expected : {2, 2}) {
        f->AddBuff(101, 1);
        ASSERT_EQ(f->buffPool.size(), 1u);
        EXPECT_EQ(f->buffPool[0].Stack, expected);
        EXPECT_FLOAT_EQ(f->buffPool[0].Time, 10);
        EXPECT_FLOAT_EQ(f->buffPool[0].Extend, 1.25f);
        EXPECT_EQ(f->buffPool[0].FX.Get(), fx) << "the effect stays";
    }

    // An unknown id is ignored with the table's warning.
    f->AddBuff(4242, 1);
    EXPECT_EQ(f->buffPool.size(), 1u);
    EXPECT_TRUE(packs.run.Log().Contains("Missing Buff Infomation: 4242"));
}

TEST_F(Buffs, TimesRunOutInTheMatchExceptPermanentOnes) {
    ActionActor* f = Fighter("Hero");
    ASSERT_NE(f, nullptr);
    // Gives the ids in pool order, so the checks also show that removals leave the others in
    // sequence.
    auto ids = [&] {
        std::vector<int> out;
        for (const BuffRecord& b : f->buffPool)
            out.push_back(b.ID);
        return out;
    };
    referee->GameState = ArenaGameState::Ready;
    // The row with duration 0 sits between others, so its removal happens in the middle of the
    // walk.
    for (int id : {102, 103, 104, 101})
        f->AddBuff(id, 1);
    packs.Seconds(2);
    EXPECT_EQ(ids(), (std::vector<int>{102, 103, 104, 101})) << "timers stand still outside the match";
    EXPECT_FLOAT_EQ(f->buffPool[3].Time, 10);

    referee->GameState = ArenaGameState::GameStart;
    packs.Frames(1);  // duration 0 goes at the first frame that counts, and the walk goes on past it
    EXPECT_EQ(ids(), (std::vector<int>{102, 104, 101}));
    EXPECT_LT(f->buffPool[2].Time, 10);
    // Together with the frame before, just over one second has counted, which ends 104 with its
    // duration of 1.
    packs.Seconds(1);
    EXPECT_EQ(ids(), (std::vector<int>{102, 101}));
    // Now just over ten seconds have counted, enough for 101. Buff 102 must still show exactly
    // 999, so its time isn't counted down at all.
    packs.Seconds(9);
    EXPECT_EQ(ids(), (std::vector<int>{102}));
    EXPECT_FLOAT_EQ(f->buffPool[0].Time, 999);
}

TEST_F(Buffs, RemovalEndsTheEffectAndAnAbsentIdChangesNothing) {
    ActionActor* f = Fighter("Hero");
    ASSERT_NE(f, nullptr);
    f->AddBuff(101, 1);
    f->AddBuff(102, 1);
    // A handle and not a pointer, because it turns false once the object is destroyed.
    platform::Handle<platform::SceneObject> fx = f->buffPool[0].FX;
    f->RemoveBuff(555);
    EXPECT_EQ(f->buffPool.size(), 2u);
    f->RemoveBuff(101);
    ASSERT_EQ(f->buffPool.size(), 1u);
    // Destruction takes effect with the frame, so the handle is checked after it.
    packs.Frames(1);
    EXPECT_FALSE(fx) << "an effect copy that no pool owns is destroyed, not left switched off";

    f->AddBuff(101, 1);
    f->AddBuff(901, 1);
    platform::Handle<platform::SceneObject> aura = Record(*f, 901)->Prefab;
    ASSERT_TRUE(aura);
    // Covers both ways of ending at once: a plain effect from 101 and a pooled volume from 901.
    // The volume's handle stays valid because the object is switched off and kept.
    f->RemoveBuffs();
    EXPECT_TRUE(f->buffPool.empty());
    EXPECT_FALSE(aura->ActiveSelf()) << "the aura went back to its pool";
}

TEST_F(Buffs, SumsWeighParametersByStacksAndSkipRecordsWithoutARow) {
    ActionActor* f = Fighter("Hero");
    ASSERT_NE(f, nullptr);
    // Added twice to reach 2 stacks, so the sums show the weighting: 2 × 3 - 1 = 5 for the first
    // parameter and 2 × 7 = 14 for the second.
    f->AddBuff(102, 1);
    f->AddBuff(102, 1);
    f->AddBuff(103, 1);
    f->AddBuff(104, 1);
    EXPECT_EQ(f->SumBuffParameter(BuffType::MOVEMENT_SPEED_BUFF), 2 * 3 - 1);
    EXPECT_EQ(f->SumBuffParameter(BuffType::MOVEMENT_SPEED_BUFF, &BuffData::BuffDataInfo::parameter2), 14);
    EXPECT_EQ(f->SumBuffParameter(BuffType::COOLDOWN_REDUTION_BUFF), 20);
    EXPECT_EQ(f->SumBuffParameter(BuffType::ATTACK_BUFF), 0);
    EXPECT_TRUE(f->HasBuff(104));
    EXPECT_TRUE(f->HasBuffType(BuffType::COOLDOWN_REDUTION_BUFF));
    EXPECT_FALSE(f->HasBuffType(BuffType::SUPER_ARMOR));

    // Swaps the table under the running fighter. Its records remain, but only 103 still has a row,
    // so the sum falls from 5 to -1.
    ASSERT_TRUE(BuffData::GetInstance().SetBuffInfo(R"([{"id": 103, "type": 1, "parameter1": -1}])"));
    EXPECT_EQ(f->SumBuffParameter(BuffType::MOVEMENT_SPEED_BUFF), -1) << "102 has lost its row";
}

TEST_F(Buffs, OneShieldAtATimeRefilledByItsOwnIdAndPublishedOnlyWhenRegistered) {
    ActionActor* f = Fighter("User7");
    ASSERT_NE(f, nullptr);
    // Attached but not yet registered: AddNewBuff asks the referee for the component by name and
    // doesn't look on the object itself.
    auto* net = f->Object().AddComponent<ArenaNetwork>();
    net->actorStatus = {{"MaxShield", 0}};
    EXPECT_FALSE(f->HasShield());
    EXPECT_FALSE(f->GetShieldDataInfo());

    // Level 3 is used here and level 1 for the refresh, so a strength worked out again would show
    // up as 55 instead of 75.
    f->AddBuff(301, 3);
    EXPECT_EQ(net->Status("MaxShield"), 0) << "not registered with the referee";
    ASSERT_TRUE(f->HasShield());
    BuffRecord* shield = f->GetShield();
    ASSERT_NE(shield, nullptr);
    EXPECT_FLOAT_EQ(shield->Extend, 100);
    EXPECT_FLOAT_EQ(shield->Extend2, 75);  // 50 + 50 × 0.5 at level 3
    auto row = f->GetShieldDataInfo();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->parameter5, 75);
    EXPECT_EQ(row->parameter4, 2);
    EXPECT_EQ(BuffData::GetInstance().GetBuffInfo(301)->parameter5, 50) << "the table's row is never changed";

    // From here on a new shield can publish its maximum, which makes the unchanged 0 after the
    // refresh meaningful.
    referee->RegisterActor("User7", net);
    shield->Extend = 30;  // hit
    f->AddBuff(301, 1);
    // Fetched again after AddBuff, as the pointer is only promised until the pool changes.
    shield = f->GetShield();
    EXPECT_FLOAT_EQ(shield->Extend, 100) << "full again";
    EXPECT_FLOAT_EQ(shield->Extend2, 75) << "the strength stays";
    EXPECT_EQ(net->Status("MaxShield"), 0) << "a refresh publishes nothing";

    // Kept to see that the replaced shield takes its effect with it.
    platform::Handle<platform::SceneObject> oldFX = shield->FX;
    f->AddBuff(302, 1);
    ASSERT_EQ(f->buffPool.size(), 1u) << "the first shield went first";
    EXPECT_EQ(f->buffPool[0].ID, 302);
    EXPECT_EQ(net->Status("MaxShield"), 60);
    EXPECT_EQ(f->GetShieldDataInfo()->parameter5, 44);  // 40 + 40 × 0.1 at level 1
    packs.Frames(1);
    EXPECT_FALSE(oldFX);

    // Two shields in a row start from the table each time.
    f->RemoveBuff(302);
    f->AddBuff(301, 3);
    // Had the first shield written its 75 back to the table, this one would come out at 112.
    EXPECT_EQ(f->GetShieldDataInfo()->parameter5, 75);
}

TEST_F(Buffs, AComputerFightersShieldComesFromItsRowAndItsStatus) {
    ASSERT_TRUE(NPCData::GetInstance().SetNPCDataInfo(R"([
      {"id": 1, "maxShield": 500, "shieldType": 7, "shieldTypeParam": [3, 12], "shieldPierce": 20,
       "shieldBreakStun": 4, "shieldFX": "fx_npc_shield"},
      {"id": 2, "maxShield": 0, "shieldFX": "fx_npc_shield"},
      {"id": 3, "maxShield": 1}])"));
    // Each call spawns a new fighter away from the origin, so the position of the shield effect
    // can be told from a default. The status is 500 whatever the row says.
    auto npc = [&](int id) {
        return Fighter("NPC" + std::to_string(id), 1, {2, 0, 3}, [id](ActionActor& f) {
            f.isNPC = true;
            f.NPCID = id;
            f.Object().AddComponent<ArenaNPCNetwork>()->actorStatus = {{"Shield", 500}};
        });
    };
    ActionActor* shielded = npc(1);
    ASSERT_NE(shielded, nullptr);
    ASSERT_TRUE(shielded->NPC_ShieldDataInfo);
    // Refers to the value inside the optional, so it holds only while the shield isn't built
    // again.
    const BuffData::BuffDataInfo& row = *shielded->NPC_ShieldDataInfo;
    EXPECT_EQ(row.id, 0);
    EXPECT_EQ(std::vector<int>({row.parameter1, row.parameter2, row.parameter3, row.parameter4}),
              std::vector<int>({7, 500, 20, 4}));
    // The largest 32-bit signed integer.
    EXPECT_EQ(row.parameter5, 2147483647);
    EXPECT_EQ(row.sparameter1, "3,12");
    ASSERT_TRUE(shielded->NPC_ShieldFX);
    EXPECT_EQ(shielded->NPC_ShieldFX->GetTransform().LocalPosition(), (platform::Vector3{2, 0, 3}));
    EXPECT_TRUE(shielded->HasShield());
    // The component is found through its base type, the same way HasShield looks it up.
    shielded->Object().GetComponent<ArenaNetwork>()->SetStatus("Shield", 0);
    EXPECT_FALSE(shielded->HasShield());
    // The shield buff does enter the pool. It just doesn't count as the shield, for which the
    // built description with its 500 is still returned.
    shielded->AddBuff(301, 1);
    EXPECT_EQ(shielded->GetShield(), nullptr) << "a computer fighter's shield is its status";
    EXPECT_EQ(shielded->GetShieldDataInfo()->parameter2, 500);

    // A maximum of 0 means no shield, and so no effect either, though the row names one.
    EXPECT_FALSE(npc(2)->NPC_ShieldDataInfo);
    EXPECT_FALSE(npc(2)->NPC_ShieldFX);
    ActionActor* bare = npc(3);
    ASSERT_TRUE(bare->NPC_ShieldDataInfo);
    // A row without type parameters gives an empty text with no stray comma.
    EXPECT_EQ(bare->NPC_ShieldDataInfo->sparameter1, "");
    EXPECT_FALSE(npc(99)->NPC_ShieldDataInfo);
    EXPECT_TRUE(packs.run.Log().Contains("Missing NPC Infomation: 99"));
}

TEST_F(Buffs, AComputerFightersPassivesComeFromItsListOncePerId) {
    ASSERT_TRUE(PassiveData::GetInstance().SetPassiveInfo(R"([{"id": 4, "type": 1}, {"id": 6, "type": 2}])"));
    ActionActor* f = Fighter("NPC1", 1, {}, [](ActionActor& a) {
        a.isNPC = true;
        // Four ids become two records: 8 has no row and the second 4 is already held.
        a.Object().AddComponent<ArenaNPCNetwork>()->PSkill = {4, 8, 4, 6};
    });
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->passivePool.size(), 2u);
    EXPECT_EQ(f->passivePool[0].passiveDataInfo.id, 4);
    EXPECT_EQ(f->passivePool[1].passiveDataInfo.id, 6);
    EXPECT_EQ(f->passivePool[1].Count, 0);
    // The passive table logs a missing id with the same words as the buff table.
    EXPECT_TRUE(packs.run.Log().Contains("Missing Buff Infomation: 8"));
    f->AddPassiveRecords();  // made again on revive
    EXPECT_EQ(f->passivePool.size(), 2u);
}

TEST_F(Buffs, TheOwnAndAllyRowsOfIconsShowBuffsThatHaveOne) {
    ActionActor* me = Fighter(LocalUser());
    ActionActor* ally = Fighter("User42");
    ActionActor* stranger = Fighter("User43");
    ASSERT_NE(stranger, nullptr);
    // Gives User42 the third row. User43 matches no name, so its buffs must not appear anywhere.
    arena->gameObjectName_ally2 = "User42";
    // Returns a reference, so that the helpers below fill and read the arena's own lists.
    auto icons = [&](int slot) -> auto& {
        return slot == 0 ? arena->buffIcons : slot == 1 ? arena->buffIcons_ally1 : arena->buffIcons_ally2;
    };
    auto row = [&](int slot) {
        // Two icons per row: enough for the two of the three buffs that are to be shown.
        for (int i = 0; i < 2; ++i) {
            auto* icon = platform::CreateObject("Icon")->AddComponent<platform::AtlasImage>();
            icons(slot).push_back(icon->HandleOf<platform::AtlasImage>());
        }
    };
    row(0);
    row(2);
    auto shown = [&](int slot) {
        std::vector<std::string> names;
        for (auto& icon : icons(slot))
            if (icon->Object().ActiveSelf()) names.push_back(icon->SpriteName());
        return names;
    };
    for (int id : {101, 102, 103})
        me->AddBuff(id, 1);
    // 102 has no isShowIcon in its row, so it takes no icon and leaves no gap between the other
    // two.
    EXPECT_EQ(shown(0), (std::vector<std::string>{"heal", "slow"}));
    me->RemoveBuff(101);
    EXPECT_EQ(shown(0), (std::vector<std::string>{"slow"}));
    // Switches on an icon that should be dark. Removing an absent buff must put it out again,
    // which proves the redraw.
    arena->buffIcons[1]->Object().SetActive(true);
    me->RemoveBuff(555);  // not held: still redrawn
    EXPECT_EQ(shown(0), (std::vector<std::string>{"slow"}));

    ally->AddBuff(103, 1);
    EXPECT_EQ(shown(2), (std::vector<std::string>{"slow"}));
    stranger->AddBuff(101, 1);
    EXPECT_EQ(shown(0), (std::vector<std::string>{"slow"}));
    EXPECT_EQ(shown(2), (std::vector<std::string>{"slow"}));
}

// Auras: the owner at the origin, fighters inside its radius of 3 unless said otherwise.
class Auras : public Buffs {
protected:
    // Owner, ally and the far fighter share team 0 and the foe is on team 1. The far one stands at
    // 20, well outside the radius, to show that being on the right side isn't enough.
    void SetUp() override {
        owner = Fighter("Owner", 0);
        ally = Fighter("Ally", 0, {1, 0, 0});
        foe = Fighter("Foe", 1, {0, 0, 1.5f});
        far = Fighter("Far", 0, {20, 0, 0});
        ASSERT_NE(far, nullptr);
    }
    // Stacks of the hand-out on owner, ally, foe and the far ally.
    std::vector<int> Stacks() {
        // The order matters, as the expected lists are written in it: in the first case {0, 3, 0,
        // 0} means that only the near ally holds stacks.
        return {Stack(*owner, 110), Stack(*ally, 110), Stack(*foe, 110), Stack(*far, 110)};
    }
    // Null when the record, its copy or the component is missing, so tests check it before use.
    AuraVolume* Volume(int auraId) {
        const BuffRecord* record = Record(*owner, auraId);
        return record && record->Prefab ? record->Prefab->GetComponent<AuraVolume>() : nullptr;
    }

    ActionActor *owner = nullptr, *ally = nullptr, *foe = nullptr, *far = nullptr;
};

TEST_F(Auras, ReceiversFollowTheRowsRule) {
    struct Case {
        int aura;
        std::vector<int> afterEntry, afterTwoPasses;
    };
    // parameter1 picks the receivers: 0 the owner's allies, 1 those and the owner, 2 the other
    // side.
    for (const Case& c : {Case{901, {0, 1, 0, 0}, {0, 3, 0, 0}}, Case{902, {1, 1, 0, 0}, {3, 3, 0, 0}},
                          Case{903, {0, 0, 1, 0}, {0, 0, 3, 0}}}) {
        owner->AddBuff(c.aura, 1);
        // Gives the engine time to report the fighters as inside the trigger; each of them gets
        // one stack on entering.
        packs.Frames(2);
        EXPECT_EQ(Stacks(), c.afterEntry) << c.aura;
        // One second holds two passes, so the single stack from entering grows to 3.
        packs.Seconds(1.0);
        EXPECT_EQ(Stacks(), c.afterTwoPasses) << c.aura << ": a pass every 0.5 s";
        owner->RemoveBuff(c.aura);
        // The buff goes completely, not by one stack: 3 falls to 0.
        EXPECT_EQ(Stacks(), (std::vector<int>{0, 0, 0, 0})) << c.aura << ": taken back when the aura ends";
        packs.Frames(1);
    }
}

TEST_F(Auras, LeavingTakesTheBuffBackAndDownFightersAreSkipped) {
    owner->AddBuff(901, 1);
    packs.Frames(2);
    ASSERT_EQ(Stack(*ally, 110), 1);
    AuraVolume* aura = Volume(901);
    ASSERT_NE(aura, nullptr);
    EXPECT_EQ(aura->sourcePlayerName, "Owner");

    // The aura follows its owner.
    owner->GetTransform().SetPosition({0, 0, 10});
    packs.Frames(2);
    EXPECT_EQ(aura->GetTransform().Position(), (platform::Vector3{0, 0, 10}));
    EXPECT_EQ(Stack(*ally, 110), 0);
    EXPECT_TRUE(aura->hitsPlayers->empty());
    owner->GetTransform().SetPosition({});
    packs.Frames(2);
    ASSERT_EQ(Stack(*ally, 110), 1);

    // Set after the ally received its stack, so both halves can be checked: two passes add nothing
    // and the aura's end takes nothing back.
    ally->CurrentActionState(ActionActor::Down);
    packs.Seconds(1.0);
    EXPECT_EQ(Stack(*ally, 110), 1) << "a Down fighter gets nothing";
    owner->RemoveBuff(901);
    EXPECT_EQ(Stack(*ally, 110), 1) << "and loses nothing";
}

TEST_F(Auras, VisibilityFollowsTheLocalPlayersSideButTheBuffDoesNot) {
    // Puts the local player on the other side from the owner, whose row 904 shows the aura to its
    // own side only.
    ASSERT_TRUE(platform::net::MultiplayerClient::Get().SetLocalPlayerProperties({{"Team", 1}}));
    owner->AddBuff(904, 1);
    AuraVolume* aura = Volume(904);
    ASSERT_NE(aura, nullptr);
    packs.Frames(2);
    // The first child is the template's Ring, the part that is switched for visibility. The volume
    // itself keeps working.
    EXPECT_FALSE(aura->GetTransform().GetChild(0)->Object().ActiveSelf());
    EXPECT_EQ(Stack(*ally, 110), 1);
    owner->RemoveBuff(904);
    ASSERT_TRUE(platform::net::MultiplayerClient::Get().SetLocalPlayerProperties({{"Team", 0}}));
    owner->AddBuff(904, 1);
    // Checked without a frame in between, as AddNewBuff sets the visibility at once.
    EXPECT_TRUE(Volume(904)->GetTransform().GetChild(0)->Object().ActiveSelf());
}

TEST_F(Auras, AReusedAuraRefreshesAgain) {
    owner->AddBuff(901, 1);
    packs.Frames(2);
    // A plain pointer is enough here, since the pool keeps the object alive between its two uses.
    platform::SceneObject* first = &Volume(901)->Object();
    owner->RemoveBuff(901);
    packs.Frames(1);
    owner->AddBuff(901, 1);
    ASSERT_EQ(&Volume(901)->Object(), first) << "the pool hands the same copy out again";
    packs.Frames(2);
    EXPECT_EQ(Stack(*ally, 110), 1);
    // The second use must run its own passes: one stack from entering and two more within the
    // second.
    packs.Seconds(1.0);
    EXPECT_EQ(Stack(*ally, 110), 3);
}

TEST_F(Auras, ListsEveryEntryAndNeedsTheMatchToRun) {
    owner->AddBuff(901, 1);
    AuraVolume* aura = Volume(901);
    ASSERT_NE(aura, nullptr);
    packs.Frames(2);
    // A second collider of the same fighter: listed twice, two hand-outs a pass.
    aura->WhenTriggerEntered(ally->controller.Get());
    EXPECT_EQ(*aura->hitsPlayers, (std::vector<std::string>{"Ally", "Ally"}));
    // The two entries gave 2 stacks, and one pass adds one for each listing: 2 + 2 = 4.
    packs.Seconds(0.5);
    EXPECT_EQ(Stack(*ally, 110), 4);
    // Leaving strikes one listing but takes the whole buff, so the ally is still listed with no
    // stacks until the next pass.
    aura->WhenTriggerLeft(ally->controller.Get());
    EXPECT_EQ(*aura->hitsPlayers, (std::vector<std::string>{"Ally"}));
    EXPECT_EQ(Stack(*ally, 110), 0);

    referee->GameState = ArenaGameState::Ready;
    // Outside the match both calls are ignored. If only the entry were, the list would now be
    // empty.
    aura->WhenTriggerEntered(ally->controller.Get());
    aura->WhenTriggerLeft(ally->controller.Get());
    EXPECT_EQ(*aura->hitsPlayers, (std::vector<std::string>{"Ally"}));
}

TEST_F(Auras, WithoutATemplateOrVolumeTheRecordStillHolds) {
    // The named template doesn't exist, so there is no object, only the record.
    owner->AddBuff(905, 1);
    ASSERT_NE(Record(*owner, 905), nullptr);
    EXPECT_FALSE(Record(*owner, 905)->Prefab);
    owner->AddBuff(906, 1);
    // The plain volume is kept in the record although it can hand nothing out; otherwise it could
    // not be returned at the end.
    platform::Handle<platform::SceneObject> plain = Record(*owner, 906)->Prefab;
    ASSERT_TRUE(plain);
    packs.Frames(2);
    EXPECT_EQ(Stack(*ally, 110), 0);
    owner->RemoveBuff(906);
    EXPECT_FALSE(plain->ActiveSelf()) << "the copy goes back to its pool";
}

// The owner's cast of an aura, replayed on every client as skill casts are.
class AuraCast : public platform::net::NetworkedComponent {
public:
    // Ties the name used in the call to the method that runs on the receiving clients.
    static void DeclareOperations(platform::OperationTable& ops) {
        ops.Add("Test_Aura", &AuraCast::Test_Aura);
    }
    void Test_Aura(const platform::net::RemoteCall& call) {
        int32_t id = 0;
        // Acts on the fighter that carries this component. If no id can be read, nothing is added.
        if (call.Read(id)) Object().GetComponent<ActionActor>()->AddBuff(id, 1);
    }
};

class AuraAcrossClients : public ::testing::Test {
protected:
    using Rig = platform::testing::MultiplayerRig;

    // The packs, tables and battle of one client.
    void SetUpClient(int i) {
        // The result is an error text, so empty means that the client has its packs. The wait is
        // limited to 20 seconds.
        ASSERT_EQ(RigPacks::Prepare(rig, i, content.CdnUrl(), std::chrono::seconds(20)), "");
        // Each client has its own engine and tables. Code that goes through the global accessors
        // has to run inside With to reach the right one.
        rig.With(i, [&] {
            LoadBuffTables();
            // 7 is given a row on purpose: when it's missing from the fighter later, the 0 before
            // it is the reason and not the table.
            ASSERT_TRUE(PassiveData::GetInstance().SetPassiveInfo(R"([{"id": 5}, {"id": 7}, {"id": 9}])"));
            auto* battle = platform::CreateObject("Arena");
            battle->AddComponent<ArenaMain>();
            battle->AddComponent<ArenaReferee>()->GameState = ArenaGameState::GameStart;
            battle->AddComponent<PoolManager>();
        });
    }
    // Every member's fighter on client i, its view owned by that member.
    void SpawnFighters(int i) {
        rig.With(i, [&] {
            for (int member = 0; member < rig.Count(); ++member) {
                // The actor number ties the copies together: the same member has the same object
                // name and view on all clients.
                int actor = rig.Client(member).LocalPlayer().ActorNumber();
                platform::SceneObject* made =
                    platform::Scenes().CloneObject(*FileManager::LoadAvatar("PF_Fighter"));
                made->SetName("User" + std::to_string(actor));
                made->GetTransform().SetPosition(kPlaces[member]);
                made->GetComponent<ActionActor>()->myTeam = kTeams[member];
                // Derived from the owner's actor number, so the id is the same on each client and
                // marks the view as that member's.
                made->AddComponent<platform::net::SyncedView>()->SetViewID(
                    actor * platform::net::kViewIdsPerActor + 1);
                made->AddComponent<AuraCast>();
            }
        });
    }
    // Looks in the scene of the given client for the fighter of the given member. The two numbers
    // are easily swapped, as both run from 0 to 2.
    ActionActor* FighterOf(int client, int member) {
        int actor = rig.Client(member).LocalPlayer().ActorNumber();
        platform::SceneObject* o = rig.EngineAt(client).Scenes().Find("User" + std::to_string(actor));
        return o ? o->GetComponent<ActionActor>() : nullptr;
    }

    // Indexed by member together with kPlaces: an owner, an ally at distance 1 and a foe at 1.5,
    // both inside the aura's radius of 3. Only their side sets them apart.
    static constexpr int kTeams[] = {0, 0, 1};
    static constexpr platform::Vector3 kPlaces[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1.5f}};
    // Declared before the rig and so destroyed after it, which keeps the pack content available
    // while clients still run.
    PackContent content{BuffPacks(), false};
    Rig rig{3};
};

TEST_F(AuraAcrossClients, EveryClientHandsTheBuffOutWhileOnlyTheOwnersSideSeesTheAura) {
    ASSERT_EQ(content.error, "");
    ASSERT_TRUE(rig.GatherInRoom("Battle"));
    // A list of fixed length padded with zeros. The 0 in third place must end the reading before
    // 7.
    std::vector<int> passives(60, 0);
    for (int n = 0; int id : {5, 9, 0, 7})
        passives[n++] = id;
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] {
            platform::Json mine = {{"Team", kTeams[i]}};
            if (i == 1) mine["PSkill"] = passives;
            ASSERT_TRUE(platform::net::MultiplayerClient::Get().SetLocalPlayerProperties(mine));
        });
    // The fighters read "PSkill" when they start, so all three clients must have received the
    // second player's list before any is spawned.
    ASSERT_TRUE(rig.StepUntil([&] {
        for (int i = 0; i < 3; ++i) {
            const auto* room = rig.Client(i).CurrentRoom();
            if (!room || room->PlayerCount() != 3) return false;
            auto second = room->GetPlayer(rig.Client(1).LocalPlayer().ActorNumber());
            std::vector<int> seen;
            if (!second || !second->TryGetProperty("PSkill", seen)) return false;
        }
        return true;
    }));
    for (int i = 0; i < 3; ++i)
        SetUpClient(i);
    for (int i = 0; i < 3; ++i)
        SpawnFighters(i);
    // Lets the fighters start and take up their passives.
    rig.StepFrames(2);
    for (int i = 0; i < 3; ++i) {
        ActionActor* second = FighterOf(i, 1);
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(second->passivePool.size(), 2u) << "client " << i << " reads the owner's \"PSkill\"";
        EXPECT_EQ(second->passivePool[1].passiveDataInfo.id, 9);
    }

    rig.With(0, [&] {
        auto* view = FighterOf(0, 0)->Object().GetComponent<platform::net::SyncedView>();
        // Sent to all, the sender included, so the owner's own client goes through the same path
        // as the others.
        ASSERT_TRUE(view->RPC("Test_Aura", platform::net::RemoteCallTarget::All, int32_t{904}));
    });
    // The call arrives over the connection after an unknown number of frames, hence the wait for a
    // state and not for a time.
    ASSERT_TRUE(rig.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (!FighterOf(i, 0)->HasBuff(904)) return false;
        return true;
    }));
    rig.StepFrames(90);  // past two refresh passes
    for (int i = 0; i < 3; ++i) {
        ActionActor* owner = FighterOf(i, 0);
        EXPECT_FALSE(owner->HasBuff(110)) << "client " << i << ": the owner is left out";
        EXPECT_TRUE(FighterOf(i, 1)->HasBuff(110)) << "client " << i << ": the ally inside has it";
        EXPECT_FALSE(FighterOf(i, 2)->HasBuff(110)) << "client " << i << ": the other side does not";
        // The aura's record is the first in the pool, because the owner holds nothing else.
        platform::SceneObject* aura = owner->buffPool[0].Prefab.Get();
        ASSERT_NE(aura, nullptr);
        // Client 2 plays for team 1 and doesn't see the ring, yet the checks above expect the same
        // buffs there as on the other two.
        EXPECT_EQ(aura->GetTransform().GetChild(0)->Object().ActiveSelf(), i != 2) << "client " << i;
    }
}

}  // namespace
