/*
 * Runs an HTTP server on its own thread and answers every POST with a JSON envelope. Dispatch
 * records the request, decrypts its parameters, serves a forced reply if one is queued, checks the
 * headers and the session, and hands the rest to Carry, which runs the registered handler and
 * encrypts its output. Handlers, sessions, forced replies and call records are shared with the
 * caller's thread and guarded by one mutex. Dispatch holds it for the whole request, so requests
 * are carried out one after another. Start binds the port before the thread begins, and Stop joins
 * the thread before the server is destroyed.
 */
#include "tools/game_server/GameServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <iostream>

#include "game/server/DeEncode.h"
#include "platform/core/Base64.h"
#include "platform/core/Files.h"

namespace {

// Session keys are drawn from these letters and session ids from the ones below.
constexpr std::string_view kBase64Letters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kIdLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr const char* kCreateSession = "CreateSession";
// Answers kept per session for repeated tokens: a retry follows its first try closely.
constexpr size_t kAnswersKept = 256;

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
    // The casts are needed since tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

int64_t GameWorld::NowUnixMilliseconds() const {
    // A clock set on the world replaces the system's, so time can be held still or moved by hand.
    if (clock) return clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

GameServer::Reply GameServer::Reply::Record(const platform::Json& record) {
    return Text(platform::ToCompactText(record));
}

GameServer::Reply GameServer::Reply::Text(std::string output) {
    Reply reply;
    reply.output_ = std::move(output);
    return reply;
}

GameServer::Reply GameServer::Reply::Refuse(std::string error) {
    Reply reply;
    reply.error_ = std::move(error);
    return reply;
}

// Neither output nor error is set. Carry turns this into a success with an empty result, unlike
// Text with an empty string, which is still encoded and encrypted.
GameServer::Reply GameServer::Reply::Empty() {
    return Reply();
}

GameServer::ForcedReply GameServer::ForcedReply::Error(std::string error) {
    ForcedReply forced;
    forced.kind = Kind::Error;
    forced.text = std::move(error);
    return forced;
}

// Sent as the whole HTTP body with status 200, without an envelope, so it can be something the
// client cannot parse.
GameServer::ForcedReply GameServer::ForcedReply::Body(std::string body) {
    ForcedReply forced;
    forced.kind = Kind::Body;
    forced.text = std::move(body);
    return forced;
}

GameServer::ForcedReply GameServer::ForcedReply::HttpStatus(int status) {
    ForcedReply forced;
    forced.kind = Kind::HttpStatus;
    forced.status = status;
    return forced;
}

// Goes into the envelope's "result" as it stands, without encryption, whereas Content is encrypted
// like a real answer.
GameServer::ForcedReply GameServer::ForcedReply::ResultText(std::string result) {
    ForcedReply forced;
    forced.kind = Kind::ResultText;
    forced.text = std::move(result);
    return forced;
}

GameServer::ForcedReply GameServer::ForcedReply::Content(std::string content) {
    ForcedReply forced;
    forced.kind = Kind::Content;
    forced.text = std::move(content);
    return forced;
}

// HTTP header names ignore case, so the comparison does too. The first match wins, and an absent
// header looks the same as an empty one.
std::string GameServer::CallRecord::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualsIgnoreCase(key, name)) return value;
    return {};
}

// Gives a null value when the parameters were not decrypted or are no JSON, so a test can look at
// any record without an error.
platform::Json GameServer::CallRecord::Param() const {
    auto parsed = platform::ParseJson(paramText);
    return parsed ? *parsed : platform::Json();
}

GameServer::GameServer() : GameServer(Options()) {}

// The built-in functions are registered before the server starts, so they are there for the first
// request.
GameServer::GameServer(Options options) : options_(std::move(options)), random_(std::random_device{}()) {
    RegisterBuiltIns();
    if (options_.listenAtOnce) Start();
}

GameServer::~GameServer() {
    // A std::thread destroyed while still joinable ends the program, so the thread is joined here.
    Stop();
}

