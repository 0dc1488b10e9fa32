// The room screen with three client engines in one battle room: the slots, ready marks and team switches
// every client shows, the chat box, kicking and leaving, and viewing one's own equipment.
#include "game/arena/UIGameRoom.h"

#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/ConvertRatePanel.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/lobby/social/SocialView.h"
#include "game/startup/ScreenReport.h"
#include "game/testing/ArenaRoomRig.h"
#include "game/testing/FighterFixture.h"
#include "platform/android/AndroidBridge.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/AtlasImage.h"

namespace {

using game::testing::ArenaRoomRig;
using StageType = RelayManager::StageType;

// Puts the key in double quotes, the form in which these tests expect a caption on screen: Loading
// becomes "Loading", quotes included.
std::string Shown(const char* captionKey) {
    return std::string("\"") + captionKey + "\"";
}

// The report is made inside With, while engine i is the current one, and carried out through the
// captured string.
std::string RoomLine(ArenaRoomRig& rig, int i) {
    std::string line;
    rig.With(i, [&] { line = ScreenReport::DescribeRoom(); });
    return line;
}

std::string ScreenText(ArenaRoomRig& rig, int i) {
    std::string text;
    rig.With(i, [&] { text = ScreenReport::DescribeScreen(); });
    return text;
}

// Without a room screen on engine i, fn is not called and the expectations inside it do not run.
void OnRoom(ArenaRoomRig& rig, int i, const std::function<void(UIGameRoom&)>& fn) {
    rig.With(i, [&] {
        if (UIGameRoom* room = UIGameRoom::GetInstance()) fn(*room);
    });
}

// The slot's button of that kind ("Kick" or "View") on engine i.
platform::SceneObject* SlotButton(const char* kind, int slot) {
    // Rows are named from 1 and buttons from 0: the kick button of slot 2 is Player3/Kick/2. The
    // search uses the current engine's scenes, so callers wrap it in rig.With.
    platform::SceneObject* row =
        platform::Scenes().Find("UI Root/UIGameRoom/GameRoomPanel/Player" + std::to_string(slot + 1) + "/" + kind);
    platform::Transform* button = row ? row->GetTransform().Find(std::to_string(slot)) : nullptr;
    return button ? &button->Object() : nullptr;
}

// The default list suits a rig of three; tests with two engines pass {0, 1}.
bool EveryChatHas(ArenaRoomRig& rig, const std::string& line, std::vector<int> engines = {0, 1, 2}) {
    for (int i : engines)
        if (!rig.ChatHas(i, line)) return false;
    return true;
}

// Follows one room through readying, a move to team 2, a move to the director's seat and the
// return, comparing what the engines show after each step.
TEST(UIGameRoom, SlotsReadyMarksAndTeamSwitchesAgreeOnEveryClient) {
    ArenaRoomRig rig(3);
    ASSERT_TRUE(rig.Connected());
    ASSERT_TRUE(rig.OpenRoom(StageType::PVPCustom, "Deathmatch", 0));
    // Own slot first, then the room's order; only the master client is offered the others' kick buttons.
    EXPECT_EQ(rig.Slots(0), (std::array<int, 3>{1, 2, 3}));
    // Engine i plays actor i + 1. Engine 1 thus puts its own actor 2 first, then 1 and 3 in room
    // order.
    EXPECT_EQ(rig.Slots(1), (std::array<int, 3>{2, 1, 3}));
    EXPECT_EQ(rig.Slots(2), (std::array<int, 3>{3, 1, 2}));
    const std::string weapon = Shown("WeaponType_0");
    const std::string p1 = "P1 Lv 1 " + weapon, p2 = "P2 Lv 1 " + weapon, p3 = "P3 Lv 1 " + weapon;
    // The master's row carries no readiness text, while members start as not ready. In the next
    // line P2 gets a kick mark on its own row alone, which is its way to leave.
    EXPECT_EQ(RoomLine(rig, 0), p1 + " [kick] | " + p2 + " not ready [kick] | " + p3 + " not ready [kick]");
    EXPECT_EQ(RoomLine(rig, 1), p2 + " not ready [kick] | " + p1 + " | " + p3 + " not ready");

    // Asking for the start as a member marks that member ready, as the line awaited next shows.
    rig.On(1, [](ArenaMain& arena) { arena.RequestGameStart(); });
    // The change has to travel between engines, so it is polled for on engine 2, and engine 0 is
    // compared afterwards.
    ASSERT_TRUE(rig.Until([&] { return RoomLine(rig, 2) == p3 + " not ready [kick] | " + p1 + " | " + p2 + " ready"; }))
        << RoomLine(rig, 2);
    EXPECT_EQ(RoomLine(rig, 0), p1 + " [kick] | " + p2 + " ready [kick] | " + p3 + " not ready [kick]");

    // To team 2, to the director's seat, and back; each tells the room in the chat box.
    OnRoom(rig, 2, [](UIGameRoom& room) { room.SwitchToTeam1(); });
    // Waits for both the chat line and the emptied slot, since either may arrive first.
    ASSERT_TRUE(rig.Until([&] { return EveryChatHas(rig, "P3:我已變更至隊伍 2") && rig.Slots(0)[2] == -1; }));
    // The formula covers both engines left on team 1: i = 0 gives {1, 2, -1} and i = 1 gives {2,
    // 1, -1}.
    for (int i : {0, 1})
        EXPECT_EQ(rig.Slots(i), (std::array<int, 3>{i + 1, 2 - i, -1}));
    // P3 is alone on team 2, so its own slot is the one filled.
    EXPECT_EQ(rig.Slots(2), (std::array<int, 3>{3, -1, -1}));

    OnRoom(rig, 1, [](UIGameRoom& room) { room.SwitchToTeam5566(); });
    ASSERT_TRUE(rig.Until([&] { return EveryChatHas(rig, "P2:我已變成導播") && rig.Slots(0)[1] == -1; }));
    // The director takes no slot itself: P1, the one player left on team 1, moves up to the first.
    EXPECT_EQ(rig.Slots(1), (std::array<int, 3>{1, -1, -1})) << "a director sees team 1";
    EXPECT_EQ(rig.Slots(2), (std::array<int, 3>{3, -1, -1}));

    for (int i : {1, 2})
        OnRoom(rig, i, [](UIGameRoom& room) { room.SwitchToTeam0(); });
    ASSERT_TRUE(rig.Until([&] { return rig.Slots(0) == std::array<int, 3>{1, 2, 3}; }));
    EXPECT_TRUE(EveryChatHas(rig, "P3:我已變更至隊伍 1"));
    // Engine 2 gets a wait of its own, because engine 0 being up to date does not prove that
    // engine 2 is.
    ASSERT_TRUE(rig.Until([&] { return rig.Slots(2) == std::array<int, 3>{3, 1, 2}; }));
    EXPECT_EQ(rig.Slots(1), (std::array<int, 3>{2, 1, 3}));
}

TEST(UIGameRoom, TeamSwitchesOutsideCustomRoomsOnlyClick) {
    ArenaRoomRig rig(2);
    ASSERT_TRUE(rig.OpenRoom(StageType::Stage, "1", 1));
    OnRoom(rig, 0, [](UIGameRoom& room) {
        for (const auto& button : room.SwitchTeamButton)
            EXPECT_FALSE(button->ActiveSelf()) << "a stage room offers no team switch";
    });
    // The handlers are called directly, past the hidden buttons, so it is the stage type test in
    // SwitchTeam that has to stop them.
    OnRoom(rig, 1, [](UIGameRoom& room) {
        room.SwitchToTeam1();
        room.SwitchToTeam5566();
    });
    // Something that must not happen cannot be awaited, so 30 frames pass to give a stray message
    // time to arrive.
    rig.Frames(30);
    // Starting from -1 shows that the 0 expected below was read from the property and is not a
    // leftover default.
    int team = -1;
    rig.With(1, [&] { platform::net::MultiplayerClient::Get().LocalPlayer().TryGetProperty("Team", team); });
    EXPECT_EQ(team, 0);
    // The prefix alone would match any chat line from P2, whatever its wording.
    EXPECT_FALSE(rig.ChatHas(0, "P2:"));
    EXPECT_EQ(rig.Slots(0), (std::array<int, 3>{1, 2, -1}));
}

// Checks the room page first, then runs Go on each engine and compares which pages are active.
TEST(UIGameRoom, TheChangeToBattleGivesTheDirectorItsPageAndTheSingerItsGauges) {
    ArenaRoomRig rig(2);
    ASSERT_TRUE(rig.OpenRoom(StageType::PVPCustom, "Deathmatch", 0));
    // A room that is no stage shows its area's title and hides the stage's level and location.
    OnRoom(rig, 0, [](UIGameRoom& room) {
        EXPECT_EQ(room.StageTitle->Text(), Shown("StageArea_Deathmatch"));
        EXPECT_FALSE(room.StageLV->GetTransform().Parent()->Object().ActiveSelf());
        // The room's name goes to the clipboard; without its template the emote panel is not made.
        room.CopyRoomName();
        EXPECT_EQ(platform::Bridge().ClipboardText(), platform::net::MultiplayerClient::Get().CurrentRoom()->Name());
        room.OpenSocialPanel();
        EXPECT_EQ(room.socialView.Get(), nullptr);
    });
    // Class 4 is what should bring up the gauges next to engine 0's battle page.
    rig.With(0, [] { platform::net::MultiplayerClient::Get().SetLocalPlayerProperties(platform::Json{{"Class", 4}}); });
    // The team is written straight into the arena, without SwitchTeam, so no chat line or room
    // event takes part.
    rig.On(1, [](ArenaMain& arena) { arena.myTeam = UIGameRoom::kSpectatorTeam; });
    for (int i : {0, 1})
        OnRoom(rig, i, [](UIGameRoom& room) { room.Go(); });
    // Names the active pages in a fixed order, parted by spaces, with the gauges last. Comparing
    // the whole string also proves the other pages are off: "battle gauges" rules out the room
    // page.
    auto pages = [&](int i) {
        std::string shown;
        OnRoom(rig, i, [&](UIGameRoom& room) {
            for (auto [page, name] : {std::pair{&room.GameRoomPage, "room"}, {&room.BattlePage, "battle"},
                                      {&room.DirectorPage, "director"}, {&room.DoorPage, "door"}})
                if ((*page)->ActiveSelf()) shown += std::string(shown.empty() ? "" : " ") + name;
            if (ConvertRatePanel* gauges = ConvertRatePanel::GetInstance(); gauges && gauges->Object().ActiveSelf())
                shown += " gauges";
        });
        return shown;
    };
    ASSERT_TRUE(rig.Until([&] { return pages(0) == "battle gauges" && pages(1) == "director"; }))
        << pages(0) << " / " << pages(1);
}

TEST(UIGameRoom, ChatIsSentAsTypedShownAsTypedAndKeepsTenLines) {
    ArenaRoomRig rig(2);
    ASSERT_TRUE(rig.OpenRoom(StageType::PVPCustom, "Deathmatch", 0));
    // Types and sends on engine 1 and returns what is left in the field: empty after a send, the
    // typed text after a refusal.
    auto send = [&](const std::string& text) {
        std::string left;
        OnRoom(rig, 1, [&](UIGameRoom& room) {
            room.ChatTextInput->SetValue(text);
            room.OnChatButton();
            left = room.ChatTextInput->Value();
        });
        return left;
    };
    EXPECT_EQ(send("   "), "   ") << "blank input is neither sent nor cleared";
    // The outer spaces are sent too, which is why the line awaited below has two spaces before hi
    // and one after.
    EXPECT_EQ(send("  hi "), "");
    ASSERT_TRUE(rig.Until([&] { return EveryChatHas(rig, "P2:  hi ", {0, 1}); }));
    // The blank entry was tried before hi, so had it been sent, its line would now end in a
    // newline. By now hi has arrived, so no extra wait is needed.
    EXPECT_FALSE(rig.ChatHas(0, "P2:   \n"));

    // A peer's markup is shown as typed, never applied.
    send("[ff0000]red[-]");
    ASSERT_TRUE(rig.Until([&] { return rig.ChatHas(0, "P2:[ff0000]red[-]"); }));
    // The brackets must appear in the screen report as well as in the stored chat text.
    EXPECT_NE(ScreenText(rig, 0).find("P2:[ff0000]red[-]"), std::string::npos) << ScreenText(rig, 0);

    for (int n = 1; n <= 11; ++n)
        send("line " + std::to_string(n));
    ASSERT_TRUE(rig.Until([&] { return rig.ChatHas(0, "P2:line 11"); }));
    const std::string chat = rig.Chat(0);
    EXPECT_EQ(std::count(chat.begin(), chat.end(), '\n'), 9) << chat;
    EXPECT_EQ(chat.substr(0, chat.find('\n')), "P2:line 2");

    // A peer's message of many lines leaves ten lines all the same, the newest last.
    std::string rows;
    // Builds 31 rows parted by newlines, with none before the first or after the last.
    for (int n = 1; n <= 31; ++n)
        rows += (n > 1 ? "\nrow " : "row ") + std::to_string(n);
    for (int k = 0; k < 3; ++k)
        rig.On(1, [&](ArenaMain& arena) { arena.Chat(rows); });
    // A short closing message marks the end of the flood, so waiting for it on both engines means
    // the long ones have been handled.
    rig.On(1, [&](ArenaMain& arena) { arena.Chat("end"); });
    ASSERT_TRUE(rig.Until([&] { return EveryChatHas(rig, "P2:end", {0, 1}); }));
    for (int i = 0; i < 2; ++i) {
        const std::string box = rig.Chat(i);
        EXPECT_EQ(std::count(box.begin(), box.end(), '\n'), 9) << box;
        // The closing message takes one of the ten lines, leaving nine for the last long message:
        // rows 23 to 31.
        EXPECT_EQ(box.substr(0, box.find('\n')), "row 23") << box;
    }
}

// Covers three presses in turn: a member on another's slot, a member on its own, and the master on
// P3.
TEST(UIGameRoom, TheMasterKicksAMemberAndNoOtherMemberCan) {
    ArenaRoomRig rig(3);
    ASSERT_TRUE(rig.OpenRoom(StageType::Stage, "1", 1));

    // A member's kick button for another slot is not offered; pressing it anyway does nothing.
    rig.With(1, [] {
        // On engine 1 slot 2 holds P3, so the press aims at a real member and not at an empty
        // slot.
        platform::SceneObject* button = SlotButton("Kick", 2);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->ActiveSelf());
        UIGameRoom::GetInstance()->KickPlayer(button);
    });
    // Gives a wrongly closed connection time to show before the count is read on the host and the
    // membership on engine 2.
    rig.Frames(30);
    EXPECT_EQ(rig.Client(0).CurrentRoom()->PlayerCount(), 3);
    EXPECT_TRUE(rig.Client(2).InRoom());

