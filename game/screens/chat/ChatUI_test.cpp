/*
 * Drives the chat window through a real two-client stack and checks what other players would see:
 * which typed texts become channel lines, which channel names can be joined, and how the list and
 * heading follow joins and leaves. Code that touches a client runs through the stack with that
 * client's index. Joins, public leaves and messages to the partner finish later, so the tests wait
 * with Until before they read the result. Notices are read from the lobby's message box, which has
 * to be closed between checks.
 */
#include "game/screens/chat/ChatUI.h"

#include <gtest/gtest.h>

#include "game/data/player/ClientData.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/chat/ChatManager.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ChatStack.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"

namespace {

using game::testing::ChatStack;

ChatManager* Manager() {
    return ChatManager::Find();
}
// Looked up on each call instead of kept, because instance() follows the window that woke last.
ChatUI* Window() {
    return ChatUI::instance();
}
// Gives "title/message" of the lobby's box, or an empty string when there is no box or it is
// hidden. An expected "" therefore means that no notice is showing.
std::string BoxText() {
    MsgBoxPanel* box = LobbyMode::instance()->msgBoxPanel.Get();
    if (!box || !box->Object().ActiveInHierarchy()) return "";
    return box->Title->Text() + "/" + box->Message->Text();
}
// Gives one "uid=label" string for each row in list order and skips handles whose row is gone. The
// uid is the channel's name, so a private row shows the raw name beside the partner's name.
std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (auto& entry : Window()->chatChannelView->GetObjects())
        if (auto* row = entry.Get())
            out.push_back(row->uid + "=" + static_cast<ChatChannelObject*>(row)->channelNameLabel->Text());
    return out;
}

// One player in the room with the window open on "大廳".
struct OnePlayer {
    // Index 0 is the player whose window is tested; index 1 is the partner who writes the private
    // messages.
    ChatStack stack{2};
    std::string uid1, uid2;

    OnePlayer() {
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(stack.EnterAll());
        uid1 = stack.On<std::string>(0, [] { return ClientData::instance().UID; });
        uid2 = stack.On<std::string>(1, [] { return ClientData::instance().UID; });
        stack.With(0, [] { Manager()->Show(); });
        EXPECT_TRUE(stack.Until([&] { return stack.Heading(0) == "大廳"; }));
    }
    void Run(const std::function<void()>& fn) { stack.With(0, fn); }
    bool Until(const std::function<bool()>& fn) {
        return stack.Until([&] { return stack.On<bool>(0, fn); });
    }
};

TEST(ChatUITest, WhatTheSendButtonSends) {
    OnePlayer p;
    // Blank text stays in the input and is not sent. Text starting with "/", "#", "@" or "[" is
    // cleared but adds no line to the channel. Other text is trimmed at both ends and sent, so "
    // hello  " arrives as "hello".
    struct Case {
        const char* typed;
        const char* left;  // in the input afterwards
    };
    // U+3000 (the ideographic space of CJK input) is white space as much as " " is.
    for (const Case& c :
         {Case{"   ", "   "}, Case{"\u3000\u3000", "\u3000\u3000"}, Case{"/who", ""}, Case{"#tag", ""},
          Case{"@P2 hi", ""}, Case{"[b]bold", ""}, Case{"  hello  ", ""}, Case{"\u3000你好\u00a0", ""}}) {
        p.Run([&] {
            Window()->chatInput->SetValue(c.typed);
            Window()->OnClickSend();
            EXPECT_EQ(Window()->chatInput->Value(), c.left) << c.typed;
        });
    }
    ASSERT_TRUE(
        p.Until([] { return Manager()->chatClient->PublicChannels().at("大廳").Lines().size() == 2; }));
    // Two lines have arrived by now; the further frames give a wrongly sent third one time to show
    // up before the exact comparison.
    p.stack.Frames(20);
    p.Run([] {
        EXPECT_EQ(Manager()->chatClient->PublicChannels().at("大廳").Lines(),
                  (std::vector<std::string>{"P1: hello", "P1: 你好"}));
    });
}

