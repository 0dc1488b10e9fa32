#pragma once
// One call of a game-server function: the request token and player id are added to the caller's
// parameters, a session is opened per gateway when needed ("CreateSession", kept 3300 s), the
// parameters are enciphered and posted, and the reply is unwrapped into a ServerResponseObject.
//
//   auto param = std::make_shared<platform::Json>(platform::Json::object());
//   (*param)["goodsID"] = 7;
//   auto output = std::make_shared<ServerResponseObject>();
//   co_await ServerUtil::RESTCall("BuyGoods", param, output);
//   if (!output->IsFailed && !output->IsDisconnect) ... output->Result ...
//
// The sessions and the token counter belong to the current engine.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "platform/core/DateTime.h"
#include "platform/core/Json.h"
#include "platform/core/JsonRecord.h"
#include "platform/engine/Task.h"

class ServerResponseObject;

class ServerUtil {
public:
    class Session {
    public:
        std::string ID;
        // Base64 letters: the key of the per-byte cipher.
        std::string Key;
        platform::DateTime StartTime = platform::DateTime::Now();
        // The gateway the session belongs to.
        std::string name;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("ID", &Session::ID),
                                   platform::JsonField("Key", &Session::Key),
                                   platform::JsonField("name", &Session::name));
        }
        // "StartTime" goes between "Key" and "name" as local date-time text.
        static void AfterJsonWrite(const Session& session, platform::Json& json);
        static void AfterJsonRead(Session& session, const platform::Json& json);
    };

    // The reply envelope.
    class RESTResponse {
    public:
        // The deciphered content of "result".
        class Result {
        public:
            // Base64 of the reply record's UTF-8 JSON.
            std::string output;
            // "CreateSession" only: Base64 of the session id, and the session key as it is.
            std::string sessionID;
            std::string sessionKey;

            static constexpr auto JsonMembers() {
                return std::make_tuple(platform::JsonField("output", &Result::output),
                                       platform::JsonField("sessionID", &Result::sessionID),
                                       platform::JsonField("sessionKey", &Result::sessionKey));
            }
        };

        std::string result;
        std::string code;
        // Present only when the server refuses the call.
        std::optional<std::string> error;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("result", &RESTResponse::result),
                                   platform::JsonField("code", &RESTResponse::code),
                                   platform::JsonField("error", &RESTResponse::error));
        }
    };

    using ParamPtr = std::shared_ptr<platform::Json>;
    using OutputPtr = std::shared_ptr<ServerResponseObject>;

    static constexpr double EXPIRE_SEC = 3300;
    // Far above any real reply; a larger one fails as a transfer does, before it fills the memory.
    static constexpr uint64_t kMaxReplyBytes = 16ull << 20;

    // Calls the function on the default gateway. `param` (a JSON object, or null for none) gains "UID"
    // and "token" in place; `output` is filled when the task ends. A task whose host goes away is
    // abandoned and leaves `output` as it was.
    static platform::Task RESTCall(std::string functionName, ParamPtr param, OutputPtr output);
    // The same on a given gateway ("http://host:port/").
    static platform::Task RESTCall(std::string host, std::string functionName, ParamPtr param,
                                   OutputPtr output);
    static platform::Task RESTCallbySpecify(std::string SpecifyGateway, std::string functionName,
                                            ParamPtr param, OutputPtr output);

    // "http://" + game_server_address + ":" + game_server_port + "/" from the client configuration.
    static std::string GetDefaultGateWay();
    // The gateway's live session; an expired one is forgotten.
    static std::optional<Session> GetSession(const std::string& host);
    static void SetSession(const Session& session);
    static void RemoveSession(const std::string& host);
    static bool IsLogin();
    // Random on first use in a run, then one more each call (wrapping); a random 0 is drawn again.
    static int32_t GenToken();
    static std::string JsonBuilder(const platform::Json& param);

    // The last token issued (0 before the first); setting it lets a run continue from a known value.
    static int32_t TOKEN();
    static void SetTOKEN(int32_t token);

private:
    struct SharedState;
    static SharedState& State();

    // What one exchange tells the call beyond `output`: to renew the session and send again, or the
    // session a "CreateSession" reply opened.
    struct Sent {
        bool renew = false;
        std::optional<Session> created;
    };
    // The whole call on one gateway; gives the session when the call was "CreateSession".
    static platform::TaskOf<std::optional<Session>> Call(std::string host, std::string functionName,
                                                         ParamPtr param, OutputPtr output);
    // Opens and stores a session for the gateway; on failure `output` carries the failure and none is given.
    static platform::TaskOf<std::optional<Session>> OpenSession(std::string host, OutputPtr output);
    static platform::TaskOf<Sent> Send(std::string host, std::string functionName, ParamPtr param,
                                       OutputPtr output, std::optional<Session> session, bool renewOn401);
};
