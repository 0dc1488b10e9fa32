// One client's own end-of-battle steps: the stage clear's announcer line and the boss camera's flight.
#include <gtest/gtest.h>

#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/Radio.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/testing/RadioLines.h"
#include "platform/engine/Camera.h"
#include "platform/engine/CameraRig.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/TestEngine.h"

namespace {

using platform::net::MultiplayerClient;
using platform::Vector3;

// An offline room (this client the master) with the battle object, the announcer, the main camera with
// its follow rig, and the own fighter.
class OneClient : public ::testing::Test {
protected:
    // The battle object and its referee are built before the own fighter, since the fighter's
    // network part is registered with that referee under its object name. The match state is
    // written last, after the second step, so whatever the new components do in that step cannot
    // replace it.
    OneClient() {
        auto& client = MultiplayerClient::Get();
        EXPECT_TRUE(client.SetOfflineMode(true));
        client.CreateRoom("Solo", {}, nullptr);
        engine->Step();
        RadioLines::Serve();
        RadioLines::HoldQueue();
        radio = platform::CreateObject("Radio")->AddComponent<Radio>();
        platform::SceneObject* battle = platform::CreateObject("Arena");
        battle->AddComponent<platform::net::SyncedView>()->SetViewID(1);
        referee = battle->AddComponent<ArenaReferee>();
        script = battle->AddComponent<ArenaEvent>();
        arena = battle->AddComponent<ArenaMain>();
        camera = platform::CreateObject("Main Camera");
        camera->SetTag(platform::Camera::kMainCameraTag);
        camera->AddComponent<platform::Camera>();
        camera->GetTransform().SetLocalPosition({0, 5, -10});
        rig = camera->AddComponent<platform::CameraRig>();
        // The battle controller gets the same rig that the camera test watches, so the flight can
        // switch it off and on again.
        arena->TPCameraController = rig->HandleOf<platform::CameraRig>();
        platform::SceneObject* own = platform::CreateObject(ArenaReferee::LocalFighterName());
        fighter = own->AddComponent<ActionActor>();
        auto* view = own->AddComponent<platform::net::SyncedView>();
        network = own->AddComponent<ArenaPlayerNetwork>();
        view->SetViewID(client.AllocateViewID());
        // Full health is 1000, which puts the half-health border of the stage clear cases at
        // exactly 500.
        network->actorStatus = {{"HP", 1000}, {"MaxHP", 1000}, {"SP", 0}, {"MaxSP", 0}};
        referee->RegisterActor(own->Name(), network);
        engine->Step();
        referee->GameState = ArenaGameState::GameStart;
    }
    // Steps whole frames until the game clock has moved on by s, so it can overshoot by part of a
    // frame. The checks around it leave room for that.
    void Seconds(double s) {
        const double until = engine->GetTime().GameTime() + s;
        while (engine->GetTime().GameTime() < until)
            engine->Step();
    }

