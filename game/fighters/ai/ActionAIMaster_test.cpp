// The AI across clients: computer-controlled fighters are driven by the master client alone and streamed to
// the others; the own fighter's auto-play runs on its owner's client.
#include <gtest/gtest.h>

#include "game/arena/ArenaReferee.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ai/ActionAI.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/MultiplayerRig.h"

namespace {

using platform::Vector3;
using platform::testing::MultiplayerRig;

constexpr int kNpcView = 7;

// On one client: the battle, a player's fighter to chase at z 30, and the computer-controlled fighter on
// the scene view, which closes in with a skill cast from 1 to 3.
void MakeBattle() {
    ASSERT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(
        R"([{"id": 200, "animationName": "Slash_1", "distance": {"x": 1, "y": 3}}])"));
    ASSERT_TRUE(AIData::GetInstance().Setup(R"([{"id": 1, "content": [{"hp": 100, "move": 1,
        "apmMin": 120, "apmMax": 120, "skills": [{"id": 0, "target": 5, "team": 1}]}]}])"));
    platform::CreateObject("Arena")->AddComponent<ArenaReferee>()->GameState = ArenaGameState::GameStart;

    platform::SceneObject* player = platform::CreateObject("User9");
    auto* target = player->AddComponent<ActionActor>();
    player->AddComponent<ArenaPlayerNetwork>()->actorStatus = {{"HP", 100}, {"MaxHP", 100}};
    target->myTeam = 2;
    player->GetTransform().SetLocalPosition({0, 0, 30});

    platform::SceneObject* npc = platform::CreateObject("NPC" + std::to_string(kNpcView));
    auto* fighter = npc->AddComponent<ActionActor>();
    auto* view = npc->AddComponent<platform::net::SyncedView>();
    auto* net = npc->AddComponent<ArenaNPCNetwork>();
    view->AddObserved(net);
    view->SetViewID(kNpcView);
    net->actorStatus = {{"HP", 100}, {"MaxHP", 100}, {"MaxSP", 0}};
    fighter->isNPC = true;
    fighter->myTeam = 1;
    fighter->SkillID_Q = 200;
    npc->AddComponent<ActionAI>()->Init(1);
}

TEST(ActionAIMaster, OnlyTheMasterDrivesTheNpcAndTheHandOverMovesItsAI) {
    MultiplayerRig rig(3);
    ASSERT_TRUE(rig.GatherInRoom("Battle", true));
    for (int i = 0; i < 3; ++i)
        rig.With(i, MakeBattle);
    // Client 2's own fighter under auto-play, on the NPC's side's opponents.
    rig.With(2, [] {
        platform::SceneObject* me = platform::CreateObject("User3");
        auto* fighter = me->AddComponent<ActionActor>();
        me->AddComponent<ArenaPlayerNetwork>()->actorStatus = {{"HP", 100}, {"MaxHP", 100}};
        fighter->isControllable = true;
        fighter->myTeam = 2;
        me->GetTransform().SetLocalPosition({30, 0, 0});
        me->AddComponent<ActionAI>()->Init(1);
    });

    auto npc = [&](int i) {
        return rig.EngineAt(i).Scenes().Find("NPC" + std::to_string(kNpcView))->GetComponent<ActionAI>();
    };
    auto z = [&](int i) { return npc(i)->GetTransform().LocalPosition().z; };

    // The copies trail the stream by their smoothing: they meet the master's pose once its AI pauses.
    auto settle = [&](int master) {
        rig.With(master, [] { ArenaReferee::Instance()->GameState = ArenaGameState::Ready; });
        rig.StepFrames(90);
        rig.With(master, [] { ArenaReferee::Instance()->GameState = ArenaGameState::GameStart; });
    };

    rig.StepFrames(120);
    EXPECT_GT(z(0), 3) << "the master's AI walks the NPC towards the player";
    for (int i = 1; i < 3; ++i)
        EXPECT_GT(z(i), 1) << "client " << i << " follows the stream";
    settle(0);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(npc(i)->aiStrategy.moveRoutine, nullptr) << "client " << i << " never thinks for the NPC";
        EXPECT_NEAR(z(i), z(0), 0.05) << "client " << i;
    }
    auto* autoPlay = rig.EngineAt(2).Scenes().Find("User3")->GetComponent<ActionAI>();
    EXPECT_NE(autoPlay->aiStrategy.moveRoutine, nullptr) << "auto-play runs on its owner's client";
    EXPECT_LT(autoPlay->GetTransform().LocalPosition().x, 30);

    // The master leaves: client 1 takes the NPC over with a cycle it has never stepped, and streams it.
    float handedOver = z(1);
    rig.Client(0).LeaveRoom();
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(1).IsRoomHost(); }));
    rig.StepFrames(240);
    EXPECT_NE(npc(1)->aiStrategy.moveRoutine, nullptr);
    EXPECT_EQ(npc(2)->aiStrategy.moveRoutine, nullptr);
    settle(1);
    EXPECT_NEAR(z(2), z(1), 0.05);
    EXPECT_GT(z(1), handedOver + 5) << "the new master walks it on";

    // In its cast band the NPC presses Q, and the cast is replayed on the other client.
    auto* copy = rig.EngineAt(2).Scenes().Find("NPC" + std::to_string(kNpcView))->GetComponent<ActionActor>();
    ASSERT_TRUE(rig.StepUntil([&] { return copy->currentSkill && copy->currentSkill->id == 200; }, 1200));
    auto* caster = npc(1)->actionActor.Get();
    EXPECT_EQ(caster->lastInput, "Q");
    float toPlayer = 30 - z(1);
    EXPECT_GT(toPlayer, 1);
    EXPECT_LT(toPlayer, 3.5);
}

}  // namespace
