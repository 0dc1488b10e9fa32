/*
 * Opens the lobby room on a test server bed, with no asset pack loaded, and checks what the room
 * does by itself. The fixture registers the built-in resources and both scenes, and Open loads the
 * room and steps the engine until the room publishes its instance. Each test then advances time or
 * waits on a condition, and reads the active scene, the calls the server recorded or the handles
 * the room keeps.
 */
#include "game/lobby/LobbyMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/device/WebViewFrame.h"
#include "game/device/WebViewPage.h"
#include "game/screens/banner/BannerPanel.h"
#include "game/screens/gift/GiftPanel.h"
#include "game/screens/task/TaskPanel.h"
#include "game/services/BuiltInResources.h"
#include "game/services/MiscUtilities.h"
#include "game/testing/ServerTestBed.h"
#include "platform/engine/SceneManager.h"

namespace {

// The room on the stand-in game server with no asset pack loaded.
class RoomWithoutPacksTest : public ::testing::Test {
protected:
    RoomWithoutPacksTest() {
        RegisterBuiltInResources(*bed.engine);
        // The title needs no content, since the tests only compare the name of the active scene.
        bed.engine->Scenes().RegisterScene("0_Title", [](platform::Scene&) {});
        bed.engine->Scenes().RegisterScene("5_MyRoom", LobbyMode::BuildScene);
    }
    void Open() {
        ASSERT_TRUE(bed.engine->Scenes().LoadScene("5_MyRoom"));
        ASSERT_TRUE(bed.StepUntil([] { return LobbyMode::instance() != nullptr; }));
    }
    std::string Scene() { return bed.engine->Scenes().ActiveSceneName(); }

    ServerTestBed bed;
};

TEST_F(RoomWithoutPacksTest, WithoutADeviceRecordTheRoomSendsThePlayerToTheTitle) {
    Open();
    // Just under half a second in, the room must still be active: the change to the title is
    // delayed, not made on the first frame.
    bed.engine->StepSeconds(0.45);
    EXPECT_EQ(Scene(), "5_MyRoom");
    ASSERT_TRUE(bed.StepUntil([&] { return Scene() == "0_Title"; }));
    // The room gives up before it asks the server for user data.
    EXPECT_EQ(bed.server.CallCount("GetUserData"), 0);
    // Once its scene is gone the room is no instance any more.
    EXPECT_EQ(LobbyMode::instance(), nullptr);
}

TEST_F(RoomWithoutPacksTest, ALaterStartAsksOnlyForWhatTheBattleLeftAndEmptiesTheMailbox) {
    // The account is made inside the server's world and only its id is carried out, to be put in
    // the local cache below.
    const std::string seqID = bed.World([](AccountWorld& world) {
        world.acceptNamedAccount = true;  // the test starts past the log-in
        return world.NewAccount("d").seqID;
    });
    // The device record has to be in place before the room opens; without one the room leaves for
    // the title, as the test above shows.
    ClientData::instance().LocalDataCache = LocalDataCacheObject{seqID, "d", ""};
    // "Item" is listed twice on purpose: the request must name it once, keeping first-seen order,
    // so three entries become {"Item", "Medal"}.
    MiscUtilities::UserDataAdditionUpdateList() = {"Item", "Medal", "Item"};
    Open();
    ASSERT_TRUE(bed.StepUntil([&] { return bed.server.CallCount("GetUserData") == 1; }));
    EXPECT_EQ(bed.server.Calls().back().Param().at("collectionList"),
              platform::Json::array({"Item", "Medal"}));
    EXPECT_TRUE(MiscUtilities::UserDataAdditionUpdateList().empty());
    // The room keeps the same reduced list that it sent.
    EXPECT_EQ(LobbyMode::instance()->collectionList, (std::vector<std::string>{"Item", "Medal"}));
}

TEST_F(RoomWithoutPacksTest, NoWindowOfThePackOpensWithoutItsTemplate) {
    Open();
    LobbyMode& lobby = *LobbyMode::instance();
    bool closed = false;
    // The callback would set the flag when the story closes; as no story opens, it must not run
    // either.
    lobby.OpenEventMode("story_01", [&] { closed = true; });
    bed.engine->StepFrames(3);
    EXPECT_FALSE(lobby.IsEventExist());
    // The failed opening must leave the room's interface showing, or the player would face an
    // empty screen.
    EXPECT_TRUE(lobby.UIRootUI->ActiveSelf());
    EXPECT_FALSE(closed);
    // The gift, task and banner windows are the pack's too: nothing stands in for them.
    lobby.OpenGiftPanel();
    lobby.OpenTaskPanel();
    lobby.OpenBannerPanel();
    EXPECT_EQ(lobby.giftPanel.Get(), nullptr);
    EXPECT_EQ(lobby.taskPanel.Get(), nullptr);
    EXPECT_EQ(lobby.bannerPanel.Get(), nullptr);
}

TEST_F(RoomWithoutPacksTest, TheRoomsWebPageShowsAnAddressInItsFrame) {
    Open();
    WebViewPage* page = LobbyMode::instance()->webViewRoot.Get();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->webView.Get(), nullptr);
    // The frame exists from the start but stays hidden until an address is opened.
    EXPECT_FALSE(page->webView->Object().ActiveSelf());
    page->OpenWebview("https://help.example/faq", nullptr);
    EXPECT_TRUE(page->webView->Object().ActiveSelf());
}

}  // namespace
