// The friend and lobby operations: the friend lists, deleting, finding and asking a friend, the lobby
// characters the server switches on, and the player counts of the social lobby rooms.
#include <algorithm>
#include <string_view>
#include <utility>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/server/ReplyLog.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/LobbyRecords.h"
#include "game/services/Caption.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/SceneMessageBoxes.h"

namespace {

constexpr std::string_view kLobbyRoomPrefix = "Lobby";

// The room number n of "Lobby" + n, or 0 for any other name.
int LobbyRoomNumber(std::string_view name) {
    // The bare prefix is rejected here, which also guarantees that digits.front() below has a
    // character to read.
    if (!name.starts_with(kLobbyRoomPrefix) || name.size() == kLobbyRoomPrefix.size()) return 0;
    const std::string_view digits = name.substr(kLobbyRoomPrefix.size());
    // A leading zero is refused so that "Lobby02" cannot pass for room 2 and overwrite the count
    // of "Lobby2". It also rules out "Lobby0".
    if (digits.front() == '0') return 0;
    int number = 0;
    for (char c : digits) {
        // The size is tested before the next digit is added, so the largest result is 100000 * 10
        // + 9 = 1000009 and an int cannot overflow, however long the name is.
        if (c < '0' || c > '9' || number > 100000) return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

void ServerAPI::GetMyFriendList(callback_sro cb) {
    GetFriendList("MyFriend", std::move(cb));
}

void ServerAPI::GetToBeConfirmedFriendList(callback_sro cb) {
    GetFriendList("ToBeConfirmed", std::move(cb));
}

// The type is passed on unchecked. An unknown list such as "Blocked" is sent too, and the server
// refuses it.
void ServerAPI::GetFriendList(std::string type, callback_sro cb) {
    RequireCallback("GetFriendList", static_cast<bool>(cb));
    Start(_GetFriendList(std::move(type), std::move(cb)));
}

platform::Task ServerAPI::_GetFriendList(std::string type, callback_sro cb) {
    auto param = NewParamWithUID();
    (*param)["type"] = type;
    co_await Send("GetFriendList", std::move(param), std::move(cb));
}

void ServerAPI::DeleteFriend(std::string targetUID, callback_sro cb) {
    RequireCallback("DeleteFriend", static_cast<bool>(cb));
    Start(_DeleteFriend(std::move(targetUID), std::move(cb)));
}

platform::Task ServerAPI::_DeleteFriend(std::string targetUID, callback_sro cb) {
    auto param = NewParamWithUID();
    (*param)["targetUID"] = targetUID;
    co_await Send("DeleteFriend", std::move(param), std::move(cb));
}

// Searches by public ID, whereas AddFriend and DeleteFriend need the UID. The reply to this search
// carries that UID.
void ServerAPI::SearchFriend(std::string targetPublicID, callback_sro cb) {
    RequireCallback("SearchFriend", static_cast<bool>(cb));
    Start(_SearchFriend(std::move(targetPublicID), std::move(cb)));
}

platform::Task ServerAPI::_SearchFriend(std::string targetPublicID, callback_sro cb) {
    auto param = NewParamWithUID();
    (*param)["targetPublicID"] = targetPublicID;
    co_await Send("SearchFriend", std::move(param), std::move(cb));
}

void ServerAPI::AddFriend(std::string targetUID, std::string message, callback_sro cb) {
    RequireCallback("AddFriend", static_cast<bool>(cb));
    Start(_AddFriend(std::move(targetUID), std::move(message), std::move(cb)));
}

platform::Task ServerAPI::_AddFriend(std::string targetUID, std::string message, callback_sro cb) {
    auto param = NewParamWithUID();
    (*param)["targetUID"] = targetUID;
    (*param)["message"] = message;
    co_await Send("AddFriend", std::move(param), std::move(cb));
}

// The callback may be empty here, so it is not required up front but tested before it is called.
void ServerAPI::GetLobbyNPCList(callback cb) {
    Start(_GetLobbyNPCList(std::move(cb)));
}

// Uses Request instead of Send because the reply is judged and stored here. The caller's callback
// gets no reply object and runs only on success.
platform::Task ServerAPI::_GetLobbyNPCList(callback cb) {
    std::shared_ptr<ServerResponseObject> output = co_await Request("GetLobbyNPCList", NewParamWithUID());

    // A reply that failed, lost its connection or came back empty is sorted out first, so only one
    // with content reaches Judge.
    bool failed = output->IsFailed || output->IsDisconnect || output->Result.empty();
    std::optional<APIData::GetLobbyNPCResponse> record;
    if (!failed) {
        ReplyLog::Warning(output->Result);
        Judged<APIData::GetLobbyNPCResponse> judged = Judge<APIData::GetLobbyNPCResponse>(*output);
        failed = judged.verdict != Verdict::Success;
        // The record is taken over whatever the verdict was. It reaches ClientData only after the
        // check below has let it through.
        record = std::move(judged.record);
    }
    if (failed) {
        // Our own caption, never the server's text; the kept answer stays.
        if (MsgBoxPanel* box = SceneMessageBoxes::Of(SceneMessageBoxes::Scene::Room))
            box->Show(Caption::Get("Error"), Caption::Get("error_get_lobby_npc_list"), nullptr, nullptr,
                      [](platform::SceneObject&) {});
        // Leaving here keeps the last good list in ClientData and never calls cb, so a caller must
        // not wait for cb alone.
        co_return;
    }
    // Stored before the callback runs, so the callback can already read the new list.
    ClientData::instance().lobbyNPCRes = std::move(record);
    if (cb) cb();
}

// Room n is counted at index n - 1. With a roomCount of 10, "Lobby7" with 12 players sets index 6
// to 12, and rooms that are not reported stay 0.
std::vector<int> ServerAPI::RoomCounts(const std::vector<platform::net::RoomInfo>& rooms, int roomCount) {
    // The range is checked before the vector is made: -1 cast to size_t would ask for an enormous
    // allocation.
    if (roomCount < 1 || roomCount > kMaxLobbyRoomCount) return {};
    std::vector<int> counts(static_cast<size_t>(roomCount), 0);
    for (const platform::net::RoomInfo& room : rooms) {
        const int number = LobbyRoomNumber(room.name);
        // Number 0 (not a lobby room) and numbers past the end are skipped. If two entries carry
        // the same name, the later one wins.
        if (number >= 1 && number <= static_cast<int>(counts.size())) counts[number - 1] = room.playerCount;
    }
    return counts;
}

void ServerAPI::SetRoomStatus(const std::vector<platform::net::RoomInfo>& rooms) {
    // A missing setting reads -1: no rooms to report.
    const int roomCount = ConfigIntData::GetInstance().GetConfig("lobbyRoomMaxCount");
    // The counts are worked out before the coroutine starts, so it owns a plain list and keeps no
    // reference to rooms. With no valid setting the request still goes out, with an empty
    // roomStatus.
    Start(_SetRoomStatus(RoomCounts(rooms, roomCount)));
}

platform::Task ServerAPI::_SetRoomStatus(std::vector<int> roomStatus) {
    auto param = NewParamWithUID();
    (*param)["roomStatus"] = roomStatus;
    // Nothing reads the answer.
    co_await Send("SetRoomStatus", std::move(param), nullptr);
}

void ServerAPI::GetRoomStatus(callback_sro cb) {
    RequireCallback("GetRoomStatus", static_cast<bool>(cb));
    Start(_GetRoomStatus(std::move(cb)));
}

platform::Task ServerAPI::_GetRoomStatus(callback_sro cb) {
    // Sent without a UID of its own; the transport adds the cached one.
    co_await Send("GetRoomStatus", NewParam(), std::move(cb));
}
