// The room's windows as the player opens them: through the room's buttons, with the stand-in game server
// and the windows of the pack "ui".
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/data/player/SystemPanel.h"
#include "game/device/WebViewFrame.h"
#include "game/device/WebViewPage.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/social/SocialView.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/screens/banner/BannerPanel.h"
#include "game/screens/banner/BannerView.h"
#include "game/realtime/RelayManager.h"
#include "game/screens/equipment/BackpackPanel.h"
#include "game/screens/equipment/TransformStuffs.h"
#include "game/screens/gacha/GachaPanel.h"
#include "game/screens/gift/GiftPanel.h"
#include "game/screens/quest/QuestOverview.h"
#include "game/screens/shop/ShopPanel.h"
#include "game/screens/sns/SNSPanel.h"
#include "game/screens/task/TaskPanel.h"
#include "game/services/Caption.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "game/testing/ServerClock.h"
#include "platform/engine/Audio.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"

namespace {

using platform::SceneObject;

// Signs client 0 in and enters the room while the fixture is built, so each test body starts with
// the room open. The tests press buttons or call the router, step the bench until the server's
// answer has been handled, then read the windows back. What touches the room runs on the client
// through On; call counts and failures come from the server's side of the bench. The test
// framework builds a new fixture for each test, so windows and counts don't carry over.
class RoomScreensTest : public ::testing::Test {
protected:
    // With a moment, the server's clock and the client's stand there from before the room opens.
    explicit RoomScreensTest(std::optional<platform::DateTime> at = std::nullopt) {
        // The id is kept because tests need it later, to address a gift and to check the news
        // page's query.
        uid = bench.SignIn(0, "Tester");
        if (at) {
            // Has to come before EnterRoom: the banner window opens with the room, and which
            // banners it shows depends on the time.
            EXPECT_TRUE(SetServerClock(bench, 0, *at));
        }
        // EXPECT and not ASSERT, since a fatal assertion returns from its function and can't be
        // used in a constructor.
        EXPECT_TRUE(bench.EnterRoom(0));
    }
    // Runs f on client 0 with the current room and hands back its result by value. The instance is
    // dereferenced unchecked, so the room must be loaded. An ASSERT inside f leaves only f: the
    // test body goes on after it.
    template <typename F>
    auto On(F&& f) {
        return bench.On(0, [&] { return f(*LobbyMode::instance()); });
    }
    // Counts over the whole play log, which also holds sounds from before the test's own steps.
    // Callers therefore take a count first and compare the difference.
    int Plays(const std::string& clip) {
        return bench.On(0, [&] {
            int n = 0;
            for (const auto& r : platform::AudioSystem::Current().PlayLog()) n += r.clipName == clip;
            return n;
        });
    }
    // Reads the room's message box as "title: message", or "" while it is hidden. An empty result
    // thus stands for "no box", and tests wait on it to see a notice go.
    std::string Box() {
        return On([](LobbyMode& lobby) {
            MsgBoxPanel& box = *lobby.msgBoxPanel;
            // Asks for the state in the hierarchy, so a box under a switched-off parent counts as
            // hidden too.
            if (!box.Object().ActiveInHierarchy()) return std::string();
            return box.Title->Text() + ": " + box.Message->Text();
        });
    }
    // Takes the button's object name and completes the path to it. Tests treat a null result as a
    // press that did not land.
    SceneObject* Press(const std::string& button) { return bench.Tap(0, "UI Root/UIRootUI/Buttons/" + button); }

