/*
 * Checks the chat service and its client from three sides: whole clients driven through ChatRig,
 * raw peers sending hand-made messages to a real server, and a real client fed by a hand-played
 * server. Most tests act, step the rig until a report shows up, then compare the collected
 * reports. Where nothing should arrive, they first wait for a later message on the same
 * connection, so that a missing report is more than a late one. Time is stepped or set by hand,
 * except where ENet sockets need real waiting.
 */
#include <gtest/gtest.h>

#include "platform/chat/ChatClient.h"
#include "platform/chat/ChatServer.h"
#include "platform/core/Log.h"
#include "platform/core/ServiceToken.h"
#include "platform/multiplayer/EnetTransport.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/testing/ChatRig.h"
#include "platform/testing/ChatScenario.h"

namespace {

using namespace platform;
using namespace platform::chat;
using platform::testing::ChatReports;
using platform::testing::ChatRig;
using Line = ChatReports::Line;

// Declared first in a test so that it is destroyed last and the rig can still log while it shuts
// down. The destructor unhooks the router before the member itself goes, so Log is not left with a
// dangling pointer.
struct QuietLog {
    LogRouter router;
    QuietLog() {
        router.SetEchoToStderr(false);
        Log::SetRouter(&router);
    }
    ~QuietLog() { Log::SetRouter(nullptr); }
};

TEST(ChatServiceTest, TheScenarioPassesInProcess) {
    QuietLog quiet;
    ChatRig rig(3);
    EXPECT_EQ(platform::testing::RunChatScenario(rig), "");
}

TEST(ChatServiceTest, TwoClientsTalkPrivatelyAndTheLinesKeepTheirBound) {
    ChatRig rig(2);
    ASSERT_TRUE(rig.ConnectAll());
    // Bounds the lines the client keeps in a channel, not the lines it reports: below, three are
    // reported and two kept.
    rig.Client(0).SetLineLimit(2);
    rig.Client(0).Subscribe({"town"});
    rig.Client(1).Subscribe({"town"});
    ASSERT_TRUE(
        rig.StepUntil([&] { return rig.Client(0).CanChat() && rig.Reports(1).subscribed.size() == 1; }));
    // Both subscriptions must be confirmed before anyone publishes, since a line reaches only
    // those subscribed when the server handles it.
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(0).subscribed.size() == 1; }));
    for (const char* line : {"B: one", "B: two", "B: three"})
        rig.Client(1).Publish("town", line);
    // Sent last, so once it has arrived the three public lines before it have arrived as well.
    rig.Client(1).SendPrivate("u1", "B: hi");
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(0).privateLines.size() == 1; }));
    // Lines that come together are reported together, in order, and the channel keeps the newest.
    EXPECT_EQ(
        rig.Reports(0).LinesOn("town"),
        (std::vector<Line>{{"town", "u2", "B: one"}, {"town", "u2", "B: two"}, {"town", "u2", "B: three"}}));
    ChatChannel* town = nullptr;
    ASSERT_TRUE(rig.Client(0).TryGetChannel("town", town));
    // With a limit of 2, the third line pushes out "B: one", and the senders are trimmed in step
    // with the lines.
    EXPECT_EQ(town->Lines(), (std::vector<std::string>{"B: two", "B: three"}));
    EXPECT_EQ(town->Senders(), (std::vector<std::string>{"u2", "u2"}));
    // A private channel is made on first use and can be dropped locally.
    EXPECT_EQ(rig.Client(0).PrivateChannels().count("u1:u2"), 1u);
    rig.Client(0).PrivateChannels().erase("u1:u2");
    ChatChannel* gone = nullptr;
    EXPECT_FALSE(rig.Client(0).TryGetChannel("u1:u2", gone));
    rig.Client(1).SendPrivate("u1", "B: still there?");
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(0).privateLines.size() == 2; }));
    ASSERT_TRUE(rig.Client(0).TryGetChannel("u1:u2", gone));
    // "B: hi" does not come back: the service stores no lines, so the channel is rebuilt from the
    // new one alone.
    EXPECT_EQ(gone->Lines(), std::vector<std::string>{"B: still there?"});
}