void GameServer::RegisterBuiltIns() {
    // Despite its name, "timeTicks" holds Unix milliseconds from the world's clock.
    Register("GetServerTime", [](const Call& call) {
        return Reply::Record(
            {{"errorCode", 0}, {"result", ""}, {"timeTicks", call.world.NowUnixMilliseconds()}});
    });
    // The bare fingerprint text, not a record.
    Register("GetClientDataMD5", [](const Call& call) {
        // Reads the archive at each call, so a newly published one is seen without a restart. An
        // unset path and an unreadable file get the same refusal.
        auto bytes = platform::files::ReadBytes(call.world.clientDataArchive);
        if (call.world.clientDataArchive.empty() || !bytes) return Reply::Refuse("no client data published");
        return Reply::Text(DeEncode::GetMd5Hash(*bytes));
    });
}

// Returns true at once when already running, and false when the port cannot be bound; in that case
// no thread is started and `port_` keeps its value.
bool GameServer::Start() {
    if (Running()) return true;
    auto server = std::make_unique<httplib::Server>();
    // One request per connection, so no idle connection holds Stop() back.
    server->set_keep_alive_max_count(1);
    // Address reuse only: a second server on a port that is in use must fail rather than share it.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        std::vector<std::pair<std::string, std::string>> headers;
        for (const auto& [name, value] : req.headers) {
            // The library adds these connection details to the header map itself. They are left
            // out so that a record holds only what the client sent.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
                name == "LOCAL_PORT")
                continue;
            headers.emplace_back(name, value);
        }
        Response reply = Dispatch(req.path, req.body, std::move(headers));
        res.status = reply.status;
        res.set_content(reply.body, "application/json; charset=utf-8");
    });
    // A port of 0 or below asks the system for a free one. A failed bind of either sort ends as a
    // value of 0 or less.
    int port = options_.port > 0 ? (server->bind_to_port(options_.host, options_.port) ? options_.port : -1)
                                 : server->bind_to_any_port(options_.host);
    if (port <= 0) {
        std::cerr << "game server: cannot listen on " << options_.host << ":" << options_.port << std::endl;
        return false;
    }
    port_ = port;
    // The thread needs a pointer that stays good after the unique_ptr is moved. The server object
    // itself does not move, and Stop joins the thread before freeing it.
    httplib::Server* raw = server.get();
    server_ = std::move(server);
    thread_ = std::thread([raw] { raw->listen_after_bind(); });
    // Waits until the listening loop runs, looking every millisecond, for ten seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!raw->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// The order matters: stop() ends the listening loop, join() waits for it, and only then may the
// server be freed. The mutex is not taken here, because a request still in progress needs it to
// finish and join() would wait forever.
void GameServer::Stop() {
    if (!Running()) return;
    server_->stop();
    thread_.join();
    server_.reset();
}

// With a free port chosen by the system, the address is right only after Start has succeeded. It
// ends in a slash, so a function name can be appended directly.
std::string GameServer::Gateway() const {
    return "http://" + options_.host + ":" + std::to_string(port_) + "/";
}

void GameServer::Register(std::string functionName, Handler handler) {
    std::lock_guard lock(mutex_);
    // The last registration of a name wins, so a built-in function can be replaced as well.
    handlers_[std::move(functionName)] = std::move(handler);
}

// Replies for one function queue up and are used in the order they were added, one per request.
void GameServer::Force(std::string functionName, ForcedReply reply) {
    std::lock_guard lock(mutex_);
    forced_[std::move(functionName)].push_back(std::move(reply));
}

std::vector<GameServer::CallRecord> GameServer::Calls() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can read it while further requests arrive.
    return calls_;
}

int GameServer::CallCount(std::string_view function) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [&](const CallRecord& c) { return c.function == function; }));
}

void GameServer::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// Forgets the sessions along with their remembered tokens. The next request with an old id gets
// "401", and the client has to create a new session.
void GameServer::ExpireSessions() {
    std::lock_guard lock(mutex_);
    sessions_.clear();
}

size_t GameServer::SessionCount() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

// Uses the shared `random_` without locking; Dispatch calls it with the mutex held. The
// distribution includes its upper bound, hence the size minus 1, and the alphabet must not be
// empty.
std::string GameServer::RandomText(std::string_view alphabet, size_t length) {
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += alphabet[pick(random_)];
    return text;
}

