#pragma once
// The text framing of a socket.io session over a websocket: Engine.IO 4 packets ("0" open, "1" close,
// "2" ping, "3" pong, "4" message, "6" noop) carrying Socket.IO 5 packets ("0" connect, "1" disconnect,
// "2" event, "3" acknowledgement, "4" connect error). Binary packets are not spoken and are refused.
//
//   auto eio = platform::socketio::ParseEnginePacket(frame);        // nullopt: not a packet
//   if (eio && eio->type == EngineType::Message)
//       if (auto sio = platform::socketio::ParseSocketPacket(eio->data)) Handle(*sio);
//   ws.Send(platform::socketio::EncodeEvent("/", "SendRoomToken", payload, ackId));
//
// Every decoder takes text from the peer: it never throws, and answers nullopt with a reason.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::socketio {

enum class EngineType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

struct EnginePacket {
    EngineType type = EngineType::Noop;
    std::string_view data;  // the rest of the frame after the type digit
};

std::optional<EnginePacket> ParseEnginePacket(std::string_view frame);

// The open packet's handshake values (milliseconds).
struct OpenHandshake {
    std::string sid;
    int64_t pingInterval = 25000;
    int64_t pingTimeout = 20000;
};
std::optional<OpenHandshake> ParseOpenHandshake(std::string_view data, std::string* why = nullptr);

enum class SocketType { Connect = 0, Disconnect = 1, Event = 2, Ack = 3, ConnectError = 4 };

struct SocketPacket {
    SocketType type = SocketType::Connect;
    std::string nsp = "/";
    std::optional<int64_t> id;  // events that want an acknowledgement, and acknowledgements
    nlohmann::json data;        // null when the packet carries none
};

// The payload of an Engine.IO message packet.
std::optional<SocketPacket> ParseSocketPacket(std::string_view data, std::string* why = nullptr);

// Whole websocket frames (the Engine.IO type digit included).
std::string EncodePong(std::string_view probe = {});
std::string EncodeConnect(const std::string& nsp);
std::string EncodeDisconnect(const std::string& nsp);
std::string EncodeEvent(const std::string& nsp, const std::string& event, const nlohmann::json* data,
                        std::optional<int64_t> ackId);
std::string EncodeAck(const std::string& nsp, int64_t ackId, const nlohmann::json& args);

}  // namespace platform::socketio