TEST(ChatServiceTest, ASecondConnectionWithTheSameUserIdReplacesTheFirst) {
    QuietLog quiet;
    ChatRig rig(3);
    ASSERT_TRUE(rig.Connect(0, "ann"));
    ASSERT_TRUE(rig.Connect(2, "bob"));
    rig.Client(2).AddFriends({"ann"});
    // This one report is the server's direct answer to AddFriends, and the baseline for the count
    // checked at the end.
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(2).presence.size() == 1; }));
    ASSERT_TRUE(rig.Connect(1, "ann"));
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(0).disconnected == 1; }));
    EXPECT_FALSE(rig.Client(0).CanChat());
    EXPECT_TRUE(rig.Reports(0).HasDebug(ChatDebugLevel::Error, "replaced by a newer connection"));
    // The friend saw no disconnection: the user is still there, on the new connection.
    rig.Client(2).SendPrivate("ann", "B: which one?");
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(1).privateLines.size() == 1; }));
    // Still only the answer to AddFriends. The server found the old connection online without a
    // message, detached it without an offline report and had no change to announce for the new
    // one.
    EXPECT_EQ(rig.Reports(2).presence.size(), 1u);
    EXPECT_TRUE(rig.Reports(0).privateLines.empty());
}

TEST(ChatServiceTest, AUserIdWithoutItsCredentialIsRefusedAndTheRealPlayerKeepsIt) {
    QuietLog quiet;
    ChatRig rig(3);
    ASSERT_TRUE(rig.Connect(0, "ann"));
    ASSERT_TRUE(rig.Connect(2, "bob"));
    rig.Client(2).AddFriends({"ann"});
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(2).presence.size() == 1; }));
    struct Case {
        const char* what;
        std::string token;
    };
    // One signature digit changed, whatever it was.
    std::string altered = ChatRig::Token("ann");
    // A fixed replacement could match the digit already there and leave the token valid. Turning
    // '0' into '1' and anything else into '0' changes it in every case.
    altered[20] = altered[20] == '0' ? '1' : '0';
    // Each token breaks a different rule. Mallory's, for instance, is properly issued but for
    // another user, and the expired one is right except that its time ran out a second ago.
    const std::vector<Case> cases = {
        {"none", ""},
        {"another user's", ChatRig::Token("mallory")},
        {"signed with another secret", IssueServiceToken("not-the-secret", "ann", UnixSeconds() + 3600)},
        {"expired", IssueServiceToken(ChatRig::kSecret, "ann", UnixSeconds() - 1)},
        {"altered", altered},
        {"malformed", "12.zz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Client 1 is used for all the cases and its count keeps growing, so each round waits for
        // one more than before.
        const int lost = rig.Reports(1).disconnected;
        // Connect succeeds even though the service will refuse: it only starts the attempt, and
        // the refusal arrives later as a disconnection.
        ASSERT_TRUE(rig.Client(1).Connect(ChatRig::kAppId, ChatRig::kVersion, "ann", c.token));
        ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(1).disconnected > lost; }));
        EXPECT_FALSE(rig.Client(1).CanChat());
        EXPECT_EQ(rig.Client(1).RefusalCode(), ChatErrorCode::InvalidCredential);
    }
    // The real player was never thrown off, its friend saw no change, and its lines still reach it.
    EXPECT_TRUE(rig.Client(0).CanChat());
    EXPECT_EQ(rig.Reports(0).disconnected, 0);
    rig.Client(2).SendPrivate("ann", "B: still you?");
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(0).privateLines.size() == 1; }));
    // The client names a private channel with its own id first and the other party's second.
    EXPECT_EQ(rig.Reports(0).privateLines[0], (Line{"ann:bob", "bob", "B: still you?"}));
    EXPECT_TRUE(rig.Reports(1).privateLines.empty());
    EXPECT_EQ(rig.Reports(2).presence.size(), 1u);
}

TEST(ChatServiceTest, SilentConnectionsFromOneAddressDoNotLockOthersOut) {
    QuietLog quiet;
    // Four connections per address and five seconds to say hello, small enough to fill an address
    // and wait out the deadline.
    ChatRig rig(2, ChatServer::Options{.helloSeconds = 5, .connectionsPerAddress = 4});
    std::vector<std::unique_ptr<platform::net::ClientTransport>> silent;
    for (int i = 0; i < 4000; ++i)
        silent.push_back(rig.Network().Connect(ChatRig::kAddress, "10.0.0.66"));
    rig.Step();
    // Of the 4000 connections four got a slot. The other 3996 were refused before a Peer was made,
    // so they do not show in the count.
    EXPECT_EQ(rig.Server()->PeerCount(), 4u);
    // Another address is served at once.
    ASSERT_TRUE(rig.Connect(0));
    // The clients' own address filled with silent connections: they go when their time is up.
    for (int i = 0; i < 4; ++i)
        silent.push_back(rig.Network().Connect(ChatRig::kAddress));
    // Client 0 already holds one of this address's four slots, so three of the new connections fit
    // and the fourth is refused. The address is now full.
    rig.Step();
    ASSERT_TRUE(rig.Client(1).Connect(ChatRig::kAppId, ChatRig::kVersion, "u2", ChatRig::Token("u2")));
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(1).disconnected == 1; }));
    EXPECT_TRUE(rig.Reports(1).HasDebug(ChatDebugLevel::Error, "too many connections from one address"));
    // Six seconds of steps, enough to pass the five-second deadline. Client 0 has said hello and
    // is the one peer left.
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Server()->PeerCount() == 1; }, 6 * 60));
    // Works only if closing the silent peers gave their address slots back.
    ASSERT_TRUE(rig.Connect(1));
    EXPECT_TRUE(rig.Client(0).CanChat());
}

