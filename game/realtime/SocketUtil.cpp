/*
 * Keeps one class-wide connection to a room over socket.io and turns its enciphered payloads into
 * plain responses. Connecting registers the class's own callbacks, opens the socket and then polls
 * shared state frame by frame. The "connect" event starts CheckRoomToken, which sends the room's
 * uid through Call; an accepted answer sets the isConnected flag that Connecting waits for, while
 * an "error" event stores a result that also ends the wait. Acknowledgements and events pass
 * through Unwrap before they reach a caller. The socket component must exist before a connection,
 * registration or request is made.
 */
#include "game/realtime/SocketUtil.h"

#include <charconv>

#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/socketio/SocketIoClient.h"

namespace {

using platform::Json;
using platform::SocketIoClient;
using Response = SocketUtil::SocketResponse;

// Compared with the summed frame time in CheckRoomToken, which gives up once the sum exceeds it.
constexpr double kTokenWaitSeconds = 5;
constexpr int kRequestTimeout = 408;
// An acknowledgement that cannot be read at all.
constexpr int kUnreadableAnswer = -1;

const std::string& Key() {
    return BuildSettings::Current().socketRoomKey;
}

std::string ResponseText(const Response& r) {
    return platform::ToJsonText(r);
}

// The deciphered JSON text of a {"res": …} payload; nullopt when it has none or it does not decipher.
std::optional<std::string> Unwrap(const Json& payload) {
    // The type is checked before the lookup, so an array, string or null payload ends as nullopt
    // like a missing "res".
    if (!payload.is_object()) return std::nullopt;
    auto res = payload.find("res");
    if (res == payload.end() || !res->is_string()) return std::nullopt;
    return DeEncode::DecryptFast(res->get_ref<const std::string&>(), Key());
}

}  // namespace

// Only the first argument is read. A missing argument, a failed decipher, bad JSON and JSON that
// is not an object all end in the same -1 response with an empty result.
SocketUtil::SocketResponse SocketUtil::ReadAcknowledgement(const Json& args) {
    Response response;
    std::optional<std::string> text;
    if (args.is_array() && !args.empty()) text = Unwrap(args[0]);
    auto parsed = text ? platform::ParseJson(*text) : platform::Result<Json>::Failure("no \"res\" member");
    if (!parsed || !parsed->is_object()) {
        platform::Log::Warning("SocketUTIL: unreadable acknowledgement (" +
                               (parsed ? std::string("not an object") : parsed.error()) + ")");
        response.error = kUnreadableAnswer;
        return response;
    }
    const Json& answer = *parsed;
    auto error = answer.find("error");
    // An absent or null "error" means success and leaves the default 0.
    if (error != answer.end() && !error->is_null()) {
        int code = kUnreadableAnswer;
        if (error->is_number_integer()) {
            const auto value = error->get<int64_t>();
            // The range is checked before narrowing, so 403 stays 403 while 4294967296 becomes -1
            // instead of wrapping to 0, which would read as success.
            if (value >= INT32_MIN && value <= INT32_MAX) code = static_cast<int>(value);
        } else if (error->is_string()) {
            const std::string& digits = error->get_ref<const std::string&>();
            int value = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // from_chars stops at the first character that is not a digit and still reports
            // success, so the end must be compared too: "42" gives 42, but "4x" stops after the 4
            // and stays -1. Empty or overflowing text fails through ec.
            if (ec == std::errc() && end == digits.data() + digits.size()) code = value;
        }
        if (code == kUnreadableAnswer)
            platform::Log::Warning("SocketUTIL: unreadable error code " + error->dump());
        response.error = code;
    }
    // The result is passed on as JSON text, so a string keeps its quotes and a missing result
    // looks the same as an explicit null.
    auto result = answer.find("result");
    response.result = result == answer.end() ? "null" : platform::ToCompactText(*result);
    return response;
}

