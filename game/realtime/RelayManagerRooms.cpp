// The battle-room side of the realtime manager: room options by kind, names, filters, the leave wait,
// creating, joining, random joining, room changes, single play and the failure handlers.
#include <cstdio>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/realtime/RelayManager.h"
#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

// The room a room change asked for: made from inside the battle scene, which stays.
struct RoomChangeTarget {
    // Written by _ChangeRoom just before it sends its request and cleared by CreateRoom and
    // RoomCreated. RoomCreated reads it to tell a room change from a plain creation.
    std::string name;
};

// Held by the current engine instead of a plain static, so several client engines in one process
// each keep their own name. It returns a reference because callers assign and clear through it.
std::string& RoomChangeName() {
    return platform::Engine::Require().Single<RoomChangeTarget>().name;
}

using platform::Json;
using platform::net::LobbyType;
using platform::net::MultiplayerClient;
using platform::net::RoomOptions;
using platform::net::LobbyRef;
using StageType = RelayManager::StageType;

MultiplayerClient& Client() {
    return MultiplayerClient::Get();
}

// Searching backwards from position 0 can only match at the start, so this is a prefix test. Case
// counts: a drawn battle room code in capitals never matches the prefix "Lobby".
bool StartsWithLobby(const std::string& name) {
    return name.rfind(RelayManager::kDefaultLobby, 0) == 0;
}

// The hub runs the task, so it doesn't depend on the manager's own task list. With no hub the task
// is dropped and the caller isn't told.
void StartOnHub(platform::Task task) {
    if (CoroutineHub* hub = CoroutineHub::GetInstance()) hub->RunTask(std::move(task));
}

// The listed keys name the properties the lobby can see. StageFilter and AreaFilter ask about C0
// and C1, so a room meant to be found by them must list those keys here.
RoomOptions Options(int maxPlayers, Json props = Json::object(), std::vector<std::string> listed = {}) {
    RoomOptions options;
    options.maxPlayers = maxPlayers;
    options.customRoomProperties = std::move(props);
    options.customRoomPropertiesForLobby = std::move(listed);
    return options;
}

// Pads with zeros to keep the code six characters long: 42 becomes "000042". The buffer has room
// for any int, sign included.
std::string SixDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%06d", value);
    return text;
}

// Type 0 gives digits and any other value gives six capitals. The upper bound of Range is
// exclusive, so the number ends at 999998 and 'A' + Range(0, 26) ends at 'Z'.
std::string DrawRoomName(int roomNameType) {
    platform::RandomGenerator& random = platform::Engine::Require().Random();
    if (roomNameType == 0) return SixDigits(random.Range(0, 999999));
    std::string name;
    for (int i = 0; i < 6; ++i)
        name += static_cast<char>('A' + random.Range(0, 26));
    return name;
}

}  // namespace

// The area is quoted and the stage number isn't, matching the text and number types CreateRequest
// stores. Area "4" and stage 12 give C0 = "4" AND C1 = 12.
std::string RelayManager::StageFilter(const std::string& area, int stageID) {
    return "C0 = \"" + area + "\" AND C1 = " + std::to_string(stageID);
}

std::string RelayManager::AreaFilter(const std::string& area) {
    return "C0 = \"" + area + "\"";
}

// The C0 and C1 values set here must stay in step with the filters, and the lobby names with those
// used by the joins, or players stop finding each other's rooms.
std::optional<RelayManager::RoomRequest> RelayManager::CreateRequest(StageType kind, const std::string& area,
                                                                     int stageID) {
    switch (kind) {
        case StageType::Stage:
            return RoomRequest{Options(3, Json{{"C0", area}, {"C1", stageID}}, {"C0", "C1"}),
                               {"StageLobby", LobbyType::Filtered}};
        case StageType::WaitingRoom: {
            // A waiting room holds one team, so "2v2Rank" gives 2 places; "3v3Rank" and unranked
            // areas both end at 3.
            const int maxPlayers = area == "1v1Rank" ? 1 : area == "2v2Rank" ? 2 : 3;
            return RoomRequest{Options(maxPlayers, Json{{"C0", area}}, {"C0"}),
                               {"WaitingRoom", LobbyType::Filtered}};
        }
        case StageType::PVP:
        case StageType::PVPCustom:
            return RoomRequest{Options(9, Json{{"C0", area}}, {"C0"}), {"PVPLobby", LobbyType::Filtered}};
        case StageType::None:
        case StageType::Lobby:
            break;
    }
    // None and Lobby have no battle room to create. CreateRoom takes the empty result as its sign
    // to stop.
    return std::nullopt;
}

