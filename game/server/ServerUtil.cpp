#include "game/server/ServerUtil.h"

#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/SystemConfig.h"
#include "platform/core/Base64.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Http.h"

namespace {

constexpr const char* kCreateSession = "CreateSession";

// A reply's one large member (Base64 of its whole content) is taken out of the text where it stands, so
// that reading never holds a second copy of it: the parser's own buffers for a token would hold two.

// Skips white space; false at the end.
bool SkipSpace(std::string_view text, size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    return at < text.size();
}

// At an opening quote: moves past the closing one; `escaped` tells whether the string holds a backslash.
bool SkipString(std::string_view text, size_t& at, bool& escaped) {
    escaped = false;
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\') {
            escaped = true;
            ++at;
        } else if (text[at] == '"') {
            ++at;
            return true;
        }
    }
    return false;
}

// Any value: strings with their escapes, nested objects and arrays, scalars up to the next delimiter.
bool SkipValue(std::string_view text, size_t& at) {
    int depth = 0;
    bool escaped = false;
    do {
        if (!SkipSpace(text, at)) return false;
        const char c = text[at];
        if (c == '"') {
            if (!SkipString(text, at, escaped)) return false;
        } else if (c == '{' || c == '[') {
            ++depth;
            ++at;
        } else if (c == '}' || c == ']') {
            if (--depth < 0) return false;
            ++at;
        } else if (c == ',' || c == ':') {
            if (depth == 0) return false;
            ++at;
        } else {
            constexpr std::string_view kEnds = " \t\n\r,:]}\"{[";
            while (at < text.size() && kEnds.find(text[at]) == std::string_view::npos)
                ++at;
        }
    } while (depth > 0);
    return true;
}

// The raw text of the last top-level member `key` of a JSON object when it is a string that needs no
// unescaping and would read as it stands (no control character, valid UTF-8), and the object's text with
// that string emptied. False otherwise (the text is then read the ordinary way, which judges it).
bool FindPlainMember(std::string_view text, std::string_view key, std::string_view& value, std::string& rest) {
    size_t at = 0;
    if (!SkipSpace(text, at) || text[at] != '{') return false;
    ++at;
    size_t from = 0, to = 0;
    bool found = false, escaped = false;
    if (SkipSpace(text, at) && text[at] == '}') return false;
    for (;;) {
        if (!SkipSpace(text, at) || text[at] != '"') return false;
        const size_t nameStart = at + 1;
        // A name with escapes could spell the key another way: left to the ordinary reading.
        if (!SkipString(text, at, escaped) || escaped) return false;
        const bool named = text.substr(nameStart, at - 1 - nameStart) == key;
        if (!SkipSpace(text, at) || text[at] != ':') return false;
        ++at;
        if (!SkipSpace(text, at)) return false;
        if (text[at] == '"') {
            const size_t valueStart = at + 1;
            if (!SkipString(text, at, escaped)) return false;
            if (named) {
                found = !escaped;
                from = valueStart;
                to = at - 1;
            }
        } else {
            if (named) found = false;
            if (!SkipValue(text, at)) return false;
        }
        if (!SkipSpace(text, at)) return false;
        if (text[at] == '}') break;
        if (text[at] != ',') return false;
        ++at;
    }
    if (!found) return false;
    value = text.substr(from, to - from);
    for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    if (!platform::IsValidUtf8(value)) return false;
    rest.reserve(text.size() - value.size());
    rest.append(text.substr(0, from)).append(text.substr(to));
    return true;
}

// Reads a record from JSON text, giving the text member `key` in `taken` instead of copying it into the
// record (the record's member stays empty): a view into `text` when it can stand as it is, else held in
// `held`.
template <class T>
platform::Result<T> ReadTaking(std::string_view text, std::string_view key, std::string_view& taken,
                               std::string& held) {
    taken = {};
    std::string rest;
    if (FindPlainMember(text, key, taken, rest)) {
        platform::Result<T> read = platform::FromJsonText<T>(rest);
        if (!read) taken = {};
        return read;
    }
    platform::Result<platform::Json> parsed = platform::ParseJson(text);
    if (!parsed)
        return platform::Result<T>::Failure(platform::json_detail::RootName<T>() + ": not JSON: " +
                                            parsed.error());
    if (parsed->is_object())
        if (auto member = parsed->find(key); member != parsed->end() && member->is_string()) {
            held = std::move(member->get_ref<std::string&>());
            member->get_ref<std::string&>().clear();
            taken = held;
        }
    return platform::FromJson<T>(*parsed);
}
constexpr const char* kStartTimeFormat = "yyyy-MM-ddTHH:mm:ss.fff";

}  // namespace

struct ServerUtil::SharedState {
    std::map<std::string, Session> sessions;
    int32_t token = 0;
};

ServerUtil::SharedState& ServerUtil::State() {
    return platform::Engine::Require().Single<SharedState>();
}

void ServerUtil::Session::AfterJsonWrite(const Session& session, platform::Json& json) {
    platform::Json ordered = platform::Json::object();
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() == "name") ordered["StartTime"] = session.StartTime.Format(kStartTimeFormat);
        ordered[it.key()] = it.value();
    }
    json = std::move(ordered);
}

