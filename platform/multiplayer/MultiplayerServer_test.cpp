/*
 * Drives a MultiplayerServer over a LocalNetwork with hand-made messages and checks its replies,
 * its counters and its log. RawPeer encodes a message and queues it on its link; the service
 * handles it in the next Service() call, after which Received() hands over the answers. So the
 * tests go send, Service, read, and often read once beforehand to throw away the answers to the
 * joins. Peer ids in the expected log lines follow the order of connecting, and actor numbers the
 * order of entering the room, so both orders matter. Where time plays a part, the test puts its
 * own clock into the options and moves it by hand.
 */
#include "platform/multiplayer/MultiplayerServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/ServiceToken.h"
#include "platform/multiplayer/LocalNetwork.h"
#include "platform/testing/TestEngine.h"

namespace platform::net {
namespace {

// A peer that speaks raw bytes to the service.
class RawPeer {
public:
    // Connects at once, so the order of declaration gives the peer ids: the first RawPeer of a
    // test is peer 1. `from` is the network address the service counts the peer under.
    explicit RawPeer(LocalNetwork& network, const std::string& from = LocalNetwork::kLocalPeer)
        : link_(network.Connect("local:relay", from)) {}
    // Drains the link: messages are decoded and kept in received_, and a disconnect sets closed_
    // for good. Messages taken in here are not lost, so a test may ask Closed() first and still
    // read the last answer afterwards.
    bool Closed() {
        TransportEvent e;
        while (link_->Poll(e))
            if (e.kind == TransportEvent::Kind::Received)
                received_.push_back(*Decode(e.data));
            else if (e.kind == TransportEvent::Kind::Disconnected)
                closed_ = true;
        return closed_;
    }
    void Bytes(std::vector<uint8_t> bytes) { link_->Send(bytes, Delivery::Reliable); }
    void Disconnect() { link_->Disconnect(); }
    void Message(const Json& m) {
        std::vector<uint8_t> bytes;
        Encode(m, bytes);
        Bytes(bytes);
    }
    // Closed() is called for its draining, not for its result. The exchange leaves an empty list
    // behind, so a call returns just what came since the one before, which is what lets the tests
    // count replies.
    std::vector<Json> Received() {
        Closed();
        return std::exchange(received_, {});
    }

private:
    std::unique_ptr<ClientTransport> link_;
    std::vector<Json> received_;
    bool closed_ = false;
};

TEST(MultiplayerServerTest, MalformedMessagesAreRefusedAndLoggedAndTheServiceGoesOn) {
    platform::testing::TestEngine engine;
    LocalNetwork network;
    auto listener = network.Listen("local:relay");
    MultiplayerServer server(*listener);
    RawPeer peer(network);

    // 5000 one-element arrays around a nil make 5001 bytes, far below the size limit, so it is the
    // depth limit of 16 that has to stop this one.
    std::vector<uint8_t> deep;
    for (int i = 0; i < 5000; ++i)
        deep.push_back(0x91);  // an array holding an array …
    deep.push_back(0xc0);
    const std::vector<std::vector<uint8_t>> garbage = {
        {},                              // empty
        {0xc1},                          // a byte MessagePack never uses
        {0x92, 0x01},                    // an array cut short
        {0xdd, 0xff, 0xff, 0xff, 0xff},  // an array claiming four billion elements
        {0xdb, 0x7f, 0xff, 0xff, 0xff},  // a text claiming two gigabytes
        {0x2a},                          // a bare number
        {0x81, 0xa2, 'o', 'p', 0x05},    // "op" that is not a text
        deep,
        std::vector<uint8_t>(kMaxMessageBytes + 1, 0x90),
    };
    for (const auto& bytes : garbage)
        peer.Bytes(bytes);
    peer.Message({{"op", "create"}, {"room", "R"}});  // before hello
    peer.Message({{"op", "hello"}, {"app", "a"}, {"ver", "1"}, {"region", 0}, {"user", ""}, {"nick", "n"}});
    // The hello went through, so these are refused for their own contents: a room name that is a
    // number, a player limit of -1, lobby type 7 and an operation that does not exist.
    peer.Message({{"op", "create"}, {"room", 5}});
    peer.Message({{"op", "create"}, {"room", "R"}, {"props", Json::object()}, {"opts", {{"max", -1}}}});
    peer.Message({{"op", "joinLobby"}, {"lobby", {{"name", "L"}, {"type", 7}}}});
    peer.Message({{"op", "teleport"}});
    peer.Message({{"op", "rpc"}, {"view", 1}, {"method", "x"}, {"args", Json::array()}});  // in no room
    server.Service();
    // Nine garbage messages and six of the seven after them; only the hello is accepted. The sum
    // of 15 is below the default of 20 warnings per window, so no refusal is held back from the
    // log.
    EXPECT_EQ(server.GetStats().refused, garbage.size() + 6);
    EXPECT_TRUE(
        engine.Log().AnyContains("refused a message from peer 1: undecodable: nested deeper than 16 levels"));
    EXPECT_TRUE(engine.Log().AnyContains("refused a message from peer 1: a message of 65537 bytes"));
    EXPECT_TRUE(engine.Log().AnyContains("refused create from peer 1: the peer has not said hello"));
    EXPECT_TRUE(engine.Log().AnyContains("refused joinLobby from peer 1: unknown lobby type 7"));

    // The same peer is still served.
    peer.Received();
    peer.Message(
        {{"op", "create"}, {"room", "R"}, {"props", Json::object()}, {"opts", ToJson(RoomOptions{})}});
    server.Service();
    auto replies = peer.Received();
    // Exactly one reply, and one room in the service: none of the refused creates made a room or
    // left the peer unable to make one.
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]["op"], "joined");
    EXPECT_EQ(server.RoomCount(), 1u);
}