    // The own kick button asks first.
    rig.With(1, [] { UIGameRoom::GetInstance()->KickPlayer(SlotButton("Kick", 0)); });
    EXPECT_EQ(rig.Box(1), Shown("CheckGoBackToLobby"));
    // Answering no must leave P2 in the room; the last line of the test checks that once the kick
    // has been played out.
    rig.On(1, [](ArenaMain& arena) { arena.msgBoxPanel->NoCallback(); });

    // The master client's button closes P3's connection, through the screen's own button.
    rig.With(0, [] {
        platform::UIDriver driver(*platform::Engine::Current());
        // On engine 0 slot 2 is P3. Tap returns the object it hit, so comparing it with the button
        // also shows that nothing else took the tap.
        platform::SceneObject* hit = driver.Tap("UI Root/UIGameRoom/GameRoomPanel/Player3/Kick/2");
        EXPECT_EQ(hit, SlotButton("Kick", 2)) << (hit ? platform::UIScreenDump::PathOf(*hit) : "nothing");
    });
    // The kicked client is awaited in two stages: first the disconnect box, later the change to
    // its lobby scene. In between, the two who stay must see the leave line and an emptied third
    // slot.
    ASSERT_TRUE(rig.Until([&] { return rig.Box(2) == Shown("ArenaDisconnect"); }));
    ASSERT_TRUE(rig.Until([&] { return EveryChatHas(rig, "玩家 P3 離開了。", {0, 1}); }));
    EXPECT_EQ(rig.Slots(0), (std::array<int, 3>{1, 2, -1}));
    EXPECT_EQ(rig.Slots(1), (std::array<int, 3>{2, 1, -1}));
    ASSERT_TRUE(rig.Until([&] { return rig.Scene(2) == "5_MyRoom"; }));
    EXPECT_TRUE(rig.Client(1).InRoom()) << "the member who asked for its own leave said no";
}

