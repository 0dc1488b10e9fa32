/*
 * Answers the start-up and account calls of a game server from the accounts kept in its world.
 * `Login` and `UseTransferID` bind the calling session to a UID in `sessionAccounts`, and
 * `CallersAccount` reads that binding for the functions that act on an existing account, so one of
 * those two has to come first unless `acceptNamedAccount` is on. Accounts are keyed by UID; a
 * seqID is found by a scan. Handlers answer a failed check with a refusal code in the reply, and
 * one table of handlers serves both registration and look-up by name.
 */
#include "tools/game_server/AccountFunctions.h"

#include <cstdio>
#include <string_view>

#include "platform/core/JsonRecord.h"
#include "platform/core/ServiceToken.h"
#include "tools/content_server/ContentServer.h"
#include "tools/game_server/CallParams.h"
#include "tools/game_server/GameServer.h"

namespace {

using platform::Json;
using Reply = GameServer::Reply;
using params::IntegerOf;
using params::kBadRequest;
using params::kUnknownAccount;
using params::Ok;
using params::Refusal;
using params::TextOf;

// Refusal codes of these functions.
constexpr int kAvatarExists = -2;
constexpr int kUnknownTransferCode = -4;

// I, O, 0 and 1 are absent, so a code holds none of these look-alikes. The 24 letters and 8 digits
// left make 32 characters, which gives 32^10 = 2^50 possible codes of ten.
constexpr std::string_view kCodeLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

Json DeviceRecord(const AccountWorld::Account& account) {
    return {{"seqID", account.seqID}, {"deviceID", account.deviceID}, {"publicID", account.publicID}};
}

// The log-in reply: the device record, the look once the character exists, and the credential the
// realtime and chat services take the account's UID with (when this server shares their secret).
Json LoginReply(const GameServer::Call& call, const AccountWorld::Account& account) {
    const AccountWorld& world = call.world.Part<AccountWorld>();
    Json reply = Ok();
    reply["userDataCache"] = DeviceRecord(account);
    // The member is left out, not sent as null, while the account has no character.
    if (account.avatar) reply["avatarData"] = *account.avatar;
    // The world's clock counts milliseconds but the credential's expiry is in seconds. With the
    // clock at 42 and a lifetime of 600, the expiry is 42 / 1000 + 600 = 600.
    if (!world.serviceSecret.empty())
        reply["serviceToken"] =
            platform::IssueServiceToken(world.serviceSecret, account.uid,
                                        call.world.NowUnixMilliseconds() / 1000 + world.serviceTokenSeconds);
    return reply;
}

// A look needs every member, the gender as 0 (girl) or 1 (boy) and the ids as texts.
bool IsLook(const Json& avatar) {
    if (!avatar.is_object()) return false;
    auto gender = avatar.find("gender");
    // The tests run in this order so that a missing member is never dereferenced and a gender that
    // is text or a floating-point number is refused before its value is compared.
    if (gender == avatar.end() || !gender->is_number_integer() || (*gender != 0 && *gender != 1))
        return false;
    for (const char* key : {"voiceID", "faceID", "hairID", "hairColorID"}) {
        auto it = avatar.find(key);
        if (it == avatar.end() || !it->is_string()) return false;
    }
    return true;
}

Reply ServerTime(const GameServer::Call& call) {
    Json reply = Ok();
    reply["timeTicks"] = call.world.NowUnixMilliseconds();
    return Reply::Record(reply);
}

Reply ClientInfo(const GameServer::Call& call) {
    // This is a copy, so setting the two members below leaves the world's record as it was.
    APIData::ClientInfo info = call.world.Part<AccountWorld>().clientInfo;
    info.errorCode = 0;
    info.result = "";
    return Reply::Record(platform::ToJson(info));
}

Reply Login(const GameServer::Call& call) {
    AccountWorld& world = call.world.Part<AccountWorld>();
    auto cache = call.param.find("userCache");
    if (cache == call.param.end() || !cache->is_object()) return Refusal(kBadRequest, "no device record");
    // A seqID of another type is refused before the branch that makes accounts, so a malformed
    // record such as `{"seqID": 7}` cannot create one.
    if (auto id = cache->find("seqID"); id != cache->end() && !id->is_string())
        return Refusal(kBadRequest, "the device record's seqID is no text");
    const std::string seqID = TextOf(*cache, "seqID");
    AccountWorld::Account* account = nullptr;
    // An empty seqID stands for a device without an account. Each such log-in makes a new one,
    // even when the same deviceID has logged in before.
    if (seqID.empty()) {
        account = &world.NewAccount(TextOf(*cache, "deviceID"));
    } else {
        account = world.FindBySeqID(seqID);
        // An account logs in from the device it is bound to only; to another it is as unknown.
        if (!account || account->deviceID != TextOf(*cache, "deviceID"))
            return Refusal(kUnknownAccount, "unknown account");
    }
    account->platform = IntegerOf(call.param, "platform");
    // `platform` is overwritten at every log-in, while the last pushID stays when the call names
    // none.
    if (auto push = call.param.find("pushID"); push != call.param.end()) account->pushID = *push;
    // This replaces any earlier binding of the session; later calls under it act for this account.
    world.sessionAccounts[call.sessionID] = account->uid;
    return Reply::Record(LoginReply(call, *account));
}

// All checks come before the first write, so a refused call leaves the account unchanged and can
// be sent again. Once it has succeeded, a second call gets `kAvatarExists`, whatever look it
// brings.
Reply CreateAvatar(const GameServer::Call& call) {
    AccountWorld::Account* account = CallersAccount(call);
    if (!account) return Refusal(kUnknownAccount, "unknown account");
    if (account->avatar) return Refusal(kAvatarExists, "the character already exists");
    const std::string name = TextOf(call.param, "name");
    if (name.empty()) return Refusal(kBadRequest, "no name");
    auto avatar = call.param.find("avatar");
    if (avatar == call.param.end() || !IsLook(*avatar)) return Refusal(kBadRequest, "no look");
    account->name = name;
    account->avatar = *avatar;
    account->weaponID = IntegerOf(call.param, "weaponID");
    return Reply::Record(LoginReply(call, *account));
}

Reply GetTransferID(const GameServer::Call& call) {
    AccountWorld& world = call.world.Part<AccountWorld>();
    AccountWorld::Account* account = CallersAccount(call);
    if (!account) return Refusal(kUnknownAccount, "unknown account");
    // The account's old code goes before the new one is stored, which keeps at most one live code
    // per account. The map is keyed by code, so the UID has to be searched among the values.
    std::erase_if(world.transferCodes, [&](const auto& entry) { return entry.second == account->uid; });
    const std::string code = world.NewTransferCode();
    world.transferCodes[code] = account->uid;
    Json reply = Ok();
    reply["transferID"] = code;
    return Reply::Record(reply);
}

Reply UseTransferID(const GameServer::Call& call) {
    AccountWorld& world = call.world.Part<AccountWorld>();
    auto code = world.transferCodes.find(TextOf(call.param, "transferID"));
    if (code == world.transferCodes.end()) return Refusal(kUnknownTransferCode, "unknown transfer code");
    // The account is looked up before the erase because erasing the entry invalidates `code`. The
    // code is spent from then on, even if its UID leads to no account.
    AccountWorld::Account* account = world.Find(code->second);
    world.transferCodes.erase(code);
    if (!account) return Refusal(kUnknownAccount, "unknown account");
    // Binding the account to the new device makes `Login` refuse the old deviceID. The seqID stays
    // the same and is sent back, since the new device needs it for its own log-ins.
    account->deviceID = TextOf(call.param, "deviceID");
    account->platform = IntegerOf(call.param, "platform");
    world.sessionAccounts[call.sessionID] = account->uid;
    Json reply = Ok();
    reply["seqID"] = account->seqID;
    reply["publicID"] = account->publicID;
    return Reply::Record(reply);
}

Reply ChangeName(const GameServer::Call& call) {
    AccountWorld::Account* account = CallersAccount(call);
    if (!account) return Refusal(kUnknownAccount, "unknown account");
    const std::string name = TextOf(call.param, "newName");
    if (name.empty()) return Refusal(kBadRequest, "no name");
    account->name = name;
    // The player's record as far as this world keeps it.
    Json reply = Ok();
    // The reply carries the UID and publicID but leaves out the seqID, which is what `Login`
    // accepts as proof.
    reply["UID"] = account->uid;
    if (account->avatar) reply["avatardata"] = *account->avatar;
    reply["userdata"] = {{"UID", account->uid}, {"name", account->name}, {"publicID", account->publicID}};
    return Reply::Record(reply);
}

Reply IsKeyUsable(const GameServer::Call& call) {
    const AccountWorld& world = call.world.Part<AccountWorld>();
    const std::string key = TextOf(call.param, "key");
    auto known = world.featureKeys.find(key);
    // With `featureKeys` holding only `{"Shop", false}` and the defaults elsewhere, "Shop" answers
    // false with the caption, and "Mail" answers true without one.
    const bool usable = known == world.featureKeys.end() ? world.otherKeysUsable : known->second;
    Json reply = Ok();
    reply["answer"] = usable;
    if (!usable) reply["result"] = world.refusedKeyCaption;
    return Reply::Record(reply);
}

}  // namespace

