/*
 * Puts two clients into one battle room and checks how fighters are set up, streamed and commanded
 * between them. The fixture gives each engine its own referee and skill table and publishes both
 * players' properties. Its helpers spawn objects with the same view id on both engines, which
 * pairs a fighter with its remote copy. The tests act on one client inside `rig.With` and step the
 * rig until the effect shows on the other. A probe on the same object counts arriving calls apart
 * from what the fighter does with them.
 */
#include "game/realtime/ArenaNetwork.h"

#include <gtest/gtest.h>

#include "game/arena/ArenaReferee.h"
#include "game/data/tables/NPCData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/services/BuiltInResources.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/MultiplayerRig.h"

namespace {

using platform::Json;
using platform::Quaternion;
using platform::Vector3;
using platform::net::SyncedView;
using platform::testing::MultiplayerRig;

// Counts the fighter calls that reach an object, beside the network component.
class CallProbe : public platform::Component {
public:
    int casts = 0, songCasts = 0, cancels = 0;
    static void DeclareOperations(platform::OperationTable& ops) {
        // The names are those of the network component's receivers, so an arriving call runs both.
        // The probe does not read the arguments and therefore says nothing about whether the real
        // receiver accepted them.
        ops.AddFunction("Arena_SkillW",
                        [](platform::Component& c, const std::any&) { ++static_cast<CallProbe&>(c).casts; });
        ops.AddFunction("Arena_CastSongSkill", [](platform::Component& c, const std::any&) {
            ++static_cast<CallProbe&>(c).songCasts;
        });
        ops.AddFunction("Arena_CancelSkill", [](platform::Component& c, const std::any&) {
            ++static_cast<CallProbe&>(c).cancels;
        });
    }
};

// Each slot has its own skill id and level, so two swapped slots would show in the checks. The 7
// is odd, so half of it shows how the set-up rounds.
Json PlayerProperties(int team, int cls) {
    return {{"Team", team},     {"Class", cls},     {"Gender", 1},      {"CB_MaxHP", 500},
            {"CB_MaxSP", 7},    {"SkillID_Q", 100}, {"SkillID_W", 200}, {"SkillID_E", 300},
            {"SkillID_R", 400}, {"SkillID_T", 500}, {"SkillLV_Q", 2},   {"SkillLV_W", 3},
            {"SkillLV_E", 4},   {"SkillLV_R", 5},   {"SkillLV_T", 6},   {"MoveSpeed", 9},
            {"Voice", 12}};
}

// Two players in one battle room: client 0 on team 0 (a singer), client 1 on team 1.
class ArenaNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.GatherInRoom("Battle"));
        // Publishing waits for both clients to see a player, so the second one has to be in the
        // room as well.
        ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(1).InRoom(); }));
        for (int i = 0; i < 2; ++i)
            rig.With(i, [&] {
                // Resources, referee and tables belong to one engine, so each client is furnished
                // on its own. A cast passes `ReadCast` only with one of the two skill ids loaded
                // here, 200 or 400.
                RegisterBuiltInResources(rig.EngineAt(i));
                referee[i] = platform::CreateObject("Arena")->AddComponent<ArenaReferee>();
                ASSERT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(
                    R"([{"id": 200, "animationName": "Atk"}, {"id": 400, "animationName": "Sing"}])"));
            });
        // Class 4 gives client 0 the singer's extra status values; client 1 with class 1 gets
        // none.
        Publish(0, PlayerProperties(0, 4));
        Publish(1, PlayerProperties(1, 1));
    }

    // Changes the client's properties (null removes a key) and waits until every member sees them.
    void Publish(int client, const Json& changes) {
        rig.Client(client).SetLocalPlayerProperties(changes);
        // Taken after the change. Whole tables are compared below, so a removed key has to be gone
        // on both clients before the wait ends.
        const Json& mine = rig.Client(client).LocalPlayer().CustomProperties();
        int actor = Actor(client);
        ASSERT_TRUE(rig.StepUntil([&] {
            for (int i = 0; i < 2; ++i)
                if (rig.Client(i).CurrentRoom()->GetPlayer(actor)->CustomProperties() != mine) return false;
            return true;
        }));
    }

    int Actor(int client) { return rig.Client(client).LocalPlayer().ActorNumber(); }

    // A player's avatar on engine `at`, with the view id `viewId` and initialised.
    ArenaPlayerNetwork* SpawnPlayer(int at, int viewId, Vector3 position = {}) {
        ArenaPlayerNetwork* net = nullptr;
        rig.With(at, [&] {
            platform::SceneObject* avatar = platform::CreateObject("Avatar");
            avatar->GetTransform().SetPosition(position);
            // The fighter must be there before the network component, which looks for it once, on
            // waking.
            avatar->AddComponent<ActionActor>();
            auto* view = avatar->AddComponent<SyncedView>();
            net = avatar->AddComponent<ArenaPlayerNetwork>();
            avatar->AddComponent<CallProbe>();
            view->AddObserved(net);
            // The id has to be set before `Init`, which finds the owner, and through it the name
            // and the properties, by way of the view.
            view->SetViewID(viewId);
            net->Init();
        });
        return net;
    }

    // Client 0's fighter on both engines: [0] its own, [1] the copy.
    std::array<ArenaPlayerNetwork*, 2> SpawnHost(Vector3 copyAt = {}) {
        int viewId = 0;
        // Client 0 allocates the id once and both engines use it. That makes client 0 the owner on
        // either side and ties the two objects together.
        rig.With(0, [&] { viewId = rig.Client(0).AllocateViewID(); });
        return {SpawnPlayer(0, viewId), SpawnPlayer(1, viewId, copyAt)};
    }

    static platform::SceneObject* Marker(ArenaNetwork* net) {
        platform::Transform* marker = net->GetTransform().Find("MiniMapObject");
        return marker ? &marker->Object() : nullptr;
    }

    MultiplayerRig rig{2};
    ArenaReferee* referee[2] = {};
};

