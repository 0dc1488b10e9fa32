#pragma once
// Two client engines in one room of an in-process realtime service, for the fuzz target of the client's
// handling of server messages (and for its seeds): the service's transport is tapped so that any bytes
// can be sent to the second client as if the service had sent them. Both clients hold a battle channel
// (scene view 1, calls of every value kind) and a fighter of the first client (view 1001) whose stream
// the second reads item by item.
//
//   RealtimeClientWorld world;
//   world.Inject(bytes);      // the second client reads them at its next frame
//   world.Round();
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/LocalNetwork.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/MultiplayerServer.h"
#include "platform/multiplayer/NetworkedComponent.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/ServiceCredentials.h"
#include "platform/testing/TestEngine.h"

namespace realtime_fuzz {

using namespace platform;
using namespace platform::net;

// The service's side of the in-process network, remembering its peers and, when asked, what it sends.
class Tap : public ServerTransport {
public:
    explicit Tap(std::unique_ptr<ServerTransport> inner) : inner_(std::move(inner)) {}
    bool Poll(TransportEvent& out) override {
        if (!inner_->Poll(out)) return false;
        if (out.kind == TransportEvent::Kind::Connected) peers.push_back(out.peer);
        return true;
    }
    void Send(PeerId peer, std::span<const uint8_t> data, Delivery delivery) override {
        if (recording && peers.size() > 1 && peer == peers[1]) sent.emplace_back(data.begin(), data.end());
        inner_->Send(peer, data, delivery);
    }
    void Disconnect(PeerId peer) override { inner_->Disconnect(peer); }
    void Flush() override { inner_->Flush(); }

    std::vector<PeerId> peers;
    bool recording = false;
    std::vector<std::vector<uint8_t>> sent;

private:
    std::unique_ptr<ServerTransport> inner_;
};

// Calls of every value kind on the battle channel.
class ChannelReader : public NetworkedComponent {
public:
    int calls = 0;
    static void DeclareOperations(OperationTable& ops) {
        ops.Add("Arena_Chat", &ChannelReader::Arena_Chat);
        ops.Add("Arena_Kinds", &ChannelReader::Arena_Kinds);
    }
    void Arena_Chat(const RemoteCall& call) {
        std::string text;
        if (call.Read(text)) ++calls;
    }
    void Arena_Kinds(const RemoteCall& call) {
        int32_t i;
        float f;
        bool b;
        uint8_t y;
        std::string s;
        std::vector<std::string> texts;
        std::vector<int32_t> numbers;
        Vector3 p;
        Quaternion r;
        IntTable table;
        if (call.Read(i, f, b, y, s, texts, numbers, p, r, table)) ++calls;
    }
};

// A fighter's stream: every kind a reader takes, in a fixed order.
class StreamReader : public NetworkedComponent, public NetworkObservable {
public:
    Vector3 position{1, 2, 3};
    Quaternion rotation;
    int32_t state = 4;
    IntTable status{{"HP", 100}, {"SP", 7}};
    std::string name = "P1";
    float speed = 2.5f;
    bool moving = true;
    int packets = 0;

    void SyncViewState(SyncStream& stream, const MessageInfo&) override {
        if (stream.IsWriting()) {
            stream.SendNext(position);
            stream.SendNext(rotation);
            stream.SendNext(state);
            stream.SendNext(status);
            stream.SendNext(name);
            stream.SendNext(speed);
            stream.SendNext(moving);
            return;
        }
        if (stream.ReceiveNext(position) && stream.ReceiveNext(rotation) && stream.ReceiveNext(state) &&
            stream.ReceiveNext(status) && stream.ReceiveNext(name) && stream.ReceiveNext(speed) &&
            stream.ReceiveNext(moving))
            ++packets;
    }
};

class RealtimeClientWorld {
public:
    static constexpr const char* kAddress = "local:relay";