// Here rank is the team size, or 0 for an unranked area. "2v2Rank" gives a waiting room of 2 and a
// match room of 4; an unranked area gives 6 for both.
RelayManager::RoomRequest RelayManager::ChangeRequest(StageType kind, const std::string& area) {
    const int rank = area == "1v1Rank" ? 1 : area == "2v2Rank" ? 2 : area == "3v3Rank" ? 3 : 0;
    if (kind == StageType::WaitingRoom) {
        RoomOptions options = rank ? Options(rank, Json{{"C0", area}}, {"C0"}) : Options(6);
        return {options, {"WaitingRoom", LobbyType::Filtered}};
    }
    return {Options(rank ? rank * 2 : 6), {"RankLobby", LobbyType::Filtered}};
}

// --- The leave wait

platform::TaskOf<bool> RelayManager::LeaveRoom() {
    MultiplayerClient& client = Client();
    // Outside a room there is nothing to wait for, so this succeeds at once whatever state the
    // client is in.
    if (!client.InRoom()) co_return true;
    client.LeaveRoom();
    const int timeOut = ConfigIntData::GetInstance().GetConfig("relayManagerTimeOut");
    double runTime = 0;
    while (true) {
        // Being out of the room isn't enough: the callers send their next request right after
        // this, so the wait lasts until the client is back in a lobby. Testing the state before
        // the clock lets a leave that finishes on the last frame still count.
        if (Client().State() == platform::net::ClientState::JoinedLobby) co_return true;
        // Unscaled time keeps the time-out running when game time is slowed or paused.
        runTime += platform::Engine::Require().GetTime().UnscaledDeltaTime();
        // A setting of 0 gives up on the first pass in which any time has gone by.
        if (runTime > timeOut) co_return false;
        co_await platform::NextFrame{};
    }
}

// --- Creating

void RelayManager::CreateRoom(StageType r_stageType, const std::string& r_stageArea, int r_stageID,
                              int r_roomNameType) {
    // A name left from an earlier room change must go first. If the new room happened to draw the
    // same name, RoomCreated would skip loading the arena.
    RoomChangeName().clear();
    ShowNotice("WaitingForCreateRoom");
    // RoomCreated and the failure handlers run later and read these values, so they must be stored
    // before the request goes out.
    stageType() = r_stageType;
    stageArea() = r_stageArea;
    stageID() = r_stageID;
    isSinglePlay = false;
    SetPlayerInfo();
    auto request = CreateRequest(r_stageType, r_stageArea, r_stageID);
    // No request means no later callback to replace the notice, so the box is closed here.
    if (!request) {
        CloseBox();
        return;
    }
    const std::string name = DrawRoomName(r_roomNameType);
    platform::Log::Warning("RoomName : " + name);
    RunTask(_CreateRoom(name, std::move(request->options), std::move(request->lobby)));
}

// The parameters are taken by value because the task outlives the call that started it while
// LeaveRoom waits.
platform::Task RelayManager::_CreateRoom(std::string name, RoomOptions options, LobbyRef lobby) {
    // Awaited into a local first: GCC 12 miscompiles a co_await inside a condition.
    const bool left = co_await LeaveRoom();
    if (!left) {
        ReturnToRoomScene();
        co_return;
    }
    // Only a request that could not be sent is handled here. A refusal that comes back later
    // reaches RoomCreateFailed.
    if (!Client().CreateRoom(name, options, &lobby)) ReturnToRoomScene();
}

void RelayManager::RoomCreated() {
    platform::Log::Info("[RelayManager] RoomCreated");
    switch (stageType()) {
        case StageType::Lobby:
            Client().SetRoomProperties(Json{{"StageType", static_cast<int>(StageType::Lobby)}});
            break;
        case StageType::Stage:
        case StageType::WaitingRoom:
        case StageType::PVP:
        case StageType::PVPCustom:
            Client().SetRoomProperties(Json{{"StageType", static_cast<int>(stageType())},
                                            {"StageArea", stageArea()},
                                            {"StageID", stageID()}});
            // An empty stored name matches no drawn name, so a plain creation loads the arena.
            // After a room change that had to create its room the names are equal, and the current
            // scene stays.
            if (const auto* room = Client().CurrentRoom(); !room || room->Name() != RoomChangeName())
                Client().LoadLevel(kArenaScene);
            // Cleared only after the comparison, so the next creation starts without a target.
            RoomChangeName().clear();
            break;
        case StageType::None:
            break;
    }
}

// --- The list-first test entries