TEST_F(ArenaNetworkTest, APlayersFighterTakesItsOwnersProperties) {
    auto [own, copy] = SpawnHost();
    int guestView = 0;
    rig.With(1, [&] { guestView = rig.Client(1).AllocateViewID(); });
    ArenaPlayerNetwork* guestCopy = SpawnPlayer(0, guestView);

    // Both objects go through the same checks, because the set-up on engine 1 must read client 0's
    // properties and not those of its own local player.
    for (ArenaPlayerNetwork* net : {own, copy}) {
        const std::string name = "User" + std::to_string(Actor(0));
        EXPECT_EQ(net->actorName, name);
        EXPECT_EQ(net->Object().Name(), name);
        // Half of 7 is 3; a singer gets its three song values, and a player has no "Shield".
        EXPECT_EQ(net->actorStatus, (platform::net::IntTable{{"MaxHP", 500},
                                                             {"HP", 500},
                                                             {"MaxSP", 7},
                                                             {"SP", 3},
                                                             {"MaxShield", 0},
                                                             {"Alpha", 100},
                                                             {"Beta", 100},
                                                             {"Gamma", 100}}));
        ActionActor* fighter = net->actionActorScript.Get();
        ASSERT_NE(fighter, nullptr);
        EXPECT_EQ(fighter->myTeam, 0);
        EXPECT_EQ(fighter->myClass, 4);
        EXPECT_EQ(fighter->myGender, 1);
        EXPECT_EQ(std::vector<int>({fighter->SkillID_Q, fighter->SkillID_W, fighter->SkillID_E,
                                    fighter->SkillID_R, fighter->SkillID_T}),
                  std::vector<int>({100, 200, 300, 400, 500}));
        EXPECT_EQ(std::vector<int>({fighter->SkillLV_Q, fighter->SkillLV_W, fighter->SkillLV_E,
                                    fighter->SkillLV_R, fighter->SkillLV_T}),
                  std::vector<int>({2, 3, 4, 5, 6}));
        EXPECT_EQ(fighter->moveSpeed, 9);
        // The voice number 12 is padded to four digits.
        EXPECT_EQ(fighter->VoicePrefabName, "VM_0012");
    }
    // Only the object on the owner's engine may be controlled, though both were set up by the same
    // calls.
    EXPECT_TRUE(own->actionActorScript->isControllable);
    EXPECT_FALSE(copy->actionActorScript->isControllable);
    // Each referee knows the object of its own engine, under the name that both share.
    EXPECT_EQ(referee[0]->Find(own->actorName), own);
    EXPECT_EQ(referee[1]->Find(copy->actorName), copy);
    EXPECT_FALSE(guestCopy->HasStatus("Alpha")) << "not a singer";

    // The own fighter has no marker; an opponent's copy has a red one on the minimap layer, which
    // never collides.
    EXPECT_EQ(Marker(own), nullptr);
    // The step gives the markers' destroyed colliders time to go before the null check below.
    rig.Step();
    // Both are seen from the other team: client 0's fighter on engine 1 and client 1's on engine
    // 0. So both markers have to be red.
    for (auto [at, net] : {std::pair{1, static_cast<ArenaNetwork*>(copy)},
                           std::pair{0, static_cast<ArenaNetwork*>(guestCopy)}}) {
        platform::SceneObject* marker = Marker(net);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetTransform().LocalPosition(), Vector3(0, 0.5f, 0));
        EXPECT_EQ(marker->GetTransform().LocalScale(), Vector3(2, 2, 2));
        // Layers and resources are looked up in the current engine, so the comparison has to run
        // inside the client that made the marker.
        rig.With(at, [&] {
            int minimap = platform::Engine::Require().Single<platform::Layers>().NameToLayer("Minimap");
            EXPECT_EQ(marker->Layer(), minimap);
            EXPECT_EQ(marker->GetComponent<platform::MeshDrawer>()->SharedMaterials().at(0),
                      platform::Resources::Current().Load<platform::Material>("SolidRedMark"));
        });
        EXPECT_EQ(marker->GetComponent<platform::Collider>(), nullptr);
    }
}