    // With `record`, everything the service sends the second client is kept (for seeds).
    explicit RealtimeClientWorld(bool record = false)
        : tap_(network_.Listen(kAddress)), server_(tap_, ServerOptions()) {
        tap_.recording = record;
        for (int i = 0; i < 2; ++i) {
            EngineOptions options;
            options.logToStderr = false;
            options.randomSeed = 100 + i;
            engines_.push_back(std::make_unique<testing::TestEngine>(options));
            auto& client = Client(i);
            client.SetTransportFactory(network_.Factory());
            client.Settings().appId = "fuzz";
            client.Settings().server = kAddress;
            client.SetNickName("P" + std::to_string(i + 1));
            client.SetAuthValues("u" + std::to_string(i + 1),
                                 testing::TestServiceToken("u" + std::to_string(i + 1)));
        }
        for (int i = 0; i < 2; ++i) {
            Engine::Scope scope(engines_[i]->Get());
            Client(i).ConnectToService("0.1");
        }
        if (!Until([&] { return Client(0).State() == ClientState::ConnectedToMaster &&
                                Client(1).State() == ClientState::ConnectedToMaster; }))
            return;
        {
            Engine::Scope scope(engines_[0]->Get());
            Client(0).JoinRoomCreatingIfMissing("R", RoomOptions{});
        }
        if (!Until([&] { return Client(0).InRoom(); })) return;
        {
            Engine::Scope scope(engines_[1]->Get());
            Client(1).JoinRoomCreatingIfMissing("R", RoomOptions{});
        }
        if (!Until([&] { return Client(1).InRoom(); })) return;
        for (int i = 0; i < 2; ++i) {
            Engine::Scope scope(engines_[i]->Get());
            SceneObject* channel = CreateObject("Arena");
            auto* view = channel->AddComponent<SyncedView>();
            view->SetCallSenders(RpcSenders::AnyMember);
            channel->AddComponent<ChannelReader>();
            view->SetViewID(1);
            SceneObject* fighter = CreateObject("Fighter");
            auto* fighterView = fighter->AddComponent<SyncedView>();
            fighterView->AddObserved(fighter->AddComponent<StreamReader>());
            fighterView->SetViewID(1001);
            if (i == 0) {
                channel_ = view;
                fighter_ = fighterView;
            }
        }
        ready_ = true;
    }

    ~RealtimeClientWorld() {
        while (!engines_.empty())
            engines_.pop_back();
    }

    bool Ready() const { return ready_ && Client(1).InRoom(); }
    MultiplayerClient& Client(int i) const { return MultiplayerClient::Of(engines_[i]->Get()); }
    Tap& Service() { return tap_; }

    // Bytes the second client receives as a message of the service.
    void Inject(std::span<const uint8_t> bytes) {
        if (tap_.peers.size() > 1) tap_.Send(tap_.peers[1], bytes, Delivery::Reliable);
    }
    // The service, then each engine one frame.
    void Round() {
        server_.Service();
        for (auto& e : engines_) {
            Engine::Scope scope(e->Get());
            e->Get().Step();
        }
    }
    // What the first client sends through the service: its fighter's stream and calls of each kind.
    void Play(int rounds) {
        for (int r = 0; r < rounds; ++r) {
            {
                Engine::Scope scope(engines_[0]->Get());
                channel_->RPC("Arena_Chat", RemoteCallTarget::Others, std::string("hi"));
                channel_->RPC("Arena_Kinds", RemoteCallTarget::Others, int32_t{7}, 0.5f, true, uint8_t{3},
                              std::string("t"), std::vector<std::string>{"a", "b"}, std::vector<int32_t>{1, 2},
                              Vector3{1, 2, 3}, Quaternion{}, IntTable{{"HP", 9}});
            }
            Round();
        }
    }

private:
    template <class F>
    bool Until(F done) {
        for (int i = 0; i < 2000; ++i) {
            if (done()) return true;
            Round();
        }
        return done();
    }

    static MultiplayerServer::Options ServerOptions() {
        MultiplayerServer::Options options;
        options.tokenSecret = testing::kTestServiceSecret;
        return options;
    }

    LocalNetwork network_;
    Tap tap_;
    MultiplayerServer server_;
    std::vector<std::unique_ptr<testing::TestEngine>> engines_;
    SyncedView* channel_ = nullptr;
    SyncedView* fighter_ = nullptr;
    bool ready_ = false;
};

}  // namespace realtime_fuzz
