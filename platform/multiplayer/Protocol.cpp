/*
 * Packs JSON messages as MessagePack, unpacks received bytes, and converts lobby and room structs
 * to and from JSON tables. Decode checks in order the byte count, the nesting while parsing, and
 * finally the shape: a table with a text "op". The Get readers each check one member, and the Read
 * functions chain them with ||, so the first bad member ends the read and its reason is the one
 * left in `why`. A Read that fails may already have filled part of `out`, so use it only after
 * true.
 */
#include "platform/multiplayer/Protocol.h"

namespace platform::net {

namespace {

// Builds the value like nlohmann's own DOM builder, but gives up past kMaxNesting instead of recursing on.
class BoundedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;
    // The false turns off the base's own throwing on errors. `result` is written in place as
    // events arrive, so it must outlive the builder.
    explicit BoundedBuilder(Json& result) : Base(result, false) {}

    bool start_object(std::size_t n) {
        // Counted before the base sees the container, and returning false ends the parse, so
        // hostile nesting cannot exhaust the stack through the reader's recursion. The outermost
        // table is level 1: 16 levels pass and the 17th is refused. Objects and arrays share the
        // count.
        if (++depth_ > kMaxNesting) return TooDeep();
        return Base::start_object(n);
    }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t n) {
        if (++depth_ > kMaxNesting) return TooDeep();
        return Base::start_array(n);
    }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        // Keeps the reader's explanation for Decode to report. The base's handler is not called,
        // so a syntax error shows as a false return from sax_parse rather than through
        // is_errored().
        error_ = ex.what();
        return false;
    }
    const std::string& Error() const { return error_; }

private:
    bool TooDeep() {
        error_ = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
        return false;
    }
    int depth_ = 0;
    std::string error_;
};

}  // namespace

void Encode(const Json& message, std::vector<uint8_t>& out) {
    // to_msgpack appends, so without this a reused buffer would still begin with the previous
    // message.
    out.clear();
    Json::to_msgpack(message, out);
}

Result<Json> Decode(std::span<const uint8_t> bytes) {
    using R = Result<Json>;
    if (bytes.empty()) return R::Failure("an empty message");
    // Checked before any parsing, so an oversized message costs nothing to refuse. Exactly 65536
    // bytes is still accepted.
    if (bytes.size() > kMaxMessageBytes)
        return R::Failure("a message of " + std::to_string(bytes.size()) + " bytes");
    Json value;
    BoundedBuilder builder(value);
    bool ok = false;
    try {
        // The last argument makes the parse strict: bytes left over after the first complete value
        // are an error. The catch turns anything thrown while values are built, such as a failed
        // allocation, into a failure as well.
        ok = Json::sax_parse(bytes.begin(), bytes.end(), &builder, Json::input_format_t::msgpack, true);
    } catch (const std::exception& e) {
        return R::Failure(std::string("undecodable: ") + e.what());
    }
    if (!ok || builder.is_errored()) {
        return R::Failure("undecodable: " +
                          (builder.Error().empty() ? std::string("malformed") : builder.Error()));
    }
    if (!value.is_object()) return R::Failure("not a table");
    auto op = value.find("op");
    if (op == value.end() || !op->is_string()) return R::Failure("no \"op\" text");
    return value;
}

bool GetText(const Json& j, const char* key, std::string& out, std::string& why) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) {
        why = std::string("\"") + key + "\" is not a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool GetInt(const Json& j, const char* key, int64_t& out, std::string& why) {
    auto it = j.find(key);
    // A float is refused even when whole, such as 3.0. An unsigned value above INT64_MAX is
    // refused too, because 9223372036854775808 would turn negative in the int64_t.
    if (it == j.end() || !(it->is_number_integer() || it->is_number_unsigned()) ||
        (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))) {
        why = std::string("\"") + key + "\" is not an integer";
        return false;
    }
    out = it->get<int64_t>();
    return true;
}