TEST(UIGameRoom, AReadyMemberIsToldToCancelBeforeViewingItsEquipment) {
    ArenaRoomRig rig(2);
    ASSERT_TRUE(rig.OpenRoom(StageType::Stage, "1", 1));
    // The member readies through the room screen's own start button.
    rig.With(1, [] {
        platform::UIDriver driver(*platform::Engine::Current());
        platform::SceneObject* hit = driver.Tap("UI Root/UIGameRoom/GameRoomPanel/StartGame");
        EXPECT_NE(hit, nullptr);
    });
    // Waits until the ready line is in the chat, because ViewPlayer decides by the Ready property
    // at the moment of the press.
    ASSERT_TRUE(rig.Until([&] { return rig.ChatHas(1, "P2 準備出擊。"); }));
    // Slot 0 is one's own on each client, so this takes the branch of ViewPlayer that asks for no
    // server data.
    rig.With(1, [] { UIGameRoom::GetInstance()->ViewPlayer(SlotButton("View", 0)); });
    EXPECT_EQ(rig.Box(1), Shown("ArenaNeedUnreadyFirst"));
    rig.With(1, [] {
        MsgBoxPanel* box = ArenaMain::Instance()->msgBoxPanel.Get();
        // Shown with a single empty callback, the box offers its cancel button and no yes button.
        EXPECT_FALSE(box->YesButton->ActiveSelf());
        EXPECT_TRUE(box->CancelButton->ActiveSelf());
    });
    // A slot without a member does nothing.
    rig.With(1, [] { UIGameRoom::GetInstance()->ViewPlayer(SlotButton("View", 2)); });
    // The old caption still standing proves that ViewPlayer returned before putting up its loading
    // box.
    EXPECT_EQ(rig.Box(1), Shown("ArenaNeedUnreadyFirst"));
}

}  // namespace