// Refusals travel with HTTP status 200 too: the client tells them by "code", the text "1" instead
// of "0", and by the "error" field. The "401" used below is such an error text, not an HTTP
// status.
GameServer::Response GameServer::Envelope(const std::string& result,
                                          const std::optional<std::string>& error) const {
    platform::Json envelope = {{"result", result}, {"code", error ? "1" : "0"}};
    if (error) envelope["error"] = *error;
    return {200, platform::ToCompactText(envelope)};
}

GameServer::Response GameServer::Dispatch(const std::string& path, const std::string& body,
                                          std::vector<std::pair<std::string, std::string>> headers) {
    std::lock_guard lock(mutex_);
    // This reference stays valid to the end of the request because the list is added to or cleared
    // only under the mutex held here.
    CallRecord& record = calls_.emplace_back();
    record.function = path.starts_with('/') ? path.substr(1) : path;
    record.body = body;
    record.headers = std::move(headers);
    const std::string& function = record.function;

    auto refuse = [&](std::string error) {
        record.error = error;
        return Envelope("", error);
    };

    // Read as much of the request as can be read, so that the record is complete even for a forced reply.
    std::optional<std::string> sessionKey;
    bool liveSession = false;
    auto parsed = platform::ParseJson(body);
    const platform::Json* param = nullptr;
    if (parsed && parsed->is_object()) {
        auto id = parsed->find("sessionID");
        if (id != parsed->end() && id->is_string()) {
            record.withSession = true;
            record.sessionID = id->get<std::string>();
            auto session = sessions_.find(record.sessionID);
            if (session != sessions_.end()) {
                // The age counts from the session's creation and is not renewed by use. The steady
                // clock keeps it independent of changes to the system time.
                const double age =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - session->second.started)
                        .count();
                if (age <= options_.sessionLifetimeSeconds) {
                    liveSession = true;
                    sessionKey = session->second.key;
                } else {
                    // `liveSession` stays false, so an expired session is refused below just like
                    // an unknown one.
                    sessions_.erase(session);
                }
            }
        }
        auto p = parsed->find("param");
        if (p != parsed->end() && p->is_string()) param = &*p;
    }
    if (param) {
        const std::string& cipher = param->get_ref<const std::string&>();
        std::optional<std::string> plain;
        // A request with a session id is read with that session's key, one without it with the key
        // from the settings. If the session is unknown or the decryption fails, `paramText` stays
        // empty and the checks further down refuse the request.
        if (record.withSession) {
            if (sessionKey) plain = DeEncode::DecryptFast(cipher, *sessionKey);
        } else {
            plain = DeEncode::Decrypt(cipher, options_.settings.cryptKey, options_.settings.cryptIV);
        }
        if (plain) record.paramText = *plain;
    }

    const bool creating = function == kCreateSession;
    std::function<std::optional<std::string>(const std::string&)> encipher =
        [&](const std::string& content) -> std::optional<std::string> {
        // The answer to CreateSession is what brings the client its session key, so it cannot be
        // encrypted with that key; it uses the one from the settings.
        if (creating || !sessionKey) {
            auto aes =
                DeEncode::EncryptString(content, options_.settings.cryptKey, options_.settings.cryptIV);
            return aes ? std::optional<std::string>(*aes) : std::nullopt;
        }
        return DeEncode::EncryptFast(content, *sessionKey);
    };

    // Comes before the header and session checks, so a forced reply also answers a request that
    // would be refused. Each is removed from the queue as it is used, and the handler does not
    // run.
    if (auto queue = forced_.find(function); queue != forced_.end() && !queue->second.empty()) {
        ForcedReply forced = std::move(queue->second.front());
        queue->second.pop_front();
        switch (forced.kind) {
            case ForcedReply::Kind::Error:
                return refuse(forced.text);
            case ForcedReply::Kind::Body:
                return {200, forced.text};
            case ForcedReply::Kind::HttpStatus:
                return {forced.status, "forced status"};
            case ForcedReply::Kind::ResultText:
                return Envelope(forced.text, std::nullopt);
            case ForcedReply::Kind::Content:
                return Envelope(encipher(forced.text).value_or(""), std::nullopt);
        }
    }

    if (record.Header("X-Parse-Application-Id") != options_.settings.sid ||
        record.Header("X-Parse-REST-API-Key") != options_.settings.rest_id)
        return refuse("forbidden");
    if (!param) return refuse("bad request");
    if (record.withSession && !liveSession) return refuse("401");
    if (!creating && !record.withSession) return refuse("401");
    auto paramJson = platform::ParseJson(record.paramText);
    // An empty text means that nothing was decrypted. Handlers look up fields by name, so anything
    // but an object is refused here.
    if (record.paramText.empty() || !paramJson || !paramJson->is_object()) return refuse("bad param");

    if (creating) {
        const std::string id = RandomText(kIdLetters, 24);
        const std::string key = RandomText(kBase64Letters, 32);
        sessions_[id] = {key, std::chrono::steady_clock::now(), {}, {}, {}};
        // The client gets the id in Base64 while `sessions_` is keyed by the plain text, so later
        // requests must carry the decoded id.
        platform::Json content = {{"sessionID", platform::Base64Encode(id)}, {"sessionKey", key}};
        auto result = encipher(platform::ToCompactText(content));
        if (!result) return refuse("server error");
        return Envelope(*result, std::nullopt);
    }

    // A token the session has seen before gets the first answer again, and nothing is carried out.
    std::string token;
    // The token's JSON text serves as the key, so a number 7 and a string "7" are different
    // tokens. A request without one skips the check for repeats.
    if (auto t = paramJson->find("token"); t != paramJson->end()) token = platform::ToCompactText(*t);
    if (!token.empty()) {
        const ServerSession& session = sessions_.at(record.sessionID);
        // `answered` holds the latest answers, `seen` every token of the session. A token whose
        // answer has been dropped is therefore refused and not carried out again.
        if (auto seen = session.answered.find(token); seen != session.answered.end()) return seen->second;
        if (session.seen.contains(token)) return refuse("repeated request");
    }
    bool kept = true;
    Response response = Carry(record, *paramJson, encipher, kept);
    // Refusals are remembered like successes. Only when the change could not be kept is the token
    // left out, so that a retry is carried out anew.
    if (!token.empty() && kept) {
        auto session = sessions_.find(record.sessionID);
        if (session != sessions_.end()) {
            ServerSession& s = session->second;
            s.seen.insert(token);
            s.answered.emplace(token, response);
            s.answeredOrder.push_back(token);
            // The 257th answer pushes out the oldest; its token stays in `seen`.
            if (s.answeredOrder.size() > kAnswersKept) {
                s.answered.erase(s.answeredOrder.front());
                s.answeredOrder.pop_front();
            }
        }
    }
    return response;
}