// Unlike an acknowledgement, the deciphered text is handed over unparsed and error stays 0 in
// every case. An event without data is normal and is not logged.
SocketUtil::SocketResponse SocketUtil::ReadEvent(const platform::SocketIoMessage& event) {
    SocketResponse response;
    if (!event.hasData) return response;
    if (auto text = Unwrap(event.data))
        response.result = std::move(*text);
    else
        platform::Log::Warning("SocketUTIL: event \"" + event.name + "\" without a readable \"res\"");
    return response;
}

// State shared by all the static methods. The event callbacks write isConnected and errorResult,
// and Connecting polls them.
struct SocketUtil::State {
    std::vector<ActionObject> list;
    RoomObject room;
    std::optional<SocketResponse> errorResult;
    bool isConnected = false;
    platform::TaskHandle tokenCheck;
    // The class's own event callbacks, made once so that they can be found again for removal.
    Callback onConnected = MakeCallback(&SocketUtil::OnConnected);
    Callback onDisconnected = MakeCallback(&SocketUtil::OnDisconnected);
    Callback onError = MakeCallback(&SocketUtil::OnError);
};

SocketUtil::State& SocketUtil::Shared() {
    return platform::Engine::Require().Single<State>();
}

// Each call makes a new handle, so two handles made from the same function do not match in
// RemoveAction.
SocketUtil::Callback SocketUtil::MakeCallback(std::function<void(const SocketResponse&)> fn) {
    return std::make_shared<const std::function<void(const SocketResponse&)>>(std::move(fn));
}

const std::vector<SocketUtil::ActionObject>& SocketUtil::Registrations() {
    return Shared().list;
}

std::string SocketUtil::ConnectionAddress(const RoomObject& room) {
    return "ws://" + room.address + ":" + std::to_string(room.port) + "/socket.io/?EIO=4&transport=websocket";
}

platform::TaskOf<SocketUtil::SocketResponse> SocketUtil::Connecting(RoomObject room) {
    State& state = Shared();
    // An error left from an earlier attempt would end the wait below at once.
    state.errorResult.reset();
    // Removing first keeps a repeated Connecting from stacking handlers; on the first run nothing
    // matches and these calls do nothing. They come before Connect so that the handlers are in
    // place when the socket reports.
    RemoveAction("connect", state.onConnected);
    RemoveAction("disconnect", state.onDisconnected);
    RemoveAction("error", state.onError);
    AddAction("connect", state.onConnected);
    AddAction("disconnect", state.onDisconnected);
    AddAction("error", state.onError);
    state.room = std::move(room);
    Connect(ConnectionAddress(state.room));

    // An open socket is not enough here: the flag turns true after the room token is accepted.
    while (!IsConnected() && !Shared().errorResult)
        co_await platform::NextFrame{};

    SocketResponse result;
    if (auto error = Shared().errorResult) {
        platform::Log::Warning("SocketUTIL:Error");
        result.error = error->error;
        result.result = error->result;
        // ReadEvent leaves error at 0, so an "error" event would look like success without this
        // replacement. The event's own text remains in the log through OnError.
        if (result.error == 0) {
            result.error = kRequestTimeout;
            result.result = "Request Timeout";
        }
    }
    platform::Log::Info("Connecting result:" + ResponseText(result));
    co_return result;
}

bool SocketUtil::IsConnected() {
    if (!SocketIoClient::Instance()) return false;
    return Shared().isConnected;
}

// The flag is not cleared here; OnDisconnected does that when the "disconnect" event arrives.
void SocketUtil::Close() {
    auto* socket = SocketIoClient::Instance();
    if (socket && Shared().isConnected) socket->Close();
}

void SocketUtil::AddAction(const std::string& action, Callback callback) {
    auto* socket = SocketIoClient::Instance();
    if (!socket || !callback) {
        platform::Log::Warning("SocketUTIL: no socket component for \"" + action + "\"");
        return;
    }
    // The handler holds its own share of the callback, and the returned id is kept because Off
    // needs it later.
    const int func = socket->On(
        action, [callback](const platform::SocketIoMessage& event) { (*callback)(ReadEvent(event)); });
    Shared().list.push_back({action, func, std::move(callback)});
}

