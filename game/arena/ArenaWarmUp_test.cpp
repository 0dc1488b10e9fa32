// The warm-up with three client engines that load fighters from asset packs: every client spawns its own
// fighter and copies of the others, counts readiness and opens the fight on the master's call.
#include <gtest/gtest.h>

#include <set>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/BuffPoint.h"
#include "game/arena/DirectorSystem.h"
#include "game/arena/SongActivePanel.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/tables/BuffData.h"
#include "game/data/tables/NPCData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ui/Clicker.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/services/PoolManager.h"
#include "game/testing/ArenaRoomRig.h"
#include "game/testing/ConquestProbe.h"
#include "game/testing/FighterFixture.h"
#include "game/testing/PackContent.h"
#include "platform/engine/Camera.h"
#include "platform/engine/CameraRig.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Input.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

using game::testing::ArenaRoomRig;
using platform::Json;
using platform::Vector3;
using StageType = RelayManager::StageType;

// The smallest computer-controlled fighter this test needs: one clip, which is also the default,
// with the view and network parts that carry its pose to the other clients.
constexpr const char* kNPC = R"({"components": [{"type": "ActionActor", "IdleAnimationName": "Idle"},
    {"type": "SyncedView"}, {"type": "ArenaNPCNetwork"}, {"type": "ActionAI"}],
    "animations": {"clips": ["Idle"], "defaultClip": "Idle"}})";

// Adds two templates to the common fighter packs. "NPC_Slime" has to match the prefabName in the
// row that SetUp loads, and the trigger radius of 1.5 decides who stands in a capture point.
std::vector<platform::AssetPackContents> Packs() {
    auto packs = FighterFixture::AssemblyPacks();
    packs.push_back(FighterPacks::Pack("npc", {"animation"}, {FighterPacks::Template("NPC_Slime", kNPC)}));
    packs.push_back(FighterPacks::Pack("sceneobject", {}, {FighterPacks::Template("BuffPoint", R"({"components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 1.5}, {"type": "BuffPoint"}]})")}));
    return packs;
}

class WarmUp : public ::testing::Test {
protected:
    // Assertions run in order of dependence: packs built, clients connected, packs loaded. The
    // tables and the player's look are then set inside every engine, because each client reads its
    // own.
    void SetUp() override {
        ASSERT_EQ(content.error, "");
        ASSERT_TRUE(rig.Connected());
        ASSERT_TRUE(rig.LoadPacks(content.CdnUrl()));
        for (int i = 0; i < rig.Count(); ++i)
            rig.With(i, [] {
                FighterFixture::Tables();
                ClientData::instance().avatardata = FighterFixture::PlayerLook();
                // Id 77 is the one the spawn test sends with its NPC call.
                ASSERT_TRUE(NPCData::GetInstance().SetNPCDataInfo(
                    R"([{"id": 77, "team": 1, "prefabName": "NPC_Slime", "maxHP": 300, "maxSP": 4, "aiID": 0}])"));
            });
    }

    // A room of that kind with the members' teams, their fighter properties published and the spawn
    // anchors in every battle scene ("Respawn1" with a box).
    void Open(StageType kind, const std::string& area, const std::vector<int>& teams) {
        // The teams are read by client index, so the list needs one entry for each of the three
        // clients.
        ASSERT_TRUE(rig.OpenRoom(kind, area, 1));
        for (int i = 0; i < rig.Count(); ++i)
            rig.With(i, [&] {
                platform::net::MultiplayerClient::Get().SetLocalPlayerProperties(
                    ArenaRoomRig::PlainFighter(teams[i]));
                auto* box =
                    platform::Scenes().CreateObject("Respawn1")->AddComponent<platform::BoxCollider>();
                // A box 4 wide and 2 deep around (10, 0, 20) covers x from 8 to 12 and z from 19
                // to 21. The position checks in the tests allow exactly these half sizes, 2 and 1.
                box->GetTransform().SetLocalPosition({10, 0, 20});
                box->size = {4, 1, 2};
                platform::Scenes().CreateObject("Respawn2")->GetTransform().SetLocalPosition({-10, 0, 0});
                platform::Scenes().CreateObject("Respawn3")->GetTransform().SetLocalPosition({30, 0, 0});
            });
        // Properties travel over the network, so some frames pass before a test relies on the
        // other clients knowing them.
        rig.Frames(20);
    }

