// Three players in their rooms, each on its own client engine, against one stand-in game server, one
// realtime service and one chat service: the friend screens driven by taps and read from the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/data/storage/ClientFlag.h"
#include "game/data/storage/LocalFileHandler.h"
#include "game/lobby/LobbyMode.h"
#include "game/realtime/RelayManager.h"
#include "game/screens/chat/ChatManager.h"
#include "game/screens/chat/ChatUI.h"
#include "game/screens/sns/AvatarIcon.h"
#include "game/screens/sns/SNSFriendList.h"
#include "game/screens/sns/SNSFriendToolBox.h"
#include "game/screens/sns/SNSPanel.h"
#include "game/screens/status/EditMode.h"
#include "game/services/Caption.h"
#include "game/services/MiscUtilities.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ChatStack.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UIScreenDump.h"
#include "tools/game_server/TestInterface.h"

namespace {

using game::testing::ChatStack;
using platform::UIScreenDump;

constexpr int A = 0, B = 1, C = 2;

class FriendScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        stack = std::make_unique<ChatStack>(players);
        ASSERT_TRUE(stack->EnterAll());
        // The rooms' realtime clients wait in the default lobby.
        ASSERT_TRUE(stack->Until([&] {
            for (int i = 0; i < players; ++i)
                if (!stack->On<bool>(i, [&] { return platform::net::MultiplayerClient::Of(stack->EngineAt(i)).InLobby(); }))
                    return false;
            return true;
        }));
        for (int i = 0; i < players; ++i) uid.push_back(stack->On<std::string>(i, [] { return ClientData::instance().UID; }));
    }

    StandInTestInterface Stand() { return StandInTestInterface(stack->Server()); }

    LobbyMode* Room(int i) {
        return stack->On<LobbyMode*>(i, [] { return LobbyMode::instance(); });
    }
    SNSFriendList* Friends(int i) {
        return stack->On<SNSFriendList*>(i, [] {
            LobbyMode* lobby = LobbyMode::instance();
            return lobby && lobby->snsPanel ? lobby->snsPanel->friendList.Get() : nullptr;
        });
    }
    SNSFriendList* Pending(int i) { return Friends(i) ? Friends(i)->toBeConfirmPanel.Get() : nullptr; }

    std::string PathOf(int i, const platform::SceneObject& object) {
        return stack->On<std::string>(i, [&] { return UIScreenDump::PathOf(object); });
    }
    // After a few frames, so that what just popped in has its place.
    bool Tap(int i, const std::string& path) {
        stack->Frames(12);
        return stack->On<bool>(i, [&] { return platform::UIDriver(stack->EngineAt(i)).Tap(path) != nullptr; });
    }
    bool TapPart(int i, const platform::Component* from, const std::string& part) {
        return from && Tap(i, PathOf(i, from->Object()) + (part.empty() ? "" : "/" + part));
    }

    // The cards of a list as the screen shows them, top first: the name and the status.
    std::vector<std::string> Cards(int i, SNSFriendList* list) {
        return stack->On<std::vector<std::string>>(i, [&] {
            std::vector<std::string> out;
            BaseScrollView* view = list ? list->friendScrollView.Get() : nullptr;
            if (!view || !view->Grid || !list->Object().ActiveInHierarchy()) return out;
            const UIScreenDump screen = UIScreenDump::Capture();
            auto shown = [&](const std::string& path) {
                for (const auto& entry : screen.Entries())
                    if (entry.kind == platform::UIDumpEntry::Kind::Label && entry.path == path) return entry.text;
                return std::string();
            };
            std::vector<std::pair<float, std::string>> rows;
            for (const auto& child : view->Grid->Object().Children()) {
                if (!child->ActiveInHierarchy() || child->IsDestroyed()) continue;
                const std::string at = UIScreenDump::PathOf(*child);
                rows.emplace_back(child->GetTransform().LocalPosition().y,
                                  shown(at + "/Name") + " " + shown(at + "/Status"));
            }
            std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            for (auto& row : rows) out.push_back(row.second);
            return out;
        });
    }
    // The label's text when it shows, else "(hidden)".
    std::string Shown(int i, platform::TextLabel* label) {
        return stack->On<std::string>(i, [&] {
            if (!label || !label->Object().ActiveInHierarchy()) return std::string("(hidden)");
            return label->Text();
        });
    }

    // A caption as the client has it.
    std::string Say(const std::string& key, const std::vector<std::string>& params = {}) {
        return stack->On<std::string>(A, [&] { return params.empty() ? Caption::Get(key) : Caption::Get(key, params); });
    }
    std::string Notice(const std::string& title, const std::string& text) { return Say(title) + "|" + Say(text); }
    std::string Online() { return " " + Say("FriendListStatus_Online"); }
    std::string InRoom() { return " " + Say("FriendListStatus_InRoom"); }

    std::string BoxText(int i) {
        return stack->On<std::string>(i, [] {
            LobbyMode* lobby = LobbyMode::instance();
            MsgBoxPanel* box = lobby ? lobby->msgBoxPanel.Get() : nullptr;
            if (!box || !box->Object().ActiveSelf()) return std::string("(closed)");
            return (box->Title ? box->Title->Text() : "") + "|" + (box->Message ? box->Message->Text() : "");
        });
    }
    int Busy(int i) {
        return stack->On<int>(i, [] {
            LobbyMode* lobby = LobbyMode::instance();
            return lobby && lobby->loadingPanel ? lobby->loadingPanel->openCounter : -1;
        });
    }
    // The busy overlay is down and has faded away.
    bool Settled(int i) {
        return Busy(i) == 0 && stack->On<bool>(i, [] {
                   LoadingPanel* busy = LobbyMode::instance()->loadingPanel.Get();
                   return !busy || !busy->Object().ActiveInHierarchy();
               });
    }
    // Waits for the notice, then closes it with its one button.
    void Acknowledge(int i, const std::string& text) {
        ASSERT_TRUE(stack->Until([&] { return BoxText(i) == text && Settled(i); })) << BoxText(i) << " busy " << Busy(i);
        ASSERT_TRUE(Tap(i, PathOf(i, *Room(i)->msgBoxPanel->CancelButton)));
        ASSERT_TRUE(stack->Until([&] { return BoxText(i) == "(closed)"; }));
    }
    void Answer(int i, const std::string& button) {
        MsgBoxPanel* box = Room(i)->msgBoxPanel.Get();
        platform::SceneObject* part = button == "Yes" ? box->YesButton.Get() : box->NoButton.Get();
        ASSERT_TRUE(Tap(i, PathOf(i, *part)));
    }
    bool Visible(int i, const platform::Handle<platform::SceneObject>& part) {
        return stack->On<bool>(i, [&] { return part && part->ActiveInHierarchy(); });
    }
    void MoveIntoRoom(int i, const std::string& room, bool create) {
        stack->With(i, [&] {
            auto& client = platform::net::MultiplayerClient::Of(stack->EngineAt(i));
            if (create) {
                platform::net::RoomOptions options;
                options.maxPlayers = 4;
                client.CreateRoom(room, options);
            } else {
                client.JoinRoom(room);
            }
            // What a battle's start tells the chat service.
            ChatManager::GetInstance()->SetOnlineStatus(ChatManager::kStatusPlaying);
        });
        ASSERT_TRUE(stack->Until([&] {
            return stack->On<bool>(i, [&] { return platform::net::MultiplayerClient::Of(stack->EngineAt(i)).InRoom(); });
        }));
    }
    // Asks the statuses again through the sort menu's entry.
    void Resort(int i, const std::string& entry) {
        ASSERT_TRUE(TapPart(i, Friends(i), "SortButton"));
        ASSERT_TRUE(TapPart(i, Friends(i), "SortMenu/Main/" + entry));
    }

    const int players = 3;
    std::unique_ptr<ChatStack> stack;
    std::vector<std::string> uid;
};

