// The lobby characters in the 3D lobby of one client, with the stand-in game server and the in-process
// realtime service: walking up to the keeper offers its story, an option's function runs only once the
// stand-in allows its key and then creates the function's battle room; the name board shows near and in
// sight and parks otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/arena/ArenaMain.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/npc/LobbyNPCBoard.h"
#include "game/lobby/npc/LobbyNPCManager.h"
#include "game/lobby/story/EventMode.h"
#include "game/lobby/story/EventOptionCard.h"
#include "game/services/ui/BaseScrollView.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "platform/engine/Collider.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/TextLabel.h"

namespace {

using platform::SceneObject;
using platform::Vector3;

// Path from the scene root to the button a client taps. ActionButton reads the same button through
// LobbyMain, so a tap and a reading can be compared.
constexpr const char* kActionButton = "Lobby UI Root/LobbyUI/LobbyNPCAction";
// The keeper of the fixture table stands here.
constexpr Vector3 kKeeper{-3, 0, 6.5f};

class LobbyCharacterRoadTest : public ::testing::Test {
protected:
    LobbyCharacterRoadTest() { bench.SignIn(0, "Ann"); }

    // Goes through the room into the 3D lobby. ASSERT_TRUE returns from this helper alone, so
    // after a failure the test body still runs on.
    void EnterLobby() {
        ASSERT_TRUE(bench.EnterRoom(0));
        bench.On(0, [] { LobbyMode::instance()->SwitchPosition(); });
        // The lobby counts as ready when the own player and the object "LobbyNPC2" exist and the
        // message box is gone. A box still open could take the place of the one a test waits for.
        ASSERT_TRUE(bench.StepUntil([&] {
            return bench.On(0, [&] {
                LobbyMain* lobby = LobbyMain::Instance();
                return lobby && lobby->myPlayer && bench.Engine(0).Scenes().Find("LobbyNPC2") &&
                       !lobby->msgBoxPanel->Object().ActiveInHierarchy();
            });
        }));
    }
    // Puts the player there at once, without walking, then lets 0.2 seconds pass so that the touch
    // and sight checks see the new place.
    void MovePlayerTo(Vector3 at) {
        bench.On(0, [&] { LobbyMain::Instance()->myPlayer->GetTransform().SetLocalPosition(at); });
        bench.Seconds(0.2);
    }
    // Gives "(hidden)" for a missing lobby as well as for an inactive button, so it can be polled
    // while scenes change.
    std::string ActionButton() {
        return bench.On(0, [] {
            LobbyMain* lobby = LobbyMain::Instance();
            if (!lobby || !lobby->lobbyNPCActionGO->ActiveInHierarchy()) return std::string("(hidden)");
            return lobby->lobbyNPCActionLabel->Text();
        });
    }
    // Title and message joined by "|", so one comparison checks both. A missing room, a missing
    // box and an inactive one are reported alike as "(closed)".
    std::string LobbyBox() {
        return bench.On(0, [] {
            MsgBoxPanel* box = LobbyMode::instance() ? LobbyMode::instance()->msgBoxPanel.Get() : nullptr;
            if (!box || !box->Object().ActiveInHierarchy()) return std::string("(closed)");
            return box->Title->Text() + "|" + box->Message->Text();
        });
    }
    // The story of the touched character, up to its choice.
    void OpenStoryToItsChoice() {
        ASSERT_NE(bench.Tap(0, kActionButton), nullptr);
        // Polled until a choice card is active. The story window appears some time after the tap,
        // so a null instance just means another step.
        ASSERT_TRUE(bench.StepUntil([&] {
            return bench.On(0, [] {
                EventMode* story = EventMode::instance();
                if (!story) return false;
                // Next is pressed again at each poll: on a half-typed line it completes the text,
                // on a full one it moves on. The empty message is skipped because the first line
                // has not been read yet, and the node tagged "rank" is where the choice waits.
                if (!story->locking && !story->message.empty() && story->currentNode && story->currentNode->tag != "rank")
                    story->Next();
                // Cards of an earlier choice can stay in the list switched off, so being in the
                // list is not enough: the card must be active.
                for (const auto& entry : story->EventOptionScrollView->Objects)
                    if (BaseScrollViewObject* o = entry.Get(); o && o->Object().ActiveSelf()) return true;
                return false;
            });
        }));
    }
    // Call this after OpenStoryToItsChoice. The story window, the list entry and the card are used
    // here without a check.
    void ChooseOption(int index) {
        bench.On(0, [&] {
            EventMode::instance()->EventOptionScrollView->Objects[static_cast<size_t>(index)]
                ->Object()
                .GetComponent<EventOptionCard>()
                ->OnClick();
        });
    }
    // Scene, arena object and realtime room are checked together, since the scene may be loaded
    // before the rest is ready.
    bool InArena() {
        return bench.On(0, [&] {
            return bench.Engine(0).Scenes().ActiveSceneName() == "20_Arena" && ArenaMain::Instance() &&
                   platform::net::MultiplayerClient::Get().InRoom();
        });
    }
    // Without exactly one board the answer is (-1, -1, -1). That differs from the parked place,
    // but its z of -1 still fails the test that expects 0 for a board in view.
    Vector3 BoardAt() {
        return bench.On(0, [&] {
            auto boards = bench.Engine(0).Scenes().FindAllOfType<LobbyNPCBoard>();
            return boards.size() == 1 ? boards[0]->GetTransform().Position() : Vector3{-1, -1, -1};
        });
    }