    // The other members get ready; the master, without player data, starts at once.
    void Start() {
        // Starts at 1 to leave the master out. Its own request comes only after 20 frames, when
        // the others' readiness has had time to arrive.
        for (int i = 1; i < rig.Count(); ++i)
            rig.On(i, [](ArenaMain& arena) { arena.RequestGameStart(); });
        rig.Frames(20);
        rig.With(0, [] { ClientData::instance().userdata.reset(); });
        rig.On(0, [](ArenaMain& arena) { arena.RequestGameStart(); });
    }

    // The names whose handle still resolves on that client. An entry left behind by a destroyed
    // fighter is not counted.
    std::set<std::string> Roster(int i) {
        std::set<std::string> names;
        rig.With(i, [&] {
            for (const auto& [name, network] : ArenaReferee::Instance()->actorNetwork)
                if (network.Get()) names.insert(name);
        });
        return names;
    }
    // Checks only the clients listed, so a test can drop one that has left the room.
    bool AllIn(ArenaGameState state, std::initializer_list<int> engines) {
        for (int i : engines)
            if (rig.State(i) != static_cast<int>(state)) return false;
        return true;
    }
    // Follows myGameObject without a check, so it may be asked only of a client that has a fighter
    // of its own, not of a spectator.
    Vector3 OwnPosition(int i) {
        Vector3 at;
        rig.On(i, [&](ArenaMain& arena) { at = arena.myGameObject->GetTransform().LocalPosition(); });
        return at;
    }

    // Declared before the rig and therefore destroyed after it, so the pack content outlives the
    // engines that load from it.
    PackContent content{Packs(), false};
    ArenaRoomRig rig{3};
};

TEST_F(WarmUp, AStageRoomWarmsUpEveryClientAndStartsOnTheMastersCall) {
    Open(StageType::Stage, "1", {0, 0, 0});
    Start();
    // Polls instead of waiting a fixed number of frames, since the clients reach the fight at
    // different times.
    ASSERT_TRUE(rig.Until([&] { return AllIn(ArenaGameState::GameStart, {0, 1, 2}); }));
    const std::set<std::string> everyone = {"User1", "User2", "User3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Roster(i), everyone) << "client " << i;
        const Vector3 at = OwnPosition(i);
        EXPECT_LE(std::abs(at.x - 10), 2.0f);
        EXPECT_LE(std::abs(at.z - 20), 1.0f);
        EXPECT_TRUE(rig.Test(i).Log().Contains("Game Start!!!"));
        rig.On(i, [](ArenaMain& arena) { EXPECT_EQ(arena.BeReadyPlayerNum, 3); });
    }
    // Ally names fill up in member order with the client itself skipped: the first client sees
    // User2 and User3, the third sees User1 and User2.
    rig.On(0, [](ArenaMain& arena) {
        EXPECT_EQ(arena.gameObjectName_ally1, "User2");
        EXPECT_EQ(arena.gameObjectName_ally2, "User3");
    });
    rig.On(2, [](ArenaMain& arena) {
        EXPECT_EQ(arena.gameObjectName_ally1, "User1");
        EXPECT_EQ(arena.gameObjectName_ally2, "User2");
    });
    // Only the owner controls a fighter.
    rig.With(1, [] {
        EXPECT_TRUE(platform::Scenes().Find("User2")->GetComponent<ActionActor>()->isControllable);
        EXPECT_FALSE(platform::Scenes().Find("User1")->GetComponent<ActionActor>()->isControllable);
    });
    // The singer's panels are on the battle page, switched off at warm-up; the cast button opens the
    // cast-power panel beside it.
    rig.On(1, [&](ArenaMain& arena) {
        Clicker* beats = arena.MusicGameMain.Get();
        ASSERT_NE(beats, nullptr);
        EXPECT_FALSE(beats->Object().ActiveSelf());
        SongActivePanel* cast = beats->SongActivePanel.Get();
        ASSERT_NE(cast, nullptr);
        EXPECT_EQ(cast->Object().Parent(), UIGameRoom::GetInstance()->BattlePage.Get());
        EXPECT_FALSE(cast->Object().ActiveSelf());
        // Set before the cast, since the label checked at the end has to show this value as
        // "420%".
        ArenaReferee::Instance()->SingPower = 420;
        beats->CB_CastSingSkill();
        // Active in the hierarchy is the stricter question: the battle page above the panel must
        // be switched on too.
        EXPECT_TRUE(cast->Object().ActiveInHierarchy());
    });
    rig.Frames(40);
    rig.On(1, [&](ArenaMain& arena) { EXPECT_EQ(arena.MusicGameMain->SongActivePanel->Label->Text(), "420%"); });
}