TEST(MultiplayerServerTest, StreamsOfViewsTheSenderDoesNotOwnAreDropped) {
    platform::testing::TestEngine engine;
    LocalNetwork network;
    auto listener = network.Listen("local:relay");
    MultiplayerServer server(*listener);
    RawPeer a(network), b(network);
    // One Service() per peer, so a enters first as actor 1 and master, and b follows as actor 2.
    for (RawPeer* p : {&a, &b}) {
        p->Message({{"op", "hello"}, {"app", "a"}, {"ver", "1"}, {"region", 0}, {"user", ""}, {"nick", "n"}});
        p->Message({{"op", "joinOrCreate"},
                    {"room", "R"},
                    {"props", Json::object()},
                    {"opts", ToJson(RoomOptions{})}});
        server.Service();
    }
    a.Received();
    b.Received();
    // b is actor 2 and not the master: only views 2001 … 2999 are its own.
    b.Message({{"op", "stream"},
               {"views", Json::array({Json::array({2001, {1}}), Json::array({1001, {2}}),
                                      Json::array({5, {3}}), Json::array({-1, {4}})})}});
    server.Service();
    auto got = a.Received();
    // The message is filtered view by view and not refused as a whole: of four entries 2001 gets
    // through, while 1001, which is in actor 1's range, and 5 and -1, which are outside b's, are
    // taken out.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["views"], Json::array({Json::array({2001, {1}})}));
    EXPECT_TRUE(engine.Log().AnyContains("view 1001 is not the sender's"));
    EXPECT_TRUE(engine.Log().AnyContains("view 5 is not the sender's"));
}

// A peer without a user id: it needs no credential.
Json Hello(const std::string& nick) {
    return {{"op", "hello"}, {"app", "a"}, {"ver", "1"}, {"region", 0}, {"user", ""}, {"nick", nick}};
}

// `props` are the joining player's own properties and travel at the top of the message;
// `roomProps` travel inside the room options.
Json JoinOrCreate(const std::string& room, Json props = Json::object(), Json roomProps = Json::object()) {
    RoomOptions options;
    options.customRoomProperties = std::move(roomProps);
    return {{"op", "joinOrCreate"}, {"room", room}, {"props", std::move(props)}, {"opts", ToJson(options)}};
}

// `count` new keys of about `valueBytes` each, named from `prefix`.
Json NewKeys(const std::string& prefix, int count, size_t valueBytes) {
    // A key is the prefix and a number: "k" with a count of 100 gives k0 to k99. A second call
    // with the same prefix would therefore replace keys instead of adding new ones.
    Json set = Json::object();
    for (int i = 0; i < count; ++i)
        set[prefix + std::to_string(i)] = std::string(valueBytes, 'x');
    return set;
}

// Keeps the order of arrival, so an index into the result is the n-th message of that kind. Each
// message must have an "op", because the const operator[] needs the key to exist.
std::vector<Json> OfKind(const std::vector<Json>& messages, const std::string& op) {
    std::vector<Json> out;
    for (const Json& m : messages)
        if (m["op"] == op) out.push_back(m);
    return out;
}

