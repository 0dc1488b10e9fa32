/*
 * Serves and updates one push record per account. Both handlers first resolve the caller's
 * account, then reach the record through `RecordOf`, which makes it on first use, and reply
 * through `Answer`, so a read and a write return the same shape. `SetPushData` checks all of its
 * input before it touches the record.
 */
#include "tools/game_server/PushFunctions.h"

#include <string_view>

#include "tools/game_server/AccountFunctions.h"

namespace {

using platform::Json;
using Reply = GameServer::Reply;

constexpr int kBadRequest = -1;
constexpr int kUnknownAccount = -3;

Reply Refusal(int errorCode, std::string text) {
    return Reply::Record({{"errorCode", errorCode}, {"result", std::move(text)}});
}

// Copies the account's push id and platform only when the record is made; later calls return the
// stored record whatever the account then holds. The reference points into a `std::map`, so adding
// other accounts' records does not invalidate it.
PushWorld::PushRecord& RecordOf(GameWorld& world, const AccountWorld::Account& account) {
    auto& records = world.Part<PushWorld>().records;
    auto it = records.find(account.uid);
    if (it == records.end()) {
        PushWorld::PushRecord first;
        // Anything but text becomes null, which keeps `PushID` to the same two forms that
        // `SetPushData` accepts.
        first.PushID = account.pushID.is_string() ? account.pushID : Json(nullptr);
        first.platform = account.platform;
        it = records.emplace(account.uid, first).first;
    }
    return it->second;
}

Reply Answer(const PushWorld::PushRecord& record) {
    return Reply::Record(
        {{"errorCode", 0},
         {"result", ""},
         {"pushResponse", {{"PushID", record.PushID}, {"isEnablePush", record.isEnablePush}}}});
}

Reply GetPushData(const GameServer::Call& call) {
    AccountWorld::Account* account = CallersAccount(call);
    if (!account) return Refusal(kUnknownAccount, "unknown account");
    return Answer(RecordOf(call.world, *account));
}

Reply SetPushData(const GameServer::Call& call) {
    AccountWorld::Account* account = CallersAccount(call);
    if (!account) return Refusal(kUnknownAccount, "unknown account");
    auto text = call.param.find("pushData");
    if (text == call.param.end() || !text->is_string()) return Refusal(kBadRequest, "pushData is no text");
    platform::Result<Json> parsed = platform::ParseJson(text->get<std::string>());
    if (!parsed || !parsed->is_object()) return Refusal(kBadRequest, "pushData is no JSON object");
    const Json& sent = *parsed;
    auto id = sent.find("PushID");
    auto enabled = sent.find("isEnablePush");
    // The `end()` tests come first because the iterators may not be dereferenced without them. A
    // number is no boolean here, so `"isEnablePush": 1` is refused.
    if (id == sent.end() || !(id->is_string() || id->is_null()) || enabled == sent.end() ||
        !enabled->is_boolean())
        return Refusal(kBadRequest, "pushData needs PushID (text or null) and isEnablePush");
    auto platformCode = call.param.find("platform");
    if (platformCode == call.param.end() || !platformCode->is_number_integer())
        return Refusal(kBadRequest, "platform is no integer");
    // Fetched only after the last check, so a refused call neither changes a record nor creates
    // one.
    PushWorld::PushRecord& record = RecordOf(call.world, *account);
    record.PushID = *id;
    record.isEnablePush = enabled->get<bool>();
    record.platform = platformCode->get<int>();
    return Answer(record);
}

}  // namespace

void RegisterPushFunctions(GameServer& server) {
    server.Register("GetPushData", GetPushData);
    server.Register("SetPushData", SetPushData);
}
