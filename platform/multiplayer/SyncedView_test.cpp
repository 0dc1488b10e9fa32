/*
 * Tests views between several engines in one process, driven frame by frame by a MultiplayerRig.
 * The probe components record the calls and stream packets that reach them, and the tests compare
 * those records after stepping enough frames for the traffic to arrive. Most cases first put
 * clients into room "R" with Room(), then build the same objects on each engine, since a call or
 * packet finds its target by view id. A raw peer that writes its own messages stands in for a
 * client without local checks, to show what the receivers themselves refuse. The SyncStream test
 * needs no network, and the offline test uses a single client.
 */
#include "platform/multiplayer/SyncedView.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/NetworkedComponent.h"
#include "platform/testing/MultiplayerRig.h"

namespace platform::net {
namespace {

using platform::testing::MultiplayerRig;

struct Heard {
    std::string method;
    int sender;
    std::string text;
};

// The shared scene channel of a battle: any member calls it, a few calls are the master's alone.
class ArenaProbe : public NetworkedComponent {
public:
    std::vector<Heard> heard;
    // One entry for each call whose seven arguments could all be read.
    std::vector<std::tuple<int32_t, float, bool, uint8_t, std::string, std::vector<std::string>, Vector3>>
        kinds;

    static void DeclareOperations(OperationTable& ops) {
        ops.Add("Arena_Chat", &ArenaProbe::Arena_Chat);
        ops.Add("Arena_GameStart", &ArenaProbe::Arena_GameStart);
        ops.Add("Arena_Kinds", &ArenaProbe::Arena_Kinds);
        ops.Add("Arena_Relay", &ArenaProbe::Arena_Relay);
    }
    // Sends the same call, with the same kinds, from inside its handler, then reads its own call again.
    std::vector<std::pair<int32_t, int32_t>> relayed;
    // With n = 2 on one engine, the handler sends 1 and that one sends 0 before either returns,
    // because a call to All runs on the sender at once. The innermost finishes first, so the
    // record becomes (0,0), (1,1), (2,2). If a nested call overwrote the outer arguments, the
    // second number of a pair would differ from the first.
    void Arena_Relay(const RemoteCall& call) {
        int32_t n = 0;
        if (!call.Read(n)) return;
        if (n > 0) View()->RPC("Arena_Relay", RemoteCallTarget::All, int32_t{n - 1});
        // Starts at a value the test never sends, so that a second read which fails is not taken
        // for a success.
        int32_t after = -1;
        call.Read(after);
        relayed.emplace_back(n, after);
    }
    void Arena_Chat(const RemoteCall& call) {
        std::string text;
        if (!call.Read(text)) return;
        // A refused text is logged through the call and not recorded, so heard holds accepted
        // texts only.
        if (text == "refused") return call.Refuse("the probe refuses it");
        heard.push_back({"Arena_Chat", call.Sender()->ActorNumber(), text});
    }
    void Arena_GameStart(const RemoteCall& call) {
        // A read without outputs still checks something: the call must carry no arguments.
        if (call.Read()) heard.push_back({"Arena_GameStart", call.Sender()->ActorNumber(), ""});
    }
    void Arena_Kinds(const RemoteCall& call) {
        std::tuple<int32_t, float, bool, uint8_t, std::string, std::vector<std::string>, Vector3> v;
        // The names refer to the elements of v, so the read fills the tuple that is stored
        // afterwards.
        auto& [i, f, b, y, s, a, p] = v;
        if (call.Read(i, f, b, y, s, a, p)) kinds.push_back(v);
    }
};

// A fighter: its owner streams its pose, action state and status table.
class FighterProbe : public NetworkedComponent, public NetworkObservable {
public:
    Vector3 position;
    Quaternion rotation;
    int32_t state = 0;
    IntTable status;
    // Counts packets read to their end; one that stops at a bad item does not count.
    int packets = 0;
    int casts = 0;

