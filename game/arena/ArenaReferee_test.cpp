/*
 * Drives one referee through HP, SP and shield changes, deaths, revives, match verdicts, hits and
 * the damage log, and checks the state left behind. The base fixture makes this client the master
 * of an offline room, and its fighters enter the roster, where the referee finds them by name.
 * Results are read from the network components' status values, the fighters' buffs and action
 * states, the calls heard on the battle object and the pooled damage numbers. A derived fixture
 * fixes attack, defence and skill values so that damage can be worked out by hand. The last test
 * needs no room.
 */
#include "game/arena/ArenaReferee.h"

#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/UIDamageText.h"
#include "game/data/tables/BasicAdditionData.h"
#include "game/data/tables/BuffData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/NPCData.h"
#include "game/data/tables/PassiveData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/realtime/RelayManager.h"
#include "game/arena/UIGameRoom.h"
#include "game/services/PoolManager.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/TextLabel.h"

namespace {

using platform::net::MultiplayerClient;

// Hears the calls the referee sends through the battle object.
class RefereeProbe : public platform::Component {
public:
    std::vector<std::string> shieldBreaks;
    std::vector<int> pvpLosses;
    // The names are the ones the referee calls by, so they must stay in step with it. The lists
    // keep the order of arrival and repeated calls, which lets a test tell one call from two.
    static void DeclareOperations(platform::OperationTable& ops) {
        ops.Add("Arena_ShieldBreak", &RefereeProbe::Arena_ShieldBreak);
        ops.Add("Arena_PVPLose", &RefereeProbe::Arena_PVPLose);
    }
    void Arena_ShieldBreak(const platform::net::RemoteCall& call) {
        std::string name;
        if (call.Read(name)) shieldBreaks.push_back(name);
    }
    void Arena_PVPLose(const platform::net::RemoteCall& call) {
        int32_t team = 0;
        if (call.Read(team)) pvpLosses.push_back(team);
    }
};

struct Number {
    int value;
    platform::Color color;
    // Comparing whole lists of numbers needs this equality, and it covers the colour too: a heal
    // shown in white would fail even with the right value.
    bool operator==(const Number&) const = default;
};
// Lets a failed comparison print "396 white" instead of raw bytes. A colour that is none of the
// three named ones also prints as white.
std::ostream& operator<<(std::ostream& out, const Number& n) {
    const char* name = n.color == UIDamageText::Green ? "green"
                       : n.color == UIDamageText::Red ? "red"
                       : n.color == UIDamageText::Blue ? "blue"
                                                       : "white";
    return out << n.value << " " << name;
}

// One client alone in an offline room (actor 1, the master) with the battle object and fighters that
// carry network components registered by hand.
class Referee : public ::testing::Test {
protected:
    Referee() {
        auto& client = MultiplayerClient::Get();
        EXPECT_TRUE(client.SetOfflineMode(true));
        client.CreateRoom("Solo", {}, nullptr);
        engine->Step();
        // The local player's attack comes from these room properties, not from the fighter's
        // component. The four attack values are the ones the damage tests calculate with.
        client.SetLocalPlayerProperties(platform::Json{
            {"Team", 0}, {"Class", 1}, {"Arena_Atk", 100}, {"Arena_AtkAlpha", 40}, {"Arena_AtkBeta", 0},
            {"Arena_AtkGamma", 10}, {"Arena_Def", 0}, {"Arena_DefAlpha", 0}, {"Arena_DefBeta", 0},
            {"Arena_DefGamma", 0}});
        // Buff 1 raises attack by 10 % and 5 points a stack. Buffs 30 and 33 are player shields of
        // 100 points (parameter2). When 30 breaks it stuns for 2 seconds (parameter4) and adds
        // buffs 31 and 32 (sparameter2), while 33 has neither a stun time nor follow-ups.
        EXPECT_TRUE(BuffData::GetInstance().SetBuffInfo(R"([
            {"id": 1, "type": 2, "parameter1": 10, "parameter2": 5, "maxStackCount": 3, "duration": 999},
            {"id": 30, "type": 22, "parameter2": 100, "parameter4": 2, "sparameter2": "31,32",
             "maxStackCount": 1, "duration": 999},
            {"id": 33, "type": 22, "parameter2": 100, "maxStackCount": 1, "duration": 999},
            {"id": 31, "type": 19, "maxStackCount": 1, "duration": 999},
            {"id": 32, "type": 21, "maxStackCount": 1, "duration": 999},
            {"id": 40, "type": 3, "maxStackCount": 1, "duration": 999}])"));
        battle = platform::CreateObject("Arena");
        battle->AddComponent<platform::net::SyncedView>()->SetViewID(1);
        arena = battle->AddComponent<ArenaMain>();
        referee = battle->AddComponent<ArenaReferee>();
        referee->GameState = ArenaGameState::GameStart;
        probe = battle->AddComponent<RefereeProbe>();
        pool = battle->AddComponent<PoolManager>();
        room = platform::CreateObject("Room")->AddComponent<UIGameRoom>();
        room->BattlePage = platform::CreateObject("BattlePage")->GetHandle();
        // Damage numbers are copies of this template, and the pool files them under its name
        // "Number", the key that Numbers() looks up. Label and UIDamageText must both be on it,
        // because the tests read the value from one and the colour from the other.
        room->DamagePrefab = engine->Scenes().CreateTemplate("Number");
        room->DamagePrefab->AddComponent<platform::TextLabel>();
        room->DamagePrefab->AddComponent<UIDamageText>();
        engine->Step();
    }