// Raw peers, so that requests the client would never send reach the service as they are.
TEST(MultiplayerServerTest, OnlyTheRoomHostClosesAnotherMembersConnection) {
    platform::testing::TestEngine engine;
    LocalNetwork network;
    auto listener = network.Listen("local:relay");
    MultiplayerServer server(*listener);
    RawPeer master(network), member(network), other(network);
    // Served one by one so that the actor numbers are settled. Peer ids run the same way, which is
    // why the log line expected below names peer 2 for `member`.
    for (auto [peer, user] : {std::pair{&master, "m"}, {&member, "a"}, {&other, "b"}}) {
        peer->Message(Hello(user));
        peer->Message(JoinOrCreate("R"));
        server.Service();
    }
    for (RawPeer* p : {&master, &member, &other})
        p->Received();

    // Actors: master 1, member 2, other 3. Refused: a non-master asking, the master asking for itself,
    // an actor not in the room, a malformed request.
    member.Message({{"op", "close"}, {"actor", 3}});
    server.Service();
    EXPECT_EQ(OfKind(member.Received(), "denied").size(), 1u);
    for (const Json& request : {Json{{"op", "close"}, {"actor", 1}}, Json{{"op", "close"}, {"actor", 9}},
                                Json{{"op", "close"}, {"actor", "3"}}})
        master.Message(request);
    server.Service();
    // The third request names an actor that exists, but as the text "3". It has to be denied like
    // the others, and `other` must not have been closed by it.
    EXPECT_EQ(OfKind(master.Received(), "denied").size(), 3u);
    EXPECT_TRUE(OfKind(other.Received(), "closed").empty());
    EXPECT_TRUE(engine.Log().AnyContains("refused close from peer 2: only the master client closes connections"));

    master.Message({{"op", "close"}, {"actor", 3}});
    server.Service();
    const auto told = other.Received();
    ASSERT_EQ(OfKind(told, "closed").size(), 1u);
    EXPECT_EQ(OfKind(told, "closed")[0]["by"], 1);
    // The members who stay are told once that actor 3 is gone. Reading here also empties the
    // master's inbox, which the check for silence further down relies on.
    for (RawPeer* p : {&master, &member}) {
        const auto gone = OfKind(p->Received(), "gone");
        ASSERT_EQ(gone.size(), 1u);
        EXPECT_EQ(gone[0]["actor"], 3);
    }
    // What the closed peer still sends is not served, and the service forgets it.
    other.Message({{"op", "rpc"}, {"view", 1}, {"method", "x"}, {"args", Json::array()}});
    server.Service();
    server.Service();
    // If the closed peer's rpc were still relayed, it would show up here at the master. The peer
    // count is read after the second Service(), when the closed peer has left the table.
    EXPECT_TRUE(master.Received().empty());
    EXPECT_EQ(server.PeerCount(), 2u);
}