TEST_F(WarmUp, ASpectatorCountsWithoutSpawningAndALeaverHoldsNobodyBack) {
    // Team 5566 is the spectator's: the checks below find a DirectorSystem and no fighter on that
    // client.
    Open(StageType::PVPCustom, "Deathmatch", {0, 1, 5566});
    Start();
    ASSERT_TRUE(rig.Until([&] { return AllIn(ArenaGameState::Ready, {0, 1, 2}); }));
    // The team-1 player leaves before its room screen has reported it ready.
    rig.With(1, [] { platform::net::MultiplayerClient::Get().LeaveRoom(); });
    // The second client has left and is no longer asked. The other two must get past the readiness
    // count without it.
    ASSERT_TRUE(rig.Until([&] { return AllIn(ArenaGameState::GameStart, {0, 2}); }));
    // User2's fighter stays in the roster although its player is gone, while the spectator User3
    // never enters it.
    for (int i : {0, 2})
        EXPECT_EQ(Roster(i), (std::set<std::string>{"User1", "User2"})) << "client " << i;
    rig.On(2, [](ArenaMain& arena) {
        EXPECT_NE(arena.Object().GetComponent<DirectorSystem>(), nullptr);
        EXPECT_EQ(arena.myGameObject.Get(), nullptr);
        EXPECT_EQ(arena.myTeam, 5566);
    });
    // In this room the team-0 player stands at Respawn2, x = -10, and not in the Respawn1 box of
    // the stage test. With one opponent and one spectator it has no ally, so that name stays
    // empty.
    const Vector3 at = OwnPosition(0);
    EXPECT_EQ(at.x, -10);
    rig.On(0, [](ArenaMain& arena) { EXPECT_EQ(arena.gameObjectName_ally1, ""); });
}