namespace {

// One screen in the fighters' asset world, with the three slot frames and the preview template.
class RoomPreviewTest : public ::testing::Test {
protected:
    // The packs are assembled in the initializer list because the body creates its objects in
    // their running engine. EXPECT is used since the ASSERT macros return from the function, which
    // a constructor does not allow.
    RoomPreviewTest() : packs(FighterFixture::AssemblyPacks()) {
        EXPECT_EQ(packs.error, "");
        FighterFixture::Tables();
        platform::SceneManager& scenes = packs.run->Scenes();
        room = scenes.CreateObject("Room")->AddComponent<UIGameRoom>();
        room->ModelViewerPrefab = UIGameRoom::MakePreviewTemplate(scenes);
        room->Camera_ = scenes.CreateObject("WidgetCamera")->AddComponent<platform::Camera>()->HandleOf<platform::Camera>();
        // Each display view gets a frame of its own, 300 by 400, in place of the screen's real
        // layout.
        for (auto* view : {&room->DisplayView1, &room->DisplayView2, &room->DisplayView3}) {
            auto* frame = scenes.CreateObject("Frame")->AddComponent<platform::AtlasImage>();
            frame->SetDimensions(300, 400);
            *view = frame->HandleOf<platform::WidgetBase>();
        }
        // Each slot has a set of marks. The tests read index 0 as the not ready mark and index 1
        // as the ready one.
        for (auto* marks : {&room->Player1Ready, &room->Player2Ready, &room->Player3Ready})
            for (auto& mark : *marks)
                mark = scenes.CreateObject("Mark")->GetHandle();
    }
    ModelViewer* Preview(int slot) { return room->previews[slot].Get(); }
    // Gives an empty string when the preview or its avatar is missing, so a pose check then fails
    // as a plain mismatch instead of following a null pointer.
    std::string Pose(int slot) {
        AvatarController* avatar = Preview(slot) ? Preview(slot)->avatarController.Get() : nullptr;
        return avatar ? avatar->GetLastAnimationName() : "";
    }
    // Slot, actor and readiness vary between calls; the rest is fixed, which is why the expected
    // poses all begin with PM_3.
    void Add(int slot, int actor, bool ready) {
        room->AddPlayer(slot, actor, 1, "P", 3, 0, 0, 0, 0, 0, 3, "LANCE_003", 5, 2, 4, ready);
    }