GameServer::Response GameServer::Carry(
    CallRecord& record, const platform::Json& param,
    const std::function<std::optional<std::string>(const std::string&)>& encipher, bool& kept) {
    auto refuse = [&](std::string error) {
        record.error = error;
        return Envelope("", error);
    };
    const std::string& function = record.function;
    auto handler = handlers_.find(function);
    if (handler == handlers_.end()) return refuse("Unknown function: " + function);
    std::optional<Reply> reply;
    try {
        reply = handler->second(Call{function, param, record.sessionID, world_});
        // Runs after a handler's refusal too, as the reply is examined only further down. If
        // saving fails, the handler's reply is dropped and `kept` tells Dispatch not to store the
        // answer.
        if (world_.afterCall)
            if (auto saved = world_.afterCall(world_, function); !saved) {
                kept = false;
                return refuse("server error: the change cannot be kept: " + saved.error());
            }
    } catch (const std::exception& e) {
        return refuse(std::string("server error: ") + e.what());
    } catch (...) {
        return refuse("server error");
    }
    if (reply->Error()) return refuse(*reply->Error());
    if (!reply->Output()) return Envelope("", std::nullopt);
    // The handler's text is Base64 inside a small JSON object, and that object is then encrypted,
    // so the client undoes the steps in reverse.
    platform::Json content = {{"output", platform::Base64Encode(*reply->Output())}};
    auto result = encipher(platform::ToCompactText(content));
    if (!result) return refuse("server error");
    return Envelope(*result, std::nullopt);
}