TEST_F(ArenaNetworkTest, AMissingPropertyEndsTheSetUpThereAndAViewWithoutOwnerOnlyDecidesControl) {
    // A null removes the key. The voice is read late in the set-up, so this shows which steps come
    // before it and which after.
    Publish(0, {{"Voice", nullptr}});
    auto [own, copy] = SpawnHost();
    rig.Step();
    EXPECT_TRUE(rig.Test(1).Log().AnyContains("\"Voice\" is missing or not an integer"));
    // Registered with its skills, but no singer values and no marker.
    EXPECT_EQ(referee[1]->Find(copy->actorName), copy);
    EXPECT_EQ(copy->actionActorScript->SkillLV_T, 6);
    EXPECT_FALSE(copy->HasStatus("Alpha"));
    EXPECT_EQ(Marker(copy), nullptr);

    // A value of the wrong type ends the set-up just as a missing one does, here before the status
    // table is filled and the move speed is set.
    Publish(0, {{"CB_MaxSP", "seven"}});
    ArenaPlayerNetwork* early = SpawnHost()[1];
    EXPECT_TRUE(early->actorStatus.empty());
    // A fresh fighter supplies the default speed, so the check holds whatever that default is.
    EXPECT_EQ(early->actionActorScript->moveSpeed, ActionActor().moveSpeed);

    // Actor 9 is in no room here: the view has no owner.
    ArenaPlayerNetwork* orphan = SpawnPlayer(1, 9 * platform::net::kViewIdsPerActor + 1);
    // Without an owner there is no actor number for the name and there are no properties for the
    // table, so both stay empty and the object keeps the name it was created with.
    EXPECT_FALSE(orphan->actionActorScript->isControllable);
    EXPECT_EQ(orphan->actorName, "");
    EXPECT_EQ(orphan->Object().Name(), "Avatar");
    EXPECT_TRUE(orphan->actorStatus.empty());
}

