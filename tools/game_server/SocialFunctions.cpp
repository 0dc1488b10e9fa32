/*
 * Keeps friendships and friend requests between accounts and answers the lobby's questions. A
 * request waits under its target's UID until that player asks back through AddFriend, which turns
 * it into a friendship, or declines it through DeleteFriend. Befriend and Unfriend write both
 * players' lists together, which is why AreFriends can look at one side only. The handlers look
 * players up in PlayerWorld and AccountWorld, while friends, requests, NPCs and room counts live
 * in the SocialWorld shared by all callers.
 */
#include "tools/game_server/SocialFunctions.h"

#include <algorithm>
#include <utility>

#include "tools/game_server/AccountFunctions.h"
#include "tools/game_server/CallParams.h"
#include "tools/game_server/Catalogue.h"
#include "tools/game_server/PlayerDataFunctions.h"
#include "tools/game_server/RequestedFailures.h"

namespace {

using platform::Json;
using Reply = GameServer::Reply;
using namespace params;

constexpr int kNoSuchPlayer = -40;
constexpr int kAlreadyFriends = -41;
constexpr int kNotFriends = -42;
constexpr int kThatIsYou = -43;

// The direction matters: this finds a request from asker to target, not the reverse. It uses find,
// so a mere question adds no empty list for the target.
bool Asked(const SocialWorld& social, const std::string& asker, const std::string& target) {
    auto list = social.requests.find(target);
    return list != social.requests.end() && std::any_of(list->second.begin(), list->second.end(),
                                                        [&](const auto& r) { return r.first == asker; });
}

// Removes the asker's entry and keeps the others in asking order. The target's list may stay
// behind empty, which Waiting counts as 0.
void DropRequest(SocialWorld& social, const std::string& asker, const std::string& target) {
    auto list = social.requests.find(target);
    if (list != social.requests.end())
        std::erase_if(list->second, [&](const auto& r) { return r.first == asker; });
}

int Waiting(const SocialWorld& social, const std::string& caller) {
    auto list = social.requests.find(caller);
    return list == social.requests.end() ? 0 : static_cast<int>(list->second.size());
}

Reply GetFriendList(const GameServer::Call& call) {
    // Taken before the parameters are read, so a requested failure also hits a call that would
    // otherwise be refused for its type.
    if (call.world.Part<RequestedFailures>().Take(call.function)) return RequestedFailures::Refusal();
    const std::string type = TextOf(call.param, "type");
    if (type != "MyFriend" && type != "ToBeConfirmed") return Refusal(kBadRequest, "unknown type");
    const std::string caller = CallersUID(call);
    PlayerWorld& players = call.world.Part<PlayerWorld>();
    if (!players.PlayerOf(call.world, caller)) return Refusal(kUnknownAccount, "unknown account");
    SocialWorld& social = call.world.Part<SocialWorld>();
    // Both types are reduced to a list of UIDs, so that one loop below can build the records.
    std::vector<std::string> uids;
    if (type == "MyFriend") {
        const auto& mine = social.friends[caller];
        uids.assign(mine.begin(), mine.end());
    } else {
        for (const auto& [asker, note] : social.requests[caller])
            uids.push_back(asker);
    }
    Json list = Json::array();
    // UIDs without a player record are passed over, whereas invitationCount counts the stored
    // requests. With 3 askers of whom one has no record, the list holds 2 and the count is 3.
    for (const std::string& uid : uids)
        if (APIData::UserDataResponse* other = players.PlayerOf(call.world, uid))
            list.push_back(PlayerWorld::PublicRecord(*other));
    Json reply = Ok();
    reply["friendUserDataList"] = list;
    // Sent for both types, so a client showing its friends also learns how many requests wait.
    reply["invitationCount"] = Waiting(social, caller);
    return Reply::Record(reply);
}

Reply DeleteFriend(const GameServer::Call& call) {
    const std::string caller = CallersUID(call);
    const std::string target = TextOf(call.param, "targetUID");
    if (!call.world.Part<PlayerWorld>().PlayerOf(call.world, caller))
        return Refusal(kUnknownAccount, "unknown account");
    SocialWorld& social = call.world.Part<SocialWorld>();
    // A friendship ends, or a request is turned down.
    if (!social.Unfriend(caller, target)) {
        // Only a request from the target to the caller counts here. A request the caller sent is
        // not withdrawn this way: it stays, and the answer is kNotFriends.
        if (!Asked(social, target, caller)) return Refusal(kNotFriends, "neither a friend nor a request");
        DropRequest(social, target, caller);
    }
    return Reply::Record(Ok());
}

Reply SearchFriend(const GameServer::Call& call) {
    const std::string caller = CallersUID(call);
    const std::string publicID = TextOf(call.param, "targetPublicID");
    PlayerWorld& players = call.world.Part<PlayerWorld>();
    if (!players.PlayerOf(call.world, caller)) return Refusal(kUnknownAccount, "unknown account");
    // Refused up front, so that an empty search cannot match an account whose publicID is empty.
    if (publicID.empty()) return Refusal(kBadRequest, "no public id");
    for (const auto& [uid, account] : call.world.Part<AccountWorld>().accounts) {
        // An account without an avatar is treated as no player yet, so its id is reported as
        // unknown.
        if (account.publicID != publicID || !account.avatar) continue;
        if (uid == caller) return Refusal(kThatIsYou, "that is your own id");
        APIData::UserDataResponse* other = players.PlayerOf(call.world, uid);
        // Leaves the loop for the same refusal as an id that nobody has.
        if (!other) break;
        Json reply = Ok();
        reply["playerUserData"] = PlayerWorld::PublicRecord(*other);
        return Reply::Record(reply);
    }
    return Refusal(kNoSuchPlayer, "no player has that id");
}

Reply AddFriend(const GameServer::Call& call) {
    const std::string caller = CallersUID(call);
    const std::string target = TextOf(call.param, "targetUID");
    auto message = Text(call.param, "message");
    if (!message) return Refusal(kBadRequest, "message is no text");
    PlayerWorld& players = call.world.Part<PlayerWorld>();
    if (!players.PlayerOf(call.world, caller)) return Refusal(kUnknownAccount, "unknown account");
    // Befriend has no check of its own for this and would put the account on its own list twice.
    if (target == caller) return Refusal(kThatIsYou, "you cannot befriend yourself");
    const AccountWorld::Account* account = call.world.Part<AccountWorld>().Find(target);
    // The account is tested before its avatar is read, so an unknown UID ends as a null player and
    // a refusal.
    APIData::UserDataResponse* other =
        account && account->avatar ? players.PlayerOf(call.world, target) : nullptr;
    if (!other) return Refusal(kNoSuchPlayer, "no such player");
    SocialWorld& social = call.world.Part<SocialWorld>();
    if (social.AreFriends(caller, target)) return Refusal(kAlreadyFriends, "already friends");
    Json reply = Ok();
    // Because a counter-request is accepted here, AddFriend never leaves two players waiting for
    // each other. If A asked B, B's call makes them friends and B's message is not stored.
    if (Asked(social, target, caller)) {
        // The other player asked first: this accepts, and the reply carries the new friend.
        DropRequest(social, target, caller);
        social.Befriend(caller, target);
        reply["newFriendUserData"] = PlayerWorld::PublicRecord(*other);
    } else if (!Asked(social, caller, target)) {
        // Reached only when no request is waiting in either direction. Asking again answers Ok but
        // adds nothing, and the first message is kept.
        social.requests[target].emplace_back(caller, *message);
    }
    return Reply::Record(reply);
}

Reply GetLobbyNPCList(const GameServer::Call& call) {
    if (!call.world.Part<PlayerWorld>().PlayerOf(call.world, CallersUID(call)))
        return Refusal(kUnknownAccount, "unknown account");
    Json reply = Ok();
    reply["npcList"] = call.world.Part<SocialWorld>().npcList;
    return Reply::Record(reply);
}

Reply SetRoomStatus(const GameServer::Call& call) {
    auto counts = IntegerList(call.param, "roomStatus");
    // A single negative count refuses the whole list, and the previous report stays in place.
    if (!counts || std::any_of(counts->begin(), counts->end(), [](int n) { return n < 0; }))
        return Refusal(kBadRequest, "roomStatus is no list of counts");
    // Replaces the earlier list rather than merging with it, so GetRoomStatus answers the latest
    // report, whichever client sent it.
    call.world.Part<SocialWorld>().roomStatus = std::move(*counts);
    return Reply::Record(Ok());
}

Reply GetRoomStatus(const GameServer::Call& call) {
    Json reply = Ok();
    reply["roomStatus"] = call.world.Part<SocialWorld>().roomStatus;
    return Reply::Record(reply);
}

}  // namespace

