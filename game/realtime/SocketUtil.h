#pragma once
// The socket room client: a class-wide client of a room service reached over socket.io. It connects
// to the address and port of a room record, proves its place with the room's uid ("SendRoomToken"),
// then sends named requests answered through acknowledgements and delivers named events. Every
// payload both ways is {"res": text}, the text being the JSON payload enciphered with the "Fast"
// scheme under the key shared with the room service (`BuildSettings::socketRoomKey`).
//
//   SocketUtil::SocketResponse r = co_await SocketUtil::Connecting(room);   // error 0: connected
//   auto onNotice = SocketUtil::MakeCallback([](const SocketUtil::SocketResponse& r) { ... });
//   SocketUtil::AddAction("Notice", onNotice);
//   SocketUtil::SocketResponse answer = co_await SocketUtil::Call("Echo", {{"a", "1"}});
//
// It needs the scene's socket component (platform::SocketIoClient). Log texts such as
// "SocketUTIL:Error" are kept exactly as the room service's operators know them.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/JsonDateTime.h"
#include "platform/core/JsonRecord.h"
#include "platform/engine/Task.h"
#include "platform/socketio/SocketIoClient.h"

class SocketUtil {
public:
    // The outcome of one exchange: error 0 for success, else a code (10001 and 408 are the client's own).
    struct SocketResponse {
        std::string result;
        int error = 0;
        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("result", &SocketResponse::result),
                                   platform::JsonField("error", &SocketResponse::error));
        }
    };

    struct RoomMember {
        std::string roomPass;
        std::string roomKey;
        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("roomPass", &RoomMember::roomPass),
                                   platform::JsonField("roomKey", &RoomMember::roomKey));
        }
    };

    // A room of the room service; the client reads only roomUID, address and port.
    struct RoomObject {
        std::string roomUID;
        std::map<std::string, RoomMember> member;
        std::map<std::string, RoomMember> wait;
        std::string address;
        int port = 0;
        std::string code;
        std::string hostID;
        std::vector<std::string> sequence;
        int questID = 0;
        int areaID = 0;
        bool start = false;
        std::string description;
        platform::DateTime createdAt;
        int continueNum = 0;
        std::map<std::string, int> usedUnits;
        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("roomUID", &RoomObject::roomUID),
                                   platform::JsonField("member", &RoomObject::member),
                                   platform::JsonField("wait", &RoomObject::wait),
                                   platform::JsonField("address", &RoomObject::address),
                                   platform::JsonField("port", &RoomObject::port),
                                   platform::JsonField("code", &RoomObject::code),
                                   platform::JsonField("hostID", &RoomObject::hostID),
                                   platform::JsonField("sequence", &RoomObject::sequence),
                                   platform::JsonField("questID", &RoomObject::questID),
                                   platform::JsonField("areaID", &RoomObject::areaID),
                                   platform::JsonField("start", &RoomObject::start),
                                   platform::JsonField("description", &RoomObject::description),
                                   platform::JsonField("createdAt", &RoomObject::createdAt),
                                   platform::JsonField("continueNum", &RoomObject::continueNum),
                                   platform::JsonField("usedUnits", &RoomObject::usedUnits));
        }
    };

    // A caller's event callback. Registrations are matched by this handle, so keep it to remove one.
    using Callback = std::shared_ptr<const std::function<void(const SocketResponse&)>>;
    static Callback MakeCallback(std::function<void(const SocketResponse&)> fn);

    struct ActionObject {
        std::string action;
        int func = 0;  // the socket component's handler id
        Callback res;
    };

    // Connects to the room and waits until the room token is accepted (a default response) or an
    // "error" event ends the wait (its error, or 408 "Request Timeout").
    static platform::TaskOf<SocketResponse> Connecting(RoomObject room);
    static bool IsConnected();
    static void Close();
    static void AddAction(const std::string& action, Callback callback);
    // Removes the first registration of that callback, whatever its event.
    static void RemoveAction(const std::string& action, const Callback& callback);
    // Sends a request and waits for its acknowledgement (no time limit).
    static platform::TaskOf<SocketResponse> Call(std::string action,
                                                 std::map<std::string, std::string> param);

    // "ws://" + address + ":" + port + "/socket.io/?EIO=4&transport=websocket".
    static std::string ConnectionAddress(const RoomObject& room);
    // The payload readers: {"error": null or a code, "result": any} deciphered from an acknowledgement's
    // first argument (error -1 when it cannot be read), and an event's deciphered "res" ("" without data).
    static SocketResponse ReadAcknowledgement(const platform::Json& args);
    static SocketResponse ReadEvent(const platform::SocketIoMessage& event);
    // The class-wide registrations, for tests.
    static const std::vector<ActionObject>& Registrations();

private:
    struct State;
    static State& Shared();
    static void Connect(const std::string& url);
    static platform::Task CheckRoomToken();
    static void OnConnected(const SocketResponse&);
    static void OnDisconnected(const SocketResponse&);
    static void OnError(const SocketResponse& res);
};