TEST_F(ArenaNetworkTest, AComputerControlledFighterTakesItsRowAndStreamsAlone) {
    for (int i = 0; i < 2; ++i)
        rig.With(i, [] {
            // The attack and defence terms run from 1 to 8 and the skills from 11 to 15, so a
            // column copied into the wrong field would show.
            ASSERT_TRUE(NPCData::GetInstance().SetNPCDataInfo(R"([{"id": 31, "team": 0, "isBoss": true,
              "maxHP": 900, "maxSP": 7, "maxShield": 250, "moveSpeed": 4, "atk": 1, "atkAlpha": 2,
              "atkBeta": 3, "atkGamma": 4, "def": 5, "defAlpha": 6, "defBeta": 7, "defGamma": 8,
              "skillID_Q": 11, "skillID_W": 12, "skillID_E": 13, "skillID_R": 14, "skillID_T": 15,
              "passiveSet": [70, 71]}])"));
        });
    int sceneView = 0;
    // The id comes from the scene's range and not from a player's, so the fighter belongs to the
    // master client, which is client 0 here.
    rig.With(0, [&] { sceneView = rig.Client(0).AllocateSceneViewID(); });
    ArenaNPCNetwork* npc[2] = {};
    for (int i = 0; i < 2; ++i)
        rig.With(i, [&] {
            platform::SceneObject* o = platform::CreateObject("Pooled");
            // The level 9 plays the part of a value left from an earlier use; `Init` has to bring
            // it back to 1.
            o->AddComponent<ActionActor>()->SkillLV_E = 9;
            auto* view = o->AddComponent<SyncedView>();
            npc[i] = o->AddComponent<ArenaNPCNetwork>();
            // The probe is put under observation so that the later check can show `Init` clearing
            // the list: only the network component may remain.
            view->AddObserved(o->AddComponent<CallProbe>());
            view->SetViewID(sceneView);
            npc[i]->Init(31);
        });
    rig.Step();
    for (int i = 0; i < 2; ++i) {
        ArenaNPCNetwork* net = npc[i];
        EXPECT_EQ(net->actorName, "NPC" + std::to_string(sceneView));
        // Unlike a player's table this one has "Shield", filled to its maximum, and SP starts at 7
        // / 2 = 3.
        EXPECT_EQ(
            net->actorStatus,
            (platform::net::IntTable{
                {"MaxHP", 900}, {"HP", 900}, {"MaxSP", 7}, {"SP", 3}, {"MaxShield", 250}, {"Shield", 250}}));
        EXPECT_EQ(std::vector<int>({net->Atk, net->AtkAlpha, net->AtkBeta, net->AtkGamma, net->Def,
                                    net->DefAlpha, net->DefBeta, net->DefGamma}),
                  std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(net->PSkill, std::vector<int>({70, 71}));
        EXPECT_EQ(referee[i]->Find(net->actorName), net);
        ActionActor* fighter = net->actionActorScript.Get();
        EXPECT_TRUE(fighter->isNPC);
        // `Init` does not touch control, so the value set on waking is still there, on the master
        // client too.
        EXPECT_FALSE(fighter->isControllable);
        EXPECT_TRUE(fighter->IsBoss);
        EXPECT_EQ(fighter->myClass, 0);
        EXPECT_EQ(fighter->NPCID, 31);
        EXPECT_EQ(fighter->moveSpeed, 4);
        EXPECT_EQ(fighter->SkillID_T, 15);
        EXPECT_EQ(fighter->SkillLV_E, 1);
        const auto& observed = net->View()->ObservedComponents();
        ASSERT_EQ(observed.size(), 1u);
        EXPECT_EQ(observed[0].Get(), net);
        // Team 0: green for client 0's side, red for client 1's.
        platform::SceneObject* marker = Marker(net);
        ASSERT_NE(marker, nullptr);
        rig.With(i, [&] {
            EXPECT_EQ(marker->GetComponent<platform::MeshDrawer>()->SharedMaterials().at(0),
                      platform::Resources::Current().Load<platform::Material>(i == 0 ? "SolidGreenMark"
                                                                                     : "SolidRedMark"));
        });
    }

    // The master streams it; a pooled copy used again takes a new name and one more marker.
    rig.With(0, [&] { npc[0]->GetTransform().SetPosition({4, 0, 2}); });
    ASSERT_TRUE(rig.StepUntil([&] { return npc[1]->GetTransform().Position() == Vector3(4, 0, 2); }));
    rig.With(1, [&] {
        // The new id comes before `Init`, as in the first set-up, since the name is built from it.
        npc[1]->View()->SetViewID(sceneView + 1);
        npc[1]->Init(31);
    });
    EXPECT_EQ(npc[1]->Object().Name(), "NPC" + std::to_string(sceneView + 1));
    EXPECT_EQ(referee[1]->Find(npc[1]->actorName), npc[1]);
    int markers = 0;
    // Each comparison adds 0 or 1. The marker of the first set-up is still a child, so the second
    // makes two.
    for (int c = 0; c < npc[1]->GetTransform().ChildCount(); ++c)
        markers += npc[1]->GetTransform().GetChild(c)->Object().Name() == "MiniMapObject";
    EXPECT_EQ(markers, 2);

    // The view id is unchanged, so the name is the same as before. The referee logs the duplicate,
    // and its entry still leads to this component.
    rig.With(0, [&] { npc[0]->Init(31); });
    EXPECT_TRUE(
        rig.Test(0).Log().AnyContains("Duplicate Register Actor ! : NPC" + std::to_string(sceneView)));
    EXPECT_EQ(referee[0]->Find(npc[0]->actorName), npc[0]);

    // No row 32 was loaded. `Init` names the object, logs the gap and returns.
    rig.With(1, [&] { npc[1]->Init(32); });
    EXPECT_TRUE(rig.Test(1).Log().AnyContains("no NPC row 32"));
}