    ScreenBench bench;
};

TEST_F(LobbyCharacterRoadTest, TheKeepersStoryOptionCreatesItsRoomOnceTheKeyIsAllowed) {
    // The key is switched off before the lobby is entered, so the first choice is certain to meet
    // a refusal.
    bench.server.WithWorld([](GameWorld& world) { world.Part<AccountWorld>().featureKeys["LobbyNPCFunction_1"] = false; });
    EnterLobby();
    EXPECT_EQ(ActionButton(), "(hidden)");

    // Walking up to the keeper offers its story.
    MovePlayerTo(kKeeper + Vector3{0, 0, -1});
    // Waited for rather than read once, because the touch is noticed some steps after the move.
    ASSERT_TRUE(bench.StepUntil([&] { return ActionButton() == "競技場管理員"; }));
    OpenStoryToItsChoice();
    EXPECT_EQ(ActionButton(), "(hidden)") << "the story covers the button";
    // The selected row is the keeper's, id 2; the option's function is looked up in this row.
    EXPECT_EQ(bench.On(0, [] { return LobbyNPCManager::GetInstance()->selectNPCDI->id; }), 2);

    // "rank" option 0 is function 1, whose key the stand-in refuses: the story ends, the box says why.
    ChooseOption(0);
    // The box opens when the server's reply has arrived, which takes further steps after the
    // click.
    ASSERT_TRUE(bench.StepUntil([&] { return LobbyBox() != "(closed)"; }));
    EXPECT_EQ(LobbyBox(), std::string(MsgBoxPanel::kDefaultTitle) + "|此功能尚未開放");
    // The window fades out before it is destroyed, so the instance turns null later than the box
    // appears.
    ASSERT_TRUE(bench.StepUntil([&] { return bench.On(0, [] { return EventMode::instance() == nullptr; }); }));
    // The player has not moved, so the keeper is still touched and the button returns once the
    // story no longer covers it.
    EXPECT_EQ(ActionButton(), "競技場管理員");
    // The box is closed before the second round, which needs the action button free to tap.
    bench.On(0, [] { LobbyMode::instance()->msgBoxPanel->CancelCallback(); });
    bench.Seconds(0.5);
    EXPECT_FALSE(InArena());

    // Allowed now: the same option creates the ranked waiting room.
    bench.server.WithWorld([](GameWorld& world) { world.Part<AccountWorld>().featureKeys["LobbyNPCFunction_1"] = true; });
    OpenStoryToItsChoice();
    ChooseOption(0);
    ASSERT_TRUE(bench.StepUntil([&] { return InArena(); }));
    bench.On(0, [] {
        const platform::Json& props = platform::net::MultiplayerClient::Get().CurrentRoom()->CustomProperties();
        EXPECT_EQ(props.value("StageType", 0), 100);
        EXPECT_EQ(props.value("StageArea", ""), "3v3Rank");
    });
    // One question for the refused pick and one for the allowed pick: the first answer is not
    // remembered, which is why the changed key takes effect.
    EXPECT_EQ(bench.server.CallCount("IsKeyUsable"), 2);
}

TEST_F(LobbyCharacterRoadTest, TheButtonNamesTheFirstCharacterStillTouched) {
    EnterLobby();
    // Calls the manager's enter and exit directly, with no walking, so the order of touches is
    // exact; returns the button's text afterwards.
    auto touch = [&](bool enter, int id) {
        bench.On(0, [&] {
            LobbyNPCManager* manager = LobbyNPCManager::GetInstance();
            enter ? manager->LobbyNPCEnter(id) : manager->LobbyNPCExit(id);
        });
        return ActionButton();
    };
    // Trace of the touched characters: 5 enters, then 7 behind it, and 5 stays named. The second
    // enter of 5 is not counted twice, for a single exit is enough to hand the button to 7.
    // Another exit of 5 changes nothing, and when 7 leaves nobody is left.
    EXPECT_EQ(touch(true, 5), "\"LobbyNPCName_5\"");
    EXPECT_EQ(touch(true, 7), "\"LobbyNPCName_5\"");
    EXPECT_EQ(touch(true, 5), "\"LobbyNPCName_5\"");
    EXPECT_EQ(touch(false, 5), "\"LobbyNPCName_7\"");
    EXPECT_EQ(touch(false, 5), "\"LobbyNPCName_7\"");
    EXPECT_EQ(touch(false, 7), "(hidden)");
}

TEST_F(LobbyCharacterRoadTest, TheBoardShowsNearAndInSightAndParksFarOrBehindAWall) {
    EnterLobby();
    // The place where a board waits while it is not shown; far from the keeper, so it cannot be
    // mistaken for a shown position.
    const Vector3 parked{56, 56, 56};
    MovePlayerTo(kKeeper + Vector3{0, 0, -4});
    const Vector3 near = BoardAt();
    EXPECT_NE(near, parked);
    // A shown board lies flat in the plane z = 0, though the keeper itself stands at z = 6.5.
    EXPECT_EQ(near.z, 0);

    // The player now stands 20.5 units from the keeper with nothing put between them, so distance
    // alone parks the board.
    MovePlayerTo(kKeeper + Vector3{0, 0, -20.5f});
    EXPECT_EQ(BoardAt(), parked);

    // A wall between the player's chest and the keeper.
    MovePlayerTo(kKeeper + Vector3{0, 0, -4});
    bench.On(0, [&] {
        SceneObject* wall = bench.Engine(0).Scenes().CreateObject("Wall");
        // The player stands at z = 2.5 and the keeper at 6.5; the wall is centred at z = 4.5. With
        // a height of 4 around y = 1 it covers y from -1 to 3, and with a width of 6 it covers x
        // from -6 to 0, so it cuts the line at x = -3.
        wall->GetTransform().SetPosition(kKeeper + Vector3{0, 1, -2});
        wall->AddComponent<platform::BoxCollider>()->size = {6, 4, 0.2f};
    });
    bench.Seconds(0.2);
    EXPECT_EQ(BoardAt(), parked);
}

}  // namespace