void RelayManager::TestPlay(const std::string& r_stageArea, int r_stageID) {
    ShowNotice("GettingRoomList");
    stageType() = StageType::Stage;
    stageArea() = r_stageArea;
    stageID() = r_stageID;
    isSinglePlay = false;
    Client().SetOfflineMode(false);
    // The receiver is set before the list is requested, so the answer can't arrive with nobody to
    // take it.
    ReceivedRoomList = [this] { ReadyToStage(); };
    GetRoomListByStage(r_stageArea, r_stageID);
}

void RelayManager::GetRoomListByStage(const std::string& r_stageArea, int r_stageID) {
    Client().GetCustomRoomList({"StageLobby", LobbyType::Filtered}, StageFilter(r_stageArea, r_stageID));
}

// The list only decides between creating and joining; the join then searches again with the same
// filter. If the listed room has filled up meanwhile, AnyRoomJoinFailed reports it and no room is
// created.
void RelayManager::ReadyToStage() {
    if (Client().RoomList().empty()) {
        ShowNotice("WaitingForCreateRoom");
        CreateRoom(StageType::Stage, stageArea(), stageID(), 0);
        return;
    }
    ShowNotice("WaitingForJoinRoom");
    SetPlayerInfo();
    const LobbyRef lobby{"StageLobby", LobbyType::Filtered};
    Client().JoinAnyOpenRoom(&lobby, StageFilter(stageArea(), stageID()));
}

void RelayManager::TestPVP() {
    ShowNotice("GettingRoomList");
    stageType() = StageType::PVP;
    isSinglePlay = false;
    Client().SetOfflineMode(false);
    ReceivedRoomList = [this] { ReadyToPVP(); };
    GetRoomListByPVP(StageType::PVP, AreaFilter("Deathmatch"));
}

void RelayManager::GetRoomListByPVP(StageType, const std::string& filterString) {
    Client().GetCustomRoomList({"PVPLobby", LobbyType::Filtered}, filterString);
}

// Follows the same choice as ReadyToStage, with the area fixed to "Deathmatch" in both the filter
// and the created room.
void RelayManager::ReadyToPVP() {
    if (!Client().RoomList().empty()) {
        ShowNotice("WaitingForJoinRoom");
        SetPlayerInfo();
        const LobbyRef lobby{"PVPLobby", LobbyType::Filtered};
        Client().JoinAnyOpenRoom(&lobby, AreaFilter("Deathmatch"));
        return;
    }
    ShowNotice("WaitingForCreateRoom");
    CreateRoom(StageType::PVP, "Deathmatch", 0, 0);
}

// --- Joining

void RelayManager::RandomJoinRoom(StageType r_stageType, const std::string& r_stageArea, int r_stageID) {
    ShowNotice("WaitingForJoinRoom");
    Client().SetOfflineMode(false);
    stageType() = r_stageType;
    stageArea() = r_stageArea;
    stageID() = r_stageID;
    SetPlayerInfo();
    // Stays empty for kinds other than Stage and PVP, which then search with a null lobby and an
    // empty filter.
    std::optional<LobbyRef> lobby;
    std::string filter;
    if (r_stageType == StageType::Stage) {
        lobby = LobbyRef{"StageLobby", LobbyType::Filtered};
        filter = StageFilter(r_stageArea, r_stageID);
    } else if (r_stageType == StageType::PVP) {
        lobby = LobbyRef{"PVPLobby", LobbyType::Filtered};
        filter = AreaFilter(r_stageArea);
    }
    // A false result means the request was not sent. A search that finds no room answers later
    // through AnyRoomJoinFailed.
    if (!Client().JoinAnyOpenRoom(lobby ? &*lobby : nullptr, filter))
        platform::Log::Warning("[RelayManager] The random join was not sent: " +
                               std::string(platform::net::ClientStateName(Client().State())));
}

void RelayManager::JoinRoom(const std::string& roomName) {
    if (StartsWithLobby(roomName)) return;
    ShowNotice("WaitingForJoinRoom");
    isSinglePlay = false;
    SetPlayerInfo();
    // stageType may still be Lobby when a player joins from a social room. The empty name then
    // tells RoomJoinFailed that a battle room was refused, so it offers the way back to the
    // current social room.
    joiningLobbyName.clear();
    RunTask(_JoinRoom(roomName));
}

platform::Task RelayManager::_JoinRoom(std::string roomName) {
    // Awaited into a local first: GCC 12 miscompiles a co_await inside a condition.
    const bool left = co_await LeaveRoom();
    if (!left) {
        ReturnToRoomScene();
        co_return;
    }
    if (!Client().JoinRoom(roomName)) ReturnToRoomScene();
}