TEST(ChatUITest, JoiningAChannelByName) {
    OnePlayer p;
    p.Run([] {
        Window()->OpenCreateChannel();
        EXPECT_EQ(BoxText(), "加入頻道/請輸入頻道名稱");
        EXPECT_EQ(LobbyMode::instance()->msgBoxPanel->input->characterLimit, ChatUI::kChannelNameLimit);
        // The first names below expect no notice, so the prompt must be gone or BoxText would
        // still read it.
        LobbyMode::instance()->msgBoxPanel->Close();
    });
    // Blank names are dropped without a notice. "#" and ":" are refused, and ":" is also what
    // joins the two uids in a private channel's name. " 大廳 " is trimmed before the lookup, so it
    // counts as already joined.
    struct Case {
        const char* name;
        const char* notice;
    };
    for (const Case& c :
         {Case{"        ", ""}, Case{"\u3000\u3000\u3000", ""}, Case{"a#b", "錯誤/不合法的頻道名稱"},
          Case{"x:y", "錯誤/不合法的頻道名稱"}, Case{" 大廳 ", "錯誤/頻道已存在"}}) {
        p.Run([&] {
            Window()->CreateChannel(c.name);
            EXPECT_EQ(BoxText(), c.notice) << c.name;
            LobbyMode::instance()->msgBoxPanel->Close();
        });
    }
    // Trimmed to "guild". The window moves to the new channel once the subscription is confirmed,
    // hence the wait.
    p.Run([] { Window()->CreateChannel("\u3000guild "); });
    ASSERT_TRUE(p.Until([] { return Window()->selectedChannelName == "guild"; }));
    EXPECT_EQ(p.stack.Heading(0), "guild");

    // Twenty public channels at most, "大廳" counted: the twentieth can still be joined.
    std::vector<std::string> more;
    // "大廳" and "guild" are already there, so the 17 names c3 to c19 bring the count to 19, one
    // below kMaxPublicChannels.
    for (int i = 3; i <= 19; ++i)
        more.push_back("c" + std::to_string(i));
    p.Run([&] { Manager()->SubscribeChannel(more); });
    ASSERT_TRUE(p.Until([] { return Manager()->chatClient->PublicChannels().size() == 19; }));
    p.Run([] {
        Window()->OpenCreateChannel();
        EXPECT_EQ(BoxText(), "加入頻道/請輸入頻道名稱");
        LobbyMode::instance()->msgBoxPanel->Close();
        Window()->CreateChannel("c20");
    });
    ASSERT_TRUE(p.Until([] { return Manager()->chatClient->PublicChannels().size() == 20; }));
    // At 20 channels the request is refused before a name is asked for.
    p.Run([] {
        Window()->OpenCreateChannel();
        EXPECT_EQ(BoxText(), "錯誤/最多只能訂閱20個頻道");
    });
}

TEST(ChatUITest, TheChannelListAndLeaving) {
    OnePlayer p;
    p.Run([] { Manager()->SubscribeChannel("guild"); });
    ASSERT_TRUE(p.Until([] { return Window()->selectedChannelName == "guild"; }));
    // A partner without a known name, then one with.
    p.stack.With(1, [&] { Manager()->SendPrivateMessage(p.uid1, "first"); });
    ASSERT_TRUE(p.Until([] { return !Manager()->chatClient->PrivateChannels().empty(); }));
    // The expected name has the first player's uid in front, although the partner sent the
    // message.
    const std::string privateName = p.uid1 + ":" + p.uid2;
    p.Run([&] {
        Window()->OpenChatChannel();
        EXPECT_EQ(Rows(),
                  (std::vector<std::string>{"guild=guild", "大廳=大廳", privateName + "=*未知玩家*"}));
        EXPECT_EQ(ChatUI::ShownName(privateName), "*未知玩家*");
    });
    // This makes the partner's name known to the first client and adds a handshake line to the
    // private history.
    p.stack.With(1, [&] { Manager()->PreparePrivateMessage(p.uid1, "P1"); });
    ASSERT_TRUE(p.Until([&] { return Manager()->userNameList.count(p.uid2) > 0; }));
    p.Run([&] {
        // Rows that exist keep their labels; the heading reads the name now.
        EXPECT_EQ(ChatUI::ShownName(privateName), "P2");
        Window()->SelectChannel(privateName);
        EXPECT_EQ(p.stack.Heading(0), "P2");
        // The handshake is in the history but never shown.
        EXPECT_EQ(Manager()->chatClient->PrivateChannels().at(privateName).Lines().size(), 2u);
        EXPECT_EQ(p.stack.WindowLines(0), "P2: first");

        // Leaving "大廳" has no effect: it is selected again below and is the one channel left at
        // the end. The private channel is gone at once, without a wait.
        Window()->UnsubscribeChannel("大廳");
        Window()->UnsubscribeChannel(privateName);
        EXPECT_EQ(Manager()->chatClient->PrivateChannels().count(privateName), 0u);
        EXPECT_EQ(Window()->selectedChannelName, "大廳");
        // Selected first so that the wait below proves something; with "大廳" still selected it
        // would pass before the leave was answered.
        Window()->SelectChannel("guild");
        Window()->UnsubscribeChannel("guild");
    });
    ASSERT_TRUE(p.Until([] { return Window()->selectedChannelName == "大廳"; }));
    p.Run([] {
        EXPECT_EQ(Manager()->chatClient->PublicChannels().size(), 1u);
        Window()->OpenChatChannel();
        EXPECT_EQ(Rows(), std::vector<std::string>{"大廳=大廳"});
    });
}

}  // namespace