TEST_F(WarmUp, ACapturePointIsTakenOnceForEveryClientWhileTheSpectatorFollowsTheFighters) {
    Open(StageType::PVPCustom, "Deathmatch", {0, 1, 5566});
    // Six units from Respawn2, well outside the trigger radius of 1.5, so User1 is in the point
    // only because the test puts it there.
    const Vector3 point{-10, 0, 6};
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] {
            // Loaded on every client before the warm-up. A duration of 999 keeps the buff from
            // running out while the test looks for it.
            ASSERT_TRUE(BuffData::GetInstance().SetBuffInfo(
                R"([{"id": 50, "type": 19, "duration": 999, "maxStackCount": 1}])"));
            // The 1 in the name is the point number sent with the respawn call, and Director1 is
            // where the spectator's camera is expected later.
            platform::Scenes().CreateObject("BuffPoint1")->GetTransform().SetLocalPosition(point);
            platform::Scenes().CreateObject("Director1")->GetTransform().SetLocalPosition({0, 20, -20});
        });
    Start();
    ASSERT_TRUE(rig.Until([&] { return AllIn(ArenaGameState::GameStart, {0, 1, 2}); }));
    // Each client gets its own probe, so a capture announced twice on just one of them would still
    // show.
    for (int i = 0; i < 3; ++i)
        rig.On(i, [](ArenaMain& arena) { arena.Object().AddComponent<ConquestProbe>(); });

    // The master places the point; the team-0 player stands in it alone, held there on every client.
    rig.On(0, [](ArenaMain& arena) {
        ArenaCalls::Send<"Arena_RespawnBuffPoint">(arena, int32_t{1}, int32_t{50});
    });
    // Gives null when that client has no such object. The callers below use the result directly,
    // so they ask only for the two fighters that all clients hold.
    auto fighter = [&](int i, const char* name) {
        ActionActor* found = nullptr;
        rig.With(i, [&] {
            if (platform::SceneObject* o = platform::Scenes().Find(name)) found = o->GetComponent<ActionActor>();
        });
        return found;
    };
    // Time is read from the first client. User1 is set back onto the point on all three clients
    // before every frame, so neither movement nor a streamed pose can carry it out of the trigger.
    auto seconds = [&](double s) {
        const double until = rig.Test(0)->GetTime().GameTime() + s;
        while (rig.Test(0)->GetTime().GameTime() < until) {
            for (int i = 0; i < 3; ++i)
                rig.With(i, [&] { fighter(i, "User1")->GetTransform().SetPosition(point); });
            rig.Frames(1);
        }
    };
    // Together with the 1.5 s below this brackets the capture time: no buff after 3.5 s of
    // standing there, the buff on every client after 5 s.
    seconds(3.5);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(fighter(i, "User1")->HasBuff(50)) << "client " << i;
    seconds(1.5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(fighter(i, "User1")->HasBuff(50)) << "client " << i;
        EXPECT_FALSE(fighter(i, "User2")->HasBuff(50)) << "client " << i;
        rig.With(i, [&] {
            // The pool may hold empty handles, which are skipped. A taken point goes back to the
            // pool switched off.
            for (auto& copy : PoolManager::GetInstance()->PoolingObjects["BuffPoint"]) {
                if (copy) {
                    EXPECT_FALSE(copy->Object().ActiveSelf()) << "retired, client " << i;
                }
            }
        });
    }
    // User1 keeps standing there for two more seconds, so a second capture would raise the count
    // above 1.
    seconds(2);
    for (int i = 0; i < 3; ++i)
        rig.On(i, [&](ArenaMain& arena) {
            EXPECT_EQ(arena.Object().GetComponent<ConquestProbe>()->calls, 1) << "client " << i;
        });

    // The spectator starts on its fixed camera, then follows the fighting players in member order.
    auto followed = [&] {
        std::string name;
        rig.On(2, [&](ArenaMain& arena) {
            platform::CameraRig* camera = arena.TPCameraController.Get();
            if (camera && camera->Enabled() && camera->target) name = camera->target->Name();
        });
        return name;
    };
    // Press and release each get a frame of their own, so the spectator's client sees both edges
    // of the key.
    auto press = [&](platform::KeyId key) {
        rig.With(2, [&] { platform::Input::Script().PressKey(key); });
        rig.Frames(1);
        rig.With(2, [&] { platform::Input::Script().ReleaseKey(key); });
        rig.Frames(1);
    };
    EXPECT_EQ(followed(), "");
    rig.With(2, [] { EXPECT_EQ(platform::Camera::Main()->GetTransform().LocalPosition(), (Vector3{0, 20, -20})); });
    // There are two fighters to follow, so the third Tab wraps round to User1. The spectator
    // itself is not in the cycle.
    std::vector<std::string> cycle;
    for (int n = 0; n < 3; ++n) {
        press(platform::KeyId::Tab);
        cycle.push_back(followed());
    }
    EXPECT_EQ(cycle, (std::vector<std::string>{"User1", "User2", "User1"}));
    // Q ends the following, and the rig no longer counts as having a target.
    press(platform::KeyId::Q);
    EXPECT_EQ(followed(), "");
}

