#include "game/realtime/LobbyPlayerNetwork.h"

#include <gtest/gtest.h>

#include "game/data/player/ClientData.h"
#include "game/fighters/ActionActor.h"
#include "game/lobby/LobbyMain.h"
#include "game/realtime/RelayManager.h"
#include "game/testing/LobbyRoomFixture.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/MultiplayerRig.h"

namespace {

using platform::Json;
using platform::Quaternion;
using platform::Vector3;
using platform::net::MultiplayerClient;
using platform::net::SyncStream;
using platform::net::SyncedView;
using platform::net::ToValue;
using platform::testing::MultiplayerRig;

float Distance(Vector3 a, Vector3 b) {
    return (a - b).Magnitude();
}

// A lobby avatar without a model: the fighter, its view and the lobby component.
struct Avatar {
    Avatar() {
        object = platform::Scenes().CreateObject("Avatar");
        fighter = object->AddComponent<ActionActor>();
        view = object->AddComponent<SyncedView>();
        network = object->AddComponent<LobbyPlayerNetwork>();
        view->AddObserved(network);
    }
    bool Read(const Json& items) {
        SyncStream stream(items, view->ViewID(), true);
        network->SyncViewState(stream, {});
        return !stream.Failed();
    }
    platform::SceneObject* object;
    ActionActor* fighter;
    SyncedView* view;
    LobbyPlayerNetwork* network;
};

constexpr const char* kProperties = R"({"Team": 1, "Class": 4, "Gender": 1, "SkillID_Q": 11, "SkillID_W": 12,
  "SkillID_E": 13, "SkillID_R": 14, "SkillID_T": 15, "SkillLV_Q": 2, "SkillLV_W": 3, "SkillLV_E": 4,
  "SkillLV_R": 5, "SkillLV_T": 6, "MoveSpeed": 9, "Voice": 3})";

class LobbyAvatarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ConnectAll());
        rig.Client(0).CreateRoom("Lobby1", {}, nullptr);
        ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(0).InRoom(); }));
    }
    void Publish(const Json& changes) {
        rig.With(0, [&] { ASSERT_TRUE(MultiplayerClient::Get().SetLocalPlayerProperties(changes)); });
        rig.StepFrames(3);
    }
    MultiplayerRig rig{1};
};

TEST_F(LobbyAvatarTest, InitNamesTheAvatarAndCopiesTheOwnersProperties) {
    Publish(Json::parse(kProperties));
    rig.With(0, [&] {
        Avatar avatar;
        EXPECT_FALSE(avatar.fighter->isControllable) << "woken uncontrollable";
        avatar.view->SetViewID(MultiplayerClient::Get().AllocateViewID());
        avatar.network->Init();
        ActionActor& f = *avatar.fighter;
        EXPECT_TRUE(f.isControllable);
        EXPECT_EQ(avatar.object->Name(),
                  "User" + std::to_string(MultiplayerClient::Get().LocalPlayer().ActorNumber()));
        EXPECT_EQ(std::make_tuple(f.myTeam, f.myClass, f.myGender, f.moveSpeed), std::make_tuple(1, 4, 1, 9));
        EXPECT_EQ(std::make_tuple(f.SkillID_Q, f.SkillID_T, f.SkillLV_Q, f.SkillLV_T),
                  std::make_tuple(11, 15, 2, 6));
        EXPECT_EQ(f.VoicePrefabName, "VM_003");
    });
}

TEST_F(LobbyAvatarTest, InitStopsAtAViewWithoutOwnerAndAtAMissingOrTextProperty) {
    Json props = Json::parse(kProperties);
    props["MoveSpeed"] = "fast";
    Publish(props);
    rig.With(0, [&] {
        auto& log = rig.Test(0).Log();
        Avatar orphan;
        orphan.network->Init();  // no view id, so no owner
        EXPECT_EQ(orphan.object->Name(), "Avatar");
        EXPECT_TRUE(log.AnyContains("has no owner"));

        Avatar avatar;
        avatar.view->SetViewID(MultiplayerClient::Get().AllocateViewID());
        avatar.network->Init();
        EXPECT_EQ(avatar.fighter->SkillLV_T, 6) << "set before the bad property";
        EXPECT_EQ(avatar.fighter->moveSpeed, 7);
        EXPECT_EQ(avatar.fighter->VoicePrefabName, "");
        EXPECT_TRUE(log.AnyContains("property MoveSpeed is missing or not an integer"));
    });
}