    // A started fighter on this client: "own" the local player's, "copy" another player's, "npc" a
    // computer-controlled one, with HP and SP of 1000.
    ActionActor* Spawn(const std::string& name, const std::string& kind, int team) {
        // The name, status values and view ID are in place before the fighter is registered, and
        // the role flags before the step that starts it. A second fighter under a name still in
        // the roster is a duplicate registration.
        platform::SceneObject* o = platform::CreateObject(name);
        auto* fighter = o->AddComponent<ActionActor>();
        auto* view = o->AddComponent<platform::net::SyncedView>();
        ArenaNetwork* net = kind == "npc" ? static_cast<ArenaNetwork*>(o->AddComponent<ArenaNPCNetwork>())
                                          : o->AddComponent<ArenaPlayerNetwork>();
        // An ID in actor 2's range makes the fighter belong to another player, while an allocated
        // one belongs to this client. The copy's ID is a fixed number, so a test can hold one copy
        // at a time.
        view->SetViewID(kind == "copy" ? 2 * platform::net::kViewIdsPerActor + 1
                                       : MultiplayerClient::Get().AllocateViewID());
        net->actorName = name;
        // There is no "Shield" key here, so a test that needs shield points on the component adds
        // it.
        net->actorStatus = {{"HP", 1000}, {"MaxHP", 1000}, {"SP", 50}, {"MaxSP", 100}, {"MaxShield", 0}};
        referee->RegisterActor(name, net);
        fighter->isNPC = kind == "npc";
        fighter->isControllable = kind == "own";
        fighter->myTeam = team;
        engine->Step();
        return fighter;
    }
    // Gives null for a name outside the roster, for example an enemy after its death. Status()
    // below does not check for that, so it may be used on registered names only.
    ArenaNetwork* Net(const std::string& name) { return referee->Find(name); }
    int Status(const std::string& name, const char* key) { return Net(name)->Status(key); }

    // The floating numbers shown since the last call.
    std::vector<Number> Numbers() {
        std::vector<Number> shown;
        // Reading also clears: a number that was returned is marked dead and switched off, so the
        // next call reports only what came after. Copies already dead or inactive are passed over.
        for (auto& copy : pool->PoolingObjects["Number"]) {
            if (!copy || copy->IsDead || !copy->Object().ActiveSelf()) continue;
            auto* number = copy->Object().GetComponent<UIDamageText>();
            shown.push_back({number->Value, number->Label->GetColor()});
            copy->IsDead = true;
            copy->Object().SetActive(false);
        }
        return shown;
    }