TEST_F(FriendScreensTest, InviteAcceptStatusesSortsEquipmentChatAndRemovalThroughTheScreens) {
    // C has been A's friend for long; B has more experience than C.
    ASSERT_TRUE(Stand().MakeFriends(uid[A], uid[C]));
    ASSERT_TRUE(Stand().SetAccount(uid[B], 10, 900));
    ASSERT_TRUE(Stand().SetAccount(uid[C], 10, 100));
    const std::string publicB =
        stack->On<std::string>(B, [] { return ClientData::instance().userdata->publicID; });
    ASSERT_EQ(publicB.size(), 8u);
    stack->With(A, [] { SNSFriendList::setSortType(SNSFriendList::JoinTime); });

    // A opens the friends window: C, online in the realtime lobby.
    ASSERT_TRUE(Tap(A, "UI Root/UIRootUI/Buttons/FriendButton"));
    ASSERT_TRUE(stack->Until([&] { return Settled(A) && Cards(A, Friends(A)) == std::vector<std::string>{"P3" + Online()}; }))
        << ::testing::PrintToString(Cards(A, Friends(A)));
    EXPECT_EQ(Busy(A), 0);

    // A invites B by the public id typed into the prompt.
    ASSERT_TRUE(TapPart(A, Friends(A), "InviteButton"));
    ASSERT_EQ(BoxText(A), Notice("FriendInviteTitle", "FriendInviteMsg"));
    ASSERT_TRUE(stack->On<bool>(A, [&] {
        return platform::UIDriver(stack->EngineAt(A)).Type(UIScreenDump::PathOf(Room(A)->msgBoxPanel->input->Object()),
                                                          publicB);
    }));
    Answer(A, "Yes");
    Acknowledge(A, Notice("FriendInviteTitle", "FriendInviteResult"));
    EXPECT_EQ(Cards(A, Friends(A)), std::vector<std::string>{"P3" + Online()}) << "a request makes no friend yet";

    // B sees the badge, opens the pending list and accepts from A's card.
    ASSERT_TRUE(Tap(B, "UI Root/UIRootUI/Buttons/FriendButton"));
    ASSERT_TRUE(stack->Until([&] { return Settled(B) && Shown(B, Friends(B)->toBeConfirmCountLabel.Get()) == "1"; }));
    EXPECT_TRUE(Cards(B, Friends(B)).empty());
    ASSERT_TRUE(TapPart(B, Friends(B), "PendingButton"));
    ASSERT_TRUE(stack->Until([&] { return Settled(B) && Cards(B, Pending(B)) == std::vector<std::string>{"P1" + Online()}; }))
        << ::testing::PrintToString(Cards(B, Pending(B)));
    ASSERT_TRUE(TapPart(B, stack->On<platform::Component*>(B, [&] {
                            return Pending(B)->friendScrollView->GetObject(uid[A]);
                        }),
                        ""));
    SNSFriendToolBox* pendingBox = Pending(B)->friendToolBox.Get();
    ASSERT_NE(pendingBox, nullptr) << "made from its own template on the first tap";
    EXPECT_TRUE(Visible(B, pendingBox->acceptButton));
    EXPECT_TRUE(Visible(B, pendingBox->removeButton));
    EXPECT_FALSE(Visible(B, pendingBox->chatButton));
    EXPECT_FALSE(Visible(B, pendingBox->inviteButton));
    ASSERT_TRUE(TapPart(B, pendingBox, "Main/AcceptButton"));
    Acknowledge(B, Notice("FriendAccept", "FriendAcceptResult"));
    EXPECT_TRUE(Cards(B, Pending(B)).empty());
    EXPECT_EQ(Shown(B, Friends(B)->toBeConfirmCountLabel.Get()), "(hidden)");
    EXPECT_EQ(Shown(B, Pending(B)->toBeConfirmCountLabel.Get()), "(hidden)");
    ASSERT_TRUE(TapPart(B, Pending(B), "CloseButton"));
    ASSERT_TRUE(stack->Until([&] { return Settled(B) && Cards(B, Friends(B)) == std::vector<std::string>{"P1" + Online()}; }));

    // A opens the window again: both friends, the later one first.
    ASSERT_TRUE(TapPart(A, Friends(A), "CloseButton"));
    ASSERT_TRUE(Tap(A, "UI Root/UIRootUI/Buttons/FriendButton"));
    ASSERT_TRUE(stack->Until([&] { return Settled(A) && Cards(A, Friends(A)) == std::vector<std::string>{"P2" + Online(), "P3" + Online()}; }))
        << ::testing::PrintToString(Cards(A, Friends(A)));

    // B goes into a battle room; C into a social lobby room, which is no room.
    MoveIntoRoom(B, "Room-B", true);
    stack->With(C, [] { RelayManager::GetInstance()->GoLobby("Lobby1", false); });
    ASSERT_TRUE(stack->Until([&] {
        return stack->On<bool>(C, [&] { return platform::net::MultiplayerClient::Of(stack->EngineAt(C)).InRoom(); });
    }));
    // By level: C's 100 before B's 900; by join time: B, the later friend, first.
    Resort(A, "ByLevel");
    EXPECT_EQ(stack->On<int>(A, [] { return ClientFlag::Get(SNSFriendList::kSortFlag); }), SNSFriendList::LV);
    ASSERT_TRUE(stack->Until([&] { return Settled(A) && Cards(A, Friends(A)) == std::vector<std::string>{"P3" + Online(), "P2" + InRoom()}; }))
        << ::testing::PrintToString(Cards(A, Friends(A)));
    Resort(A, "ByJoin");
    ASSERT_TRUE(stack->Until([&] { return Settled(A) && Cards(A, Friends(A)) == std::vector<std::string>{"P2" + InRoom(), "P3" + Online()}; }))
        << ::testing::PrintToString(Cards(A, Friends(A)));

    // Inside a room the statuses come from the chat presence of the friends that the last list reply
    // registered: B sees A online, then both in the room.
    auto presence = [&](int i, int of) {
        return stack->On<int>(i, [&] {
            auto& known = ChatManager::GetInstance()->userStatus;
            auto it = known.find(uid[of]);
            return it == known.end() ? -1 : it->second;
        });
    };
    ASSERT_TRUE(TapPart(B, Friends(B), "CloseButton"));
    ASSERT_TRUE(Tap(B, "UI Root/UIRootUI/Buttons/FriendButton"));
    ASSERT_TRUE(stack->Until([&] { return Settled(B) && presence(B, A) == ChatManager::kStatusOnline; }));
    Resort(B, "ByJoin");
    ASSERT_TRUE(stack->Until([&] { return Settled(B) && Cards(B, Friends(B)) == std::vector<std::string>{"P1" + Online()}; }))
        << ::testing::PrintToString(Cards(B, Friends(B)));
    MoveIntoRoom(A, "Room-B", false);
    ASSERT_TRUE(stack->Until([&] { return presence(B, A) == ChatManager::kStatusPlaying; }));
    Resort(B, "ByJoin");
    ASSERT_TRUE(stack->Until([&] { return Settled(B) && Cards(B, Friends(B)) == std::vector<std::string>{"P1" + InRoom()}; }))
        << ::testing::PrintToString(Cards(B, Friends(B)));
    ASSERT_TRUE(stack->Until([&] {
        return presence(A, B) == ChatManager::kStatusPlaying && presence(A, C) == ChatManager::kStatusOnline;
    }));
    Resort(A, "ByJoin");
    ASSERT_TRUE(stack->Until([&] { return Settled(A) && Cards(A, Friends(A)) == std::vector<std::string>{"P2" + InRoom(), "P3" + Online()}; }))
        << ::testing::PrintToString(Cards(A, Friends(A)));

    // A views B's equipment read-only from the tool box.
    auto cardOf = [&](int i, const std::string& who) {
        return stack->On<platform::Component*>(i, [&] { return Friends(i)->friendScrollView->GetObject(who); });
    };
    ASSERT_TRUE(TapPart(A, cardOf(A, uid[B]), ""));
    SNSFriendToolBox* box = Friends(A)->friendToolBox.Get();
    ASSERT_TRUE(stack->On<bool>(A, [&] { return box->IsOpen(); }));
    EXPECT_TRUE(Visible(A, box->chatButton));
    EXPECT_TRUE(Visible(A, box->removeButton));
    EXPECT_FALSE(Visible(A, box->acceptButton));
    EXPECT_FALSE(Visible(A, box->inviteButton));
    EXPECT_EQ(Shown(A, box->nameLabel.Get()), "P2");
    ASSERT_TRUE(TapPart(A, box, "Main/StatusButton"));
    ASSERT_TRUE(stack->Until([&] {
        return stack->On<bool>(A, [] { return platform::Scenes().GetSceneByName(MiscUtilities::kEquipmentScene) != nullptr; });
    }));
    ASSERT_TRUE(stack->Until([&] { return stack->On<bool>(A, [] { return EditMode::GetInstance() != nullptr; }); }));
    stack->With(A, [&] {
        EXPECT_EQ(MiscUtilities::EQType(), MiscUtilities::kEQOtherPlayer);
        ASSERT_TRUE(MiscUtilities::EQUserDataResponse().has_value());
        EXPECT_EQ(MiscUtilities::EQUserDataResponse()->UID, uid[B]);
        // Read-only: choosing a weapon opens no backpack.
        EditMode* status = EditMode::GetInstance();
        status->OpenWeaponSelector();
        EXPECT_FALSE(status->backpackPanel && status->backpackPanel->Object().ActiveInHierarchy());
        status->ExitEditMode();
    });
    ASSERT_TRUE(stack->Until([&] {
        return stack->On<bool>(A, [] { return platform::Scenes().GetSceneByName(MiscUtilities::kEquipmentScene) == nullptr; });
    }));
    EXPECT_TRUE(stack->On<bool>(A, [&] { return box->IsOpen(); })) << "the tool box stays open";

    // A private chat with B from the tool box: the window opens on the private channel and the box closes.
    // (The chat window has been opened once before, so it is there when the handshake returns.)
    stack->With(A, [] { ChatManager::GetInstance()->Show(); });
    ASSERT_TRUE(stack->Until([&] { return stack->On<bool>(A, [] { return ChatUI::instance() && ChatUI::instance()->IsOpen(); }); }));
    stack->With(A, [] { ChatUI::instance()->Close(); });
    ASSERT_TRUE(stack->On<bool>(A, [&] { return box->IsOpen(); }));
    ASSERT_TRUE(TapPart(A, box, "Main/ChatButton"));
    ASSERT_TRUE(stack->Until([&] { return stack->Heading(A) == "P2" && !stack->On<bool>(A, [&] { return box->IsOpen(); }); }))
        << stack->Heading(A);
    EXPECT_EQ(stack->On<std::string>(B, [&] { return ChatManager::GetInstance()->userNameList[uid[A]]; }), "P1");
    stack->With(A, [] { ChatUI::instance()->Close(); });

    // A removes C after saying yes; the lists come again from the server.
    ASSERT_TRUE(TapPart(A, cardOf(A, uid[C]), ""));
    ASSERT_TRUE(TapPart(A, box, "Main/RemoveButton"));
    ASSERT_EQ(BoxText(A), Say("FriendRemoveTitle") + "|" + Say("FriendRemoveMsg", {"P3"}));
    Answer(A, "Yes");
    Acknowledge(A, Notice("FriendRemove", "FriendRemoveResult"));
    EXPECT_FALSE(stack->On<bool>(A, [&] { return box->IsOpen(); }));
    ASSERT_TRUE(stack->Until([&] { return Settled(A) && Cards(A, Friends(A)) == std::vector<std::string>{"P2" + InRoom()}; }))
        << ::testing::PrintToString(Cards(A, Friends(A)));
    EXPECT_EQ(Busy(A), 0);

    // Portraits: one render per look on A's device (B and C look different), then files.
    stack->With(A, [&] {
        FriendIconPrinter* printer = FriendIconPrinter::instance();
        ASSERT_NE(printer, nullptr);
        const auto recordB = Friends(A)->friendScrollView->GetObject(uid[B]);
        ASSERT_NE(recordB, nullptr);
        const auto lookB = AvatarIcon::ReadLook(static_cast<SNSFriendCard*>(recordB)->userDataResponse);
        ASSERT_TRUE(lookB);
        EXPECT_TRUE(LocalFileHandler::instance().FileExsist(lookB->FileName()));
    });
    ASSERT_TRUE(stack->Until([&] { return stack->On<bool>(A, [] { return !FriendIconPrinter::instance()->isBusy; }); }));
    EXPECT_EQ(stack->On<int>(A, [] { return FriendIconPrinter::instance()->RenderCount(); }), 2);
}