TEST_F(LobbyAvatarTest, TheStreamIsStateThenPoseAndTheBattleOrderIsRefusedAtItsFirstItem) {
    rig.With(0, [&] {
        Avatar avatar;
        avatar.view->SetViewID(MultiplayerClient::Get().AllocateViewID());
        avatar.fighter->CurrentActionState(ActionActor::Moving);
        avatar.object->GetTransform().SetPosition({1, 0, 2});
        Json written = Json::array();
        SyncStream out(written, avatar.view->ViewID());
        avatar.network->SyncViewState(out, {});
        ASSERT_EQ(written.size(), 3u);
        EXPECT_EQ(written[0], ToValue(int32_t{ActionActor::Moving}));
        EXPECT_EQ(written[1], ToValue(Vector3{1, 0, 2}));

        Avatar remote;
        Json battle = Json::array({ToValue(Vector3{4, 0, 4}), ToValue(Quaternion{}), ToValue(int32_t{5})});
        EXPECT_FALSE(remote.Read(battle));
        EXPECT_EQ(remote.fighter->CurrentActionState(), ActionActor::Idle);
        EXPECT_TRUE(remote.network->firstTake);

        // A bad pose after a good state: the state stays applied, nothing moves.
        EXPECT_FALSE(remote.Read(Json::array({ToValue(int32_t{1003}), ToValue(7)})));
        EXPECT_EQ(remote.fighter->CurrentActionState(), 1003);
        EXPECT_EQ(remote.object->GetTransform().Position(), Vector3{});
    });
}

TEST_F(LobbyAvatarTest, ARemoteAvatarWaitsForItsFirstPacketSnapsThenGlidesInEveryState) {
    rig.With(0, [&] {
        Avatar remote;
        remote.view->SetViewID(MultiplayerClient::Get().AllocateViewID() + 1000);  // another actor's
        // Parked away from the stage; the ground rule keeps fighters at height 0.
        remote.object->GetTransform().SetPosition({100, 0, 100});
        remote.network->correctPlayerPos = {0, 0, 0};
        rig.Test(0)->Step();
        EXPECT_EQ(remote.object->GetTransform().Position(), (Vector3{100, 0, 100})) << "no packet yet";

        Quaternion turned = Quaternion::Euler(0, 90, 0);
        ASSERT_TRUE(
            remote.Read(Json::array({ToValue(int32_t{1002}), ToValue(Vector3{2, 0, 2}), ToValue(turned)})));
        EXPECT_EQ(remote.object->GetTransform().Position(), (Vector3{2, 0, 2}));
        EXPECT_FALSE(remote.network->firstTake);

        ASSERT_TRUE(
            remote.Read(Json::array({ToValue(int32_t{1002}), ToValue(Vector3{12, 0, 2}), ToValue(turned)})));
        EXPECT_EQ(remote.object->GetTransform().Position(), (Vector3{2, 0, 2})) << "later packets only aim";
        float dt = rig.Test(0)->GetTime().DeltaTime();
        rig.Test(0)->Step();
        // One frame moves 10 × dt of the way, social animation or not.
        EXPECT_NEAR(remote.object->GetTransform().Position().x, 2 + 10 * (10 * dt), 1e-3);
    });
}

// --- Two clients in a social room, on the real road: the relay manager joins the room, the lobby
// builds both avatars from the published properties and avatar maps.

class LobbyRoomTest : public LobbyRoomFixture {
protected:
    static platform::SceneObject* Shown(int actor) {
        LobbyMain* lobby = LobbyMain::Instance();
        if (!lobby) return nullptr;
        auto it = lobby->otherPlayers.find(actor);
        return it == lobby->otherPlayers.end() ? nullptr : it->second.Get();
    }
    // "lastPosInLobby" as the settings file holds it.
    static std::string SavedPosition() {
        auto text = platform::Engine::Current()->PersistentData().ReadText("SystemSetting");
        if (!text) return "<no file>";
        Json saved = Json::parse(*text, nullptr, false);
        return saved.is_object() && saved.contains("lastPosInLobby") ? saved["lastPosInLobby"].dump()
                                                                     : "<none>";
    }
};