void ServerUtil::Session::AfterJsonRead(Session& session, const platform::Json& json) {
    auto it = json.find("StartTime");
    if (it == json.end() || !it->is_string()) return;
    if (auto time = platform::DateTime::Parse(it->get_ref<const std::string&>())) session.StartTime = *time;
}

std::string ServerUtil::GetDefaultGateWay() {
    const platform::OrderedTextMap& config = SystemConfig::instance().global;
    const std::string* address = config.Find("game_server_address");
    const std::string* port = config.Find("game_server_port");
    if (!address || !port) {
        platform::Log::Error("Global.txt has no game_server_address or game_server_port");
        return "";
    }
    return "http://" + *address + ":" + *port + "/";
}

std::optional<ServerUtil::Session> ServerUtil::GetSession(const std::string& host) {
    auto& sessions = State().sessions;
    auto it = sessions.find(host);
    if (it == sessions.end()) return std::nullopt;
    if (platform::DateTime::Now().SecondsSince(it->second.StartTime) > EXPIRE_SEC) {
        sessions.erase(it);
        return std::nullopt;
    }
    return it->second;
}

void ServerUtil::SetSession(const Session& session) {
    State().sessions[session.name] = session;
}

void ServerUtil::RemoveSession(const std::string& host) {
    State().sessions.erase(host);
}

bool ServerUtil::IsLogin() {
    auto session = GetSession(GetDefaultGateWay());
    return session && !session->ID.empty();
}

int32_t ServerUtil::GenToken() {
    int32_t& token = State().token;
    if (token == 0) {
        token = platform::Engine::Require().ClockRandom().Range(0, std::numeric_limits<int32_t>::max());
    } else {
        token = static_cast<int32_t>(static_cast<uint32_t>(token) + 1u);
    }
    return token;
}

int32_t ServerUtil::TOKEN() {
    return State().token;
}

void ServerUtil::SetTOKEN(int32_t token) {
    State().token = token;
}

std::string ServerUtil::JsonBuilder(const platform::Json& param) {
    return platform::ToCompactText(param);
}

platform::Task ServerUtil::RESTCall(std::string functionName, ParamPtr param, OutputPtr output) {
    std::string host = GetDefaultGateWay();
    if (host.empty()) {
        // Without an address nothing can be sent; the call fails at its start.
        if (output) output->IsFailed = true;
        co_return;
    }
    co_await RESTCall(std::move(host), std::move(functionName), std::move(param), std::move(output));
}

platform::Task ServerUtil::RESTCallbySpecify(std::string SpecifyGateway, std::string functionName,
                                             ParamPtr param, OutputPtr output) {
    co_await RESTCall(std::move(SpecifyGateway), std::move(functionName), std::move(param),
                      std::move(output));
}

platform::Task ServerUtil::RESTCall(std::string host, std::string functionName, ParamPtr param,
                                    OutputPtr output) {
    co_await Call(std::move(host), std::move(functionName), std::move(param), std::move(output));
}

platform::TaskOf<std::optional<ServerUtil::Session>> ServerUtil::Call(std::string host,
                                                                      std::string functionName,
                                                                      ParamPtr param, OutputPtr output) {
    if (!output) output = std::make_shared<ServerResponseObject>();
    if (!param) param = std::make_shared<platform::Json>(platform::Json::object());
    if (param->is_null()) *param = platform::Json::object();
    if (!param->is_object()) {
        platform::Log::Error(functionName + ": the parameters are not a JSON object");
        output->IsFailed = true;
        co_return std::nullopt;
    }

    const std::string& uid = ClientData::instance().UID;
    if (!param->contains("UID") && !uid.empty()) (*param)["UID"] = uid;

    std::optional<Session> session = GetSession(host);
    if (!session && functionName != kCreateSession) {
        session = co_await OpenSession(host, output);
        if (!session) co_return std::nullopt;
    }

    const bool renewOn401 = functionName != kCreateSession;
    Sent sent = co_await Send(host, functionName, param, output, session, renewOn401);
    if (!sent.renew) co_return std::move(sent.created);

    // The server no longer knows the session: open a new one and send the same parameters once more.
    RemoveSession(host);
    session = co_await OpenSession(host, output);
    if (!session) co_return std::nullopt;
    output->Init();
    sent = co_await Send(host, functionName, param, output, session, false);
    co_return std::move(sent.created);
}

platform::TaskOf<std::optional<ServerUtil::Session>> ServerUtil::OpenSession(std::string host,
                                                                             OutputPtr output) {
    auto sessionParam = std::make_shared<platform::Json>(platform::Json::object());
    auto sessionOutput = std::make_shared<ServerResponseObject>();
    std::optional<Session> session = co_await Call(host, kCreateSession, sessionParam, sessionOutput);
    if (sessionOutput->IsFailed || sessionOutput->IsDisconnect) {
        output->IsFailed = true;
        output->IsDisconnect = sessionOutput->IsDisconnect;
        output->Result = sessionOutput->Result;
        co_return std::nullopt;
    }
    if (!session) {
        platform::Log::Info("CreateSession gave no session");
        co_return std::nullopt;
    }
    session->StartTime = platform::DateTime::Now();
    session->name = host;
    SetSession(*session);
    co_return session;
}