void SocketUtil::RemoveAction(const std::string&, const Callback& callback) {
    auto* socket = SocketIoClient::Instance();
    if (!socket) return;
    auto& list = Shared().list;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const ActionObject& a) { return a.res == callback; });
    if (it == list.end()) return;
    // The entry's own event name is used, not the argument, since the id was issued for that name.
    // Off reads the entry, so it must precede the erase.
    socket->Off(it->action, it->func);
    list.erase(it);
}

// Both parameters are taken by value so that the coroutine owns them across its waits.
platform::TaskOf<SocketUtil::SocketResponse> SocketUtil::Call(std::string action,
                                                              std::map<std::string, std::string> param) {
    struct Pending {
        bool waiting = true;
        SocketResponse response;
    };
    // Shared with the acknowledgement handler, because the caller may drop this coroutine, as
    // CheckRoomToken does on its time limit, and a late answer must still have somewhere valid to
    // write.
    auto pending = std::make_shared<Pending>();
    auto* socket = SocketIoClient::Instance();
    if (!socket) {
        platform::Log::Warning("SocketUTIL: no socket component for \"" + action + "\"");
        co_return SocketResponse{"", kUnreadableAnswer};
    }
    Json parameters = Json::object();
    for (const auto& [name, value] : param)
        parameters[name] = value;
    const auto enciphered = DeEncode::EncryptFast(platform::ToCompactText(parameters), Key());
    Json payload = {{"res", enciphered.value_or("")}};
    socket->Emit(action, payload, [pending](const Json& args) {
        pending->response = ReadAcknowledgement(args);
        pending->waiting = false;
    });
    while (pending->waiting)
        co_await platform::NextFrame{};
    co_return pending->response;
}

void SocketUtil::Connect(const std::string& url) {
    auto* socket = SocketIoClient::Instance();
    if (!socket) {
        platform::Log::Warning("SocketUTIL: no socket component to connect");
        return;
    }
    socket->url = url;
    socket->Connect();
}

// Steps the call by hand instead of awaiting it, because Call has no time limit of its own.
platform::Task SocketUtil::CheckRoomToken() {
    auto call = Call("SendRoomToken", {{"roomUID", Shared().room.roomUID}});
    platform::Task stepped = call;
    stepped.Step();
    double waited = 0;
    while (!call.IsDone()) {
        co_await platform::NextFrame{};
        waited += platform::Engine::Require().GetTime().UnscaledDeltaTime();
        // The limit is tested before the next step. With frames of 0.5 s the tenth reaches exactly
        // 5 and goes on; the eleventh reaches 5.5 and gives up.
        if (waited > kTokenWaitSeconds) {
            platform::Log::Warning("connect fail");
            co_return;
        }
        stepped.Step();
    }
    SocketResponse r = call.Value() ? *call.Value() : SocketResponse{};
    platform::Log::Info("send room token res:" + ResponseText(r));
    if (r.error == 0) Shared().isConnected = true;
}

void SocketUtil::OnConnected(const SocketResponse&) {
    auto* socket = SocketIoClient::Instance();
    if (!socket) return;
    State& state = Shared();
    // A new "connect" event replaces a check still running, so two checks never compete over
    // isConnected.
    if (state.tokenCheck) socket->StopTask(state.tokenCheck);
    state.tokenCheck = socket->RunTask(CheckRoomToken());
}

void SocketUtil::OnDisconnected(const SocketResponse&) {
    Shared().isConnected = false;
}

void SocketUtil::OnError(const SocketResponse& res) {
    platform::Log::Warning("error:" + res.result);
    Shared().errorResult = SocketResponse{res.result, res.error};
}