TEST_F(LobbyRoomTest, TheOtherClientsCopyFollowsItsOwnerSmoothlyAndTheLastPositionIsKeptForTheNextVisit) {
    EnterLobby(0, "Lobby1");
    EnterLobby(1, "Lobby1");
    // Each side shows the other: the second from the room at its join, the first after "Lobby_UpdatePlayer".
    ASSERT_TRUE(rig.StepUntil([&] {
        bool both = true;
        rig.With(0, [&] { both = both && Shown(Actor(1)); });
        rig.With(1, [&] { both = both && Shown(Actor(0)); });
        return both;
    }));
    rig.With(1, [&] {
        platform::SceneObject* copy = Shown(Actor(0));
        EXPECT_EQ(copy->Name(), "User" + std::to_string(Actor(0)));
        EXPECT_FALSE(copy->GetComponent<ActionActor>()->isControllable);
        EXPECT_TRUE(MyAvatar()->GetComponent<ActionActor>()->isControllable);
    });

    // The view sends on change only: the copy waits parked until the owner's first step, then snaps.
    rig.With(1, [&] { EXPECT_TRUE(Shown(Actor(0))->GetComponent<LobbyPlayerNetwork>()->firstTake); });
    rig.With(0, [&] { MyAvatar()->GetTransform().SetPosition({1, 0, 0}); });
    ASSERT_TRUE(rig.StepUntil([&] {
        bool snapped = false;
        rig.With(1, [&] { snapped = !Shown(Actor(0))->GetComponent<LobbyPlayerNetwork>()->firstTake; });
        return snapped;
    }));
    rig.With(1, [&] { EXPECT_EQ(Shown(Actor(0))->GetTransform().Position(), (Vector3{1, 0, 0})); });

    // The owner walks on; the copy closes the distance a little every frame, never overshooting.
    const Vector3 target{6, 0, -4};
    rig.With(0, [&] {
        MyAvatar()->GetTransform().SetPosition(target);
        // Without stick input the own fighter would end a walk at once: hold the state as set.
        MyAvatar()->GetComponent<ActionActor>()->SetEnabled(false);
        MyAvatar()->GetComponent<ActionActor>()->CurrentActionState(ActionActor::Moving);
    });
    float last = 1e9f;
    int approaching = 0;
    ASSERT_TRUE(rig.StepUntil(
        [&] {
            float d = 0;
            rig.With(1, [&] { d = Distance(Shown(Actor(0))->GetTransform().Position(), target); });
            EXPECT_LE(d, last + 1e-4f);
            if (d < last - 1e-4f) ++approaching;
            last = d;
            return d < 0.01f;
        },
        600));
    EXPECT_GT(approaching, 5) << "glided over several frames, not snapped";
    rig.With(1, [&] {
        EXPECT_EQ(Shown(Actor(0))->GetComponent<ActionActor>()->CurrentActionState(), ActionActor::Moving);
    });

    // The copy's owner leaves the lobby scene: its own avatar keeps its place in the settings file.
    rig.With(0, [&] {
        platform::Scenes().Destroy(MyAvatar());
        platform::Scenes().Destroy(&LobbyMain::Instance()->Object());
    });
    rig.StepFrames(2);
    rig.With(0, [&] { EXPECT_EQ(SavedPosition(), "[6.0,0.0,-4.0]"); });
    // Another player's copy going away saves nothing.
    rig.With(1, [&] { platform::Scenes().Destroy(Shown(Actor(0))); });
    rig.StepFrames(2);
    rig.With(1, [&] { EXPECT_EQ(SavedPosition(), "[0.0,0.0,0.0]"); });

    // The next visit reads it back from the file (the lobby's own tests start the avatar there).
    rig.With(0, [&] {
        ClientData::instance()._SystemSetting.reset();
        EXPECT_EQ(ClientData::instance().SystemSetting().lastPosInLobby, (std::vector<float>{6, 0, -4}));
    });
}

TEST_F(LobbyRoomTest, LeavingTheSocialRoomBeforeTheAvatarGoesSavesNothing) {
    EnterLobby(0, "Lobby1");
    rig.With(0, [&] {
        MyAvatar()->GetTransform().SetPosition({3, 0, 3});
        RelayManager::GetInstance()->currentLobbyName.clear();
        platform::Scenes().Destroy(MyAvatar());
    });
    rig.StepFrames(2);
    rig.With(0, [&] { EXPECT_EQ(SavedPosition(), "[0.0,0.0,0.0]"); });
}

}  // namespace
