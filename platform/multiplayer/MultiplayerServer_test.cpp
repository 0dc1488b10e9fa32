#include "platform/multiplayer/MultiplayerServer.h"

#include <gtest/gtest.h>

#include "platform/multiplayer/LocalNetwork.h"
#include "platform/testing/TestEngine.h"

namespace platform::net {
namespace {

// A peer that speaks raw bytes to the service.
class RawPeer {
public:
    explicit RawPeer(LocalNetwork& network) : link_(network.Connect("local:relay")) {}
    void Bytes(std::vector<uint8_t> bytes) { link_->Send(bytes, Delivery::Reliable); }
    void Message(const Json& m) {
        std::vector<uint8_t> bytes;
        Encode(m, bytes);
        Bytes(bytes);
    }
    std::vector<Json> Received() {
        std::vector<Json> out;
        TransportEvent e;
        while (link_->Poll(e))
            if (e.kind == TransportEvent::Kind::Received) out.push_back(*Decode(e.data));
        return out;
    }

private:
    std::unique_ptr<ClientTransport> link_;
};

TEST(MultiplayerServerTest, MalformedMessagesAreRefusedAndLoggedAndTheServiceGoesOn) {
    platform::testing::TestEngine engine;
    LocalNetwork network;
    auto listener = network.Listen("local:relay");
    MultiplayerServer server(*listener);
    RawPeer peer(network);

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
    peer.Message({{"op", "hello"}, {"app", "a"}, {"ver", "1"}, {"region", 0}, {"user", "u"}, {"nick", "n"}});
    peer.Message({{"op", "create"}, {"room", 5}});
    peer.Message({{"op", "create"}, {"room", "R"}, {"props", Json::object()}, {"opts", {{"max", -1}}}});
    peer.Message({{"op", "joinLobby"}, {"lobby", {{"name", "L"}, {"type", 7}}}});
    peer.Message({{"op", "teleport"}});
    peer.Message({{"op", "rpc"}, {"view", 1}, {"method", "x"}, {"args", Json::array()}});  // in no room
    server.Service();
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
    for (RawPeer* p : {&a, &b}) {
        p->Message(
            {{"op", "hello"}, {"app", "a"}, {"ver", "1"}, {"region", 0}, {"user", "u"}, {"nick", "n"}});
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
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["views"], Json::array({Json::array({2001, {1}})}));
    EXPECT_TRUE(engine.Log().AnyContains("view 1001 is not the sender's"));
    EXPECT_TRUE(engine.Log().AnyContains("view 5 is not the sender's"));
}

}  // namespace
}  // namespace platform::net