TEST(MultiplayerServerTest, PropertiesPastTheCapsAreDeniedToTheSenderAndTheRoomGoesOn) {
    // Player and room properties must obey the same caps, so the whole scenario runs once for
    // each, with a new service every time.
    for (const std::string op : {"playerProps", "roomProps"}) {
        SCOPED_TRACE(op);
        platform::testing::TestEngine engine;
        LocalNetwork network;
        auto listener = network.Listen("local:relay");
        MultiplayerServer server(*listener);  // the caps as shipped: 256 keys, 32 KB
        RawPeer a(network), b(network);
        for (RawPeer* p : {&a, &b}) {
            p->Message(Hello("u"));
            p->Message(JoinOrCreate("R"));
            server.Service();
        }
        a.Received();
        b.Received();

        // A peer growing its table with large messages of new keys: the first fits, the rest are denied.
        a.Message({{"op", op}, {"set", NewKeys("k", 100, 100)}});
        // A round brings 100 keys of 500 bytes, 50000 bytes of values alone, so the cap of 32768
        // bytes denies it although 100 + 100 keys would stay under 256. The dash keeps the rounds
        // apart: without it, key 10 of round 1 and key 0 of round 11 would both be r110.
        for (int round = 0; round < 20; ++round)
            a.Message({{"op", op}, {"set", NewKeys("r" + std::to_string(round) + "-", 100, 500)}});
        // Many small keys past the key cap, then a removal and a replacement that keep within both caps.
        a.Message({{"op", op}, {"set", NewKeys("s", 200, 1)}});
        // The null removes k0 and "short" replaces 100 bytes, so the table goes from 100 keys to
        // 99. This fits only because the denied changes before it were not applied.
        a.Message({{"op", op}, {"set", {{"k0", nullptr}, {"k1", "short"}}}});
        a.Message({{"op", "rpc"}, {"view", 1001}, {"method", "Ping"}, {"args", Json::array()}});
        server.Service();

        auto atA = a.Received(), atB = b.Received();
        auto denied = OfKind(atA, "denied");
        // 20 rounds past the byte cap and one message past the key cap. For the last one, 100 keys
        // held and 200 new ones make the 300 in its text.
        ASSERT_EQ(denied.size(), 21u);
        EXPECT_EQ(denied[0]["req"], op);
        EXPECT_EQ(denied[0]["code"], ErrorCode::InvalidRequest);
        EXPECT_THAT(denied[0]["msg"].get<std::string>(), ::testing::HasSubstr("bytes of properties, more than the 32768 allowed"));
        EXPECT_EQ(denied[20]["msg"], "300 properties, more than the 256 allowed");
        auto changes = OfKind(atB, op);
        // The other member sees the two accepted changes, the first and the last, and the rpc sent
        // after them. A denial goes to the sender, which keeps its place in the room.
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0]["set"].size(), 100u);
        EXPECT_EQ(changes[1]["set"]["k1"], "short");
        EXPECT_EQ(OfKind(atB, "rpc").size(), 1u);

        // A room or a join table past the caps from the start is a failed request.
        RawPeer c(network);
        c.Message(Hello("c"));
        c.Message(JoinOrCreate("R", NewKeys("j", 300, 1)));
        c.Message(JoinOrCreate("S", Json::object(), NewKeys("j", 300, 1)));
        server.Service();
        auto failed = OfKind(c.Received(), "failed");
        // R exists, so joinOrCreate is answered as a "join"; S does not, so it is a "create", and
        // its failure leaves no room behind.
        ASSERT_EQ(failed.size(), 2u);
        EXPECT_EQ(failed[0]["req"], "join");
        EXPECT_EQ(failed[1]["req"], "create");
        EXPECT_EQ(failed[1]["msg"], "300 properties, more than the 256 allowed");
        EXPECT_EQ(server.RoomCount(), 1u);
    }
}

TEST(MultiplayerServerTest, AFloodOfRefusedMessagesLogsAFewWarningsPerPeerAndCountsTheRest) {
    platform::testing::TestEngine engine;
    LocalNetwork network;
    auto listener = network.Listen("local:relay");
    double now = 100;
    MultiplayerServer::Options options;
    // The lambda reads `now` by reference, so changing the variable moves the service's time.
    // `now` is declared before the server and so outlives it.
    options.clock = [&now] { return now; };
    MultiplayerServer server(*listener, options);
    RawPeer flooder(network), other(network);
    flooder.Message(Hello("f"));
    other.Message(Hello("o"));
    server.Service();

    // Requests that lack what they need: every refusal names its reason.
    for (const Json& m : {Json{{"op", "joinLobby"}}, Json{{"op", "roomList"}}, Json{{"op", "create"}},
                          Json{{"op", "joinRandom"}, {"filter", ""}, {"max", 0}, {"props", Json::object()},
                               {"lobby", 3}},
                          Json{{"op", "joinOrCreate"}, {"room", "R"}, {"props", Json::object()}}})
        other.Message(m);
    for (int i = 0; i < 50000; ++i)
        flooder.Message({{"op", "teleport"}});
    server.Service();
    // 50000 from the flooder and 5 from the other peer. The limit of 20 lines holds per peer, so
    // the flood does not use up the lines of the other one.
    EXPECT_EQ(server.GetStats().refused, 50005u);
    EXPECT_EQ(engine.Log().Count("Multiplayer service: refused teleport from peer 1: no such operation"), 20);
    EXPECT_TRUE(engine.Log().AnyContains("refused joinLobby from peer 2: \"lobby\" is not an object"));
    EXPECT_TRUE(engine.Log().AnyContains("refused joinOrCreate from peer 2: \"opts\" is not an object"));
    // A line ending in ": " would be a refusal without a reason. Peer 2 had five refusals, under
    // the limit, so no held count may be told for it.
    for (const auto& line : engine.Log().Lines()) {
        EXPECT_FALSE(line.text.ends_with(": ")) << line.text;
        EXPECT_EQ(line.text.find("from peer 2 not logged"), std::string::npos);
    }
    EXPECT_FALSE(engine.Log().AnyContains("not logged one by one"));

    // The window ends: the count is told, and the next refusal is logged again.
    now += 10;
    // The clock stands at 110, ten seconds on, and no new message has arrived: Service() itself
    // notices the end of the window and tells 50000 - 20 = 49980.
    server.Service();
    EXPECT_TRUE(engine.Log().AnyContains("Multiplayer service: 49980 more refusals from peer 1 not logged one by one"));
    flooder.Message({{"op", "teleport"}});
    for (int i = 0; i < 30; ++i)
        flooder.Message({{"op", "fly"}});
    server.Service();
    // 20 lines from the first window and one from the second.
    EXPECT_EQ(engine.Log().Count("Multiplayer service: refused teleport from peer 1: no such operation"), 21);
    // A peer that goes has its count told at once.
    engine.Log().Clear();
    flooder.Disconnect();
    server.Service();
    // The second window saw 31 refusals, one teleport and 30 fly; less the 20 logged, 11 are held.
    // The clock has not moved since, so it is the leaving that brings the count out.
    EXPECT_TRUE(engine.Log().AnyContains("Multiplayer service: 11 more refusals from peer 1 not logged one by one"));
}