TEST(ChatServiceTest, SilentPeersOverEnetAreDroppedAtTheirDeadline) {
    QuietLog quiet;
    constexpr int kSlots = 32;
    auto transport = platform::net::EnetServerTransport::Listen("127.0.0.1", 0, kSlots);
    ASSERT_TRUE(transport);
    const std::string address = "127.0.0.1:" + std::to_string(transport->Port());
    // The server's clock reads this variable, so its deadlines stand still until the test moves
    // it. It is declared before the server, which holds a reference to it through the lambda.
    double now = 0;
    // Every peer here comes from one address: only the deadline can free the slots.
    ChatServer server(*transport, {.tokenSecret = ChatRig::kSecret,
                                   .helloSeconds = 5,
                                   .connectionsPerAddress = 100,
                                   .clock = [&] { return now; }});
    // The rig is given an address, so its client connects to the server above over ENet.
    ChatRig rig(1, address);
    // The silent peers answer their transport's keep-alives all along, as a live attacker's do.
    auto factory = platform::net::EnetClientFactory();
    std::vector<std::unique_ptr<platform::net::ClientTransport>> silent;
    for (int i = 0; i < kSlots; ++i)
        silent.push_back(factory(address));
    // Runs both ends for at most 20 seconds of real time, because the traffic crosses real sockets
    // even though the hello deadline follows `now`.
    auto serveUntil = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        platform::net::TransportEvent e;
        while (!done() && std::chrono::steady_clock::now() < end) {
            transport->Wait(1);
            server.Service();
            rig.Step();
            for (auto& link : silent) {
                // The events themselves are thrown away; polling is what keeps each link alive.
                // Links left unpolled could time out in the transport, and the slots would come
                // free without the server's deadline.
                while (link->Poll(e)) {
                }
                link->Flush();
            }
        }
        return done();
    };
    // All 32 slots have to be taken while the clock still reads 0, which gives each silent peer
    // the deadline 5.
    ASSERT_TRUE(serveUntil([&] { return server.PeerCount() == kSlots; }));
    // Lands exactly on the deadline, which already counts as late.
    now += 5;
    ASSERT_TRUE(rig.Client(0).Connect(ChatRig::kAppId, ChatRig::kVersion, "u1", ChatRig::Token("u1")));
    ASSERT_TRUE(serveUntil([&] { return rig.Client(0).CanChat(); }));
    // Only the client remains, so each silent peer was dropped and not just enough of them to let
    // it in.
    EXPECT_EQ(server.PeerCount(), 1u);
}

