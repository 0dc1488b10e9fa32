/*
 * Plays a spectator in a three-client room and checks where key presses put the camera. SetUp
 * brings the clients together and waits for their teams, BuildSpectatorPage makes the scene in
 * client 0's world, and Press or Frame feed input one frame at a time. The outcome is read back
 * through CameraX for the fixed views and Followed for the rig's target. The scene has to be built
 * after SetUp has filled fighterNames, since the director reads the room once when it starts.
 */
#include "game/arena/DirectorSystem.h"

#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/services/fx/FollowTargetFixed.h"
#include "platform/engine/Camera.h"
#include "platform/engine/CameraRig.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/VirtualInput.h"
#include "platform/testing/MultiplayerRig.h"

namespace {

using platform::Input;
using platform::KeyId;

// Three members of one custom room: client 0 watches (team 5566), clients 1 and 2 fight. Client 0 has the
// battle controller with its camera rig, the fighters' objects and the anchors it is given.
class Spectator : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ConnectAll());
        rig.Client(0).CreateRoom("Custom", platform::net::RoomOptions{}, nullptr);
        ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(0).InRoom(); }));
        for (int i = 1; i < 3; ++i)
            rig.Client(i).JoinRoom("Custom");
        // Client 0 gets the spectator team 5566; clients 1 and 2 get teams 0 and 1.
        for (int i = 0; i < 3; ++i)
            rig.With(i, [&] { platform::net::MultiplayerClient::Get().SetLocalPlayerProperties({{"Team", i == 0 ? 5566 : i - 1}}); });
        // Properties reach client 0 some steps after they are set. Without this wait the director
        // could start before it knows who is a spectator, and would list client 0 as a fighter.
        ASSERT_TRUE(rig.StepUntil([&] {
            const auto* room = rig.Client(0).CurrentRoom();
            if (!room || room->PlayerCount() != 3) return false;
            for (const auto& p : room->Players())
                if (int32_t team = 0; !p->TryGetProperty("Team", team)) return false;
            return true;
        }));
        for (int i = 1; i < 3; ++i)
            fighterNames.push_back("User" + std::to_string(rig.Client(i).LocalPlayer().ActorNumber()));
    }

    // The controller's camera rig and the fighters' objects; anchors 1 … `anchors` at x = 10 n.
    void BuildSpectatorPage(int anchors) {
        rig.With(0, [&] {
            auto* arena = platform::CreateObject("ArenaMain")->AddComponent<ArenaMain>();
            platform::SceneObject* camera = platform::CreateObject("Main Camera");
            camera->SetTag(platform::Camera::kMainCameraTag);
            camera->AddComponent<platform::Camera>();
            auto* follower = camera->AddComponent<platform::CameraRig>();
            // The rig starts disabled, so a later enabled rig proves that Follow ran.
            follower->SetEnabled(false);
            arena->TPCameraController = follower->HandleOf<platform::CameraRig>();
            arena->TPFollow = camera->AddComponent<platform::CameraRigFollow>()->HandleOf<platform::CameraRigFollow>();
            arena->followTargetFixed =
                platform::CreateObject("FollowTargetFixed")->AddComponent<FollowTargetFixed>()->HandleOf<FollowTargetFixed>();
            for (const std::string& name : fighterNames)
                platform::CreateObject(name);
            for (int n = 1; n <= anchors; ++n)
                platform::CreateObject("Director" + std::to_string(n))
                    ->GetTransform()
                    .SetLocalPosition({10.0f * n, 5, 0});
            // A position no anchor has (they stand at x = 10, 20, 30), so a camera that was never
            // moved is recognisable by x = -1.
            camera->GetTransform().SetLocalPosition({-1, -1, -1});
            // Added last, when the anchors and the arena's handles are in place for its Start.
            director = arena->Object().AddComponent<DirectorSystem>();
        });
        rig.StepFrames(2);
    }
    void Frame(const std::function<void()>& input) {
        rig.With(0, input);
        rig.StepFrames(1);
    }
    // Press and release take a frame each, so that the next press of the same key counts as a new
    // one.
    void Press(KeyId key) {
        Frame([&] { Input::Script().PressKey(key); });
        Frame([&] { Input::Script().ReleaseKey(key); });
    }
    float CameraX() {
        float x = 0;
        rig.With(0, [&] { x = platform::Camera::Main()->GetTransform().LocalPosition().x; });
        return x;
    }
    // The target outlives a switch to a fixed camera, so a disabled rig counts as following
    // nobody.
    std::string Followed() {
        std::string name;
        rig.With(0, [&] {
            auto* rigged = ArenaMain::Instance()->TPCameraController.Get();
            if (rigged->Enabled() && rigged->target) name = rigged->target->Name();
        });
        return name;
    }

    platform::testing::MultiplayerRig rig{3};
    std::vector<std::string> fighterNames;
    DirectorSystem* director = nullptr;
};