TEST(MultiplayerServerTest, AUserIdIsTakenOnlyWithItsCredential) {
    platform::testing::TestEngine engine;
    LocalNetwork network;
    auto listener = network.Listen("local:relay");
    MultiplayerServer::Options options;
    options.tokenSecret = "relay-secret";
    MultiplayerServer server(*listener, options);
    auto hello = [](const std::string& user, const std::string& token) {
        return Json{{"op", "hello"}, {"app", "a"},     {"ver", "1"},  {"region", 0},
                    {"user", user},  {"token", token}, {"nick", user}};
    };
    // `real` has a credential issued with the service's own secret, for its own user id and valid
    // for another minute. `seeker` sends no user id and so gets in without one.
    RawPeer real(network), seeker(network);
    real.Message(hello("ann", IssueServiceToken("relay-secret", "ann", UnixSeconds() + 60)));
    real.Message(JoinOrCreate("Ann's room"));
    seeker.Message(Hello("seeker"));
    server.Service();
    ASSERT_EQ(OfKind(real.Received(), "joined").size(), 1u);
    seeker.Received();

    // One way to fail each: no credential, one issued for another user, one issued with another
    // secret, and one that ran out a second ago.
    for (const std::string& token :
         {std::string(), IssueServiceToken("relay-secret", "bob", UnixSeconds() + 60),
          IssueServiceToken("another-secret", "ann", UnixSeconds() + 60),
          IssueServiceToken("relay-secret", "ann", UnixSeconds() - 1)}) {
        SCOPED_TRACE(token);
        RawPeer thief(network);
        thief.Message(hello("ann", token));
        thief.Message(JoinOrCreate("Thief's room"));
        server.Service();
        // Closed() drains the link but keeps the refusal for the Received() below. The join sent
        // right behind the hello is not served, as the room count at the end shows.
        EXPECT_TRUE(thief.Closed());
        auto refused = OfKind(thief.Received(), "refused");
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0]["code"], ErrorCode::InvalidCredential);
    }
    // A friend search finds the real player where it is, and no other room was made.
    seeker.Message({{"op", "friends"}, {"users", {"ann"}}});
    server.Service();
    auto found = OfKind(seeker.Received(), "friends");
    ASSERT_EQ(found.size(), 1u);
    // The failed hellos must not have taken over the id "ann": the search still leads to the room
    // of the peer with the valid credential.
    EXPECT_EQ(found[0]["list"][0]["room"], "Ann's room");
    EXPECT_EQ(server.RoomCount(), 1u);
    EXPECT_EQ(server.PeerCount(), 2u);
}