// stageArea is left as it is, and ChangeRequest uses it to size the room. Social room names are
// turned away before stageType is touched.
void RelayManager::ChangeRoom(const std::string& roomName, StageType r_stageType) {
    if (StartsWithLobby(roomName)) return;
    stageType() = r_stageType;
    StartOnHub(_ChangeRoom(roomName));
}

platform::Task RelayManager::_ChangeRoom(std::string roomName) {
    // Awaited into a local first: GCC 12 miscompiles a co_await inside a condition.
    const bool left = co_await LeaveRoom();
    if (!left) {
        ReturnToRoomScene();
        co_return;
    }
    RoomRequest request = ChangeRequest(stageType(), stageArea());
    // Stored after the leave has succeeded and before the request, so RoomCreated finds it if the
    // room has to be made.
    RoomChangeName() = roomName;
    // The options matter only when the room is missing; the first player to arrive sets them for
    // those who follow.
    if (!Client().JoinRoomCreatingIfMissing(roomName, request.options, &request.lobby)) ReturnToRoomScene();
}

// --- Single play

void RelayManager::OfflinePlay(const std::string& r_stageArea, int r_stageID) {
    ShowNotice("WaitingForCreateRoom");
    stageType() = StageType::Stage;
    stageArea() = r_stageArea;
    stageID() = r_stageID;
    RunTask(DelayToOfflinePlay());
}

platform::Task RelayManager::DelayToOfflinePlay() {
    co_await platform::DelaySeconds{0.5};
    // Awaited into a local first: GCC 12 miscompiles a co_await inside a condition.
    const bool left = co_await LeaveRoom();
    if (!left) {
        ReturnToRoomScene();
        co_return;
    }
    // Set only once the leave has succeeded, so a timed-out leave doesn't turn single play on.
    isSinglePlay = true;
    // The order matters: the server connection ends first, then offline mode begins, so the room
    // below is opened by the offline client.
    Client().Disconnect();
    Client().SetOfflineMode(true);
    SetPlayerInfo();
    // The random part runs from 0 to 98, since the upper bound is exclusive.
    const std::string name = "KX2017-" + ClientData::instance().UID + "-" +
                             std::to_string(platform::Engine::Require().Random().Range(0, 99));
    const LobbyRef lobby{"SingleStage", LobbyType::Filtered};
    Client().CreateRoom(name, Options(1, Json{{"C0", ""}}, {"C0"}), &lobby);
}

// --- Failures

void RelayManager::RoomCreateFailed(int code, const std::string& message) {
    platform::Log::Info("[RelayManager] RoomCreateFailed: " + std::to_string(code) + " " + message);
    // A player bound for a social room has no room to stay in, so the box gets an action that
    // loads the lobby scene. Other kinds pass none.
    if (stageType() == StageType::Lobby)
        ShowFailure("CreateRoomFailed", [] { StartOnHub(MiscUtilities::GoLobbyScene()); });
    else
        ShowFailure("CreateRoomFailed", nullptr);
}

void RelayManager::RoomJoinFailed(int code, const std::string& message) {
    platform::Log::Info("[RelayManager] RoomJoinFailed: " + std::to_string(code) + " " + message);
    if (stageType() != StageType::Lobby) {
        ShowFailure("JoinRoomFailed", nullptr);
        return;
    }
    if (joiningLobbyName.empty()) {
        ShowFailure("JoinRoomFailed", [this] { GoLobby(currentLobbyName, true); });
        return;
    }
    // If "Lobby4" was refused while "Lobby3" is current, the action returns to "Lobby3". If the
    // current room itself was refused, going there again would repeat the failure, so the lobby
    // scene is loaded instead. The names are compared when the action runs, not when the box
    // opens.
    ShowFailure("JoinLobbyFailed", [this] {
        if (joiningLobbyName != currentLobbyName)
            GoLobby(currentLobbyName, true);
        else
            StartOnHub(MiscUtilities::GoLobbyScene());
    });
}

void RelayManager::AnyRoomJoinFailed(int code, const std::string& message) {
    platform::Log::Info("[RelayManager] AnyRoomJoinFailed: " + std::to_string(code) + " " + message);
    if (stageType() == StageType::Lobby)
        ShowFailure("RandomJoinRoomFailed", [] { StartOnHub(MiscUtilities::GoLobbyScene()); });
    else
        ShowFailure("RandomJoinRoomFailed", nullptr);
}
