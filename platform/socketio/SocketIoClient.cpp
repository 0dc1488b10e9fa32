/*
 * Drives one socket.io session over a websocket and turns its frames into named events for
 * registered handlers. Connect opens the socket and marks the session active; from then on Update
 * polls it, and each frame passes through HandleFrame for the Engine.IO layer, then
 * HandleSocketPacket for the Socket.IO layer, and reaches handlers through Raise. The Engine.IO
 * handshake must arrive before the namespace connect is sent, and the server's answer to that sets
 * connected_. An active session ends in EndSession, which resets the flags and decides between
 * "disconnect" and "error".
 */
#include "platform/socketio/SocketIoClient.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/socketio/SocketIoPacket.h"

namespace platform {

namespace {

// The engine's one socket component.
struct SocketIORegistration {
    Handle<SocketIoClient> current;
};

const std::string kNamespace = "/";

}  // namespace

SocketIoClient* SocketIoClient::Instance() {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    auto* registration = engine->Find<SocketIORegistration>();
    return registration ? registration->current.Get() : nullptr;
}

void SocketIoClient::WhenWoken() {
    auto& registration = Engine::Require().Single<SocketIORegistration>();
    // The first component to wake keeps the slot; the same one waking again passes this check and
    // registers itself anew.
    if (registration.current && registration.current.Get() != this) {
        Log::Warning("[SocketIO] A second socket component is ignored: " + Name());
        return;
    }
    registration.current = HandleOf<SocketIoClient>();
}

void SocketIoClient::WhenDestroyed() {
    socket_.Close();
    // Clears the slot only if it names this component or is already empty, so destroying an
    // ignored second component leaves the first one registered. No event is raised on destruction.
    if (auto* registration = Engine::Require().Find<SocketIORegistration>())
        if (registration->current.Get() == this || !registration->current) registration->current.Reset();
}

void SocketIoClient::Connect() {
    if (active_) {
        // A running session ends first, so its handlers see "disconnect" if it was connected, and
        // its pending acknowledgements are dropped before the new attempt.
        socket_.Close();
        EndSession("connecting again", false);
    }
    // On failure active_ is still false and EndSession would return at once, so "error" is raised
    // here directly, before Connect returns.
    if (!socket_.Open(url)) {
        const std::string why = socket_.Reason();
        Log::Warning("[SocketIO] Cannot connect to " + url + ": " + why);
        nlohmann::json data = {{"message", why}};
        Raise("error", &data);
        return;
    }
    active_ = true;
    lastHeard_ = Clock::now();
}

void SocketIoClient::Close() {
    // Only an accepted client says goodbye. The extra Poll services the socket between the send
    // and the close, because Update does nothing once the session has ended.
    if (socket_.GetState() == WebSocketClient::State::Open && connected_) {
        socket_.Send(socketio::EncodeDisconnect(kNamespace));
        socket_.Poll();
    }
    socket_.Close();
    EndSession("closed by the client", false);
}

int SocketIoClient::On(const std::string& event, EventHandler handler) {
    const int id = nextHandlerId_++;
    handlers_[event].push_back({id, std::move(handler)});
    return id;
}

void SocketIoClient::Off(const std::string& event, int handlerId) {
    auto it = handlers_.find(event);
    if (it == handlers_.end()) return;
    // An id must be paired with the event it was registered under; an unknown id or event changes
    // nothing.
    std::erase_if(it->second, [&](const Registration& r) { return r.id == handlerId; });
}

void SocketIoClient::Emit(const std::string& event, const nlohmann::json& data, AckHandler ack) {
    // Ids start at 0, so the optional is what tells the first acknowledged event from one that
    // wants no answer. The counter runs on across sessions, and the handler is stored before the
    // packet is sent.
    std::optional<int64_t> ackId;
    if (ack) {
        ackId = nextAckId_++;
        pendingAcks_[*ackId] = std::move(ack);
    }
    socket_.Send(socketio::EncodeEvent(kNamespace, event, &data, ackId));
}

void SocketIoClient::Emit(const std::string& event) {
    socket_.Send(socketio::EncodeEvent(kNamespace, event, nullptr, std::nullopt));
}

void SocketIoClient::Update() {
    if (!active_) return;
    socket_.Poll();
    // Handling a frame can end the session, directly or through a handler that calls Close, so
    // active_ is tested again before each frame and after the loop.
    while (active_) {
        auto frame = socket_.NextMessage();
        if (!frame) break;
        // Any frame counts as a sign of life, even one that then fails to parse.
        lastHeard_ = Clock::now();
        HandleFrame(*frame);
    }
    if (!active_) return;
    if (socket_.GetState() == WebSocketClient::State::Closed) {
        // Frames already received are handled before the closed state is looked at. A close before
        // the namespace accepted the client counts as a failed connection.
        EndSession(socket_.Reason(), !connected_);
        return;
    }
    // Silence is judged only after the handshake, which supplies the limit.
    if (opened_ && Clock::now() - lastHeard_ > silenceLimit_) {
        socket_.Close();
        EndSession("the server stopped answering pings", !connected_);
    }
}

void SocketIoClient::HandleFrame(const std::string& frame) {
    auto packet = socketio::ParseEnginePacket(frame);
    if (!packet) {
        Log::Warning("[SocketIO] Ignored a frame that is not an Engine.IO packet");
        return;
    }
    switch (packet->type) {
        case socketio::EngineType::Open: {
            std::string why;
            auto open = socketio::ParseOpenHandshake(packet->data, &why);
            if (!open) {
                socket_.Close();
                EndSession("bad handshake: " + why, true);
                return;
            }
            opened_ = true;
            // A ping is due within each interval, with the timeout as grace: 25000 ms and 20000 ms
            // allow 45 seconds of silence.
            silenceLimit_ = std::chrono::milliseconds(open->pingInterval + open->pingTimeout);
            socket_.Send(socketio::EncodeConnect(kNamespace));
            break;
        }
        case socketio::EngineType::Ping:
            socket_.Send(socketio::EncodePong(packet->data));
            break;
        case socketio::EngineType::Message:
            HandleSocketPacket(packet->data);
            break;
        case socketio::EngineType::Close:
            socket_.Close();
            EndSession("the server closed the session", !connected_);
            break;
        default:
            break;
    }
}

void SocketIoClient::HandleSocketPacket(std::string_view data) {
    std::string why;
    auto packet = socketio::ParseSocketPacket(data, &why);
    if (!packet) {
        Log::Warning("[SocketIO] Ignored a packet: " + why);
        return;
    }
    if (packet->nsp != kNamespace) return;
    switch (packet->type) {
        case socketio::SocketType::Connect:
            // A repeated accept raises no second "connect".
            if (!connected_) {
                connected_ = true;
                Raise("connect", nullptr);
            }
            break;
        case socketio::SocketType::ConnectError: {
            const std::string message = packet->data.is_object() && packet->data.contains("message") &&
                                                packet->data["message"].is_string()
                                            ? packet->data["message"].get<std::string>()
                                            : std::string("refused");
            socket_.Close();
            EndSession("the server refused the connection: " + message, true);
            break;
        }
        case socketio::SocketType::Disconnect:
            socket_.Close();
            EndSession("the server disconnected the client", false);
            break;
        case socketio::SocketType::Event: {
            // The payload is an array led by the event name: ["Notice", {"res": ""}] raises
            // "Notice" with the object as data, and ["Bare"] raises it with none. Elements after
            // the second are not passed on.
            const std::string name = packet->data[0].get<std::string>();
            if (packet->data.size() > 1)
                Raise(name, &packet->data[1]);
            else
                Raise(name, nullptr);
            // Handlers have already run when the acknowledgement leaves, and it carries no
            // arguments.
            if (packet->id)
                socket_.Send(socketio::EncodeAck(kNamespace, *packet->id, nlohmann::json::array()));
            break;
        }
        case socketio::SocketType::Ack: {
            auto it = pendingAcks_.find(*packet->id);
            if (it == pendingAcks_.end()) {
                Log::Warning("[SocketIO] Ignored an acknowledgement nobody waits for: " +
                             std::to_string(*packet->id));
                break;
            }
            // Taken out of the map before the call, since the handler may Emit, which adds to the
            // map, or Close, which clears it.
            AckHandler ack = std::move(it->second);
            pendingAcks_.erase(it);
            ack(packet->data);
            break;
        }
    }
}

void SocketIoClient::Raise(const std::string& name, const nlohmann::json* data) {
    auto it = handlers_.find(name);
    if (it == handlers_.end()) return;
    SocketIoMessage event{name, data ? *data : nlohmann::json(), data != nullptr};
    // A handler may add or remove registrations: run over a copy.
    const std::vector<Registration> handlers = it->second;
    for (const auto& registration : handlers)
        registration.handler(event);
}

// The flags are reset before anything is raised, so a handler sees a finished session and may call
// Connect, and a repeated call does nothing. Pending acknowledgement handlers are discarded
// without being called. A session that was connected raises "disconnect" whatever asError says;
// one that was not raises "error" only when asError is set, so Close during an attempt stays
// silent.
void SocketIoClient::EndSession(const std::string& why, bool asError) {
    if (!active_) return;
    const bool wasConnected = connected_;
    active_ = false;
    opened_ = false;
    connected_ = false;
    pendingAcks_.clear();
    Log::Info("[SocketIO] Session ended: " + why);
    if (wasConnected) Raise("disconnect", nullptr);
    if (asError && !wasConnected) {
        nlohmann::json data = {{"message", why}};
        Raise("error", &data);
    }
}

}  // namespace platform
