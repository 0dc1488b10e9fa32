// The social-room list against the fixture settings (five rooms) and the in-process realtime service.
#include "game/lobby/LobbyView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/lobby/LobbyMode.h"
#include "game/realtime/RelayManager.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/TextLabel.h"

namespace {

// Signs in one client, enters the room and builds a separate list under the lobby's UI root, so
// the tests drive this view directly.
class RoomListTest : public ::testing::Test {
protected:
    RoomListTest() {
        bench.SignIn(0, "Tester");
        EXPECT_TRUE(bench.EnterRoom(0));
        view = bench.On(0, [] { return LobbyView::Build(platform::Scenes(), LobbyMode::instance()->uiRoot.Get()); });
    }
    // Gives each row as key, colon and label, such as "3:大廳3 12", so one comparison covers order,
    // room number and count.
    std::vector<std::string> Rows() {
        return bench.On(0, [&] {
            std::vector<std::string> out;
            for (auto& row : view->GetObjects())
                out.push_back(row->GetUID() + ":" + static_cast<LobbyObject*>(row.Get())->buttonLabel->Text());
            return out;
        });
    }
    bool Shown() {
        return bench.On(0, [&] { return view->Object().ActiveInHierarchy(); });
    }
    bool BoxOpen() {
        return bench.On(0, [] { return LobbyMode::instance()->msgBoxPanel->Object().ActiveInHierarchy(); });
    }

    ScreenBench bench;
    LobbyView* view = nullptr;
};

TEST_F(RoomListTest, RowsUpToTheSettingTakeTheCountsInPlace) {
    bench.On(0, [&] { view->Open(); });
    bench.Seconds(0.1);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1:大廳1 0", "2:大廳2 0", "3:大廳3 0", "4:大廳4 0", "5:大廳5 0"}));
    // Kept to prove later that new counts change this very row and do not replace it.
    const platform::Handle<BaseScrollViewObject> third = bench.On(0, [&] { return view->GetObjects()[2]; });

    // More counts than rooms: the first five; fewer: the rest keep theirs.
    bench.On(0, [&] { view->Refresh(std::vector<int>{3, 0, 12, 1, 2, 9, 9}); });
    bench.Seconds(0.1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1:大廳1 3", "2:大廳2 0", "3:大廳3 12", "4:大廳4 1", "5:大廳5 2"}));
    // One count for five rooms: the bound becomes 1, so room 1 turns to 7 and rooms 2 to 5 keep
    // their earlier numbers.
    bench.On(0, [&] { view->Refresh(std::vector<int>{7}); });
    bench.Seconds(0.1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1:大廳1 7", "2:大廳2 0", "3:大廳3 12", "4:大廳4 1", "5:大廳5 2"}));
    EXPECT_EQ(bench.On(0, [&] { return view->GetObjects()[2].Get(); }), third.Get()) << "updated in place";
    // Opening again makes no new row.
    bench.On(0, [&] { view->Open(); });
    // The rows for 1 to 5 are found by their keys, so the second opening adds none.
    EXPECT_EQ(Rows().size(), 5u);
}

TEST_F(RoomListTest, ARowMovesThePlayerWithANoticeOnlyWhenAMoveStarts) {
    bench.On(0, [&] {
        view->Open();
        // Sets the current lobby by hand to the one that row index 2 stands for, so the relay has
        // no move to start and the notice must stay away.
        RelayManager::GetInstance()->currentLobbyName = "Lobby3";
        static_cast<LobbyObject*>(view->GetObjects()[2].Get())->GoLobby();
    });
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(BoxOpen()) << "already there";
    bench.On(0, [&] {
        view->Open();
        // Index 1 is room 2, which differs from "Lobby3", so this click does start a move.
        static_cast<LobbyObject*>(view->GetObjects()[1].Get())->GoLobby();
    });
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(BoxOpen());
    EXPECT_EQ(bench.On(0, [] { return LobbyMode::instance()->msgBoxPanel->Message->Text(); }), "前往總部中……");
    // The notice appears at once but the room change takes several steps, so the test steps until
    // the client reports "Lobby2".
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.On(0, [] {
            const auto* room = platform::net::MultiplayerClient::Get().CurrentRoom();
            return room && room->Name() == "Lobby2";
        });
    }));
}

}  // namespace