    FighterPacks packs;
    // A plain pointer to a component living in the scenes of packs.run, so it is of use no longer
    // than packs.
    UIGameRoom* room = nullptr;
};

TEST_F(RoomPreviewTest, EachSlotHasItsFarAwayPreviewInThePoseOfItsReadiness) {
    // Actor 7 in slot 1 keeps the two numbers apart, so code that mixed up slot and actor would
    // fail here.
    Add(1, 7, false);
    ASSERT_NE(Preview(1), nullptr);
    // The three slots stand at heights 1000, 2000 and 3000 with differing depths, so no two
    // previews share a place.
    EXPECT_EQ(Preview(1)->GetTransform().Position(), (platform::Vector3{0, 2000, -1000}));
    EXPECT_TRUE(Preview(1)->Object().ActiveSelf());
    EXPECT_EQ(Pose(1), "PM_3_idle");
    EXPECT_TRUE(room->Player2Ready[0]->ActiveSelf());
    room->PlayerReady(7, 1, 3, true);
    EXPECT_EQ(Pose(1), "PM_3_ready");
    EXPECT_TRUE(room->Player2Ready[1]->ActiveSelf());
    // An update for an actor in no slot must leave slot 1 alone, though it carries the opposite
    // readiness.
    room->PlayerReady(8, 1, 3, false);
    EXPECT_EQ(Pose(1), "PM_3_ready") << "no slot holds actor 8";

    // Filling a slot again replaces its preview; emptying it removes the preview.
    platform::Handle<ModelViewer> first = room->previews[1];
    Add(1, 7, true);
    // A frame runs before the old handle is tested, so that the removal has taken effect.
    packs.Frames(1);
    EXPECT_FALSE(first);
    ASSERT_NE(Preview(1), nullptr);
    room->DeletePlayer(1);
    packs.Frames(1);
    EXPECT_EQ(Preview(1), nullptr);
    // -1 is the mark of an empty slot, the same value the room tests see in Slots.
    EXPECT_EQ(room->SlotActor(1), -1);
    EXPECT_FALSE(room->Player2Ready[0]->ActiveSelf());
    EXPECT_FALSE(room->Player2Ready[1]->ActiveSelf());
}

TEST_F(RoomPreviewTest, TheRoomHostsSlotShowsNoMarkAndStandsReady) {
    platform::net::MultiplayerClient& client = platform::net::MultiplayerClient::Get();
    // Offline mode lets this single client create a room and become its host without a server.
    ASSERT_TRUE(client.SetOfflineMode(true));
    ASSERT_TRUE(client.CreateRoom("R", platform::net::RoomOptions{}));
    packs.Frames(2);
    ASSERT_TRUE(client.IsRoomHost());
    const int me = client.LocalPlayer().ActorNumber();
    // Added as not ready on purpose: the ready pose and the two hidden marks must come from being
    // host, not from the flag.
    Add(0, me, false);
    EXPECT_FALSE(room->Player1Ready[0]->ActiveSelf());
    EXPECT_FALSE(room->Player1Ready[1]->ActiveSelf());
    EXPECT_EQ(Pose(0), "PM_3_ready");
    EXPECT_EQ(Preview(0)->GetTransform().Position(), (platform::Vector3{0, 1000, 1000}));
    // Uses an actor number other than the host's to fill the third slot, whose position alone is
    // checked.
    Add(2, me + 1, false);
    EXPECT_EQ(Preview(2)->GetTransform().Position(), (platform::Vector3{0, 3000, 2000}));
}

}  // namespace