// The warm-up is never started here: the match state is set by hand and the spawn calls are sent
// directly, so the fighters that appear come from these calls alone.
TEST_F(WarmUp, SpawnCallsOfOtherMembersAreCheckedAndNPCsFollowTheMaster) {
    Open(StageType::Stage, "1", {0, 0, 0});
    std::string map;
    // The sender's own look, so the map itself gives no reason to refuse the call.
    rig.With(1, [&] { map = ClientData::instance().GetAvatarJson(); });
    struct Case {
        const char* what;
        int viewID;
        std::string map;
        bool spawns;
    };
    // User2 sends all three. 1001 belongs to another member with a good map, and 2001 is the
    // sender's with a broken map, so each refusal has a single cause. The good call uses 2002, an
    // id not tried before.
    const Case cases[] = {
        {"another member's view id", 1001, map, false},
        {"a map that does not parse", 2001, "{\"CB_Gender\":", false},
        {"its own id and map", 2002, map, true},
    };
    // Members' fighters arrive once the warm-up is over.
    for (int i = 0; i < rig.Count(); ++i)
        rig.With(i, [] { ArenaReferee::Instance()->GameState = ArenaGameState::Ready; });
    for (const Case& c : cases) {
        rig.On(1, [&](ArenaMain& arena) {
            ArenaCalls::Send<"Arena_SpawnPlayer">(arena, int32_t{c.viewID}, c.map);
        });
        rig.Frames(20);
        // Judged on the first client, not on the sender: a view with that id exists there only if
        // the call was accepted.
        rig.With(0, [&] {
            EXPECT_EQ(platform::net::MultiplayerClient::Get().FindView(c.viewID) != nullptr, c.spawns)
                << c.what;
        });
    }
    // Three calls have left one fighter, registered under the sender's name.
    EXPECT_EQ(Roster(0), std::set<std::string>{"User2"});
    rig.With(0,
             [&] { EXPECT_TRUE(rig.Test(0).Log().AnyContains("refused: view 1001 is not the sender's")); });

    // The master places a computer-controlled fighter; the others take its pose from the stream.
    rig.On(0, [](ArenaMain& arena) {
        // NPC id, spawn point and view id, in that order. The view id comes from the scene's
        // range, since the fighter belongs to no single player.
        ArenaCalls::Send<"Arena_SpawnNPC">(
            arena, int32_t{77}, int32_t{1},
            int32_t{platform::net::MultiplayerClient::Get().AllocateSceneViewID()});
    });
    // User2's fighter and the new NPC make two.
    ASSERT_TRUE(rig.Until([&] { return Roster(2).size() == 2; }));
    Vector3 placed;
    rig.With(0, [&] {
        // rfind with start 0 matches only at the beginning of the name, so this picks out the NPC
        // and passes over the players.
        for (const auto& [name, network] : ArenaReferee::Instance()->actorNetwork)
            if (name.rfind("NPC", 0) == 0) placed = network->GetTransform().LocalPosition();
    });
    EXPECT_LE(std::abs(placed.x - 10), 2.0f);
    ASSERT_TRUE(rig.Until([&] {
        // Stays false while the NPC is missing on this client, so the polling goes on until a copy
        // exists within 0.01 of the master's position.
        bool same = false;
        rig.With(2, [&] {
            for (const auto& [name, network] : ArenaReferee::Instance()->actorNetwork)
                if (name.rfind("NPC", 0) == 0)
                    same = (network->GetTransform().LocalPosition() - placed).Magnitude() < 0.01f;
        });
        return same;
    }));
}

}  // namespace