platform::TaskOf<ServerUtil::Sent> ServerUtil::Send(std::string host, std::string functionName,
                                                    ParamPtr param, OutputPtr output,
                                                    std::optional<Session> session, bool renewOn401) {
    if (!param->contains("token")) (*param)["token"] = GenToken();

    // A copy: the settings may be replaced while the request is in flight.
    const BuildSettings settings = BuildSettings::Current();
    const std::string json = JsonBuilder(*param);
    platform::Json body = platform::Json::object();
    std::optional<std::string> cipher;
    if (session) {
        body["sessionID"] = session->ID;
        cipher = DeEncode::EncryptFast(json, session->Key);
    } else if (auto aes = DeEncode::EncryptString(json, settings.cryptKey, settings.cryptIV)) {
        cipher = std::move(aes).value();
    }
    if (!cipher) {
        platform::Log::Error(functionName + ": the parameters could not be enciphered");
        output->IsFailed = true;
        co_return Sent{};
    }
    body["param"] = *cipher;
    const std::string bodyText = platform::ToCompactText(body);

    platform::HttpHeaders headers = {
        {"X-Parse-Application-Id", settings.sid},
        {"X-Parse-REST-API-Key", settings.rest_id},
        {"Content-Type", "application/json;charset=utf-8"},
    };
    platform::HttpRequestPtr request =
        platform::Engine::Require().Http().Post(host + functionName, std::move(headers),
                                                std::vector<uint8_t>(bodyText.begin(), bodyText.end()), true);
    request->SetMaxBytes(kMaxReplyBytes);
    co_await request;

    if (!request->Succeeded()) {
        output->IsFailed = true;
        output->IsDisconnect = true;
        platform::Log::Error(host + ":err:" + request->Error());
        output->Result = "errorConnectFail";
        co_return Sent{};
    }

    const std::vector<uint8_t>& reply = request->Bytes();
    Sent sent = ReadReply(functionName, std::string_view(reinterpret_cast<const char*>(reply.data()), reply.size()),
                          session, renewOn401, settings, *output);
    if (sent.unreadable) RemoveSession(host);
    co_return sent;
}

ServerUtil::Sent ServerUtil::ReadReply(std::string_view functionName, std::string_view body,
                                       const std::optional<Session>& session, bool renewOn401,
                                       const BuildSettings& settings, ServerResponseObject& output) {
    output.IsFailed = false;
    // A reply is as large as what it carries: the large texts ("result", then "output") are read where
    // they stand and each buffer is let go once the next is made, so a reply of N bytes never holds
    // more than about one and a half times N besides its body.
    std::string_view result;
    std::string resultHeld;
    auto envelope = ReadTaking<RESTResponse>(body, "result", result, resultHeld);
    auto unreadable = [&](const std::string& why) {
        platform::Log::Info(std::string(functionName) + ": reply unreadable: " + why);
        output.IsFailed = true;
        output.Status = envelope ? *envelope : RESTResponse{};
        output.Result = "error_JsonParse";
        return Sent{.renew = false, .unreadable = true, .created = std::nullopt};
    };
    if (!envelope) return unreadable(envelope.error());

    if (envelope->error && !envelope->error->empty()) {
        const std::string& error = *envelope->error;
        platform::Log::Info("error:" + error);
        if (error == "401" && renewOn401)
            return Sent{.renew = true, .unreadable = false, .created = std::nullopt};
        output.Result = error;
        output.IsFailed = true;
        envelope->result = result;
        output.Status = *envelope;
        return Sent{};
    }

    if (result.empty()) return Sent{};

    const bool creating = functionName == kCreateSession;
    std::optional<std::string> plain;
    if (session && !creating)
        plain = DeEncode::DecryptFast(result, session->Key);
    else
        plain = DeEncode::Decrypt(result, settings.cryptKey, settings.cryptIV);
    result = {};
    std::string().swap(resultHeld);
    if (!plain) return unreadable("the result could not be deciphered");
    std::string_view encoded;
    std::string encodedHeld;
    auto content = ReadTaking<RESTResponse::Result>(*plain, "output", encoded, encodedHeld);
    if (!content) return unreadable(content.error());

    if (creating) {
        auto id = platform::Base64Decode(content->sessionID);
        if (!id) return unreadable("sessionID: " + id.error());
        Session created;
        created.ID.assign(id->begin(), id->end());
        created.Key = content->sessionKey;
        // A caller of "CreateSession" itself reads the session as text; the transport takes it as it is.
        output.Result = platform::ToJsonText(created);
        return Sent{.renew = false, .unreadable = false, .created = std::move(created)};
    }
    if (encoded.empty()) return Sent{};
    auto record = platform::Base64DecodeToText(encoded);
    encoded = {};
    plain.reset();
    std::string().swap(encodedHeld);
    if (!record) return unreadable("output: " + record.error());
    output.Result = std::move(record).value();
    return Sent{};
}