    ScreenBench bench;
    std::string uid;
};

// How many windows of the kind are under the group, and whether the one there is shown.
struct Made {
    size_t count = 0;
    // Holds the state of the last window found, so it says something definite only when count is
    // 1.
    bool shown = false;
};

// Wraps the search for one window type in a plain function object, which lets a single table hold
// rows for unrelated types.
template <typename T>
std::function<Made(SceneObject&)> Windows() {
    return [](SceneObject& group) {
        Made made;
        // The true includes inactive windows. A hidden leftover is counted as well, so a second
        // window made by mistake could not go unnoticed.
        for (T* window : group.GetComponentsInChildren<T>(true)) {
            ++made.count;
            made.shown = window->Object().ActiveInHierarchy();
        }
        return made;
    };
}

// Each button is pressed in two rounds with a close between them. A count of 1 in round 1 shows
// that the window of round 0 was opened again and not made anew.
TEST_F(RoomScreensTest, EachButtonMakesItsWindowOnceInItsGroupAndOpensItAgainWithAClick) {
    using Group = platform::Handle<SceneObject> LobbyMode::*;
    struct Case {
        const char* button;
        // A pointer to the router's member, not the group itself, because the table is built
        // outside the client and the group is looked up on it later.
        Group group;
        std::function<Made(SceneObject&)> windows;
        // How many click sounds one press adds. Rows that leave it out get 1.
        int clicks = 1;
    };
    const Case cases[] = {
        // The settings window clicks once more as it shows itself.
        {"SystemButton", &LobbyMode::OpenUITransform, Windows<SystemPanel>(), 2},
        {"SocialButton", &LobbyMode::OpenUITransform, Windows<SocialView>()},
        {"GiftButton", &LobbyMode::OpenUITransform, Windows<GiftPanel>()},
        {"TaskButton", &LobbyMode::OpenUITransform, Windows<TaskPanel>()},
        {"ShopButton", &LobbyMode::OpenUITransform, Windows<ShopPanel>()},
        {"FriendButton", &LobbyMode::OpenUITransform, Windows<SNSPanel>()},
        {"BackpackButton", &LobbyMode::OpenUITopTransform, Windows<BackpackPanel>()},
        {"CraftButton", &LobbyMode::OpenUITopTransform, Windows<TransformStuffs>()},
        {"QuestButton", &LobbyMode::OpenUITopTransform, Windows<QuestOverview>()},
        {"GachaButton", &LobbyMode::OpenUITopTransform, Windows<GachaPanel>()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        for (int round = 0; round < 2; ++round) {
            // Taken anew for each press: with 5 clicks logged so far, the settings row expects 7
            // afterwards and the other rows expect 6.
            const int clicks = Plays("se_click");
            ASSERT_NE(Press(c.button), nullptr);
            EXPECT_EQ(Plays("se_click"), clicks + c.clicks);
            // Windows that ask the server hold the busy overlay up until the answer.
            ASSERT_TRUE(bench.StepUntil([&] { return bench.BusyCount(0) == 0; }));
            bench.Seconds(0.3);
            // Looks only in the group the row names, so a window made under the other group gives
            // a count of 0 and fails.
            const Made made = On([&](LobbyMode& lobby) { return c.windows(*(lobby.*c.group)); });
            EXPECT_EQ(made.count, 1u) << "round " << round;
            EXPECT_TRUE(made.shown) << "round " << round;
            // Closed again, so that the next press opens it once more.
            On([&](LobbyMode& lobby) {
                // The false leaves out inactive windows, so only those now showing are closed.
                for (auto* window : (lobby.*c.group)->GetComponentsInChildren<ScreenWindow>(false)) window->Close();
                // The social view is looked up by its own type, and the settings window below is
                // hidden through its object instead of being closed.
                for (auto* view : (lobby.*c.group)->GetComponentsInChildren<SocialView>(false)) view->Close();
                if (lobby.systemPanel) lobby.systemPanel->Object().SetActive(false);
            });
        }
    }
}

// Saturday afternoon in the server's zone: of the fixture's banners, 1 (always) and 3 (weekends from 12
// to 18) are showing; 2 ended in 2017.
class RoomOnASaturdayTest : public RoomScreensTest {
protected:
    // 7 March 2026 is a Saturday, and 13:00 lies between 12 and 18, so the weekend banner is
    // inside its hours.
    RoomOnASaturdayTest() : RoomScreensTest(platform::DateTime::FromParts(2026, 3, 7, 13, 0, 0)) {}
};

// Checks three windows against data set on the server: the banners of the chosen moment, one gift
// given here, and the tasks of the daily tab. The gift must be stored before its button is
// pressed, because the window asks for the list when it opens.
TEST_F(RoomOnASaturdayTest, TheGiftTaskAndBannerWindowsShowWhatTheServerHolds) {
    GiftDataObject gift;
    gift.uuid = "a-gold";
    gift.from = "營運";
    gift.message = "謝禮";
    gift.type = "gold";
    gift.amount = 300;
    ASSERT_TRUE(bench.stand.GiveGift(uid, gift));

    // The banner window opened with the room.
    On([](LobbyMode& lobby) {
        ASSERT_NE(lobby.bannerPanel.Get(), nullptr);
        EXPECT_EQ(lobby.bannerPanel->Object().Parent(), lobby.DefaultUIGO.Get());
        EXPECT_TRUE(lobby.bannerPanel->Object().ActiveInHierarchy());
    });
    BannerView* strip = On([](LobbyMode& lobby) { return lobby.bannerPanel->bannerView.Get(); });
    ASSERT_NE(strip, nullptr);
    // Two cells for three banners: the one that has ended gets none. The comparison covers the
    // order as well.
    EXPECT_EQ(bench.Cells(0, strip), (std::vector<std::string>{"999998:", "999996:"}));

    // Counted before the press, so the wait below looks for a new request and can't be satisfied
    // by an earlier one.
    const int giftLists = bench.server.CallCount("GetGiftList");
    ASSERT_NE(Press("GiftButton"), nullptr);
    // Both conditions are needed. The busy count can be 0 before the request has gone out, and the
    // call is counted before its answer has been shown.
    ASSERT_TRUE(bench.StepUntil([&] { return bench.server.CallCount("GetGiftList") > giftLists && bench.BusyCount(0) == 0; }));
    bench.Seconds(0.5);
    GiftView* gifts = On([](LobbyMode& lobby) { return lobby.giftPanel ? lobby.giftPanel->giftView.Get() : nullptr; });
    ASSERT_NE(gifts, nullptr);
    // The single cell joins the id, sender and message given above with the worded amount, gold
    // 300 as "金幣x300". No expiry was set on the gift, and the cell says so.
    EXPECT_EQ(bench.Cells(0, gifts), (std::vector<std::string>{"a-gold: 營運 謝禮 金幣x300 無期限 領取"}));
    // Put away before the next button, so the task window opens without the gift window over the
    // room.
    On([](LobbyMode& lobby) { lobby.giftPanel->Close(); });

    const int taskLists = bench.server.CallCount("GetTaskList");
    ASSERT_NE(Press("TaskButton"), nullptr);
    ASSERT_TRUE(bench.StepUntil([&] { return bench.server.CallCount("GetTaskList") > taskLists && bench.BusyCount(0) == 0; }));
    bench.Seconds(0.5);
    // Null when the press made no task window. The assertion below then ends the test before the
    // cells are read.
    BaseScrollView* tasks = On([](LobbyMode& lobby) { return lobby.taskPanel ? lobby.taskPanel->selector.Get() : nullptr; });
    ASSERT_NE(tasks, nullptr);
    // The daily tab: the fixture's log-in task, done, and its three forest wins.
    const std::vector<std::string> shown = bench.Cells(0, tasks);
    ASSERT_EQ(shown.size(), 2u);
    // rfind with position 0 matches only at the start, so this tests for the prefix "1: " plus the
    // task's name. The name is looked up on the client, as the window's own text is.
    EXPECT_EQ(shown[0].rfind("1: " + On([](LobbyMode&) { return Caption::GetTaskName(1); }), 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("1/1"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1].rfind("2: " + On([](LobbyMode&) { return Caption::GetTaskName(2); }), 0), 0u) << shown[1];
    // Progress against the goal: none of the three wins yet, where the log-in task above stands at
    // 1 of 1.
    EXPECT_NE(shown[1].find("0/3"), std::string::npos) << shown[1];
}

// Making a window and opening it are separate steps for the shop, while the backpack's open call
// does both. Everything runs in one go on the client with no stepping between, so the windows must
// exist as soon as the calls return.
TEST_F(RoomScreensTest, ShopAndBackpackAreMadeClosedAtOnceAndThenOpenedWithADoNothingCallback) {
    On([](LobbyMode& lobby) {
        lobby.CreateShopPanel();
        EXPECT_NE(lobby.shopPanel.Get(), nullptr);
        EXPECT_FALSE(lobby.shopPanel->IsOpen());
        // Remembers the first window, so that the second create call can be shown to keep it.
        platform::Handle<ShopPanel> made = lobby.shopPanel;
        lobby.CreateShopPanel();
        EXPECT_EQ(lobby.shopPanel.Get(), made.Get());

        lobby.OpenBackpackPanel();
        ASSERT_NE(lobby.backpackPanel.Get(), nullptr);
        EXPECT_TRUE(lobby.backpackPanel->Object().ActiveSelf());
        EXPECT_EQ(lobby.backpackPanel->Object().Parent(), lobby.OpenUITopTransform.Get());
        // No close callback: the window only hides.
        lobby.backpackPanel->Close();
        EXPECT_FALSE(lobby.backpackPanel->Object().ActiveSelf());
        // Still found when inactive ones are included: closing hid the window and did not destroy
        // it.
        EXPECT_EQ(lobby.OpenUITopTransform->GetComponentsInChildren<BackpackPanel>(true).size(), 1u);
    });
}

// Follows the prompt from its opening to the relay manager. The room's own box asks for the name,
// while the relay manager reports on the join in a separate box, and that second box shows whether
// a join was tried.
TEST_F(RoomScreensTest, TheJoinPromptTakesEightLettersOrDigitsAndJoinsOnlyANamedRoom) {
    On([](LobbyMode& lobby) {
        // Shown first, so that finding it hidden afterwards can only be the prompt's doing.
        lobby.previewBoxGO->SetActive(true);
        lobby.OpenJoinRoomPanel();
        EXPECT_FALSE(lobby.previewBoxGO->ActiveSelf()) << "the preview box goes with the prompt";
    });
    EXPECT_EQ(Box(), "加入房間: 請輸入房間名稱");
    // The path is taken from the live input field, so the typing below does not depend on where
    // the box keeps it.
    const std::string input = On([&](LobbyMode& lobby) { return bench.PathOf(lobby.msgBoxPanel->input->Object()); });
    ASSERT_TRUE(bench.On(0, [&] { return bench.Driver(0).Type(input, "AB-12 cd!EFGHIJ"); }));
    // The dash, the space and the exclamation mark are dropped, which leaves "AB12cdEFGHIJ". The
    // first eight of those are kept, with their case unchanged.
    EXPECT_EQ(On([](LobbyMode& lobby) { return lobby.msgBoxPanel->input->Value(); }), "AB12cdEF");

    // Yes with nothing typed joins nothing.
    On([](LobbyMode& lobby) {
        // Sets the value directly and calls the Yes handler itself; the typing filter was checked
        // above.
        lobby.msgBoxPanel->input->SetValue("");
        lobby.msgBoxPanel->OkCallback();
    });
    bench.Seconds(0.2);
    EXPECT_EQ(bench.On(0, [] { return RelayManager::GetInstance()->msgBoxPanel->Object().ActiveInHierarchy(); }),
              false);

    On([](LobbyMode& lobby) {
        // The prompt is opened afresh, since Yes has already answered the earlier one.
        lobby.OpenJoinRoomPanel();
        lobby.msgBoxPanel->input->SetValue("ROOM42");
        lobby.msgBoxPanel->OkCallback();
    });
    bench.Seconds(0.2);
    // Waiting for the room, or already told that there is none such.
    const std::string said = bench.On(0, [] { return RelayManager::GetInstance()->msgBoxPanel->Message->Text(); });
    // Either text proves that the join was tried, and which one shows depends on how far the
    // answer has come. The quotation marks are part of the text.
    EXPECT_TRUE(said == "\"WaitingForJoinRoom\"" || said == "\"JoinRoomFailed\"") << said;
}

// Both calls end in a notice with the same message but a different title, and they differ in what
// they do to the preview box.
TEST_F(RoomScreensTest, FunctionsNotOpenSayNoAndOnlyTheRandomBattleHidesThePreview) {
    struct Case {
        void (LobbyMode::*open)();
        const char* box;
        // Whether the preview box is still showing after the call.
        bool previewAfter;
    };
    const Case cases[] = {
        {&LobbyMode::OpenRandomBattlePanel, "系統: 此功能尚未開放", false},
        {&LobbyMode::OpenPVPPanel, "提示: 此功能尚未開放", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        On([&](LobbyMode& lobby) {
            // Shown again for each case. Otherwise the first case, which hides it, would decide
            // the result of the second.
            lobby.previewBoxGO->SetActive(true);
            (lobby.*c.open)();
            EXPECT_EQ(lobby.previewBoxGO->ActiveSelf(), c.previewAfter);
            // Only Cancel is offered: the notice can be dismissed, and there is nothing to agree
            // to.
            EXPECT_TRUE(lobby.msgBoxPanel->CancelButton->ActiveSelf());
            EXPECT_FALSE(lobby.msgBoxPanel->YesButton->ActiveSelf());
        });
        EXPECT_EQ(Box(), c.box);
        On([](LobbyMode& lobby) {
            lobby.msgBoxPanel->CancelCallback();
        });
        bench.Seconds(0.1);
        // The empty string means that the box is hidden, so cancelling has closed it.
        EXPECT_EQ(Box(), "");
    }
}

// Two presses, one sound. The second count is compared with the same starting value, so a sound on
// hiding would make it sounds + 2 and fail.
TEST_F(RoomScreensTest, ThePreviewBoxTogglesAndPopsUpWithItsSoundOnlyWhenItShows) {
    const int sounds = Plays("connect");
    ASSERT_NE(Press("PreviewButton"), nullptr);
    EXPECT_TRUE(On([](LobbyMode& lobby) { return lobby.previewBoxGO->ActiveSelf(); }));
    EXPECT_EQ(Plays("connect"), sounds + 1);
    ASSERT_NE(Press("PreviewButton"), nullptr);
    EXPECT_FALSE(On([](LobbyMode& lobby) { return lobby.previewBoxGO->ActiveSelf(); }));
    EXPECT_EQ(Plays("connect"), sounds + 1);
}

// Three lookups in a row: a player who exists, an id nobody has, and a request that fails. In each
// the loading notice must give way, but only the first may open the tool box.
TEST_F(RoomScreensTest, TheFriendToolBoxOpensForTheOnePlayerTheServerNames) {
    // Adds the second account straight into the server's world, without a client of its own, and
    // takes its id out for the lookups.
    const std::string other = bench.server.WithWorld([](GameWorld& world) {
        AccountWorld::Account& account = world.Part<AccountWorld>().NewAccount("device-Other");
        account.name = "Other";
        return account.uid;
    });
    ASSERT_TRUE(bench.stand.Player(other));
    On([&](LobbyMode& lobby) {
        lobby.OpenFriendToolBoxPanel(other);
    });
    EXPECT_EQ(Box(), "提示: 載入中……");
    // The notice is up from the call until the reply, so its going marks the reply as handled.
    ASSERT_TRUE(bench.StepUntil([&] { return Box().empty(); }));
    On([&](LobbyMode& lobby) {
        ASSERT_NE(lobby.friendToolBox.Get(), nullptr);
        EXPECT_TRUE(lobby.friendToolBox->IsOpen());
        ASSERT_TRUE(lobby.friendToolBox->userDataResponse.has_value());
        EXPECT_EQ(lobby.friendToolBox->userDataResponse->UID, other);
        EXPECT_TRUE(lobby.friendToolBox->inviteButton->ActiveSelf()) << "opened without a friend list";
        EXPECT_FALSE(lobby.friendToolBox->removeButton->ActiveSelf());
        EXPECT_EQ(lobby.friendToolBox->Object().Parent(), lobby.OpenUITransform.Get());
        // Closed here so that the checks further down, which expect it to be closed, can catch a
        // wrong opening.
        lobby.friendToolBox->Close();
    });

    // A reply that lists nobody opens nothing and still closes the notice.
    On([](LobbyMode& lobby) {
        lobby.OpenFriendToolBoxPanel("nobody-at-all");
    });
    // The first lookup was call 1, so 2 means that this one has reached the server. The empty box
    // then shows that its reply was handled.
    ASSERT_TRUE(bench.StepUntil([&] { return bench.server.CallCount("GetPlayersUserData") == 2 && Box().empty(); }));
    EXPECT_FALSE(On([](LobbyMode& lobby) { return lobby.friendToolBox->IsOpen(); }));

    // A failed request: the error box takes the notice's place and the tool box stays closed.
    ASSERT_TRUE(bench.stand.FailCalls("GetPlayersUserData", 1));
    On([&](LobbyMode& lobby) {
        lobby.OpenFriendToolBoxPanel(other);
    });
    // Waits for a box whose title marks an error. Waiting for an empty box would not do, because
    // here the notice is replaced and not just closed.
    ASSERT_TRUE(bench.StepUntil([&] { return Box().rfind("錯誤: ", 0) == 0; })) << Box();
    EXPECT_FALSE(On([](LobbyMode& lobby) { return lobby.friendToolBox->IsOpen(); }));
    // One tool box after three lookups, inactive ones included: the first one is kept and used
    // again.
    EXPECT_EQ(On([](LobbyMode& lobby) {
                  return lobby.OpenUITransform->GetComponentsInChildren<SNSFriendToolBox>(true).size();
              }),
              1u);
}

// The tool box and the pending list both belong to the friend list, yet each request must close
// only its own and leave the list open.
TEST_F(RoomScreensTest, TheFriendsWindowsToolBoxAndPendingListCloseOnTheChatsRequest) {
    On([](LobbyMode& lobby) {
        // Nothing to close before the friends window exists.
        lobby.CloseSNSPanelToolBox();
        lobby.CloseSNSPanelToBeConfirm();
        lobby.OpenSNSPanel();
        // The list is there and open as soon as OpenSNSPanel returns, so no stepping is needed
        // before using it.
        SNSFriendList& list = *lobby.snsPanel->friendList;
        EXPECT_TRUE(list.IsOpen());
        APIData::UserDataResponse player;
        player.UID = "u-1";
        // Opened directly with a record that holds only an id, so no server lookup is involved.
        // The record is a local and stays alive until after the tool box has been closed again.
        list.friendToolBox->Open(&list, &player, LobbyMode::kKeepDepth, nullptr);
        list.toBeConfirmPanel->Open(true, LobbyMode::kKeepDepth, nullptr);
        lobby.CloseSNSPanelToolBox();
        EXPECT_FALSE(list.friendToolBox->IsOpen());
        // The pending list is still open here, which shows that the first request did not close
        // both.
        EXPECT_TRUE(list.toBeConfirmPanel->IsOpen());
        lobby.CloseSNSPanelToBeConfirm();
        EXPECT_FALSE(list.toBeConfirmPanel->IsOpen());
        EXPECT_TRUE(list.IsOpen());
    });
}

// Opens three things in turn over the same room. The first two are scenes of their own, the news
// is a web view inside the room.
TEST_F(RoomScreensTest, TheEquipmentSceneTheChatAndTheNewsOpenOverTheRoom) {
    ASSERT_NE(Press("EquipmentButton"), nullptr);
    // The overlay goes up with the press itself, before the scene has loaded.
    EXPECT_EQ(bench.BusyCount(0), 1);
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.On(0, [] { return platform::Scenes().GetSceneByName(MiscUtilities::kEquipmentScene) != nullptr; });
    }));
    // The room is still loaded beside the new scene. Without it, the later presses would find no
    // buttons.
    EXPECT_NE(bench.On(0, [] { return platform::Scenes().GetSceneByName(LobbyMode::kRoomScene); }), nullptr);
    // The equipment scene lowers the overlay once it starts; the player leaves it before going on.
    ASSERT_TRUE(bench.StepUntil([&] { return bench.BusyCount(0) == 0; }));
    // Unloading is asynchronous, so the half second below lets it finish before the chat is
    // opened.
    bench.On(0, [] { platform::Scenes().UnloadSceneAsync(MiscUtilities::kEquipmentScene); });
    bench.Seconds(0.5);

    ASSERT_NE(Press("ChatButton"), nullptr);
    ASSERT_TRUE(bench.StepUntil(
        [&] { return bench.On(0, [] { return platform::Scenes().GetSceneByName("18_Chat") != nullptr; }); }));

    ASSERT_NE(Press("NewsButton"), nullptr);
    On([&](LobbyMode& lobby) {
        ASSERT_TRUE(lobby.webViewRoot->webView->Object().ActiveSelf());
        // Only the start of the address is compared, up to the player's id; whatever follows is
        // left open.
        EXPECT_EQ(lobby.webViewRoot->webView->url.rfind("http://127.0.0.1/news.html?UID=" + uid, 0), 0u)
            << lobby.webViewRoot->webView->url;
    });
}

}  // namespace

