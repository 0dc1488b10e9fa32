/*
 * Runs whole players, each on an engine of its own inside a ChatStack, against a chat service, and
 * checks what their windows, lobby boxes, saved channels and managers hold afterwards. Manager(),
 * ClientData and ChatUI::instance() belong to whichever engine is current, so the ChatStack tests
 * reach them through With or On with a player's index. Effects cross the service and take frames,
 * so a test waits with Until before it checks a result. The scenarios cover conversation, saved
 * channels across restarts, reconnection and takeover by a newer login; the last test uses one
 * bare engine without a service.
 */
#include "game/screens/chat/ChatManager.h"

#include <gtest/gtest.h>

#include "game/data/player/ClientData.h"
#include "game/screens/chat/ChatUI.h"
#include "game/startup/ScreenReport.h"
#include "game/screens/sns/SNSPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ChatStack.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UIScreenDump.h"
#include "tools/chat_server/ChatServerHost.h"

namespace {

using game::testing::ChatStack;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Uses Find and not GetInstance, so that looking never makes a manager. It is null when none is
// registered, and callers dereference it straight away, so call it only while a player's engine
// has one.
ChatManager* Manager() {
    return ChatManager::Find();
}

// Returned by value, so the id can be used outside that player's engine, for example to build
// channel names for another player.
std::string UidOf(ChatStack& stack, int i) {
    return stack.On<std::string>(i, [] { return ClientData::instance().UID; });
}

// A reference into the current engine's ClientData: read it inside With or On, and don't carry it
// across a Restart.
const std::vector<std::string>& Saved() {
    return ClientData::instance().SystemSetting().subscribedChannel;
}

// Opens the window (loading "18_Chat" the first time) and waits for it.
bool OpenWindow(ChatStack& stack, int i) {
    // Show may have to load the scene first, so the window need not exist when it returns. The
    // wait therefore tests instance() before IsOpen().
    stack.With(i, [] { Manager()->Show(); });
    return stack.Until(
        [&] { return stack.On<bool>(i, [] { return ChatUI::instance() && ChatUI::instance()->IsOpen(); }); });
}

// One running scenario whose later steps lean on earlier ones: the channel joined here is the one
// restored after the restart, and the names learned by handshake serve the private lines. Index i
// is the player shown as "P" plus i + 1, so index 0 speaks as "P1".
TEST(ChatManagerTest, ThreePlayersChatThroughTheWindowAndTheLobby) {
    ChatStack stack(3);
    ASSERT_TRUE(stack.EnterAll());
    const std::string uid1 = UidOf(stack, 0), uid2 = UidOf(stack, 1), uid3 = UidOf(stack, 2);
    stack.With(0, [] {
        EXPECT_EQ(platform::net::MultiplayerClient::Get().Settings().chatAppId,
                  platform::testing::ChatRig::kAppId);
    });

    // A line typed into the window reaches everybody's lobby box on "大廳", and the sender's window.
    ASSERT_TRUE(OpenWindow(stack, 0));
    // The window must have selected the lobby channel before anything is typed. With no channel
    // selected, OnClickSend clears the input and sends nothing, and the wait for the line below
    // would run out.
    ASSERT_TRUE(stack.Until([&] { return stack.Heading(0) == "大廳"; }));
    stack.With(0, [&] {
        platform::UIDriver driver(stack.EngineAt(0));
        ASSERT_TRUE(driver.Type("Chat Root/ChatUI/ChatWindow/Input", "hello all"));
        // Tap returns the object that took the touch. Comparing its path shows that Send itself
        // was hit and not something lying over it.
        platform::SceneObject* hit = driver.Tap("Chat Root/ChatUI/ChatWindow/Send");
        ASSERT_TRUE(hit);
        EXPECT_EQ(platform::UIScreenDump::PathOf(*hit), "Chat Root/ChatUI/ChatWindow/Send");
        // The input is emptied by the click itself, so this needs no wait for the service.
        EXPECT_EQ(ChatUI::instance()->chatInput->Value(), "");
    });
    // The lobby box holds the line inside its colour markup, while the window shows it bare.
    ASSERT_TRUE(stack.Until([&] {
        return Has(stack.LobbyChat(1), "[FFFFFF]P1: hello all[-]") &&
               Has(stack.LobbyChat(2), "[FFFFFF]P1: hello all[-]") &&
               Has(stack.WindowLines(0), "P1: hello all");
    }));

    // A channel joined by name through the window's prompt: its lines reach its subscribers only, in the
    // lobby in the channel's colour.
    for (int i : {1, 2}) {
        ASSERT_TRUE(OpenWindow(stack, i));
        // Taking the 600 rounds counted as ten seconds further down, 30 frames are half a second,
        // well beyond the window's 0.15 second pop.
        stack.Frames(30);  // the window pops in
        stack.With(i, [&] {
            platform::UIDriver driver(stack.EngineAt(i));
            ASSERT_TRUE(driver.Tap("Chat Root/ChatUI/ChatWindow/Join"));
        });
        stack.Frames(30);  // the prompt pops in
        stack.With(i, [&] {
            platform::UIDriver driver(stack.EngineAt(i));
            MsgBoxPanel* box = LobbyMode::instance()->msgBoxPanel.Get();
            ASSERT_TRUE(box->Object().ActiveInHierarchy());
            EXPECT_EQ(box->Message->Text(), "請輸入頻道名稱");
            // The blanks around the name are deliberate: CreateChannel trims them, so the heading
            // awaited below is "guild". The path is taken from the box's own input, as the prompt
            // is the lobby's shared message box and not part of the chat window.
            ASSERT_TRUE(driver.Type(platform::UIScreenDump::PathOf(box->input->Object()), " guild "));
            ASSERT_TRUE(driver.Tap(platform::UIScreenDump::PathOf(*box->YesButton)));
        });
    }
    // The heading changes when the window's OnSubscribed selects the new channel, so this wait
    // also proves that both players are in before the line is sent.
    ASSERT_TRUE(stack.Until([&] { return stack.Heading(1) == "guild" && stack.Heading(2) == "guild"; }));
    stack.With(2, [&] {
        platform::UIDriver driver(stack.EngineAt(2));
        ASSERT_TRUE(driver.Type("Chat Root/ChatUI/ChatWindow/Input", "guild only"));
        ASSERT_TRUE(driver.Tap("Chat Root/ChatUI/ChatWindow/Send"));
    });
    const std::string guildLine = "[" + ChatManager::ChannelColor("guild") + "]P3: guild only[-]";
    ASSERT_TRUE(stack.Until([&] { return Has(stack.LobbyChat(1), guildLine) && Has(stack.WindowLines(1), "P3: guild only"); }));
    // An absent line cannot be waited for, so it is looked for only after another player is known
    // to have received it.
    EXPECT_FALSE(Has(stack.LobbyChat(0), "guild only"));

    // Markup in a line from another player is shown as typed, inside the private wrap.
    stack.With(2, [&] { Manager()->SendPrivateMessage(uid1, "[ff0000]red[-] [b]x"); });
    // Escaping doubles each "[" and leaves "]" alone: "[b]x" becomes "[[b]x". The brackets get
    // this far because only PublishMessage refuses them.
    ASSERT_TRUE(stack.Until([&] { return Has(stack.LobbyChat(0), "P3: [[ff0000]red[[-] [[b]x"); }));
    EXPECT_TRUE(Has(stack.LobbyChat(0), "[FF8787]P3: [[ff0000]red[[-] [[b]x[-]"));
    stack.With(0, [&] {
        LobbyMode* lobby = LobbyMode::instance();
        // The processed text is what the label displays, with the doubled brackets single again.
        EXPECT_TRUE(Has(lobby->chatBox->textLabel->ProcessedText(), "P3: [ff0000]red[-] [b]x"));
        // Each player names a private channel with the own UID first and the partner's second, so
        // here it is uid1 and then uid3.
        ChatUI::instance()->SelectChannel(uid1 + ":" + uid3);
    });
    // P3 wrote without a handshake, so no name is noted for its UID and the placeholder stands in,
    // although the line itself carries "P3".
    EXPECT_EQ(stack.Heading(0), "*未知玩家*");
    EXPECT_TRUE(Has(stack.WindowLines(0), "P3: [ff0000]red[-] [b]x")) << stack.WindowLines(0);

    // A private conversation opened by the handshake: the partner learns the name, the opener's window
    // selects the channel, and the handshake is shown nowhere.
    // It starts from the friends window, whose tool box for the partner and pending-requests list close
    // when the own handshake comes back.
    stack.With(0, [&] {
        LobbyMode* lobby = LobbyMode::instance();
        lobby->OpenSNSPanel();
        SNSPanel* friends = lobby->snsPanel.Get();
        ASSERT_NE(friends, nullptr);
        lobby->OpenSNSPanel();
        EXPECT_EQ(lobby->snsPanel.Get(), friends) << "made once";
        EXPECT_TRUE(friends->IsOpen());
        SNSFriendList* list = friends->friendList.Get();
        ASSERT_TRUE(list && list->IsOpen());
        APIData::UserDataResponse partner;
        partner.UID = uid2;
        // Both panels are opened first so that their closing can be observed later. Only the UID
        // of the partner is filled in.
        list->friendToolBox->Open(list, &partner, ScreenWindow::kKeepDepth, nullptr);
        list->toBeConfirmPanel->Open(true, ScreenWindow::kKeepDepth, nullptr);
        EXPECT_TRUE(list->friendToolBox->IsOpen() && list->toBeConfirmPanel->IsOpen());
        Manager()->PreparePrivateMessage(uid2, "P2");
    });
    const std::string channel = uid1 + ":" + uid2;
    // The two ends hear of the handshake independently, so both are waited for: the partner's name
    // list and the opener's selected channel.
    ASSERT_TRUE(stack.Until([&] {
        return stack.On<bool>(1, [&] { return Manager()->userNameList.count(uid1) > 0; }) &&
               stack.On<std::string>(0, [] { return ChatUI::instance()->selectedChannelName; }) == channel;
    }));
    stack.With(0, [] {
        SNSFriendList* list = LobbyMode::instance()->snsPanel->friendList.Get();
        EXPECT_FALSE(list->friendToolBox->IsOpen());
        EXPECT_FALSE(list->toBeConfirmPanel->IsOpen());
        EXPECT_TRUE(list->IsOpen()) << "the friend list itself stays";
    });
    stack.With(1, [&] { EXPECT_EQ(Manager()->userNameList.at(uid1), "P1"); });
    // This name was noted on the opener's side from the argument of PreparePrivateMessage; the
    // partner learned "P1" from the handshake text.
    EXPECT_EQ(stack.Heading(0), "P2");
    stack.Frames(30);  // the window pops in again
    stack.With(0, [&] {
        platform::UIDriver driver(stack.EngineAt(0));
        ASSERT_TRUE(driver.Type("Chat Root/ChatUI/ChatWindow/Input", "psst"));
        platform::SceneObject* hit = driver.Tap("Chat Root/ChatUI/ChatWindow/Send");
        ASSERT_TRUE(hit);
        EXPECT_EQ(platform::UIScreenDump::PathOf(*hit), "Chat Root/ChatUI/ChatWindow/Send");
    });
    ASSERT_TRUE(stack.Until([&] {
        return Has(stack.LobbyChat(1), "[FF8787]P1: psst[-]") && Has(stack.WindowLines(0), "P1: psst");
    })) << stack.LobbyChat(1)
        << "\n--\n"
        << stack.WindowLines(0);
    EXPECT_FALSE(Has(stack.LobbyChat(1), "@Hi"));
    EXPECT_FALSE(Has(stack.WindowLines(0), "@Hi"));
    stack.With(0, [] { EXPECT_TRUE(Has(ScreenReport::DescribeScreen(), "P1: psst")); });

    // Presence of a registered friend: its status now, then each change.
    stack.With(2, [&] { Manager()->AddFriends({uid1}); });
    // Until a first report arrives there is no entry and at() would throw, so -1 stands for
    // "nothing yet". The value awaited, 2, is kStatusOnline.
    ASSERT_TRUE(stack.Until([&] {
        return stack.On<int>(2, [&] {
            return Manager()->userStatus.count(uid1) ? Manager()->userStatus.at(uid1) : -1;
        }) == 2;
    }));
    stack.With(0, [] { Manager()->SetOnlineStatus(ChatManager::kStatusPlaying); });
    // The entry exists since the wait above, so at() can be used directly; 6 is kStatusPlaying.
    ASSERT_TRUE(
        stack.Until([&] { return stack.On<int>(2, [&] { return Manager()->userStatus.at(uid1); }) == 6; }));

    // A public line with markup characters is refused before it leaves; a private one is not.
    stack.With(1, [] {
        Manager()->PublishMessage("大廳", "no [tags]");
        Manager()->PublishMessage("大廳", "no @you");
        // Sent last as a marker: once it has arrived, the two lines before it would have had their
        // chance to arrive too.
        Manager()->PublishMessage("大廳", "plain");
    });
    ASSERT_TRUE(stack.Until([&] { return Has(stack.LobbyChat(0), "P2: plain"); }));
    // Both refused messages begin with "no ", so this one search covers them.
    EXPECT_FALSE(Has(stack.LobbyChat(0), "no "));

    // P2 comes back on a fresh engine with the channel it joined.
    stack.Restart(1);
    ASSERT_TRUE(stack.EnterAll());
    // Being able to chat comes before the saved channels are back, so the channel needs a wait of
    // its own.
    ASSERT_TRUE(stack.Until([&] {
        return stack.On<bool>(1, [] { return Manager()->chatClient->PublicChannels().count("guild") > 0; });
    }));
    stack.With(1, [] { EXPECT_EQ(Saved(), std::vector<std::string>{"guild"}); });

    // The service restarts: every player is back no sooner than a second later, and lines flow again.
    auto now = [&](int i) {
        return stack.On<double>(i, [] { return platform::Engine::Require().GetTime().RealtimeSinceStartup(); });
    };
    std::vector<double> lost(3);
    stack.Chat().RestartServer();
    for (int i = 0; i < 3; ++i) lost[i] = now(i);
    // Wait for the loss first. Otherwise EnterAll could be satisfied by connections that have not
    // yet noticed the restart, and the one second check below would fail.
    ASSERT_TRUE(stack.Until([&] { return !stack.CanChat(0) && !stack.CanChat(1) && !stack.CanChat(2); }));
    ASSERT_TRUE(stack.EnterAll());
    for (int i = 0; i < 3; ++i) EXPECT_GE(now(i) - lost[i], 1.0) << "player " << i + 1 << " waited";
    // A line reaches only subscribers, so all three must be in the lobby channel again before P3
    // speaks.
    ASSERT_TRUE(stack.Until([&] {
        for (int i = 0; i < 3; ++i)
            if (!stack.On<bool>(i, [] { return Manager()->chatClient->PublicChannels().count("大廳") > 0; }))
                return false;
        return true;
    }));
    stack.With(2, [] { Manager()->PublishMessage("大廳", "back again"); });
    ASSERT_TRUE(stack.Until([&] { return Has(stack.LobbyChat(0), "P3: back again") && Has(stack.LobbyChat(1), "P3: back again"); }));
}

TEST(ChatManagerTest, TwoPlayersChatOverENetOnLoopback) {
    // Port 0 lets the system pick a free port, so the test cannot collide with a port in use; the
    // real address is read back from the running server.
    auto server = ChatServerHost::Start(
        {.host = "127.0.0.1", .port = 0, .tokenSecret = platform::testing::kTestServiceSecret});
    ASSERT_TRUE(server) << server.error();
    ChatStack stack(2, (*server)->Address());
    ASSERT_TRUE(stack.EnterAll());
    const std::string uid1 = UidOf(stack, 0), uid2 = UidOf(stack, 1);
    ASSERT_TRUE(OpenWindow(stack, 0));
    ASSERT_TRUE(stack.Until([&] { return stack.Heading(0) == "大廳"; }));
    stack.With(0, [] { Manager()->PublishMessage("大廳", "over the wire"); });
    ASSERT_TRUE(stack.Until([&] {
        return Has(stack.LobbyChat(1), "[FFFFFF]P1: over the wire[-]") && Has(stack.WindowLines(0), "P1: over the wire");
    }));
    stack.With(0, [&] { Manager()->PreparePrivateMessage(uid2, "P2"); });
    ASSERT_TRUE(stack.Until([&] {
        return stack.On<std::string>(0, [] { return ChatUI::instance()->selectedChannelName; }) == uid1 + ":" + uid2;
    }));
    stack.With(1, [&] {
        EXPECT_EQ(Manager()->userNameList.at(uid1), "P1");
        Manager()->SendPrivateMessage(uid1, "[b]hi");
    });
    // The reply shows because the opener's window already stands on this private channel; AddChat
    // drops lines of a channel that is not selected.
    ASSERT_TRUE(stack.Until([&] { return Has(stack.WindowLines(0), "P2: [b]hi"); }));
}

TEST(ChatManagerTest, OnlyTakenChannelsAreSavedAndComeBackOnAFreshEngine) {
    ChatStack stack(1);
    ASSERT_TRUE(stack.EnterAll());
    stack.With(0, [] {
        EXPECT_TRUE(Saved().empty());
        Manager()->SubscribeChannel(std::vector<std::string>{"guild", "x:y", "大廳"});
    });
    ASSERT_TRUE(stack.Until([&] { return stack.Log(0).AnyContains("OnSubscribed: guild, x:y, 大廳"); }));
    // All three names come back in the answer, yet one is saved: "x:y" holds the colon that marks
    // private channels, and the lobby channel is not kept among the saved names.
    stack.With(0, [] { EXPECT_EQ(Saved(), std::vector<std::string>{"guild"}); });

    stack.Restart(0);
    ASSERT_TRUE(stack.EnterAll());
    // "大廳" alone first, then the saved names in a second request.
    ASSERT_TRUE(stack.Until([&] { return stack.Log(0).AnyContains("OnSubscribed: guild"); }));
    EXPECT_TRUE(stack.Log(0).Contains("OnSubscribed: 大廳"));
    stack.With(0, [] {
        EXPECT_EQ(Saved(), std::vector<std::string>{"guild"});
        // The two are the lobby channel and "guild".
        EXPECT_EQ(Manager()->chatClient->PublicChannels().size(), 2u);
        Manager()->UnsubscribeChannel("guild");
    });
    // A public channel is left through the service, so the saved list is waited for. The restart
    // after it shows that the removal itself was kept.
    ASSERT_TRUE(stack.Until([&] { return stack.On<bool>(0, [] { return Saved().empty(); }); }));
    stack.Restart(0);
    ASSERT_TRUE(stack.EnterAll());
    stack.With(0, [] { EXPECT_TRUE(Saved().empty()); });
}

TEST(ChatManagerTest, ReconnectsWithGrowingWaitsAndStopsAfterItsTries) {
    ChatStack stack(1);
    ASSERT_TRUE(stack.EnterAll());
    stack.Chat().StopServer();
    auto now = [&] {
        return stack.On<double>(0,
                                [] { return platform::Engine::Require().GetTime().RealtimeSinceStartup(); });
    };
    auto tries = [&] { return stack.On<int>(0, [] { return Manager()->RetryCount(); }); };
    ASSERT_TRUE(stack.Until([&] { return tries() == 1; }));
    std::vector<double> at = {now()};
    for (int n = 2; n <= 4; ++n) {
        ASSERT_TRUE(stack.Until([&] { return tries() == n; }));
        at.push_back(now());
    }
    // Each failed try waits twice as long as the one before: 1 s, 2 s, 4 s between the attempts.
    for (size_t k = 1; k < at.size(); ++k)
        EXPECT_NEAR(at[k] - at[k - 1], 1 << (k - 1), 0.1) << k;
    // With waits doubling from 1 up to the ceiling of 30, eight of them come to 1 + 2 + 4 + 8 + 16
    // + 30 + 30 + 30 = 121 seconds, hence a limit given explicitly here.
    ASSERT_TRUE(stack.Until([&] { return stack.Log(0).AnyContains("gave up after 8 tries"); },
                            std::chrono::seconds(60)));
    stack.With(0, [] {
        EXPECT_FALSE(Manager()->RetryPending());
        EXPECT_EQ(Manager()->chatClient, nullptr);
    });

    // The room's next start tries again, and the service is back.
    stack.Chat().StartServer();
    // After giving up nothing is pending, so the service being back is not enough; Init has to
    // start the connection.
    stack.With(0, [] { Manager()->Init(); });
    ASSERT_TRUE(stack.Until([&] { return stack.CanChat(0); }));

    // A manager that is gone never reconnects.
    stack.With(0, [] {
        ChatManager* manager = Manager();
        platform::Scenes().Destroy(&manager->Object());
    });
    stack.Frames(3);
    stack.Chat().RestartServer();
    // At 60 frames a second this is over three seconds, longer than the first two waits of 1 and 2
    // seconds together, so a surviving retry would show up as a peer.
    stack.Frames(200);
    EXPECT_EQ(stack.Chat().Server()->PeerCount(), 0u);
}

TEST(ChatManagerTest, ASessionReplacedByANewerLoginStaysOffUntilItsNextInit) {
    ChatStack stack(1);
    ASSERT_TRUE(stack.EnterAll());
    // The same player logs in elsewhere: its chat connection takes the user id over.
    platform::testing::ChatReports elsewhere;
    // Declared after the listener it reports to, so it is destroyed before it.
    std::unique_ptr<platform::chat::ChatClient> newer;
    stack.With(0, [&] {
        newer = std::make_unique<platform::chat::ChatClient>(elsewhere);
        const ClientData& data = ClientData::instance();
        // The same UID and token as the running player are what make this a newer login of that
        // player and not another one.
        ASSERT_TRUE(newer->Connect(platform::testing::ChatRig::kAppId, ChatManager::kAppVersion, data.UID,
                                   data.serviceToken));
    });
    // The second client belongs to no engine, so stepping the stack does not serve it; each round
    // has to do both.
    auto round = [&] {
        stack.Step();
        newer->Service();
    };
    // Bounded, so that a takeover that never comes fails the expectation below and does not hang
    // the test.
    for (int i = 0; i < 600 && !stack.On<bool>(0, [] { return Manager()->Replaced(); }); ++i)
        round();
    EXPECT_TRUE(stack.Log(0).AnyContains(
        "ChatManager : replaced by a newer connection of this player; chat stays off until the next Init"));
    // Ten seconds on, neither has thrown the other off again.
    for (int i = 0; i < 600; ++i)
        round();
    EXPECT_TRUE(newer->CanChat());
    EXPECT_EQ(elsewhere.disconnected, 0);
    stack.With(0, [] {
        EXPECT_TRUE(Manager()->Replaced());
        EXPECT_FALSE(Manager()->RetryPending());
        EXPECT_EQ(Manager()->chatClient, nullptr);
    });
    // The next Init (the room's next player-data reply) takes it back.
    stack.With(0, [] { Manager()->Init(); });
    // The condition also serves the newer client, which otherwise could not notice that it has
    // lost its connection.
    ASSERT_TRUE(stack.Until([&] {
        newer->Service();
        return stack.CanChat(0) && !newer->CanChat();
    }));
    stack.With(0, [] { EXPECT_FALSE(Manager()->Replaced()); });
}

TEST(ChatManagerTest, ALaterCopyStaysInertAndNoApplicationIdMeansNoClient) {
    platform::testing::TestEngine engine;
    ChatManager* first = ChatManager::GetInstance();
    // Made by hand, past GetInstance, to get a second manager while the first is registered.
    platform::SceneObject* copy = platform::Scenes().CreateObject("ChatManager");
    ChatManager* second = copy->AddComponent<ChatManager>();
    engine->Step();
    EXPECT_EQ(ChatManager::GetInstance(), first);
    // The client information now exists but names no chat application, which is the case Init has
    // to pass over.
    ClientData::instance().clientInfo.emplace();
    first->Init();
    EXPECT_EQ(first->chatClient, nullptr);
    // The id is set before the copy's Init, so the missing client below comes from the copy being
    // inert and not from a missing id.
    ClientData::instance().clientInfo->RelayChatAppID = "app";
    second->Init();
    EXPECT_EQ(second->chatClient, nullptr);
    // Noting a name needs no client, so the rule that the first name stays can be checked offline.
    first->PreparePrivateMessage("u9", "Ann");
    first->PreparePrivateMessage("u9", "Bob");
    EXPECT_EQ(first->userNameList.at("u9"), "Ann");

    EXPECT_EQ(ChatManager::ChannelColor("大廳"), "FFFFFF");
    const std::string guild = ChatManager::ChannelColor("guild");
    EXPECT_EQ(guild, ChatManager::ChannelColor("guild"));
    EXPECT_NE(guild, ChatManager::ChannelColor("guilds"));
    ASSERT_EQ(guild.size(), 6u);
    EXPECT_EQ(guild.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