    platform::testing::TestEngine engine;
    Radio* radio = nullptr;
    ArenaReferee* referee = nullptr;
    ArenaEvent* script = nullptr;
    ArenaMain* arena = nullptr;
    platform::SceneObject* camera = nullptr;
    platform::CameraRig* rig = nullptr;
    ActionActor* fighter = nullptr;
    ArenaNetwork* network = nullptr;
};

TEST_F(OneClient, AStageClearIsASuccessOnlyAboveHalfHealthWithinThreeMinutes) {
    struct Case {
        int hp;
        float gameTime;
        Radio::EventType line;
    };
    // The rows sit on both sides of each limit while the other value passes: 501 of 1000 HP is
    // above half and 500 is not, 179.9 s is in time and 180 s is not.
    const Case cases[] = {
        {501, 100, Radio::EventType::MISSION_SUCCESS},
        {500, 100, Radio::EventType::MISSION_OVER},
        {1000, 180, Radio::EventType::MISSION_OVER},
        {1000, 179.9f, Radio::EventType::MISSION_SUCCESS},
    };
    for (const Case& c : cases) {
        // Every case sets both values, because the cases share one fixture and would otherwise
        // inherit the previous row's.
        network->SetStatus("HP", c.hp);
        script->gameTime = c.gameTime;
        arena->RunTask(arena->ShowReward());
        // An assertion, since back() on an empty queue is undefined. Lines of earlier cases may
        // still be queued, so only the newest one is compared.
        ASSERT_FALSE(radio->QueuedKinds().empty());
        EXPECT_EQ(radio->QueuedKinds().back(), c.line) << c.hp << " HP at " << c.gameTime << " s";
        // The report that follows is not this test's.
        arena->StopAllTasks();
    }
}

TEST_F(OneClient, ABossCameraFliesToItsAnchorHoldsTheMatchAndComesBack) {
    // The number in the object's name is the one handed to BossCamera below.
    platform::SceneObject* anchor = platform::CreateObject("Camera2");
    anchor->GetTransform().SetLocalPosition({20, 3, 0});
    anchor->GetTransform().SetLocalRotation(platform::Quaternion::Euler({0, 90, 0}));
    platform::SceneObject* bossObject = platform::CreateObject("NPC9");
    auto* boss = bossObject->AddComponent<ActionActor>();
    auto* other = platform::CreateObject("NPC10")->AddComponent<ActionActor>();
    engine->Step();
    // Taken after the step, so it is the position from which the flight really starts and to which
    // it has to return exactly.
    const Vector3 from = camera->GetTransform().LocalPosition();

    arena->RunTask(arena->BossCamera(boss->HandleOf<ActionActor>(), 2));
    // No frame has run since RunTask, so the state, the boss's action and the rig must all change
    // before the routine's first wait.
    EXPECT_EQ(referee->GameState, ArenaGameState::EventBossCamera);
    EXPECT_EQ(boss->CurrentActionState(), ActionActor::Appear);
    EXPECT_FALSE(rig->Enabled());
    // A second boss during the flight gets none of its own.
    arena->RunTask(arena->BossCamera(other->HandleOf<ActionActor>(), 2));
    EXPECT_NE(other->CurrentActionState(), ActionActor::Appear);

    // Half of the one-second flight. Going from x = 0 to 20 the camera should be near 10, and the
    // band from 5 to 15 leaves room for frame length.
    Seconds(0.5);
    const Vector3 halfway = camera->GetTransform().LocalPosition();
    EXPECT_GT(halfway.x, 5);
    EXPECT_LT(halfway.x, 15);
    // 1.1 s in all, just past the flight's end. The exact comparison asks for arrival at the
    // anchor, not merely closeness, and the match is still held.
    Seconds(0.6);
    EXPECT_EQ(camera->GetTransform().LocalPosition(), (Vector3{20, 3, 0})) << "at the anchor after 1 s";
    EXPECT_EQ(referee->GameState, ArenaGameState::EventBossCamera);
    // 3.1 s after the start the whole sequence has to be over, with state, camera, rig and boss
    // all put back.
    Seconds(2);
    EXPECT_EQ(referee->GameState, ArenaGameState::GameStart);
    EXPECT_EQ(camera->GetTransform().LocalPosition(), from);
    EXPECT_TRUE(rig->Enabled());
    EXPECT_EQ(boss->CurrentActionState(), ActionActor::Idle);

    // A result during the camera stands when it ends; a missing anchor flies nowhere.
    arena->RunTask(arena->BossCamera(boss->HandleOf<ActionActor>(), 2));
    referee->GameState = ArenaGameState::Result;
    // Longer than the 3.1 s that sufficed above, so the camera's end has certainly passed and had
    // its chance to overwrite the result.
    Seconds(3.5);
    EXPECT_EQ(referee->GameState, ArenaGameState::Result);
    // The result stayed in place, so the state is put back by hand before the next call. No
    // "Camera7" exists, and the checks follow without a frame between.
    referee->GameState = ArenaGameState::GameStart;
    arena->RunTask(arena->BossCamera(boss->HandleOf<ActionActor>(), 7));
    EXPECT_EQ(referee->GameState, ArenaGameState::GameStart);
    EXPECT_EQ(camera->GetTransform().LocalPosition(), from);
}

}  // namespace