// Draws each id again until it is unused. The account is built outside the map and stored last, so
// the searches for duplicates never meet the half-made record.
AccountWorld::Account& AccountWorld::NewAccount(const std::string& deviceID) {
    auto randomId = [&](const char* prefix) {
        // Two 64-bit numbers of 16 hex digits each follow the prefix: "acct-" gives 5 + 32 = 37
        // characters, which fits in 48 with the closing zero.
        char id[48];
        std::snprintf(id, sizeof id, "%s%016llx%016llx", prefix, static_cast<unsigned long long>(random_()),
                      static_cast<unsigned long long>(random_()));
        return std::string(id);
    };
    Account account;
    do {
        account.uid = randomId("acct-");
    } while (accounts.contains(account.uid));
    do {
        account.seqID = randomId("seq-");
    } while (FindBySeqID(account.seqID));
    // The range gives eight digits with no leading zero.
    std::uniform_int_distribution<int> digits(10000000, 99999999);
    auto taken = [&](const std::string& publicID) {
        for (const auto& [seqID, other] : accounts)
            if (other.publicID == publicID) return true;
        return false;
    };
    do {
        account.publicID = std::to_string(digits(random_));
    } while (taken(account.publicID));
    account.deviceID = deviceID;
    // The key is read before the record is moved from, as `std::move` only casts and the
    // assignment runs after the subscript. A `std::map` keeps its elements in place, so the
    // returned reference outlives later insertions.
    return accounts[account.uid] = std::move(account);
}

