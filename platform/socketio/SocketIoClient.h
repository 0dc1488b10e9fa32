#pragma once
// A socket.io client as a scene component: one per scene, reached through Instance(). It speaks
// Engine.IO 4 and Socket.IO 5 on the default namespace over a websocket, services the socket once a
// frame in Update, and delivers every event and acknowledgement on the engine's thread.
//
//   auto* io = platform::SocketIoClient::Instance();
//   io->url = "ws://127.0.0.1:3000/socket.io/?EIO=4&transport=websocket";
//   int id = io->On("connect", [](const platform::SocketIoMessage&) { ... });
//   io->Connect();
//   io->Emit("hello", {{"a", 1}}, [](const nlohmann::json& args) { ... });
//
// The client raises three events of its own: "connect" when the namespace accepts it, "disconnect"
// when a connected session ends, and "error" when connecting fails (its data is {"message": why}).
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/socketio/WebSocketClient.h"

namespace platform {

struct SocketIoMessage {
    std::string name;
    nlohmann::json data;  // null when the event carries none
    bool hasData = false;
};

class SocketIoClient : public Component {
public:
    using EventHandler = std::function<void(const SocketIoMessage&)>;
    using AckHandler = std::function<void(const nlohmann::json& args)>;

    // The component of the current engine's scenes; null when there is none.
    static SocketIoClient* Instance();

    std::string url;

    void Connect();
    void Close();
    // The namespace has accepted the client.
    bool IsConnected() const { return connected_; }

    // Returns an id for Off. Handlers run in the order registered.
    int On(const std::string& event, EventHandler handler);
    void Off(const std::string& event, int handlerId);
    void Emit(const std::string& event, const nlohmann::json& data, AckHandler ack = {});
    // An event without data.
    void Emit(const std::string& event);

protected:
    void WhenWoken() override;
    void Update() override;
    void WhenDestroyed() override;

private:
    using Clock = std::chrono::steady_clock;

    void HandleFrame(const std::string& frame);
    void HandleSocketPacket(std::string_view data);
    void Raise(const std::string& name, const nlohmann::json* data);
    void EndSession(const std::string& why, bool asError);

    WebSocketClient socket_;
    bool active_ = false;     // between Connect and the session's end
    bool opened_ = false;     // the Engine.IO handshake arrived
    bool connected_ = false;  // the namespace accepted us
    Clock::time_point lastHeard_{};
    Clock::duration silenceLimit_ = std::chrono::milliseconds(45000);
    struct Registration {
        int id;
        EventHandler handler;
    };
    std::map<std::string, std::vector<Registration>> handlers_;
    std::map<int64_t, AckHandler> pendingAcks_;
    int64_t nextAckId_ = 0;
    int nextHandlerId_ = 1;
};

}  // namespace platform