    // Declared ahead of the pointers and initialized before the constructor body, which needs a
    // running engine to create the room and the objects.
    platform::testing::TestEngine engine;
    platform::SceneObject* battle = nullptr;
    ArenaMain* arena = nullptr;
    ArenaReferee* referee = nullptr;
    RefereeProbe* probe = nullptr;
    PoolManager* pool = nullptr;
    UIGameRoom* room = nullptr;
};

TEST_F(Referee, ChangesStayWithinTheirBoundsAndSkipWhatTheGuardRefuses) {
    Spawn("User1", "own", 0);
    ActionActor* down = Spawn("User9", "copy", 0);
    // Down together with HP 0 is what a finished death looks like. The guard has to refuse both
    // healing and SP for such a fighter, so its SP stays at the 50 from Spawn.
    down->CurrentActionState(ActionActor::Down);
    Net("User9")->SetStatus("HP", 0);
    ActionActor* bare = Spawn("NPC5", "npc", 1);
    // Replaces the whole status map, so that HP is missing rather than 0. Status() gives 0 in both
    // cases, which is why HasStatus is asked separately after the loop.
    Net("NPC5")->actorStatus = {{"MaxHP", 100}};
    (void)bare;
    struct Case {
        const char* what;
        const char* target;
        bool hp;
        int value;
        const char* key;
        int expected;
    };
    // The cases run in order on the same fighters and build on each other: HP goes 1000, 1000, 700
    // and SP goes 50, 100, 0. Moving a row changes what the next one expects.
    const Case cases[] = {
        {"healing past the maximum stops there", "User1", true, 5000, "HP", 1000},
        {"damage takes HP off", "User1", true, -300, "HP", 700},
        {"SP past the maximum", "User1", false, 90, "SP", 100},
        {"SP below 0 stops at 0", "User1", false, -500, "SP", 0},
        {"a Down fighter keeps its HP", "User9", true, 500, "HP", 0},
        {"a Down fighter keeps its SP", "User9", false, 20, "SP", 50},
        {"no HP key: nothing is added", "NPC5", true, 50, "HP", 0},
    };
    for (const Case& c : cases) {
        if (c.hp)
            referee->Arena_ChangeHP(c.target, c.value);
        else
            referee->Arena_ChangeSP(c.target, c.value);
        EXPECT_EQ(Status(c.target, c.key), c.expected) << c.what;
    }
    EXPECT_FALSE(Net("NPC5")->HasStatus("HP"));
    referee->Arena_ChangeHP("User404", -10);  // not registered: nothing, no log
    EXPECT_FALSE(engine.Log().AnyContains("User404"));
}

TEST_F(Referee, ADuplicateRegistrationKeepsTheNewerComponent) {
    Spawn("NPC7", "npc", 1);
    ArenaNetwork* first = Net("NPC7");
    // The first object is still in the scene under the same name. The roster has one place per
    // name, so the later component takes it and the clash is logged as an error.
    Spawn("NPC7", "npc", 1);
    EXPECT_TRUE(engine.Log().Contains(platform::LogLevel::Error, "Duplicate Register Actor ! : NPC7"));
    EXPECT_NE(Net("NPC7"), first);
}

TEST_F(Referee, DeathStepsRunOncePerLifeInTheirOrder) {
    RelayManager::stageType() = RelayManager::StageType::Stage;
    arena->stageInfo.emplace();
    // The position in this list decides the counter: slots 1 and 3 count kills, slot 2 counts
    // players' deaths. Having the kill condition twice shows that one death can advance more than
    // one slot.
    arena->stageInfo->starCondition = {StageInfoData::StarConditionType::KillMonster,
                                       StageInfoData::StarConditionType::TotalDeaths,
                                       StageInfoData::StarConditionType::KillMonster};
    arena->RevivePanel = platform::CreateObject("Revive")->GetHandle();
    arena->RevivePanel->SetActive(false);
    arena->RevivePanel2 = platform::CreateObject("Revive2")->GetHandle();
    arena->RevivePanel2->SetActive(false);
    ActionActor* own = Spawn("User1", "own", 0);
    ActionActor* mate = Spawn("User2", "copy", 0);
    // Links User2 to the second revive panel, which is the one that opens at that player's death.
    arena->gameObjectName_ally1 = "User2";
    ActionActor* enemy = Spawn("NPC5", "npc", 1);
    ActionActor* ally = Spawn("NPC6", "npc", 0);
    for (ActionActor* f : {own, mate, enemy, ally})
        f->AddBuff(1, 1);

    // Far more than the 1000 HP there are: HP stops at 0 and the death steps run within this call,
    // so everything below can be checked without a step in between.
    referee->Arena_ChangeHP("User1", -5000);
    EXPECT_EQ(own->CurrentActionState(), ActionActor::Down) << "the owner puts its own fighter Down";
    EXPECT_TRUE(arena->RevivePanel->ActiveSelf());
    EXPECT_EQ(arena->ReviveTime, 30);
    EXPECT_EQ(arena->StarConditionCount2, 1) << "a player's death counts TotalDeaths";
    EXPECT_TRUE(own->buffPool.empty());

    // Another player's fighter: not Down here (its owner decides), and a change that leaves it at 0
    // before its Down arrives does not count a second death.
    referee->Arena_ChangeHP("User2", -1000);
    EXPECT_NE(mate->CurrentActionState(), ActionActor::Down);
    EXPECT_TRUE(arena->RevivePanel2->ActiveSelf());
    EXPECT_EQ(arena->StarConditionCount2, 2);
    EXPECT_TRUE(mate->buffPool.empty());
    // Closed by hand, so that a second opening would show in the check below.
    arena->RevivePanel2->SetActive(false);
    referee->Arena_ChangeHP("User2", -10);
    EXPECT_EQ(arena->StarConditionCount2, 2);
    EXPECT_FALSE(arena->RevivePanel2->ActiveSelf()) << "the offer does not open again";
    // Healing at 0 before Down runs no death step.
    referee->Arena_ChangeHP("User2", 40);
    EXPECT_EQ(Status("User2", "HP"), 40);
    EXPECT_EQ(arena->StarConditionCount2, 2);
    // After a revive the fighter can die again.
    referee->Arena_Revive("User2", Net("User2"));
    EXPECT_EQ(Status("User2", "HP"), 1000);
    referee->Arena_ChangeHP("User2", -2000);
    EXPECT_EQ(arena->StarConditionCount2, 3);

    // Computer-controlled fighters: the master puts them Down; enemies leave the roster.
    referee->Arena_ChangeHP("NPC5", -1000);
    EXPECT_EQ(enemy->CurrentActionState(), ActionActor::Down);
    EXPECT_EQ(arena->StarConditionCount1, 1);
    EXPECT_EQ(arena->StarConditionCount3, 1);
    EXPECT_EQ(referee->Find("NPC5"), nullptr);
    EXPECT_TRUE(enemy->buffPool.empty());
    referee->Arena_ChangeHP("NPC6", -1000);
    EXPECT_EQ(ally->CurrentActionState(), ActionActor::Down);
    EXPECT_EQ(arena->StarConditionCount1, 1) << "an ally is no kill";
    EXPECT_NE(referee->Find("NPC6"), nullptr) << "fallen allies stay";
}

TEST_F(Referee, ASingersDeathInASingerMatchLosesItsTeamThreeSecondsLater) {
    // "5566" is neither a singer match nor a wipe-out area.
    for (const char* area : {"VIPSinger", "5566"}) {
        RelayManager::stageType() = RelayManager::StageType::PVP;
        RelayManager::stageArea() = area;
        referee->isPVP = true;
        // The loss depends on class 4, the singer, and on the area. The team reported is myTeam,
        // so 1 has to arrive at the probe.
        arena->myClass = 4;
        arena->myTeam = 1;
        Spawn("User1", "own", 1);
        referee->Arena_ChangeHP("User1", -1000);
        // The fighter is gone before the three seconds are over, and the loss must still be sent.
        // It also frees the name User1 for the next pass. The 200 steps have to span the whole
        // delay.
        platform::Scenes().Destroy(platform::Scenes().Find("User1"));
        for (int i = 0; i < 200; ++i)
            engine->Step();
    }
    EXPECT_EQ(probe->pvpLosses, std::vector<int>{1}) << "only in a singer match";
}

TEST_F(Referee, AReviveHealsTheLivingRaisesTheFallenWithFreshPassivesAndSkipsTheTakenOut) {
    ASSERT_TRUE(PassiveData::GetInstance().SetPassiveInfo(R"([{"id": 70, "type": 1}, {"id": 71, "type": 1}])"));
    MultiplayerClient::Get().SetLocalPlayerProperties(platform::Json{{"PSkill", {70}}});
    ActionActor* own = Spawn("User1", "own", 0);
    ActionActor* mate = Spawn("User2", "copy", 0);
    ActionActor* ally = Spawn("NPC6", "npc", 0);
    // The local player's passives come from the room property PSkill, a computer fighter's from
    // its own component. Different ids, 70 and 71, show which source a revive used. The list must
    // be set before AddPassiveRecords reads it.
    ally->Object().GetComponent<ArenaNPCNetwork>()->PSkill = {71};
    for (ActionActor* f : {own, ally}) {
        f->AddPassiveRecords();
        ASSERT_EQ(f->passivePool.size(), 1u);
        // A mark on the old record. After the revive the count must be 0 and the pool must still
        // hold one record, which shows that the passives were built anew and not added a second
        // time.
        f->passivePool[0].Count = 9;
    }
    mate->AddBuff(1, 1);
    // Leaves User2 alive at 400 HP, so the same revive call meets one living and two fallen
    // fighters.
    referee->Arena_ChangeHP("User2", -600);
    referee->Arena_ChangeHP("User1", -5000);
    referee->Arena_ChangeHP("NPC6", -5000);
    ASSERT_EQ(own->CurrentActionState(), ActionActor::Down);
    ASSERT_EQ(ally->CurrentActionState(), ActionActor::Down);

    for (const char* name : {"User1", "User2", "NPC6"})
        referee->Arena_Revive(name, Net(name));
    EXPECT_EQ(Status("User2", "HP"), 1000) << "a living member is healed to full";
    EXPECT_TRUE(mate->HasBuff(1)) << "and keeps its buffs";
    EXPECT_NE(mate->CurrentActionState(), ActionActor::Down);
    for (ActionActor* f : {own, ally}) {
        EXPECT_EQ(f->CurrentActionState(), ActionActor::Idle) << f->Object().Name();
        EXPECT_EQ(Status(f->Object().Name(), "HP"), 1000);
        ASSERT_EQ(f->passivePool.size(), 1u) << f->Object().Name();
        EXPECT_EQ(f->passivePool[0].Count, 0) << "fresh timers, " << f->Object().Name();
    }
    EXPECT_EQ(own->passivePool[0].passiveDataInfo.id, 70) << "the owner's PSkill";
    EXPECT_EQ(ally->passivePool[0].passiveDataInfo.id, 71) << "its own NPC list";

    // Taken out for good: Down at 0, and a later revive changes nothing, not even the HP.
    referee->Arena_OutOfGame("User1", Net("User1"));
    EXPECT_FALSE(own->CanRevive);
    EXPECT_EQ(own->CurrentActionState(), ActionActor::Down);
    EXPECT_EQ(Status("User1", "HP"), 0);
    referee->Arena_Revive("User1", Net("User1"));
    EXPECT_EQ(Status("User1", "HP"), 0);
    EXPECT_EQ(own->CurrentActionState(), ActionActor::Down);
}

TEST_F(Referee, TheWipeOutVerdictCountsSurvivorsOfTeamsZeroAndOne) {
    referee->isPVP = true;
    RelayManager::stageType() = RelayManager::StageType::Stage;  // the loss call's handler stays out of it
    Spawn("User1", "own", 0);
    Spawn("NPC5", "npc", 1);
    // A fighter on neither side, with its 1000 HP untouched throughout. When both teams are down
    // it still stands, yet team 0 loses, so it does not count as a survivor.
    Spawn("NPC6", "npc", 5566);
    struct Case {
        const char* what;
        const char* area;
        int hpUser1, hpNPC5;
        int ignoreID;
        bool hideUser1;
        std::vector<int> losses;
    };
    // With both teams at 0 one loss is reported, for team 0, not one for each side. An ignoreID of
    // 1 is the local player's actor number, so User1 counts as fallen despite its HP.
    const Case cases[] = {
        {"both teams stand", "2v2Rank", 1, 1, -1, false, {}},
        {"team 1 wiped out", "Deathmatch", 1, 0, -1, false, {1}},
        {"team 0 wiped out", "1v1Rank", 0, 1, -1, false, {0}},
        {"nobody stands, the spectator's team aside", "3v3Rank", 0, 0, -1, false, {0}},
        {"the ignored player", "2v2Rank", 1, 1, 1, false, {0}},
        {"a player whose object is gone", "2v2Rank", 1, 1, -1, true, {0}},
        {"no wipe-out rule in a singer match", "VIPSinger", 0, 1, -1, false, {}},
    };
    for (const Case& c : cases) {
        RelayManager::stageArea() = c.area;
        Net("User1")->SetStatus("HP", c.hpUser1);
        Net("NPC5")->SetStatus("HP", c.hpNPC5);
        // Renaming hides the object from a search by name while the roster entry and its HP
        // remain. The HP of 1 is then not enough to count as a survivor. The name is put back
        // after the check for the cases that follow.
        if (c.hideUser1) platform::Scenes().Find("User1")->SetName("Elsewhere");
        referee->Arena_DeathmatchWinOrLose(c.ignoreID);
        // The verdict is sent with a delay, so an empty list would prove nothing before these
        // steps have passed.
        for (int i = 0; i < 200; ++i)
            engine->Step();
        EXPECT_EQ(probe->pvpLosses, c.losses) << c.what;
        probe->pvpLosses.clear();
        if (c.hideUser1) platform::Scenes().Find("Elsewhere")->SetName("User1");
    }
    referee->isPVP = false;
    referee->Arena_DeathmatchWinOrLose(-1);
    for (int i = 0; i < 200; ++i)
        engine->Step();
    EXPECT_TRUE(probe->pvpLosses.empty()) << "only in player-versus-player rooms";
}

TEST_F(Referee, AComputerFightersShieldBreaksOnTheMasterAndComesBackWithItsEffect) {
    ASSERT_TRUE(NPCData::GetInstance().SetNPCDataInfo(R"([{"id": 3, "shieldFX": "NoSuchFX"}])"));
    ActionActor* npc = Spawn("NPC5", "npc", 1);
    // The fighter's NPC row names the shield effect, and this id leads to it. The shield's own
    // rules come from NPC_ShieldDataInfo, whose parameter4 is the stun in seconds.
    npc->NPCID = 3;
    Net("NPC5")->actorStatus["Shield"] = 100;
    Net("NPC5")->actorStatus["MaxShield"] = 300;
    BuffData::BuffDataInfo row;
    row.parameter4 = 3;
    npc->NPC_ShieldDataInfo = row;

    referee->Arena_ChangeShield("NPC5", -60);
    EXPECT_EQ(Status("NPC5", "Shield"), 40);
    EXPECT_TRUE(probe->shieldBreaks.empty());
    // 40 minus 60 stops at 0, and reaching 0 is the break: one call to the others, then a stun of
    // 3 seconds. The first hit left 40 and sent nothing.
    referee->Arena_ChangeShield("NPC5", -60);
    EXPECT_EQ(Status("NPC5", "Shield"), 0);
    EXPECT_EQ(probe->shieldBreaks, std::vector<std::string>{"NPC5"});
    EXPECT_EQ(npc->CurrentActionState(), ActionActor::Stun);
    EXPECT_FLOAT_EQ(npc->stunTime, 3);

    // The refill is an ordinary change with a huge amount, so the limit at MaxShield is what makes
    // it exact.
    referee->Arena_ChangeShield("NPC5", 99999999);
    EXPECT_EQ(Status("NPC5", "Shield"), 300) << "the refill stops at the maximum";
    EXPECT_FALSE(npc->NPC_ShieldFX) << "an effect that is not in the pack shows nothing";
}

// A player's shield is a buff and not a status value. Its remaining points are in the record's
// Extend, and breaking removes the buff itself.
TEST_F(Referee, APlayersShieldBreaksAtZeroWithItsStunAndFollowUpBuffs) {
    struct Case {
        const char* what;
        int shieldBuff;
        int change;
        bool held;
        float left;
        bool stunned, followUps;
    };
    const Case cases[] = {
        {"99 of 100 leaves 1", 30, -99, true, 1, false, false},
        {"100 of 100 breaks: 0 is not above 0", 30, -100, false, 0, true, true},
        {"a row without follow-ups adds none (its stun of 0 s ends at once)", 33, -150, false, 0, true, false},
    };
    for (const Case& c : cases) {
        ActionActor* f = Spawn("User1", "own", 0);
        f->AddBuff(c.shieldBuff, 1);
        referee->Arena_ChangeShield("User1", c.change);
        EXPECT_EQ(f->HasBuff(c.shieldBuff), c.held) << c.what;
        // GetShield() is used only while the buff is held, since a broken shield has no record to
        // look at.
        if (c.held) {
            EXPECT_FLOAT_EQ(f->GetShield()->Extend, c.left) << c.what;
        }
        // Read before any step runs, so even a stun of 0 seconds is still visible.
        EXPECT_EQ(f->CurrentActionState() == ActionActor::Stun, c.stunned) << c.what;
        EXPECT_EQ(f->HasBuff(31) && f->HasBuff(32), c.followUps) << c.what;
        EXPECT_TRUE(probe->shieldBreaks.empty()) << "a player's shield sends nothing";
        // The object must be gone before the next case spawns another User1 with a fresh shield;
        // the step lets the removal finish.
        platform::Scenes().Destroy(&f->Object());
        engine->Step();
    }
}

// --- The damage formula: a player with Atk 100, 40, 0, 10 and two stacks of +10 % +5 attack hits a
// computer-controlled target with Def 60 and resistances 20, 0, -10; the constants are 100.
class Formula : public Referee {
protected:
    Formula() {
        // Step 10 is the ordinary hit, 11 heals through its negative power, 12 has no strength but
        // hands out buffs, and 103 hits like 10 with an id that the shield filter does not
        // contain.
        EXPECT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(R"([
            {"id": 10, "power": 1.0, "alpha": 5, "beta": 0, "gamma": 2},
            {"id": 11, "power": -1.0, "alpha": 0},
            {"id": 12, "power": 0, "alpha": 0, "buff": [40], "selfBuffHit": [1]},
            {"id": 103, "power": 1.0, "alpha": 0}])"));
        // Level 1 with power type 0 selects skillAddition0, which raises a step's power by half:
        // 1.0 becomes 1.5 and -1.0 becomes -1.5. The maps below give the attacker that level and
        // type for each step used.
        EXPECT_TRUE(BasicAdditionData::GetInstance().SetBasicAdditionDataInfo(
            R"([{"level": 1, "skillAddition0": 0.5}])"));
        EXPECT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(
            R"([{"key": "defenseConstant", "content": 100}, {"key": "resisatantConstant", "content": 100}])"));
        EXPECT_TRUE(PassiveData::GetInstance().SetPassiveInfo(
            R"([{"id": 70, "type": 8}, {"id": 71, "type": 10}, {"id": 72, "type": 11}])"));
        attacker = Spawn("User1", "own", 0);
        attacker->SkillComponentLV = std::map<int, int>{{10, 1}, {11, 1}, {12, 1}, {103, 1}};
        attacker->SkillComponentPowerType = std::map<int, int>{{10, 0}, {11, 0}, {12, 0}, {103, 0}};
        attacker->AddBuff(1, 1);
        attacker->AddBuff(1, 1);
        target = Spawn("NPC4", "npc", 1);
        auto* npc = static_cast<ArenaNPCNetwork*>(Net("NPC4"));
        npc->Def = 60;
        npc->DefAlpha = 20;
        npc->DefBeta = 0;
        npc->DefGamma = -10;
        Net("NPC4")->actorStatus = {{"HP", 2000}, {"MaxHP", 5000}, {"Shield", 0}, {"MaxShield", 1000}};
        // Throws away any numbers shown during the setup, so the first case starts from an empty
        // list.
        Numbers();
    }
    // Sets the shield's rules and its points together. The type is a mask of channels: 1 alpha, 2
    // beta, 4 gamma, 8 songs. Pierce is the share in percent that still reaches HP, and the
    // threshold is compared with the signed change.
    void Shield(int type, int pierce, int threshold, const std::string& filter, int points) {
        BuffData::BuffDataInfo row;
        row.parameter1 = type;
        row.parameter3 = pierce;
        row.parameter5 = threshold;
        row.sparameter1 = filter;
        target->NPC_ShieldDataInfo = row;
        Net("NPC4")->SetStatus("Shield", points);
    }

    ActionActor* attacker = nullptr;
    ActionActor* target = nullptr;
};