    static void DeclareOperations(OperationTable& ops) {
        ops.Add("Arena_SkillQ", &FighterProbe::Arena_SkillQ);
    }
    void Arena_SkillQ(const RemoteCall& call) {
        Vector3 p;
        Quaternion r;
        int32_t id, power;
        if (call.Read(p, r, id, power)) ++casts;
    }
    // The reading order must match the writing order item for item, because the stream carries no
    // names. Reading stops at the first item that does not fit, but the fields read before it
    // already hold their new values.
    void SyncViewState(SyncStream& stream, const MessageInfo&) override {
        if (stream.IsWriting()) {
            stream.SendNext(position);
            stream.SendNext(rotation);
            stream.SendNext(state);
            stream.SendNext(status);
            return;
        }
        if (!stream.ReceiveNext(position) || !stream.ReceiveNext(rotation) || !stream.ReceiveNext(state) ||
            !stream.ReceiveNext(status))
            return;
        ++packets;
    }
};

// A lobby avatar reads the action state first: a packet in the fighter's order is refused at item 1.
class LobbyProbe : public NetworkedComponent, public NetworkObservable {
public:
    int32_t state = -1;
    void SyncViewState(SyncStream& stream, const MessageInfo&) override {
        // Sends nothing itself; it is there for the reading side.
        if (stream.IsWriting()) return;
        stream.ReceiveNext(state);
    }
};

// Ids from 1 to 999 are scene views, which the room's master owns. Any member may call this one,
// except for Arena_GameStart, which stays with the master.
SceneObject* MakeArena(int viewId = 1) {
    SceneObject* o = CreateObject("Arena");
    auto* view = o->AddComponent<SyncedView>();
    view->SetCallSenders(RpcSenders::AnyMember);
    view->AddMasterOnly("Arena_GameStart");
    o->AddComponent<ArenaProbe>();
    view->SetViewID(viewId);
    return o;
}

FighterProbe* MakeFighter(int viewId) {
    // The id is part of the name so that Find can tell several fighters of one engine apart, such
    // as "Fighter1001" and "Fighter2001".
    SceneObject* o = CreateObject("Fighter" + std::to_string(viewId));
    auto* view = o->AddComponent<SyncedView>();
    auto* probe = o->AddComponent<FighterProbe>();
    view->AddObserved(probe);
    view->SetViewID(viewId);
    return probe;
}

class SyncedViewTest : public ::testing::Test {
protected:
    // Connects `clients` clients and puts the first `members` of them into room "R"; the others
    // stay connected outside it, ready to join later. Client 0 creates the room, so it is actor 1
    // and the master.
    void Room(int clients, int members) {
        rig = std::make_unique<MultiplayerRig>(clients);
        ASSERT_TRUE(rig->ConnectAll());
        rig->Client(0).CreateRoom("R", RoomOptions{}, nullptr);
        ASSERT_TRUE(rig->StepUntil([&] { return rig->Client(0).InRoom(); }));
        for (int i = 1; i < members; ++i)
            rig->Client(i).JoinRoom("R");
        // Being in the room is not enough: each member must also have heard of the others, or a
        // test could start before they are known.
        ASSERT_TRUE(rig->StepUntil([&] {
            for (int i = 0; i < members; ++i)
                if (!rig->Client(i).InRoom() || rig->Client(i).CurrentRoom()->PlayerCount() != members)
                    return false;
            return true;
        }));
    }
    template <typename T>
    T* Find(int engine, const std::string& object) {
        // Null when the engine has no such object, which lets a test wait for a level to load by
        // calling this until it finds something.
        SceneObject* o = rig->EngineAt(engine).Scenes().Find(object);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // A peer that skips the client's own checks, in room "R" as actor 3: what it sends goes out as it is.
    std::function<void(const Json&)> JoinRawPeer() {
        // Kept in the fixture because the returned function sends through it; the connection stays
        // up until the test ends.
        raw = rig->Network().Connect(MultiplayerRig::kAddress);
        auto send = [this](const Json& m) {
            std::vector<uint8_t> bytes;
            Encode(m, bytes);
            raw->Send(bytes, Delivery::Reliable);
        };
        // The hello has to come before the join, and reliable delivery keeps them in that order.
        // The peer becomes actor 3 only if two members are in the room already.
        send({{"op", "hello"},
              {"app", MultiplayerRig::kAppId},
              {"ver", "0.1"},
              {"region", 0},
              {"user", "x"},
              {"token", MultiplayerRig::Token("x")},
              {"nick", "X"}});
        send({{"op", "join"}, {"room", "R"}, {"props", Json::object()}});
        rig->StepFrames(3);
        return send;
    }

    std::unique_ptr<MultiplayerRig> rig;
    std::unique_ptr<ClientTransport> raw;
};

TEST_F(SyncedViewTest, CallsToAllRunOnTheSenderAtOnceAndReachTheOthersInOrder) {
    Room(3, 3);
    for (int i = 0; i < 3; ++i)
        rig->With(i, [] { MakeArena(); });
    // Engine 1 holds the second member, so the receivers see its calls as coming from actor 2.
    ArenaProbe* sender = Find<ArenaProbe>(1, "Arena");
    rig->With(1, [&] {
        auto* view = sender->View();
        ASSERT_TRUE(view->RPC("Arena_Chat", RemoteCallTarget::All, std::string("hi")));
        ASSERT_EQ(sender->heard.size(), 1u) << "the sender's handler runs before the send returns";
        for (int n = 0; n < 20; ++n)
            view->RPC("Arena_Chat", RemoteCallTarget::Others, std::to_string(n));
        // One argument for each kind the probe reads, including text outside ASCII, a negative
        // number and a list of texts.
        view->RPC("Arena_Kinds", RemoteCallTarget::Others, int32_t{-7}, 2.5f, true, uint8_t{2}, std::string("文字"),
                  std::vector<std::string>{"a", "b"}, Vector3{1, 2, 3});
    });
    rig->StepFrames(3);
    EXPECT_EQ(sender->heard.size(), 1u) << "calls to the others never run on the sender";
    for (int i : {0, 2}) {
        auto* probe = Find<ArenaProbe>(i, "Arena");
        // The one call to All and the 20 to Others. The greeting was sent first, so it has to be
        // entry 0, with text n at entry n + 1.
        ASSERT_EQ(probe->heard.size(), 21u);
        EXPECT_EQ(probe->heard[0].text, "hi");
        EXPECT_EQ(probe->heard[0].sender, 2);
        for (int n = 0; n < 20; ++n)
            EXPECT_EQ(probe->heard[n + 1].text, std::to_string(n));
        ASSERT_EQ(probe->kinds.size(), 1u);
        EXPECT_EQ(probe->kinds[0], std::make_tuple(-7, 2.5f, true, uint8_t{2}, std::string("文字"),
                                                   std::vector<std::string>{"a", "b"}, Vector3{1, 2, 3}));
    }
}

TEST_F(SyncedViewTest, CallsAreKeptForNobodyWhoArrivesLater) {
    // The third client is connected but stays out of the room until the call has been made.
    Room(3, 2);
    // The latecomer has its arena from the start, so a missing call cannot be put down to a
    // missing view.
    for (int i = 0; i < 3; ++i)
        rig->With(i, [] { MakeArena(); });
    rig->With(0, [&] {
        Find<ArenaProbe>(0, "Arena")->View()->RPC("Arena_Chat", RemoteCallTarget::All, std::string("early"));
    });
    rig->StepFrames(3);
    rig->Client(2).JoinRoom("R");
    ASSERT_TRUE(rig->StepUntil([&] { return rig->Client(2).InRoom(); }));
    rig->StepFrames(3);
    EXPECT_TRUE(Find<ArenaProbe>(2, "Arena")->heard.empty());
    EXPECT_EQ(Find<ArenaProbe>(1, "Arena")->heard.size(), 1u);
}

TEST_F(SyncedViewTest, CallsFromSendersThatMayNotSendThemAreDropped) {
    Room(2, 2);
    for (int i = 0; i < 2; ++i)
        rig->With(i, [] {
            MakeArena();
            // Id 1001 names actor 1 as the owner, so neither client 1 nor the raw peer may call
            // this fighter.
            MakeFighter(1001);
        });
    // The client itself refuses what it may not send.
    rig->With(1, [&] {
        // Client 1 is not the master. Even its own handler must not run, since the call is turned
        // down before it is sent.
        EXPECT_FALSE(Find<ArenaProbe>(1, "Arena")->View()->RPC("Arena_GameStart", RemoteCallTarget::All));
        EXPECT_FALSE(
            Find<FighterProbe>(1, "Fighter1001")
                ->View()
                ->RPC("Arena_SkillQ", RemoteCallTarget::Others, Vector3{}, Quaternion{}, int32_t{1}, int32_t{0}));
    });

    // A peer that skips those checks: its calls reach the members and are dropped there.
    auto send = JoinRawPeer();
    send({{"op", "rpc"},
          {"view", 1001},
          {"method", "Arena_SkillQ"},
          {"args", Json::array({ToValue(Vector3{}), ToValue(Quaternion{}), 1, 0})}});
    send({{"op", "rpc"}, {"view", 1}, {"method", "Arena_GameStart"}, {"args", Json::array()}});
    // This call is allowed to any member. Its arrival shows that the peer's messages do reach the
    // receivers, so the two calls before it were dropped and not simply lost.
    send({{"op", "rpc"}, {"view", 1}, {"method", "Arena_Chat"}, {"args", Json::array({"legit"})}});
    rig->StepFrames(3);
    EXPECT_EQ(Find<FighterProbe>(1, "Fighter1001")->casts, 0);
    auto* arena = Find<ArenaProbe>(0, "Arena");
    ASSERT_EQ(arena->heard.size(), 1u);
    EXPECT_EQ(arena->heard[0].text, "legit");
    EXPECT_TRUE(
        rig->Test(0).Log().AnyContains("Remote call \"Arena_GameStart\" on view 1 from actor 3 dropped"));
    // Looked up on client 1: each receiver checks the sender for itself, whether or not it owns
    // the view.
    EXPECT_TRUE(
        rig->Test(1).Log().AnyContains("Remote call \"Arena_SkillQ\" on view 1001 from actor 3 dropped"));

    // Wrong argument kinds are refused by the handler's read, with the reason.
    send({{"op", "rpc"}, {"view", 1}, {"method", "Arena_Chat"}, {"args", Json::array({5})}});
    rig->StepFrames(3);
    EXPECT_EQ(arena->heard.size(), 1u);
    EXPECT_TRUE(rig->Test(0).Log().AnyContains("argument 1 is integer, expected text"));
}

TEST_F(SyncedViewTest, AFloodOfDroppedCallsLogsALineASecondForEachReason) {
    Room(2, 2);
    for (int i = 0; i < 2; ++i)
        rig->With(i, [] {
            MakeArena();
            MakeFighter(1001);
            // Actor 3, the raw peer, owns this view, so its stream is accepted and gets as far as
            // the read that fails.
            MakeFighter(3001);
        });
    auto send = JoinRawPeer();
    // Calls it may not make, calls nothing takes, calls and streams whose contents do not read, and calls
    // a handler refuses.
    auto flood = [&](int times) {
        for (int n = 0; n < times; ++n) {
            send({{"op", "rpc"}, {"view", 1}, {"method", "Arena_GameStart"}, {"args", Json::array()}});
            // No engine has a view 4242, so the call finds nothing to run on.
            send({{"op", "rpc"}, {"view", 4242}, {"method", "Arena_Chat"}, {"args", Json::array({"x"})}});
            send({{"op", "rpc"}, {"view", 1}, {"method", "Arena_Nobody"}, {"args", Json::array()}});
            send({{"op", "rpc"}, {"view", 1}, {"method", "Arena_Chat"}, {"args", Json::array({5})}});
            send({{"op", "stream"}, {"views", Json::array({Json::array({3001, Json::array({5})})})}});
            send({{"op", "rpc"}, {"view", 1}, {"method", "Arena_Chat"}, {"args", Json::array({"refused"})}});
        }
    };
    // In the order in which flood sends them, one reason for each message. The stream fails at
    // item 1 because a fighter reads its position first.
    const std::string reasons[] = {
        "Remote call \"Arena_GameStart\" on view 1 from actor 3 dropped: that sender may not call it",
        "Remote call \"Arena_Chat\" for view 4242, which this client lacks",
        "Remote call \"Arena_Nobody\": no component of \"Arena\" handles it",
        "Remote call \"Arena_Chat\": argument 1 is integer, expected text",
        "Stream of view 3001: item 1 is integer, expected 3-vector",
        "Remote call \"Arena_Chat\" from actor 3 dropped: the probe refuses it"};
    auto lines = [&](const std::string& text) {
        int n = 0;
        // Searches within the line, so a line that ends in a count of those held back still
        // matches its reason.
        for (const auto& line : rig->Test(0).Log().Lines())
            if (line.text.find(text) != std::string::npos) ++n;
        return n;
    };
    // 200 messages of each sort must leave one line each; the other 199 are only counted.
    flood(200);
    rig->StepFrames(5);
    for (const auto& reason : reasons)
        EXPECT_EQ(lines(reason), 1) << reason;

    // A second on, the next of each is written with the count of those held back.
    rig->StepFrames(60);
    flood(1);
    rig->StepFrames(5);
    for (const auto& reason : reasons) {
        // Two lines in all: the first of the flood, and the one that reports the 199.
        EXPECT_EQ(lines(reason), 2) << reason;
        EXPECT_TRUE(rig->Test(0).Log().AnyContains(reason + " (199 more held back)")) << reason;
    }
    // Every Arena_Chat in the flood was misaddressed, unreadable or refused, so nothing may have
    // been recorded.
    EXPECT_TRUE(Find<ArenaProbe>(0, "Arena")->heard.empty());

    // Made-up names do not grow the count table without end: past its bound they share one line.
    for (int n = 0; n < 600; ++n)
        send({{"op", "rpc"}, {"view", 1}, {"method", "Made_" + std::to_string(n)}, {"args", Json::array()}});
    rig->StepFrames(5);
    EXPECT_LT(lines("handles it"), 300);
}

TEST_F(SyncedViewTest, EventsReachRegisteredReceiversTheRaiserIncluded) {
    Room(3, 3);
    std::vector<std::pair<int, int>> got[3];
    // Client 2 gets no receiver; only the two raisers are watched.
    for (int i = 0; i < 2; ++i)
        rig->Client(i).AddEventReceiver([&, i](const EventData& e) { got[i].push_back({e.code, e.sender}); });
    ASSERT_TRUE(rig->Client(1).SendRoomEvent(1, Json::object(), EventTarget::All));
    ASSERT_TRUE(rig->Client(0).SendRoomEvent(2, Json::object(), EventTarget::Others));
    // A code the client does not accept: the call returns false, and the lists below show that no
    // receiver got it.
    EXPECT_FALSE(rig->Client(0).SendRoomEvent(200, Json::object(), EventTarget::All));
    rig->StepFrames(4);
    // Pairs of code and sender. Client 0 hears code 1 from actor 2 but not its own code 2, which
    // went to Others; client 1 hears its own code 1 because All includes the raiser.
    EXPECT_EQ(got[0], (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(got[1], (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}}));
}

TEST_F(SyncedViewTest, OwnersStreamAndTheMasterSwitchMovesSceneViewsWhileTheyStream) {
    Room(3, 3);
    for (int i = 0; i < 3; ++i)
        rig->With(i, [] {
            // One fighter for each actor and one scene view, built on all three engines, so each
            // engine has one fighter of its own and copies of the others.
            for (int id : {1001, 2001, 3001, 1})
                MakeFighter(id);
        });
    auto owned = [&](int engine, int id) {
        return Find<FighterProbe>(engine, "Fighter" + std::to_string(id));
    };
    for (int i = 0; i < 3; ++i) {
        // Engine i is actor i + 1, so its own fighter has the id 1001, 2001 or 3001.
        auto* mine = owned(i, (i + 1) * 1000 + 1);
        // The values depend on i, so a packet that lands on the wrong copy shows: engine 1 sends x
        // = 1 and HP = 101.
        mine->position = {float(i), 0, 5};
        mine->status = {{"HP", 100 + i}, {"MaxHP", 100}};
        mine->state = 5;
    }
    // Engine 0 is the master at this point, so this position is the one that must spread for scene
    // view 1.
    owned(0, 1)->position = {9, 9, 9};
    rig->StepFrames(12);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            // An engine's own fighter is written, not read, so it has no packets to check.
            if (i == k) continue;
            auto* copy = owned(i, (k + 1) * 1000 + 1);
            EXPECT_GT(copy->packets, 0);
            EXPECT_EQ(copy->position, (Vector3{float(k), 0, 5}));
            EXPECT_EQ(copy->status.at("HP"), 100 + k);
            EXPECT_EQ(copy->state, 5);
        }
    EXPECT_EQ(owned(1, 1)->position, (Vector3{9, 9, 9})) << "the master streams the scene view";