bool GetBool(const Json& j, const char* key, bool& out, std::string& why) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_boolean()) {
        why = std::string("\"") + key + "\" is not a boolean";
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool GetObject(const Json& j, const char* key, const Json*& out, std::string& why) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_object()) {
        why = std::string("\"") + key + "\" is not a table";
        return false;
    }
    // Points into `j` without copying, so the pointer is good only while `j` lives and is not
    // modified.
    out = &*it;
    return true;
}

bool GetArray(const Json& j, const char* key, const Json*& out, std::string& why) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) {
        why = std::string("\"") + key + "\" is not an array";
        return false;
    }
    out = &*it;
    return true;
}

Json ToJson(const LobbyRef& lobby) {
    return Json{{"name", lobby.name}, {"type", static_cast<int>(lobby.type)}};
}

Json ToJson(const RoomOptions& o) {
    // The keys must stay in step with ReadRoomOptions, which requires all six. An empty key list
    // still goes out as an array, as the reader demands.
    return Json{{"max", o.maxPlayers},
                {"open", o.isOpen},
                {"visible", o.isVisible},
                {"props", o.customRoomProperties},
                {"lobbyProps", o.customRoomPropertiesForLobby},
                {"cleanup", o.cleanupCacheOnLeave}};
}

Json ToJson(const RoomInfo& i) {
    return Json{{"name", i.name},
                {"count", i.playerCount},
                {"max", i.maxPlayers},
                {"open", i.isOpen},
                {"props", i.customProperties}};
}

bool ReadLobby(const Json& j, LobbyRef& out, std::string& why) {
    int64_t type;
    if (!GetText(j, "name", out.name, why) || !GetInt(j, "type", type, why)) return false;
    // Checked before the cast, so `out.type` only ever receives a named LobbyType. By now
    // `out.name` has already been replaced.
    if (type != 0 && type != 1) {
        why = "unknown lobby type " + std::to_string(type);
        return false;
    }
    out.type = static_cast<LobbyType>(type);
    return true;
}

bool ReadRoomOptions(const Json& j, RoomOptions& out, std::string& why) {
    int64_t max;
    const Json* props;
    const Json* lobbyProps;
    if (!GetInt(j, "max", max, why) || !GetBool(j, "open", out.isOpen, why) ||
        !GetBool(j, "visible", out.isVisible, why) || !GetObject(j, "props", props, why) ||
        !GetArray(j, "lobbyProps", lobbyProps, why) || !GetBool(j, "cleanup", out.cleanupCacheOnLeave, why))
        return false;
    // Tested on the 64-bit value, before narrowing to int could disguise a huge number. 0 passes
    // and means no limit; 256 is refused.
    if (max < 0 || max > 255) {
        why = "a maximum of " + std::to_string(max) + " players";
        return false;
    }
    out.maxPlayers = static_cast<int>(max);
    out.customRoomProperties = *props;
    // Emptied first so that reading into a used struct does not add to its old keys.
    out.customRoomPropertiesForLobby.clear();
    for (const auto& k : *lobbyProps) {
        if (!k.is_string()) {
            why = "a lobby-visible key that is not a text";
            return false;
        }
        out.customRoomPropertiesForLobby.push_back(k.get<std::string>());
    }
    return true;
}

bool ReadRoomInfo(const Json& j, RoomInfo& out, std::string& why) {
    int64_t count, max;
    const Json* props;
    if (!j.is_object() || !GetText(j, "name", out.name, why) || !GetInt(j, "count", count, why) ||
        !GetInt(j, "max", max, why) || !GetBool(j, "open", out.isOpen, why) ||
        !GetObject(j, "props", props, why))
        return false;
    out.playerCount = static_cast<int>(count);
    out.maxPlayers = static_cast<int>(max);
    // A copy, so the row remains usable after the received message is gone.
    out.customProperties = *props;
    return true;
}

}  // namespace platform::net