TEST(ChatServiceTest, OneSendersFloodIsRefusedWithAReasonAndLogsAFewLines) {
    QuietLog quiet;
    // Listens on the same router the server's warnings go through, so the test can count them.
    LogCapture log(&quiet.router);
    // Five lines at once, then one per second; the warning limits stay at their defaults of 20 per
    // 10 seconds.
    ChatRig rig(2, ChatServer::Options{.lineBurst = 5, .secondsPerLine = 1});
    ASSERT_TRUE(rig.ConnectAll());
    rig.Client(0).Subscribe({"town"});
    rig.Client(1).Subscribe({"town"});
    ASSERT_TRUE(rig.StepUntil(
        [&] { return rig.Reports(0).subscribed.size() == 1 && rig.Reports(1).subscribed.size() == 1; }));
    for (int i = 0; i < 5000; ++i)
        rig.Client(1).Publish("town", "B: " + std::to_string(i));
    rig.Client(1).SendPrivate("u1", "B: and privately");
    // Two steps are a small fraction of a second, too little for the allowance to earn another
    // line.
    rig.Step();
    rig.Step();
    // The burst went through; the rest was refused back to the sender with the reason.
    ASSERT_EQ(rig.Reports(0).publicLines.size(), 5u);
    EXPECT_EQ(rig.Reports(0).publicLines.back().line, "B: 4");
    // Private lines draw on the same allowance as public ones, and the flood had used it up.
    EXPECT_TRUE(rig.Reports(0).privateLines.empty());
    size_t refused = 0;
    for (const auto& [level, text] : rig.Reports(1).debug)
        refused += text.find("more lines than the service takes from one sender") != std::string::npos;
    // 5000 public lines and one private make 5001; five passed, which leaves 4996 refusals, each
    // answered.
    EXPECT_EQ(refused, 4996u);
    EXPECT_EQ(
        log.Count("Chat service: refused publish from peer 2: more lines than the service takes from one "
                  "sender; wait a moment"),
        20);
    // Of the 4996 refusals 20 were logged, so 4976 were held. This total is not reset when the
    // held count is reported.
    EXPECT_EQ(rig.Server()->GetStats().warningsHeld, 4976u);
    // A second later the sender may say one more line; the held refusals are counted in one line.
    for (int i = 0; i < 60; ++i)
        rig.Step();
    // Sixty steps make one second, which earns back exactly the one line sent here.
    rig.Client(1).Publish("town", "B: later");
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(0).publicLines.size() == 6; }));
    // Ten more seconds carry the server past the warning window, and it reports the held count
    // although the sender causes no new refusal.
    for (int i = 0; i < 10 * 60; ++i)
        rig.Step();
    EXPECT_TRUE(log.AnyContains("Chat service: 4976 more refusals from peer 2 not logged one by one"));
}

TEST(ChatServiceTest, PrivateChannelsKeepTheirBoundAndTheLiveConversationsStay) {
    QuietLog quiet;
    ChatRig rig(3);
    ASSERT_TRUE(rig.ConnectAll());
    rig.Client(0).SetPrivateChannelLimit(3);
    rig.Client(1).SendPrivate("u1", "B: first");
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(0).privateLines.size() == 1; }));
    rig.Client(2).SendPrivate("u1", "C: second");
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(0).privateLines.size() == 2; }));
    // Nobody is connected as u4, but the service sends the line back to its sender, so it is
    // reported here and opens a conversation all the same.
    rig.Client(0).SendPrivate("u4", "A: to someone away");
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(0).privateLines.size() == 3; }));
    // Makes u1:u2 the most recently used. Without this line it would be the oldest and the one to
    // go.
    rig.Client(1).SendPrivate("u1", "B: still here");
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(0).privateLines.size() == 4; }));
    // A fourth conversation pushes out the one quiet longest.
    rig.Client(0).SendPrivate("u5", "A: hello?");
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(0).privateLines.size() == 5; }));
    std::vector<std::string> kept;
    for (const auto& [name, channel] : rig.Client(0).PrivateChannels())
        kept.push_back(name);
    // The order of last use was u3, u4, u2, so the conversation with u3 made room for u5.
    EXPECT_EQ(kept, (std::vector<std::string>{"u1:u2", "u1:u4", "u1:u5"}));
    ChatChannel* channel = nullptr;
    ASSERT_TRUE(rig.Client(0).TryGetChannel("u1:u2", channel));
    // The first line is still there, so this channel was kept all along and not dropped and made
    // again.
    EXPECT_EQ(channel->Lines(), (std::vector<std::string>{"B: first", "B: still here"}));
}

TEST(ChatServiceTest, ApplicationsAndVersionsAreKeptApart) {
    struct Case {
        const char* app;
        const char* version;
        bool shares;
    };
    // One case shares both values, one differs only in the application and one only in the
    // version, so each half of the server's key is tested by itself.
    for (const Case& c : {Case{ChatRig::kAppId, ChatRig::kVersion, true},
                          Case{"other-app", ChatRig::kVersion, false}, Case{ChatRig::kAppId, "2.0", false}}) {
        SCOPED_TRACE(std::string(c.app) + " " + c.version);
        ChatRig rig(2);
        ASSERT_TRUE(rig.Connect(0));
        ASSERT_TRUE(rig.Client(1).Connect(c.app, c.version, "u2", ChatRig::Token("u2")));
        ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(1).CanChat(); }));
        rig.Client(0).Subscribe({"town"});
        rig.Client(1).Subscribe({"town"});
        rig.Client(1).AddFriends({"u1"});
        // Client 1 asked to subscribe before it asked about its friend, so the presence report
        // also means its subscription is done. One report comes in every case: online when shared,
        // offline when not.
        ASSERT_TRUE(rig.StepUntil(
            [&] { return rig.Reports(0).subscribed.size() == 1 && rig.Reports(1).presence.size() == 1; }));
        EXPECT_EQ(rig.Reports(1).StatusOf("u1"), c.shares ? ChatUserStatus::Online : ChatUserStatus::Offline);
        rig.Client(0).Publish("town", "A: anyone?");
        rig.Client(0).SendPrivate("u2", "A: you?");
        // Client 0 waits for its own copy of the private line, which shows that the server has
        // handled both of its messages.
        ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(0).privateLines.size() == 1; }));
        // Sent after those messages, so when client 1 sees its own marker, anything meant for it
        // has already come and the counts below are final.
        rig.Client(1).Publish("town", "B: marker");
        ASSERT_TRUE(rig.StepUntil([&] {
            auto lines = rig.Reports(1).LinesOn("town");
            return !lines.empty() && lines.back().line == "B: marker";
        }));
        // Both lines when the two share an application and version, otherwise just client 1's own
        // marker.
        EXPECT_EQ(rig.Reports(1).LinesOn("town").size(), c.shares ? 2u : 1u);
        EXPECT_EQ(rig.Reports(1).privateLines.size(), c.shares ? 1u : 0u);
    }
}