TEST_F(Formula, TheBranchesGiveTheirSignedChange) {
    constexpr int kAll = 2147483647;
    struct Case {
        const char* what;
        bool pvp;
        int skill;
        int shieldType, pierce, threshold;
        const char* filter;
        int delta;
        int hpAfter, shieldAfter;
        std::vector<Number> numbers;
    };
    // Attack is 100 * 1.2 + 10 = 130. With the element values and the factor 1.5 the channels are
    // 255, 195 and 210. Def 60 leaves 1 - 60/160 = 0.625, and the resistances leave 1 - 20/120, 1
    // and 1 + 10/110. Cut one by one that gives 132 + 121 + 143 = 396. Without resistances it is
    // 159 + 121 + 131 = 411, and a heal skips both for 660.
    const Case cases[] = {
        {"stage hit: channels truncated one by one", false, 10, 0, 0, 0, "", -396, 1604, 0,
         {{396, UIDamageText::White}}},
        {"player-versus-player ignores resistances", true, 10, 0, 0, 0, "", -411, 1589, 0,
         {{411, UIDamageText::White}}},
        {"a healing step ignores defence", false, 11, 0, 0, 0, "", 660, 2660, 0, {{660, UIDamageText::Green}}},
        {"shield of alpha and beta, pierce 0: no HP damage", false, 10, 3, 0, kAll, "", 0, 2000, 247,
         {{253, UIDamageText::Blue}}},
        {"pierce 100 lets all of it through", false, 10, 3, 100, kAll, "", -396, 1604, 247,
         {{253, UIDamageText::Blue}, {396, UIDamageText::White}}},
        {"pierce 250 doubles it", false, 10, 4, 250, kAll, "", -792, 1208, 357,
         {{143, UIDamageText::Blue}, {792, UIDamageText::White}}},
        {"below the threshold: full damage, the shield still wears", false, 10, 1, 0, -500, "", -396, 1604, 368,
         {{132, UIDamageText::Blue}, {396, UIDamageText::White}}},
        {"the filter is a text search: 10 is inside 101", false, 10, 3, 100, kAll, "101,102", -396, 1604, 247,
         {{253, UIDamageText::Blue}, {396, UIDamageText::White}}},
        {"a skill the filter lacks wears nothing", false, 103, 3, 100, kAll, "101,102", -396, 1604, 500,
         {{0, UIDamageText::Blue}, {396, UIDamageText::White}}},
        {"healing grows the shield by its masked channels", false, 11, 3, 0, kAll, "", 660, 2660, 950,
         {{-450, UIDamageText::Blue}, {660, UIDamageText::Green}}},
        {"strength 0: no change, no number", false, 12, 0, 0, 0, "", 0, 2000, 0, {}},
    };
    for (const Case& c : cases) {
        referee->isPVP = c.pvp;
        Net("NPC4")->SetStatus("HP", 2000);
        // A mask of 3 wears 132 + 121 = 253 off the 500 points, a mask of 4 wears 143. Pierce is
        // divided by 100 as an integer, so 250 counts as 2 and gives 792. A change of -396 is
        // above the threshold of -500, so the hit passes in full, while kAll covers every case
        // here. HP is reset to 2000 too, because both values carry over between cases.
        Shield(c.shieldType, c.pierce, c.threshold, c.filter, c.shieldType ? 500 : 0);
        EXPECT_EQ(referee->Arena_BeHitted("User1", "NPC4", c.skill), c.delta) << c.what;
        EXPECT_EQ(Status("NPC4", "HP"), c.hpAfter) << c.what;
        EXPECT_EQ(Status("NPC4", "Shield"), c.shieldAfter) << c.what;
        // The order matters as well: the shield's blue number comes before the one for HP.
        EXPECT_EQ(Numbers(), c.numbers) << c.what;
        ASSERT_FALSE(referee->damageLog.empty());
        const ArenaReferee::DamageLog& last = referee->damageLog.back();
        EXPECT_EQ(last.eventName, "Hit");
        EXPECT_EQ(last.damage, c.delta) << c.what;
    }
}

