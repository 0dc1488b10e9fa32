#pragma once
// The stand-in game server: speaks the client's protocol from the server's side over loopback HTTP.
//
// Every call is a POST to "/" + function name with {"sessionID"?, "param"}; "CreateSession" (under the
// fixed AES key) opens a session and answers its id and a key of Base64 letters; every other call must
// name a live session, its parameters deciphered with the session key, and is answered in the envelope
// {"result", "code", "error"}: "401" for an unknown or expired session, a refusal text for an unknown
// function. Functions are registered by name:
//
//   server.Register("GetServerTime", [](const GameServer::Call& call) {
//       return GameServer::Reply::Record({{"errorCode", 0}, {"result", ""},
//                                         {"timeTicks", call.world.NowUnixMilliseconds()}});
//   });
//
// Handlers run on the server's threads one at a time, under its lock. Tests read the record of every
// call (with the exact deciphered parameter text) and can force the next reply of a function.
//
// A call that repeats a "token" its session has already sent is not carried out again: it gets the
// answer the first one got (a captured request posted again changes nothing; for a token older than the
// session's last 256, a refusal). A call whose change the
// world cannot keep (GameWorld::afterCall fails) is refused with "error", and its answer is not kept.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "game/server/BuildSettings.h"
#include "platform/core/Json.h"
#include "tools/game_server/GameWorld.h"

namespace httplib {
class Server;
}

class GameServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        // 0: an ephemeral port.
        int port = 0;
        // The header values and fixed AES key and vector the client is built with.
        BuildSettings settings = BuildSettings::FromEnvironment();
        // Longer than the client keeps a session, so that the client renews first.
        double sessionLifetimeSeconds = 3600;
        // False: the owner calls Start() once the world is read, so that no call sees a half-read world.
        bool listenAtOnce = true;
    };

    // What a handler sees of one call.
    struct Call {
        const std::string& function;
        const platform::Json& param;
        const std::string& sessionID;
        GameWorld& world;
    };

    // A handler's answer: the reply record (or bare text) to send as "output", a refusal text for
    // "error", or nothing at all.
    class Reply {
    public:
        static Reply Record(const platform::Json& record);
        static Reply Text(std::string output);
        static Reply Refuse(std::string error);
        static Reply Empty();

        const std::optional<std::string>& Output() const { return output_; }
        const std::optional<std::string>& Error() const { return error_; }

    private:
        std::optional<std::string> output_;
        std::optional<std::string> error_;
    };

    using Handler = std::function<Reply(const Call&)>;

    // A reply sent once instead of the real one.
    class ForcedReply {
    public:
        // The envelope with this "error" ("401" makes the client renew its session).
        static ForcedReply Error(std::string error);
        // This body as it is, with HTTP 200 (for example text that is not JSON).
        static ForcedReply Body(std::string body);
        // An HTTP error status with a short body.
        static ForcedReply HttpStatus(int status);
        // The envelope with this "result" as it is, not enciphered.
        static ForcedReply ResultText(std::string result);
        // This text enciphered as the call's "result" would be (the fixed key for "CreateSession",
        // the session key otherwise), e.g. {"output":"%%%"}.
        static ForcedReply Content(std::string content);

    private:
        friend class GameServer;
        enum class Kind { Error, Body, HttpStatus, ResultText, Content };
        Kind kind = Kind::Error;
        std::string text;
        int status = 200;
    };

    // One request as the server understood it.
    struct CallRecord {
        std::string function;
        bool withSession = false;
        std::string sessionID;
        // The deciphered parameter JSON exactly as sent; empty when it could not be deciphered.
        std::string paramText;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        // The refusal sent, when there was one.
        std::string error;

        std::string Header(std::string_view name) const;
        // The parameters as JSON (null when they were not readable).
        platform::Json Param() const;
    };

    GameServer();
    explicit GameServer(Options options);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Starts listening (done by the constructor unless told otherwise); false with a message on standard
    // error when the port cannot be bound. Stop() returns once the server threads have ended.
    bool Start();
    void Stop();
    bool Running() const { return thread_.joinable(); }
    int Port() const { return port_; }
    // "http://host:port/", the client's gateway text.
    std::string Gateway() const;

    // Replaces any handler of that name. Safe while running.
    void Register(std::string functionName, Handler handler);
    // Queued per function, each used once, in order.
    void Force(std::string functionName, ForcedReply reply);

    std::vector<CallRecord> Calls() const;
    int CallCount(std::string_view function) const;
    void ClearCalls();

    // Forgets every session, so each later call that names one is answered "401".
    void ExpireSessions();
    size_t SessionCount() const;

    // Runs f(world) under the server's lock.
    template <typename F>
    auto WithWorld(F&& f) {
        std::lock_guard lock(mutex_);
        return f(world_);
    }

private:
    struct Response {
        int status = 200;
        std::string body;
    };
    struct ServerSession {
        std::string key;
        std::chrono::steady_clock::time_point started;
        // The answers sent for the session's latest request tokens, by the token's JSON text, and every
        // token it has sent (an older one than those is refused, not carried out again).
        std::map<std::string, Response, std::less<>> answered;
        std::deque<std::string> answeredOrder;
        std::set<std::string, std::less<>> seen;
    };

    Response Dispatch(const std::string& path, const std::string& body,
                      std::vector<std::pair<std::string, std::string>> headers);
    Response Envelope(const std::string& result, const std::optional<std::string>& error) const;
    // Runs the function's handler and keeps the world's change; false in `kept` when it could not be kept.
    Response Carry(CallRecord& record, const platform::Json& param,
                   const std::function<std::optional<std::string>(const std::string&)>& encipher, bool& kept);
    std::string RandomText(std::string_view alphabet, size_t length);
    void RegisterBuiltIns();

    Options options_;
    mutable std::mutex mutex_;
    GameWorld world_;
    std::map<std::string, Handler, std::less<>> handlers_;
    std::map<std::string, std::deque<ForcedReply>, std::less<>> forced_;
    std::map<std::string, ServerSession, std::less<>> sessions_;
    std::vector<CallRecord> calls_;
    std::mt19937_64 random_;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};