TEST(ChatServiceTest, ClientsReconnectAfterTheServiceRestarts) {
    QuietLog quiet;
    ChatRig rig(2);
    ASSERT_TRUE(rig.ConnectAll());
    // The new server starts without peers or subscriptions, so the clients have to connect and
    // subscribe again by themselves.
    rig.RestartServer();
    ASSERT_TRUE(
        rig.StepUntil([&] { return rig.Reports(0).disconnected == 1 && rig.Reports(1).disconnected == 1; }));
    EXPECT_EQ(rig.Client(0).State(), ChatState::Disconnected);
    EXPECT_EQ(rig.Reports(0).states.back(), ChatState::Disconnected);
    EXPECT_TRUE(rig.Reports(0).HasDebug(ChatDebugLevel::Warning, "lost"));
    // A request made while disconnected is turned down at once with false, not kept for the next
    // connection.
    EXPECT_FALSE(rig.Client(0).Subscribe({"town"}));

    ASSERT_TRUE(rig.ConnectAll());
    rig.Client(0).Subscribe({"town"});
    rig.Client(1).Subscribe({"town"});
    ASSERT_TRUE(rig.StepUntil(
        [&] { return rig.Reports(0).subscribed.size() == 1 && rig.Reports(1).subscribed.size() == 1; }));
    rig.Client(0).Publish("town", "A: back");
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(1).publicLines.size() == 1; }));
    EXPECT_EQ(rig.Reports(1).publicLines[0], (Line{"town", "u1", "A: back"}));
}

TEST(ChatServiceTest, AServiceThatIsNotThereIsReportedAsADisconnection) {
    QuietLog quiet;
    // A listener may drop the client from its disconnection report.
    struct Dropper : ChatListener {
        std::unique_ptr<ChatClient> client;
        int disconnected = 0;
        // Destroys the client from within its own Service call, so the client must not touch its
        // members after making this report.
        void OnDisconnected() override {
            ++disconnected;
            client.reset();
        }
    } dropper;
    platform::net::LocalNetwork empty;
    dropper.client = std::make_unique<ChatClient>(dropper);
    dropper.client->SetConnection(empty.Factory(), "local:nowhere");
    // Starting the attempt succeeds even with nobody listening at the address; the failure comes
    // later through OnDisconnected.
    ASSERT_TRUE(dropper.client->Connect("app", "1.0", "u1", ""));
    // The condition is checked on every round because Service may have reset the client.
    for (int i = 0; i < 5 && dropper.client; ++i)
        dropper.client->Service();
    EXPECT_EQ(dropper.disconnected, 1);
    EXPECT_EQ(dropper.client, nullptr);
}