TEST_F(FriendScreensTest, EveryFailureShowsItsNoticeAndLeavesTheBusyOverlayAtZero) {
    ASSERT_TRUE(Stand().MakeFriends(uid[A], uid[B]));
    ASSERT_TRUE(Tap(A, "UI Root/UIRootUI/Buttons/FriendButton"));
    ASSERT_TRUE(stack->Until([&] { return Settled(A) && Cards(A, Friends(A)).size() == 1 && Settled(A); }));

    // A list that cannot be had: the notice, the list as it was.
    ASSERT_TRUE(Stand().FailCalls("GetFriendList", 1));
    stack->With(A, [&] { Friends(A)->Open(false, ScreenWindow::kKeepDepth, Friends(A)->closeCallback); });
    Acknowledge(A, "系統|" + stack->On<std::string>(A, [] { return MsgBoxPanel::BreakLines(Caption::Get("responseFailedOrDisconnect")); }));
    EXPECT_EQ(Cards(A, Friends(A)).size(), 1u);

    // Nobody has that id; and an id of a friend already.
    const std::string publicB = stack->On<std::string>(B, [] { return ClientData::instance().userdata->publicID; });
    for (const auto& [id, shown] : {std::pair{std::string("ZZ999999"), "系統|" + Say("responseSearchFriendFailed") + "\nno player has that id"},
                                    std::pair{publicB, "系統|" + Say("responseAddFriendFailed") + "\nalready friends"}}) {
        ASSERT_TRUE(TapPart(A, Friends(A), "InviteButton"));
        // An init-capture: clang 14 cannot capture the structured binding itself.
        stack->With(A, [&, &id = id] { Room(A)->msgBoxPanel->input->SetValue(id); });
        Answer(A, "Yes");
        Acknowledge(A, shown);
    }
    // An empty prompt sends nothing.
    const int searches = stack->Server().CallCount("SearchFriend");
    ASSERT_TRUE(TapPart(A, Friends(A), "InviteButton"));
    Answer(A, "Yes");
    stack->Frames(20);
    EXPECT_EQ(stack->Server().CallCount("SearchFriend"), searches);
    EXPECT_EQ(Busy(A), 0);

    // B ends the friendship meanwhile: A's removal is refused under the box's own title, no reload.
    stack->With(B, [&] {
        ServerAPI::DeleteFriend(uid[A], [](std::shared_ptr<ServerResponseObject>) {});
    });
    ASSERT_TRUE(stack->Until([&] { return stack->Server().CallCount("DeleteFriend") == 1; }));
    const int lists = stack->Server().CallCount("GetFriendList");
    ASSERT_TRUE(TapPart(A, stack->On<platform::Component*>(A, [&] { return Friends(A)->friendScrollView->GetObject(uid[B]); }), ""));
    ASSERT_TRUE(TapPart(A, Friends(A)->friendToolBox.Get(), "Main/RemoveButton"));
    Answer(A, "Yes");
    Acknowledge(A, std::string(MsgBoxPanel::kDefaultTitle) + "|" + Say("responseDeleteFriendFailed") + "\nneither a friend nor a request");
    EXPECT_EQ(stack->Server().CallCount("GetFriendList"), lists) << "a refused removal reloads nothing";
    EXPECT_EQ(Busy(A), 0);
}

}  // namespace