TEST(MultiplayerServerTest, IdlePeersFromOneAddressDoNotLockANewPeerOut) {
    platform::testing::TestEngine engine;
    LocalNetwork network;
    auto listener = network.Listen("local:relay");
    double now = 0;
    MultiplayerServer::Options options;
    options.clock = [&now] { return now; };
    options.helloSeconds = 5;
    options.peersPerAddress = 4;
    MultiplayerServer server(*listener, options);
    std::vector<std::unique_ptr<RawPeer>> idle;
    // All 4000 share one address, which may hold 4 peers, so 3996 are turned away. The vector
    // keeps the client links alive for the whole test.
    for (int i = 0; i < 4000; ++i)
        idle.push_back(std::make_unique<RawPeer>(network, "10.0.0.66"));
    server.Service();
    EXPECT_EQ(server.PeerCount(), 4u);
    // Another address is served at once.
    RawPeer honest(network);
    honest.Message(Hello("honest"));
    server.Service();
    EXPECT_EQ(OfKind(honest.Received(), "welcome").size(), 1u);
    // The idle ones go when their time is up, and a peer from their address comes in.
    now += 4.9;
    // At 4.9 seconds the deadline of 5 is still ahead, so four idle peers and the honest one
    // remain.
    server.Service();
    EXPECT_EQ(server.PeerCount(), 5u);
    now += 0.1;
    // Reaching the deadline is enough: at 5.0 the four idle peers are dropped, while `honest` has
    // said hello and no longer has a deadline.
    server.Service();
    server.Service();
    EXPECT_EQ(server.PeerCount(), 1u);
    EXPECT_TRUE(idle[0]->Closed());
    RawPeer later(network, "10.0.0.66");
    later.Message(Hello("later"));
    server.Service();
    EXPECT_EQ(OfKind(later.Received(), "welcome").size(), 1u);
    // Thousands refused: a bounded number of warnings.
    int warnings = 0;
    for (const auto& line : engine.Log().Lines())
        warnings += line.text.find("Multiplayer service: refused peer") != std::string::npos;
    // 3996 refusals, 20 lines.
    EXPECT_EQ(warnings, 20);
}

// A transport whose link to one peer breaks on sending.
class BreakingTransport : public ServerTransport {
public:
    // Holds the inner transport by reference, so that one must outlive it. `broken` starts as 0,
    // which matches no peer here as their ids start at 1, so the joins work until the test sets
    // it.
    explicit BreakingTransport(ServerTransport& inner) : inner_(inner) {}
    PeerId broken = 0;
    bool Poll(TransportEvent& out) override { return inner_.Poll(out); }
    void Send(PeerId peer, std::span<const uint8_t> data, Delivery delivery) override {
        if (peer == broken) throw std::runtime_error("the link to peer " + std::to_string(peer) + " broke");
        inner_.Send(peer, data, delivery);
    }
    void Disconnect(PeerId peer) override { inner_.Disconnect(peer); }

private:
    ServerTransport& inner_;
};

TEST(MultiplayerServerTest, AFailureWhileServingOnePeerDropsThatPeerAndServesTheOthers) {
    platform::testing::TestEngine engine;
    LocalNetwork network;
    auto listener = network.Listen("local:relay");
    BreakingTransport transport(*listener);
    MultiplayerServer server(transport);
    RawPeer a(network), b(network), c(network);
    for (RawPeer* p : {&a, &b}) {
        p->Message(Hello("u"));
        p->Message(JoinOrCreate("R"));
        server.Service();
    }
    a.Received();
    b.Received();

    // Peer 1 is `a`. Its leave and both messages of `c` wait for the same Service(), so `c` has to
    // be served in the very call in which the answer to `a` throws.
    transport.broken = 1;
    a.Message({{"op", "leave"}});  // the answer to it fails
    c.Message(Hello("c"));
    c.Message(JoinOrCreate("R"));
    server.Service();
    // One drop and no more, although the link to peer 1 stays broken: cleaning up after the
    // failure must not count as another one.
    EXPECT_EQ(server.GetStats().peersDropped, 1u);
    EXPECT_TRUE(engine.Log().AnyContains("Multiplayer service: dropped peer 1 after a failure: the link to peer 1 broke"));
    EXPECT_EQ(server.PeerCount(), 2u);
    auto atC = c.Received();
    ASSERT_EQ(OfKind(atC, "joined").size(), 1u);
    // The two players are b and c. `a` was actor 1 and master, so its removal handed the role to
    // b, actor 2; had it stayed in the room, the list would hold three.
    EXPECT_EQ(OfKind(atC, "joined")[0]["players"].size(), 2u);
    EXPECT_EQ(OfKind(atC, "joined")[0]["room"]["master"], 2);
}

}  // namespace
}  // namespace platform::net