AccountWorld::Account* AccountWorld::Find(const std::string& uid) {
    auto it = accounts.find(uid);
    return it == accounts.end() ? nullptr : &it->second;
}

AccountWorld::Account* AccountWorld::FindBySeqID(const std::string& seqID) {
    // An empty text matches no account, so a call that names nobody cannot pick one up by
    // accident.
    if (seqID.empty()) return nullptr;
    for (auto& [uid, account] : accounts)
        if (account.seqID == seqID) return &account;
    return nullptr;
}

AccountWorld::Account* CallersAccount(const GameServer::Call& call) {
    AccountWorld& world = call.world.Part<AccountWorld>();
    const std::string named = TextOf(call.param, "UID");
    auto bound = world.sessionAccounts.find(call.sessionID);
    if (bound == world.sessionAccounts.end()) {
        if (!world.acceptNamedAccount) return nullptr;
        AccountWorld::Account* account = world.Find(named);
        return account ? account : world.FindBySeqID(named);
    }
    // The binding holds a UID, not a pointer, so it is resolved anew at each call and yields null
    // if the account is gone. A call with an empty "UID" goes by the session alone.
    AccountWorld::Account* account = world.Find(bound->second);
    if (!account) return nullptr;
    // The client names its account in many calls: by its UID, or by the device record's seqID before
    // it knows the UID. Either way it must be the session's own.
    if (!named.empty() && named != account->uid && named != account->seqID) return nullptr;
    return account;
}

std::string AccountWorld::NewTransferCode() {
    // The distribution includes both ends, hence the minus one: indexes run from 0 to 31.
    std::uniform_int_distribution<size_t> pick(0, kCodeLetters.size() - 1);
    while (true) {
        std::string code;
        for (int i = 0; i < 10; ++i)
            code += kCodeLetters[pick(random_)];
        if (!transferCodes.contains(code)) return code;
    }
}

// These values hold until a test or `PointClientInfoAt` changes them. The ".invalid" domain is
// reserved and never resolves, so the store address leads nowhere.
APIData::ClientInfo AccountWorld::DefaultClientInfo() {
    APIData::ClientInfo info;
    info.ca_server_address = "127.0.0.1";
    info.ca_server_port = "0";
    info.game_server_version = "0.8.2";
    info.googleplay = "https://store.invalid/client";
    return info;
}

namespace {

// Built at the first call and kept for the life of the program. A function added here reaches both
// `RegisterAccountFunctions` and `AccountFunctionHandler`.
const std::map<std::string, GameServer::Handler>& Handlers() {
    static const std::map<std::string, GameServer::Handler> handlers = {
        {"GetServerTime", ServerTime},  {"GetClientInfo", ClientInfo},    {"Login", Login},
        {"CreateAvatar", CreateAvatar}, {"GetTransferID", GetTransferID}, {"UseTransferID", UseTransferID},
        {"ChangeName", ChangeName},     {"IsKeyUsable", IsKeyUsable},
    };
    return handlers;
}

}  // namespace

void RegisterAccountFunctions(GameServer& server) {
    for (const auto& [name, handler] : Handlers())
        server.Register(name, handler);
}

GameServer::Handler AccountFunctionHandler(const std::string& name) {
    auto it = Handlers().find(name);
    return it == Handlers().end() ? GameServer::Handler() : it->second;
}

void PointClientInfoAt(GameServer& server, const ContentServer& content) {
    // The address is copied once. A content server started later has its own port and needs
    // another call.
    const std::string base = content.FileUrl();
    server.WithWorld([&](GameWorld& world) {
        APIData::ClientInfo& info = world.Part<AccountWorld>().clientInfo;
        info.fileurl = base;
        info.cdnurl = base;
    });
}