TEST_F(ArenaNetworkTest, TheFirstPacketSnapsAndLaterOnesMoveTheSmoothingTarget) {
    // The copy starts at x = 50, far from the owner's coming place at (3, 0, 4), so a glide could
    // not be taken for a snap.
    const auto spawned = SpawnHost({50, 0, 0});
    ArenaPlayerNetwork* own = spawned[0];
    ArenaPlayerNetwork* copy = spawned[1];
    ActionActor* owner = own->actionActorScript.Get();
    ActionActor* remote = copy->actionActorScript.Get();
    const Quaternion turned = Quaternion::Euler(0, 90, 0);
    rig.With(0, [&] {
        own->GetTransform().SetPosition({3, 0, 4});
        own->GetTransform().SetRotation(turned);
        own->SetStatus("HP", 420);
    });
    // `firstTake` falls only after the last item was read, so the status table has arrived along
    // with the pose.
    ASSERT_TRUE(rig.StepUntil([&] { return !copy->firstTake; }));
    EXPECT_EQ(copy->GetTransform().Position(), Vector3(3, 0, 4));
    EXPECT_LT(Quaternion::Angle(copy->GetTransform().Rotation(), turned), 0.1f);
    EXPECT_EQ(copy->Status("HP"), 420);

    // A hit applied on the copy lasts until the owner's next packet.
    copy->SetStatus("HP", 1);
    // A packet replaces the whole table, so the owner's 420 overwrites the 1 set on the copy.
    ASSERT_TRUE(rig.StepUntil([&] { return copy->Status("HP") == 420; }));

    struct Case {
        int32_t state;
        bool glides;
    };
    // The five gliding states are those that `Smoothed` lists. `Social + 2` shows that a number
    // above a named state holds the copy still as well. Idle comes last, which leaves the copy
    // free to glide for the checks after the loop.
    const Case cases[] = {
        {ActionActor::Moving, true},    {ActionActor::PreAttack, false}, {ActionActor::PostAttack, true},
        {ActionActor::Wound, false},    {ActionActor::Knocking, true},   {ActionActor::Down, false},
        {ActionActor::KnockDown, true}, {ActionActor::Stun, false},      {ActionActor::Singing, false},
        {ActionActor::Counter, false},  {ActionActor::Appear, false},    {ActionActor::Social + 2, false},
        {ActionActor::Idle, true},
    };
    // Each gliding case turns the owner across north, so the turn has a short and a long way.
    float x = 3, yaw = 350;
    for (const Case& c : cases) {
        // A new x marks each case's packet: once the copy's target has it, the state from that
        // same packet has been applied too.
        x += 10;
        // From 350 to 10 degrees the short way is 20 degrees and the long way 340. A turn along
        // the long way would first widen the angle to the target, and the check below would fail.
        if (c.glides) yaw = yaw == 350 ? 10 : 350;
        rig.With(0, [&] {
            owner->CurrentActionState(c.state);
            own->GetTransform().SetPosition({x, 0, 4});
            own->GetTransform().SetRotation(Quaternion::Euler(0, yaw, 0));
        });
        ASSERT_TRUE(rig.StepUntil([&] { return copy->correctPlayerPos.x == x; })) << c.state;
        EXPECT_EQ(remote->CurrentActionState(), c.state);
        // The pose is taken after the packet is in, so the next step is a single glide with the
        // share 5 × dt toward a known target, and the position can be compared exactly.
        Vector3 before = copy->GetTransform().Position();
        Quaternion turnedBefore = copy->GetTransform().Rotation();
        rig.Step();
        float dt = rig.EngineAt(1).GetTime().DeltaTime();
        Vector3 expected = c.glides ? Vector3::Lerp(before, {x, 0, 4}, 5 * dt) : before;
        EXPECT_EQ(copy->GetTransform().Position(), expected) << c.state;
        Quaternion target = copy->correctPlayerRot, after = copy->GetTransform().Rotation();
        if (c.glides) {
            EXPECT_LT(Quaternion::Angle(after, target), Quaternion::Angle(turnedBefore, target)) << c.state;
        } else {
            EXPECT_EQ(after, turnedBefore) << c.state;
        }
    }

    // The boss camera and the result hold every copy where it is.
    for (ArenaGameState held : {ArenaGameState::EventBossCamera, ArenaGameState::Result}) {
        // Only the copy's referee is changed, since each client asks its own. Both states lie
        // after `GameStart`. The copy is in Idle and has covered only part of its last 10 units,
        // so without the hold it would move on.
        referee[1]->GameState = held;
        Vector3 before = copy->GetTransform().Position();
        rig.StepFrames(3);
        EXPECT_EQ(copy->GetTransform().Position(), before);
    }
    EXPECT_EQ(own->GetTransform().Position(), Vector3(x, 0, 4)) << "the owner is never smoothed";
}