TEST_F(Spectator, FixedCamerasByKeyAndLockCyclesTheFightingPlayers) {
    BuildSpectatorPage(3);
    EXPECT_EQ(director->playerList, fighterNames) << "the spectator is never listed";
    EXPECT_EQ(director->directorList.size(), 3u);
    EXPECT_EQ(director->currentPlayer, -1);
    EXPECT_EQ(CameraX(), 10) << "starts on fixed camera 1";

    struct Key {
        KeyId key;
        float x;  // the camera afterwards; a key without its anchor leaves it
    };
    // With three anchors E and W find theirs at 30 and 20; R and T have none, so the camera stays
    // at 20.
    for (Key k : {Key{KeyId::E, 30}, Key{KeyId::W, 20}, Key{KeyId::R, 20}, Key{KeyId::T, 20}}) {
        Press(k.key);
        EXPECT_EQ(CameraX(), k.x);
    }
    // W is key index 1 and stores -(1 + 1) = -2; R and T return before they change it.
    EXPECT_EQ(director->currentPlayer, -2);

    // Keyboard and on-screen button alike; wraps past the last player.
    Press(KeyId::Tab);
    EXPECT_EQ(Followed(), fighterNames[0]);
    Frame([] { platform::VirtualInput::SetButtonDown("CB_Lock"); });
    Frame([] { platform::VirtualInput::SetButtonUp("CB_Lock"); });
    EXPECT_EQ(Followed(), fighterNames[1]);
    // Index 1 becomes 2, which is past the two players, and so wraps to 0.
    Press(KeyId::Tab);
    EXPECT_EQ(Followed(), fighterNames[0]);
    rig.With(0, [&] {
        EXPECT_EQ(ArenaMain::Instance()->followTargetFixed->Target->Name(), fighterNames[0]);
    });

    // A fixed camera again, then Lock restarts at the first player.
    Press(KeyId::Q);
    EXPECT_EQ(Followed(), "");
    EXPECT_EQ(CameraX(), 10);
    // The first press goes from -1 to player 0, the second to player 1.
    Press(KeyId::Tab);
    Press(KeyId::Tab);
    EXPECT_EQ(Followed(), fighterNames[1]);
}

TEST_F(Spectator, WithoutAnchorOneOrFightersTheViewStays) {
    fighterNames.clear();  // the fighters' objects are never made: following them does nothing
    BuildSpectatorPage(0);
    EXPECT_EQ(CameraX(), -1);
    // Q has no anchor and changes nothing. Tab still moves currentPlayer from -1 to 0, because the
    // list comes from the room and not from the scene; Follow then finds no object.
    Press(KeyId::Q);
    Press(KeyId::Tab);
    EXPECT_EQ(CameraX(), -1);
    EXPECT_EQ(Followed(), "");

    rig.With(0, [&] { director->playerList.clear(); });
    Press(KeyId::Tab);
    EXPECT_EQ(director->currentPlayer, 0) << "unchanged from the press before";
    EXPECT_EQ(CameraX(), -1);
}

}  // namespace