TEST_F(Formula, AZeroDivisorSkipsItsReductionWithOneWarning) {
    ConfigIntData::GetInstance().SetConfigIntDataInfo(R"([{"key": "resisatantConstant", "content": 100}])");
    static_cast<ArenaNPCNetwork*>(Net("NPC4"))->Def = 1;  // -1 (missing) + |1| = 0
    // Without the defence factor the channels keep 255 * 100/120 = 212, 195 and 210 * 120/110 =
    // 229. The resistances still apply, since their constant is in the table. The second hit is
    // there to show that the warning does not repeat.
    EXPECT_EQ(referee->Arena_BeHitted("User1", "NPC4", 10), -(212 + 195 + 229));
    EXPECT_EQ(referee->Arena_BeHitted("User1", "NPC4", 10), -(212 + 195 + 229));
    int warnings = 0;
    for (const auto& line : engine.Log().Lines())
        warnings += line.text.starts_with("Damage reduction skipped");
    EXPECT_EQ(warnings, 1) << "once per battle";
}

TEST_F(Formula, AHitFeedsPassivesBuffsAndTheLogEvenWithoutAChange) {
    // The records go straight into the pools, so no event has touched them yet and Extend shows
    // this one hit.
    for (int id : {70, 71})
        attacker->passivePool.push_back({*PassiveData::GetInstance().GetPassiveInfo(id)});
    target->passivePool.push_back({*PassiveData::GetInstance().GetPassiveInfo(72)});
    EXPECT_EQ(referee->Arena_BeHitted("User1", "NPC4", 10), -396);
    EXPECT_FLOAT_EQ(attacker->passivePool[0].Extend, 5) << "GAIN_ALPHA takes the step's alpha";
    EXPECT_FLOAT_EQ(attacker->passivePool[1].Extend, 2) << "GAIN_GAMMA its gamma";
    EXPECT_FLOAT_EQ(target->passivePool[0].Extend, 396) << "HP_HURT the damage";

    // Step 12 changes no HP, yet it raises the attacker's buff 1 from 2 stacks to its maximum of 3
    // and puts buff 40 on the target.
    EXPECT_EQ(referee->Arena_BeHitted("User1", "NPC4", 12), 0);
    EXPECT_EQ(attacker->buffPool.front().Stack, 3) << "selfBuffHit";
    EXPECT_TRUE(target->HasBuff(40)) << "buff";
    EXPECT_EQ(referee->GetTotalBeDamaged("NPC4"), -396);
    // The fallback of -1 would show if the entry were missing, so the 0 proves that a hit without
    // damage is logged under its skill.
    EXPECT_EQ(referee->totalSkillDamage.Get("12", -1), 0);

    EXPECT_EQ(referee->Arena_BeHitted("User1", "NPC9", 10), 0) << "an unregistered target";
    EXPECT_EQ(referee->Arena_BeHitted("User1", "NPC4", 55), 0) << "a step without a row";
    EXPECT_EQ(referee->damageLog.size(), 2u);
}

