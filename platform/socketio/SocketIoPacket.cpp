/*
 * Converts the text frames of a socket.io session into structs and back. Decoding has two layers:
 * ParseEnginePacket takes off the outer type digit, and the text left over goes to
 * ParseOpenHandshake or ParseSocketPacket, depending on that type. The encoders write both type
 * digits themselves, so their result is a whole frame. Nothing is kept between calls.
 */
#include "platform/socketio/SocketIoPacket.h"

#include <charconv>
#include <limits>

namespace platform::socketio {

namespace {

void Why(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

// With exceptions switched off, the parser marks bad text as discarded, which becomes nullopt
// here. The text "null" is valid JSON and gives a held null value instead.
std::optional<nlohmann::json> ParseJson(std::string_view text) {
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// The comma tells a reader where the namespace ends: "/chat" becomes "/chat,", while the default
// "/" is left out.
std::string Prefix(const std::string& nsp) {
    return nsp.empty() || nsp == "/" ? std::string() : nsp + ",";
}

}  // namespace

std::optional<EnginePacket> ParseEnginePacket(std::string_view frame) {
    if (frame.empty() || frame[0] < '0' || frame[0] > '6') return std::nullopt;
    // The data is a view into the caller's buffer, so that buffer must outlive the packet.
    return EnginePacket{static_cast<EngineType>(frame[0] - '0'), frame.substr(1)};
}

std::optional<OpenHandshake> ParseOpenHandshake(std::string_view data, std::string* why) {
    auto json = ParseJson(data);
    if (!json || !json->is_object()) {
        Why(why, "the open packet is not a JSON object");
        return std::nullopt;
    }
    OpenHandshake open;
    auto sid = json->find("sid");
    if (sid == json->end() || !sid->is_string()) {
        Why(why, "the open packet has no \"sid\"");
        return std::nullopt;
    }
    open.sid = sid->get<std::string>();
    // A missing interval keeps the struct's default, but one that is present must be a positive
    // integer: 300 is taken, while 300.0 and 0 refuse the whole handshake.
    for (auto [key, field] :
         {std::pair{"pingInterval", &open.pingInterval}, {"pingTimeout", &open.pingTimeout}}) {
        auto it = json->find(key);
        if (it == json->end()) continue;
        if (!it->is_number_integer() || it->get<int64_t>() <= 0) {
            Why(why, std::string("the open packet's \"") + key + "\" is not a positive whole number");
            return std::nullopt;
        }
        *field = it->get<int64_t>();
    }
    return open;
}

// Reads from left to right, with pos at the first unread character. In 2/admin,7["x",1] the comma
// is at 7, so pos becomes 8, the id 7 moves it to 9, and the rest is JSON.
std::optional<SocketPacket> ParseSocketPacket(std::string_view data, std::string* why) {
    if (data.empty() || data[0] < '0' || data[0] > '6') {
        Why(why, "not a socket packet");
        return std::nullopt;
    }
    const int type = data[0] - '0';
    // Types 5 and 6 pass the range check above so that they get a reason of their own.
    if (type == 5 || type == 6) {
        Why(why, "binary packets are not supported");
        return std::nullopt;
    }
    SocketPacket packet;
    packet.type = static_cast<SocketType>(type);
    size_t pos = 1;
    if (pos < data.size() && data[pos] == '/') {
        const size_t comma = data.find(',', pos);
        // Without a comma the namespace runs to the end: "1/chat" leaves no id and no data.
        const size_t end = comma == std::string_view::npos ? data.size() : comma;
        packet.nsp = std::string(data.substr(pos, end - pos));
        pos = comma == std::string_view::npos ? data.size() : comma + 1;
    }
    size_t digits = pos;
    while (digits < data.size() && data[digits] >= '0' && data[digits] <= '9')
        ++digits;
    if (digits > pos) {
        int64_t id = 0;
        // from_chars reports a number too large for int64_t instead of wrapping it.
        auto [end, ec] = std::from_chars(data.data() + pos, data.data() + digits, id);
        if (ec != std::errc() || end != data.data() + digits) {
            Why(why, "the packet id is out of range");
            return std::nullopt;
        }
        packet.id = id;
        pos = digits;
    }
    const std::string_view rest = data.substr(pos);
    if (!rest.empty()) {
        auto json = ParseJson(rest);
        if (!json) {
            Why(why, "the packet data is not JSON");
            return std::nullopt;
        }
        packet.data = std::move(*json);
    }
    switch (packet.type) {
        case SocketType::Event:
            // The order of the tests matters: indexing an empty non-const array would add an
            // element to it.
            if (!packet.data.is_array() || packet.data.empty() || !packet.data[0].is_string()) {
                Why(why, "an event is not an array starting with its name");
                return std::nullopt;
            }
            break;
        case SocketType::Ack:
            if (!packet.id || !packet.data.is_array()) {
                Why(why, "an acknowledgement needs an id and an argument array");
                return std::nullopt;
            }
            break;
        case SocketType::Connect:
        case SocketType::ConnectError:
            if (!packet.data.is_null() && !packet.data.is_object()) {
                Why(why, "a connect packet's data is not an object");
                return std::nullopt;
            }
            break;
        case SocketType::Disconnect:
            break;
    }
    return packet;
}

std::string EncodePong(std::string_view probe) {
    return "3" + std::string(probe);
}

std::string EncodeConnect(const std::string& nsp) {
    return "40" + Prefix(nsp);
}

std::string EncodeDisconnect(const std::string& nsp) {
    return "41" + Prefix(nsp);
}

std::string EncodeEvent(const std::string& nsp, const std::string& event, const nlohmann::json* data,
                        std::optional<int64_t> ackId) {
    nlohmann::json args = nlohmann::json::array({event});
    if (data) args.push_back(*data);
    std::string frame = "42" + Prefix(nsp);
    if (ackId) frame += std::to_string(*ackId);
    // By default dump throws on text that is not UTF-8; the replace handler substitutes the bad
    // bytes.
    return frame + args.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The arguments are written as given, so they must already be an array for ParseSocketPacket to
// accept the frame.
std::string EncodeAck(const std::string& nsp, int64_t ackId, const nlohmann::json& args) {
    return "43" + Prefix(nsp) + std::to_string(ackId) +
           args.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform::socketio