TEST(ChatServiceTest, LinesSurviveLossAndDelayInOrderPerSender) {
    QuietLog quiet;
    // One packet in twenty is lost and delays vary around 150 milliseconds, which leads to
    // reordering. The fixed seed makes each run the same.
    platform::net::LinkConditions conditions{.loss = 0.05, .delay = 0.150, .jitter = 0.050, .seed = 11};
    // Faster than people type: the service's rate limit is lifted.
    ChatRig rig(3, ChatServer::Options{.lineBurst = 1000}, &conditions);
    ASSERT_TRUE(rig.ConnectAll());
    // A channel name outside ASCII, so the names are carried through the lossy link as well.
    for (int i = 0; i < 3; ++i)
        rig.Client(i).Subscribe({"大廳"});
    ASSERT_TRUE(rig.StepUntil([&] {
        return rig.Reports(0).subscribed.size() == 1 && rig.Reports(1).subscribed.size() == 1 &&
               rig.Reports(2).subscribed.size() == 1;
    }));
    constexpr int kLines = 40;
    for (int n = 0; n < kLines; ++n) {
        for (int i = 0; i < 3; ++i)
            rig.Client(i).Publish("大廳", "P" + std::to_string(i + 1) + ": " + std::to_string(n));
        rig.Client(0).SendPrivate("u3", "P1: private " + std::to_string(n));
        // One step per round spreads the sending over time, so that many packets are under way
        // together and can overtake each other.
        rig.Step();
    }
    ASSERT_TRUE(rig.StepUntil(
        [&] {
            // Each client should get 3 * 40 = 120 public lines, its own among them. The 40 private
            // lines are awaited at both ends, since the sender gets them back.
            for (int i = 0; i < 3; ++i)
                if (rig.Reports(i).publicLines.size() < 3 * kLines) return false;
            return rig.Reports(2).privateLines.size() == kLines &&
                   rig.Reports(0).privateLines.size() == kLines;
        },
        20000));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The wait accepted 120 or more; the exact count also rules out duplicates.
        ASSERT_EQ(rig.Reports(i).publicLines.size(), 3u * kLines);
        // The next number expected from each sender, starting at 0. Order is checked within one
        // sender only, because lines of different senders may interleave freely.
        std::map<std::string, int> next;
        for (const auto& line : rig.Reports(i).publicLines) {
            int& n = next[line.sender];
            // Sender "u2" with 7 lines seen so far must now say "P2: 7".
            std::string want = "P" + line.sender.substr(1) + ": " + std::to_string(n);
            EXPECT_EQ(line.line, want);
            ++n;
        }
        for (const auto& [sender, n] : next)
            EXPECT_EQ(n, kLines) << sender;
    }
    for (int n = 0; n < kLines; ++n)
        EXPECT_EQ(rig.Reports(2).privateLines[n], (Line{"u3:u1", "u1", "P1: private " + std::to_string(n)}));
    // Makes sure the link really misbehaved; on a clean run the order checks above would show
    // nothing.
    EXPECT_GT(rig.Simulated()->GetStats().lost, 0u);
    EXPECT_GT(rig.Simulated()->GetStats().reordered, 0u);
}

// A raw peer of the service, speaking the wire form directly.
struct RawPeer {
    std::unique_ptr<platform::net::ClientTransport> link;
    std::vector<Json> received;
    bool closed = false;

    void Send(const Json& m) {
        std::vector<uint8_t> bytes;
        platform::net::Encode(m, bytes);
        link->Send(bytes, platform::net::Delivery::Reliable);
    }
    void SendBytes(std::vector<uint8_t> bytes) { link->Send(bytes, platform::net::Delivery::Reliable); }
    // Takes in all that has arrived. `closed` stays true once set, and messages that cannot be
    // decoded are left out of `received`.
    void Drain() {
        platform::net::TransportEvent e;
        while (link->Poll(e)) {
            if (e.kind == platform::net::TransportEvent::Kind::Disconnected) closed = true;
            if (e.kind != platform::net::TransportEvent::Kind::Received) continue;
            auto m = platform::net::Decode(e.data);
            if (m) received.push_back(*m);
        }
    }
    size_t Count(const std::string& op) const {
        size_t n = 0;
        for (const auto& m : received)
            n += m["op"] == op;
        return n;
    }
};

// Builds a hello with a token that matches its user. All of these share application "a" and
// version "1" and so one realm, and a bad user id is the only thing that can get one refused.
Json Hello(const std::string& user) {
    return Json{{"op", "hello"},    {"app", "a"},   {"ver", "1"},
                {"region", "asia"}, {"user", user}, {"token", ChatRig::Token(user)}};
}