    // The master leaves: everybody, the new master included, hears it after the leave.
    std::vector<std::string> seen[3];
    struct Watch : MultiplayerCallbacks {
        std::vector<std::string>* out;
        void PlayerDeparted(const NetPlayer& p) override { out->push_back("gone:" + p.NickName()); }
        void RoomHostChanged(const NetPlayer& p) override { out->push_back("master:" + p.NickName()); }
    } watch[3];
    // Client 0 is the one that leaves, so only the two that stay are watched.
    for (int i = 1; i < 3; ++i) {
        watch[i].out = &seen[i];
        rig->Client(i).AddCallbackTarget(&watch[i]);
    }
    rig->Client(0).LeaveRoom();
    ASSERT_TRUE(rig->StepUntil([&] { return !seen[2].empty() && !seen[1].empty(); }));
    owned(1, 1)->position = {7, 7, 7};  // the new master now drives the scene view
    // The order matters as well as the content: the departure of P1 comes first, then P2 as the
    // new master, the same on both.
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(seen[i], (std::vector<std::string>{"gone:P1", "master:P2"}));
    EXPECT_TRUE(rig->Client(1).IsRoomHost());
    // The copy already holds packets from the old master, so only a rise from here shows that the
    // new one is streaming.
    int before = owned(2, 1)->packets;
    rig->StepFrames(12);
    EXPECT_GT(owned(2, 1)->packets, before);
    EXPECT_EQ(owned(2, 1)->position, (Vector3{7, 7, 7}));
}

TEST_F(SyncedViewTest, AStreamItemOfAnUnexpectedKindStopsThatRead) {
    Room(2, 2);
    rig->With(0, [] { MakeFighter(1001)->position = {1, 2, 3}; });
    LobbyProbe* lobby = nullptr;
    rig->With(1, [&] {
        // An object of another kind under the same id 1001. The packet is matched by the id alone,
        // so the avatar's probe is given the fighter's items.
        SceneObject* o = CreateObject("Avatar");
        auto* view = o->AddComponent<SyncedView>();
        lobby = o->AddComponent<LobbyProbe>();
        view->AddObserved(lobby);
        view->SetViewID(1001);
    });
    rig->StepFrames(8);
    // The failed read leaves the starting value. The fighter's state is the third item, and
    // reading does not skip ahead to find an integer.
    EXPECT_EQ(lobby->state, -1);
    EXPECT_TRUE(rig->Test(1).Log().AnyContains("Stream of view 1001: item 1 is 3-vector, expected integer"));
}

TEST_F(SyncedViewTest, AViewSynchronisedOnChangeSendsOnlyWhenItsValuesChange) {
    Room(2, 2);
    FighterProbe* owner = nullptr;
    for (int i = 0; i < 2; ++i)
        rig->With(i, [&] {
            auto* probe = MakeFighter(1001);
            // Set on both engines, though only the owner of 1001, client 0, sends.
            probe->View()->SetSynchronization(ViewSynchronization::UnreliableOnChange);
            if (i == 0) owner = probe;
        });
    auto* copy = Find<FighterProbe>(1, "Fighter1001");
    rig->StepFrames(60);
    // The first packet goes out because nothing was sent before; during the rest of the 60 frames
    // the values stay the same and nothing follows.
    EXPECT_EQ(copy->packets, 1);
    // One changed field is enough for a second packet, and a single one, since the new state then
    // stays.
    owner->state = 8;
    rig->StepFrames(60);
    EXPECT_EQ(copy->packets, 2);
    EXPECT_EQ(copy->state, 8);
}

TEST_F(SyncedViewTest, TheMastersLevelLoadsOnEveryMemberAndHoldsTrafficUntilLoaded) {
    // The third client stays outside so that it can join after the level has loaded.
    Room(3, 2);
    for (int i = 0; i < 3; ++i) {
        // Each engine must know the scene by name to load it. The arena exists only as part of
        // that scene, so finding it means the level is there.
        rig->EngineAt(i).Scenes().RegisterScene("20_Arena", [](Scene&) { MakeArena(); });
        rig->Client(i).SetAutomaticallySyncScene(true);
    }
    rig->With(0, [&] { rig->Client(0).LoadLevel("20_Arena"); });
    ASSERT_TRUE(rig->StepUntil([&] { return Find<ArenaProbe>(0, "Arena") != nullptr; }));
    // Sent as soon as the master is there: member 2 still loads when it arrives, and holds it.
    rig->With(0, [&] {
        Find<ArenaProbe>(0, "Arena")->View()->RPC("Arena_Chat", RemoteCallTarget::Others, std::string("go"));
    });
    // The object is looked for first, because Find gives null until member 1 has loaded the level.
    ASSERT_TRUE(rig->StepUntil(
        [&] { return Find<ArenaProbe>(1, "Arena") && !Find<ArenaProbe>(1, "Arena")->heard.empty(); }));
    EXPECT_EQ(Find<ArenaProbe>(1, "Arena")->heard[0].text, "go");

    rig->Client(2).JoinRoom("R");
    ASSERT_TRUE(rig->StepUntil([&] { return Find<ArenaProbe>(2, "Arena") != nullptr; }))
        << "a later joiner loads it too";
}

TEST(SyncStreamTest, AKeptListIsRefilledInPlaceAndCutToWhatWasWritten) {
    Json items;
    auto write = [&](Vector3 p, Quaternion r, int32_t state, const IntTable& status, const std::string& name) {
        // The stream lives only as long as this call. Its destructor cuts the list to the items
        // written, so `items` must not be checked before it ends.
        SyncStream out(items, 1001);
        out.SendNext(p);
        out.SendNext(r);
        out.SendNext(state);
        out.SendNext(status);
        out.SendNext(name);
    };
    write({1, 2, 3}, {0, 0, 0, 1}, 4, {{"HP", 10}, {"SP", 5}}, "a fighter's long name");
    ASSERT_EQ(items.size(), 5u);
    // Addresses into the first packet's storage, compared after the second write. For the name it
    // is the address of the string object and not of its characters, so a longer text would not
    // change it.
    const uint8_t* position = items[0].get_binary().data();
    const std::string* name = &items[4].get_ref<const std::string&>();
    write({4, 5, 6}, {0, 1, 0, 0}, 7, {{"HP", 9}, {"SP", 5}}, "another fighter's name");
    // The same kinds: the same storage, the new values.
    EXPECT_EQ(items[0].get_binary().data(), position);
    EXPECT_EQ(&items[4].get_ref<const std::string&>(), name);
    Json expected = Json::array({ToValue(Vector3{4, 5, 6}), ToValue(Quaternion{0, 1, 0, 0}), ToValue(int32_t{7}),
                                 ToValue(IntTable{{"HP", 9}, {"SP", 5}}), ToValue("another fighter's name")});
    EXPECT_EQ(items, expected);
    // Another table, other kinds in the slots, fewer items.
    {
        SyncStream out(items, 1001);
        out.SendNext(int32_t{1});
        out.SendNext(IntTable{{"Shield", 3}});
        // Counts what was written so far. The list itself still has its five items here and
        // shrinks to two at the closing brace.
        EXPECT_EQ(out.Count(), 2u);
    }
    EXPECT_EQ(items, Json::array({ToValue(int32_t{1}), ToValue(IntTable{{"Shield", 3}})}));
    // The third argument only selects the constructor for reading; its value is not used.
    SyncStream in(items, 1001, true);
    int32_t state = 0;
    IntTable status;
    EXPECT_TRUE(in.ReceiveNext(state) && in.ReceiveNext(status));
    EXPECT_EQ(status, (IntTable{{"Shield", 3}}));
}

TEST_F(SyncedViewTest, OfflineCallsToAllRunLocally) {
    // One client and no ConnectAll: offline mode needs no connection to make a room.
    rig = std::make_unique<MultiplayerRig>(1);
    rig->Client(0).SetOfflineMode(true);
    rig->Step();
    rig->Client(0).CreateRoom("solo", RoomOptions{}, nullptr);
    rig->Step();
    ASSERT_TRUE(rig->Client(0).InRoom());
    rig->With(0, [&] {
        MakeArena(rig->Client(0).AllocateSceneViewID());
        auto* probe = Find<ArenaProbe>(0, "Arena");
        // Offline, the client owns the scene view without a room master being asked for.
        EXPECT_TRUE(probe->View()->IsMine());
        probe->View()->RPC("Arena_GameStart", RemoteCallTarget::All);
        probe->View()->RPC("Arena_Chat", RemoteCallTarget::Others, std::string("nobody"));
        // Only Arena_GameStart was heard. The chat went to Others, and offline there are none, so
        // it ran nowhere.
        EXPECT_EQ(probe->heard.size(), 1u);
        // A call sent from inside a handler of the same kinds leaves the outer call's arguments alone.
        probe->View()->RPC("Arena_Relay", RemoteCallTarget::All, int32_t{2});
        EXPECT_EQ(probe->relayed, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 1}, {2, 2}}));
    });
}

}  // namespace
}  // namespace platform::net