TEST_F(Formula, ASongHitIsTheSingersStrength) {
    Shield(8, 100, 2147483647, "", 500);
    // The strength is taken as it is: attack, Def 60 and the resistances have no part in it. The
    // shield loses the same 120 points and pierce 100 lets the whole amount through to HP.
    EXPECT_EQ(referee->Arena_BeSingHitted("User1", "NPC4", 10, 120), -120);
    EXPECT_EQ(Status("NPC4", "HP"), 1880);
    EXPECT_EQ(Status("NPC4", "Shield"), 380) << "bit 8 takes the song's damage";
    EXPECT_EQ(Numbers(), (std::vector<Number>{{120, UIDamageText::Blue}, {120, UIDamageText::White}}));
    // A negative strength heals, and the result has the opposite sign: 1880 + 300 = 2180.
    EXPECT_EQ(referee->Arena_BeSingHitted("User1", "NPC4", 10, -300), 300);
    EXPECT_EQ(Status("NPC4", "HP"), 2180);
    EXPECT_EQ(referee->damageLog.back().eventName, "SingHit");
    // Unlike an ordinary hit, which gives 0 for an unknown target, a song hit still returns its
    // change here.
    EXPECT_EQ(referee->Arena_BeSingHitted("User1", "NPC9", 10, 50), -50) << "no roster entry: no log";
    EXPECT_EQ(referee->damageLog.size(), 2u);
}