namespace {

// Plays the same story twice. The second pass shows that the room really came back after the
// first, and that a new window is made each time.
TEST_F(RoomScreensTest, EachStoryGetsAFreshWindowThatHidesTheRoomAndGivesItBackAfterTheCallback) {
    std::vector<std::string> seen;
    // A handle and not a raw pointer: the first window may be gone when the second is compared
    // with it, and a new object could reuse the old address.
    platform::Handle<SceneObject> first;
    for (int story = 0; story < 2; ++story) {
        SCOPED_TRACE(story);
        On([&](LobbyMode& lobby) {
            // The callback holds seen by reference and runs later. That works because each pass
            // waits for its story to end while seen is still in scope.
            lobby.OpenEventMode("choices", [&] {
                // The callback runs before the room comes back.
                LobbyMode& room = *LobbyMode::instance();
                seen.push_back(room.UIRootUI->ActiveSelf() ? "shown" : "hidden");
            });
            ASSERT_TRUE(lobby.IsEventExist());
            EXPECT_FALSE(lobby.UIRootUI->ActiveSelf());
            // The top panel is hidden by its alpha and not by switching it off, so it needs a
            // check of its own.
            EXPECT_FLOAT_EQ(lobby.UIRootTopPanel->Alpha(), 0);
            if (story == 0) first = lobby.CurrentEventMode()->Object().GetHandle();
            else EXPECT_NE(&lobby.CurrentEventMode()->Object(), first.Get());
        });
        bench.Seconds(0.5);
        On([](LobbyMode& lobby) { lobby.CurrentEventMode()->Skip(); });
        // Skip does not have to end the story at once. The room's state is read only after the
        // event is gone.
        ASSERT_TRUE(bench.StepUntil([&] { return On([](LobbyMode& lobby) { return !lobby.IsEventExist(); }); }));
        On([](LobbyMode& lobby) {
            EXPECT_TRUE(lobby.UIRootUI->ActiveSelf());
            EXPECT_FLOAT_EQ(lobby.UIRootTopPanel->Alpha(), 1);
        });
    }
    // Two entries mean that the callback ran once for each story, and "hidden" that the room was
    // still away both times.
    EXPECT_EQ(seen, (std::vector<std::string>{"hidden", "hidden"}));
}

}  // namespace