TEST_F(ArenaNetworkTest, AStreamItemOfTheWrongKindStopsTheRead) {
    ArenaPlayerNetwork* copy = SpawnHost()[1];
    rig.With(1, [&] {
        // The items follow the order of the stream, with text in third place where the integer
        // action state belongs.
        Json items = Json::array(
            {platform::net::ToValue(Vector3{1, 2, 3}), platform::net::ToValue(Quaternion::Euler(0, 45, 0)),
             platform::net::ToValue("Idle"), platform::net::ToValue(platform::net::IntTable{{"HP", 1}})});
        platform::net::SyncStream stream(items, copy->View()->ViewID(), true);
        copy->SyncViewState(stream, {});
    });
    // The position comes before the bad item and is kept. The table comes after it, so HP stays at
    // the 500 of the set-up and the 1 is not taken.
    EXPECT_EQ(copy->correctPlayerPos, Vector3(1, 2, 3));
    EXPECT_EQ(copy->Status("HP"), 500);
    EXPECT_TRUE(copy->firstTake);
    EXPECT_TRUE(rig.Test(1).Log().AnyContains("item 3 is text, expected integer"));
}

TEST_F(ArenaNetworkTest, CastsReplayOnTheCopyFromTheCastersPoseAndSongCastsComeBack) {
    const auto spawned = SpawnHost();
    ArenaPlayerNetwork* own = spawned[0];
    ArenaPlayerNetwork* copy = spawned[1];
    // Without the stream, the copy's state moves only by the calls.
    own->View()->SetSynchronization(platform::net::ViewSynchronization::Off);
    rig.Step();
    const Quaternion facing = Quaternion::Euler(0, 30, 0);
    rig.With(0, [&] {
        own->GetTransform().SetPosition({7, 0, -2});
        own->GetTransform().SetRotation(facing);
        // Skill 200 is in the fixture's table and slot 3 lies within 0 to 4, so both calls pass
        // the receivers' checks.
        own->CB_W(own->GetTransform(), 200, 0);
        own->CB_CastSongSkill(3, 60);
    });
    auto* ownProbe = own->Object().GetComponent<CallProbe>();
    auto* copyProbe = copy->Object().GetComponent<CallProbe>();
    ASSERT_TRUE(rig.StepUntil([&] { return copyProbe->casts == 1 && copyProbe->songCasts == 1; }));
    // With the stream off, the new pose can only have come with the cast.
    EXPECT_EQ(copy->GetTransform().Position(), Vector3(7, 0, -2));
    EXPECT_LT(Quaternion::Angle(copy->GetTransform().Rotation(), facing), 0.1f);
    EXPECT_EQ(copy->actionActorScript->CurrentActionState(), ActionActor::PreAttack);
    EXPECT_EQ(ownProbe->casts, 0) << "a cast never runs on the sender";
    EXPECT_EQ(ownProbe->songCasts, 1) << "a song cast runs on the sender too";
    // The network component's `CB_W` only sends, so the sender's fighter has not begun a cast.
    EXPECT_EQ(own->actionActorScript->CurrentActionState(), ActionActor::Idle);

    rig.With(0, [&] { own->CancelSkill(); });
    ASSERT_TRUE(rig.StepUntil([&] { return copyProbe->cancels == 1; }));
    EXPECT_EQ(ownProbe->cancels, 0);

    // What another client sends is checked before the fighter sees it.
    struct Bad {
        const char* method;
        Json args;
        // A piece of the expected message, by which the wait below recognises that this case was
        // refused.
        const char* logged;
    };
    // One case for each check: an id without a row, an argument of the wrong type, a slot above
    // and one below the range, and an argument too many. The pose (9, 9, 9) would show up on the
    // copy if a call moved it before its check.
    const Bad bad[] = {
        {"Arena_SkillQ",
         Json::array(
             {platform::net::ToValue(Vector3{9, 9, 9}), platform::net::ToValue(Quaternion{}), 4242, 0}),
         "unknown skill 4242"},
        {"Arena_SkillE",
         Json::array(
             {platform::net::ToValue(Vector3{9, 9, 9}), platform::net::ToValue(Quaternion{}), 200, "full"}),
         "argument 4 is text, expected integer"},
        {"Arena_Sing",
         Json::array({platform::net::ToValue(Vector3{9, 9, 9}), platform::net::ToValue(Quaternion{}), 5}),
         "slot 5 is outside 0 to 4"},
        {"Arena_CastSongSkill", Json::array({-1, 10}), "slot -1 is outside 0 to 4"},
        {"Arena_CancelSkill", Json::array({1}), "takes 0 arguments, received 1"},
    };
    for (const Bad& b : bad) {
        // `SendRpc` takes the argument list as it is, so lists that the typed senders cannot
        // produce reach the receivers too.
        rig.With(0, [&] { own->View()->SendRpc(b.method, platform::net::RemoteCallTarget::Others, b.args); });
        // The log line proves that the call has arrived. Without this wait the unchanged pose
        // below would prove nothing.
        ASSERT_TRUE(rig.StepUntil([&] { return rig.Test(1).Log().AnyContains(b.logged); })) << b.method;
        EXPECT_EQ(copy->GetTransform().Position(), Vector3(7, 0, -2)) << b.method;
        EXPECT_EQ(copy->actionActorScript->CurrentActionState(), ActionActor::PreAttack) << b.method;
    }
}

}  // namespace