// --- The log and its texts.

TEST(DamageLogText, TotalsKeepTheirFirstOrderAndTheTextIsAscii) {
    platform::testing::TestEngine engine;
    auto* referee = platform::CreateObject("Arena")->AddComponent<ArenaReferee>();
    // The five sections appear even with nothing in them and keep this order.
    EXPECT_EQ(referee->ReturnBattleLog(),
              R"({"playerList":{},"totalDamage":{},"totalHeal":{},"totalBeDamaged":{},"totalSkillDamage":{}})");
    referee->playerList = {{"User1", "Ann"}, {"User2", "Bo"}};
    int refreshed = 0;
    referee->RegistLogRefresh("User1", [&] { ++refreshed; });
    // Damage is negative and healing positive. Healing is booked under the healer and stays out of
    // totalBeDamaged, while the skill totals add up both kinds.
    const ArenaReferee::DamageLog events[] = {
        {"Hit", "User1", "NPC4", 10101, -1520}, {"Hit", "NPC4", "User1", 50001, -300},
        {"Hit", "User2", "User1", 20301, 220},
    };
    for (const auto& e : events)
        referee->AddDamageLog(e);
    EXPECT_EQ(referee->ReturnBattleLog(),
              R"({"playerList":{"User1":"Ann","User2":"Bo"},"totalDamage":{"User1":-1520,"NPC4":-300},)"
              R"("totalHeal":{"User2":220},"totalBeDamaged":{"NPC4":-1520,"User1":-300},)"
              R"("totalSkillDamage":{"10101":-1520,"50001":-300,"20301":220}})");
    // User1 takes part in all three events but deals one of them, and that is the one that calls
    // its listener.
    EXPECT_EQ(refreshed, 1);

    referee->AddDamageLog({"Hit", "User2", "NPC4", 20301, 0});
    // Skill 20301 now has 220 + 0 - 220 = 0. The fallback of 1 in the check below tells this sum
    // from a missing entry.
    referee->AddDamageLog({"Hit", "User2", "NPC4", 20301, -220});
    EXPECT_EQ(referee->GetTotalDamage("User2"), -220) << "a change of 0 still opens the entry";
    EXPECT_EQ(referee->totalSkillDamage.Get("20301", 1), 0) << "net sum";
    EXPECT_EQ(referee->GetTotalHeal("NPC4"), 0);
    EXPECT_EQ(referee->GetTotalBeDamaged("Nobody"), 0);

    referee->RegistLogRefresh("User1", [] {});
    EXPECT_TRUE(engine.Log().Contains(platform::LogLevel::Warning, "RegistLogRefresh Same Key!"));

    std::string text;
    AppendAsciiJsonString(text, "安\"\\\b\t\n\f\r\x01~\x7F\xF0\x9F\x98\x80");
    EXPECT_EQ(text, R"("\u5B89\"\\\b\t\n\f\r\u0001~\u007F\uD83D\uDE00")");
}

}  // namespace