bool SocialWorld::AreFriends(const std::string& uid, const std::string& otherUID) const {
    auto mine = friends.find(uid);
    return mine != friends.end() && std::find(mine->second.begin(), mine->second.end(), otherUID) != mine->second.end();
}

// The early return keeps a UID from being listed twice, so one Unfriend is enough to undo it. The
// two UIDs must differ, which callers have to check first.
void SocialWorld::Befriend(const std::string& uid, const std::string& otherUID) {
    if (AreFriends(uid, otherUID)) return;
    friends[uid].push_back(otherUID);
    friends[otherUID].push_back(uid);
}

bool SocialWorld::Unfriend(const std::string& uid, const std::string& otherUID) {
    if (!AreFriends(uid, otherUID)) return false;
    // Both sides have to go together: AreFriends asked from the other player's side would still
    // find a friendship left in one list.
    std::erase(friends[uid], otherUID);
    std::erase(friends[otherUID], uid);
    return true;
}

void RegisterSocialFunctions(GameServer& server) {
    server.WithWorld([](GameWorld& world) {
        SocialWorld& social = world.Part<SocialWorld>();
        // Cleared first, so registering again does not list each NPC twice.
        social.npcList.clear();
        for (const auto& [id, row] : world.Part<Catalogue>().lobbyNPCs)
            social.npcList.push_back(id);
    });
    server.Register("GetFriendList", GetFriendList);
    server.Register("DeleteFriend", DeleteFriend);
    server.Register("SearchFriend", SearchFriend);
    server.Register("AddFriend", AddFriend);
    server.Register("GetLobbyNPCList", GetLobbyNPCList);
    server.Register("SetRoomStatus", SetRoomStatus);
    server.Register("GetRoomStatus", GetRoomStatus);
}