TEST(ChatServiceTest, TheServiceDropsWhatItCannotAcceptAndKeepsServing) {
    QuietLog quiet;
    platform::net::LocalNetwork network;
    auto listener = network.Listen("local:chat");
    ChatServer server(*listener, {.tokenSecret = ChatRig::kSecret});
    auto connect = [&] {
        RawPeer peer;
        peer.link = network.Connect("local:chat");
        return peer;
    };

    // Connections that cannot be accepted are refused and closed.
    for (const Json& hello :
         {Json{{"op", "hello"}, {"app", ""}, {"ver", "1"}, {"region", ""}, {"user", "x"}},
          Hello(std::string(kMaxIdBytes + 1, 'u')), Hello("bad\x01id"),
          Json{{"op", "hello"}, {"app", "a"}, {"ver", 1}, {"region", ""}, {"user", "x"}}}) {
        // A new connection for each hello, because a refused first hello closes the one it came
        // on.
        RawPeer peer = connect();
        peer.Send(hello);
        server.Service();
        peer.Drain();
        EXPECT_EQ(peer.Count("refused"), 1u) << hello.dump();
        EXPECT_TRUE(peer.closed);
    }

    RawPeer bad = connect(), good = connect();
    bad.SendBytes({0xc1, 0x00, 0xff});  // not MessagePack
    // Neither this nor the bytes before it gets an answer, as the peer has not said hello. The
    // connection stays open, though, so the hello that follows is accepted.
    bad.Send(Json{{"op", "publish"}, {"channel", "c"}, {"msg", "before hello"}});
    bad.Send(Hello("bad"));
    good.Send(Hello("good"));
    good.Send(Json{{"op", "subscribe"}, {"channels", {"c"}}});
    bad.Send(Json{{"op", "subscribe"}, {"channels", {"c"}}});
    server.Service();
    // Each of these must draw exactly one error. The friends list with a number in it, for
    // example, is refused whole, and the publishes fail before they cost any of the line
    // allowance.
    const std::vector<Json> refused = {
        Json{{"op", "subscribe"}, {"channels", "c"}},
        Json{{"op", "subscribe"}, {"channels", std::vector<std::string>(kMaxChannelsPerRequest + 1, "c")}},
        Json{{"op", "subscribe"}, {"channels", {1, 2}}},
        Json{{"op", "publish"}, {"channel", "c"}, {"msg", std::string(kMaxMessageBytes + 1, 'x')}},
        Json{{"op", "publish"}, {"channel", "c"}, {"msg", "bell\x07"}},
        Json{{"op", "publish"}, {"channel", "elsewhere"}, {"msg", "not subscribed"}},
        Json{{"op", "private"}, {"to", ""}, {"msg", "x"}},
        Json{{"op", "private"}, {"to", "good"}},
        Json{{"op", "status"}, {"status", 7}},
        Json{{"op", "status"}, {"status", "2"}},
        Json{{"op", "status"}, {"status", 2}, {"msg", std::string(kMaxStatusMessageBytes + 1, 'x')}},
        Json{{"op", "friends"}, {"users", {"good", 3}}},
        Json{{"op", "hello"}, {"app", "a"}, {"ver", "1"}, {"region", ""}, {"user", "again"}},
        Json{{"op", "teleport"}},
    };
    for (const Json& m : refused)
        bad.Send(m);
    server.Service();
    bad.Drain();
    // The two refusals before the hello are not in this count, since a peer that is not ready gets
    // no error.
    EXPECT_EQ(bad.Count("error"), refused.size());
    EXPECT_FALSE(bad.closed);

    // Names the service does not take are refused one by one; so is a subscription past the cap.
    std::vector<std::string> names = {"ok", "has:colon", std::string(kMaxChannelsPerRequest + 15, 'n'),
                                      std::string("\xff\xfe", 2)};
    bad.Send(Json{{"op", "subscribe"}, {"channels", names}});
    // Three requests of 40 names, ch0 to ch119, because one request may carry only a limited
    // number. Together they run past the subscription cap.
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<std::string> many;
        for (int i = 0; i < 40; ++i)
            many.push_back("ch" + std::to_string(batch * 40 + i));
        bad.Send(Json{{"op", "subscribe"}, {"channels", many}});
    }
    server.Service();
    // The replies looked at earlier are cleared, so `reports` holds only the answers to the four
    // requests above.
    bad.received.clear();
    bad.Drain();
    std::vector<Json> reports;
    for (const auto& m : bad.received)
        if (m["op"] == "subscribed") reports.push_back(m);
    ASSERT_EQ(reports.size(), 4u);
    // Only "ok" passes, and the three bad names do not take it down with them. The colon is what
    // the client puts between the ids of a private channel.
    EXPECT_EQ(reports[0]["results"], Json::array({true, false, false, false}));
    size_t accepted = 0;
    // Starts at 1 to leave out the mixed list, whose one accepted name is added separately below.
    for (size_t r = 1; r < reports.size(); ++r)
        for (const auto& ok : reports[r]["results"])
            accepted += ok.get<bool>();
    EXPECT_EQ(accepted + 2, kMaxSubscriptions);  // "c" and "ok" came first

    // The service still relays for both.
    bad.Send(Json{{"op", "publish"}, {"channel", "c"}, {"msg", "fine"}});
    server.Service();
    good.Drain();
    EXPECT_EQ(good.Count("line"), 1u);
    // The four refused hellos and the listed messages are the least that must be counted; refused
    // channel names add to the same number.
    EXPECT_GE(server.GetStats().refused, refused.size() + 4);
}

TEST(ChatServiceTest, TheClientDropsWhatTheServiceShouldNotHaveSent) {
    QuietLog quiet;
    platform::net::LocalNetwork network;
    auto listener = network.Listen("local:chat");
    ChatReports reports;
    ChatClient client(reports);
    client.SetConnection(network.Factory(), "local:chat");
    ASSERT_TRUE(client.Connect("a", "1", "me", ""));
    platform::net::PeerId peer = 0;
    // Captures `peer` by reference, so it uses the id learnt from the Connected event further
    // down.
    auto send = [&](const Json& m) {
        std::vector<uint8_t> bytes;
        platform::net::Encode(m, bytes);
        listener->Send(peer, bytes, platform::net::Delivery::Reliable);
    };
    // No ChatServer runs here. The test reads the listener itself and plays the service, which
    // lets it send what the real one would not.
    client.Service();
    platform::net::TransportEvent e;
    while (listener->Poll(e))
        if (e.kind == platform::net::TransportEvent::Kind::Connected) peer = e.peer;
    // Brings the client to the point where it can chat and is subscribed to "town", so the
    // messages below are judged on their own faults.
    send(Json{{"op", "welcome"}, {"user", "me"}});
    send(Json{{"op", "subscribed"}, {"channels", {"town"}}, {"results", {true}}});
    client.Service();
    ASSERT_TRUE(client.CanChat());

    const std::vector<Json> bad = {
        Json{{"op", "line"}, {"channel", "elsewhere"}, {"sender", "x"}, {"msg", "not subscribed"}},
        Json{
            {"op", "line"}, {"channel", "town"}, {"sender", std::string(kMaxIdBytes + 1, 's')}, {"msg", "m"}},
        Json{{"op", "line"}, {"channel", "town"}, {"sender", "x"}, {"msg", 5}},
        Json{{"op", "line"},
             {"channel", "town"},
             {"sender", "x"},
             {"msg", std::string(kMaxMessageBytes + 1, 'm')}},
        Json{{"op", "private"}, {"sender", "x"}, {"to", "someone-else"}, {"msg", "m"}},
        Json{{"op", "private"}, {"sender", "x"}, {"msg", "m"}},
        Json{{"op", "status"}, {"user", "x"}, {"status", 9}},
        Json{{"op", "status"}, {"user", "x"}, {"status", 2}, {"msg", 1}},
        Json{{"op", "subscribed"}, {"channels", {"a", "b"}}, {"results", {true}}},
        Json{{"op", "subscribed"}, {"channels", {"a:b"}}, {"results", {true}}},
        Json{{"op", "unsubscribed"}, {"channels", "town"}},
        Json{{"op", "mystery"}},
    };
    for (const Json& m : bad)
        send(m);
    listener->Send(peer, std::vector<uint8_t>{0x92, 0x01},
                   platform::net::Delivery::Reliable);  // a list, no "op"
    // Comes after all the bad messages, so its arrival shows that none of them stopped the client.
    send(Json{{"op", "line"}, {"channel", "town"}, {"sender", "x"}, {"msg", "X: fine"}});
    client.Service();

    size_t warnings = 0;
    for (const auto& [level, text] : reports.debug)
        warnings += level == ChatDebugLevel::Warning && text.find("dropped") != std::string::npos;
    // Every bad message but the refused name (a result, not a drop), and the list without "op".
    EXPECT_EQ(warnings, bad.size());
    EXPECT_EQ(reports.publicLines, (std::vector<Line>{{"town", "x", "X: fine"}}));
    EXPECT_TRUE(reports.privateLines.empty());
    EXPECT_TRUE(reports.presence.empty());
    ASSERT_EQ(reports.subscribed.size(), 2u);
    // The service claimed success for "a:b", but the client checks the name itself and reports it
    // as not subscribed.
    EXPECT_EQ(reports.subscribed[1], (std::vector<std::pair<std::string, bool>>{{"a:b", false}}));
    // Still just "town": "a:b" was not added, and the malformed "unsubscribed" did not remove it.
    EXPECT_EQ(client.PublicChannels().size(), 1u);
    EXPECT_TRUE(client.CanChat());
}

}  // namespace
