#pragma once
// The one object through which the game uses the realtime multiplayer service: it connects with the
// service settings of the client information, keeps the client in the default lobby "Lobby" while it
// is in no room, reconnects after failures, moves the player between the social rooms "Lobby1" …
// "LobbyN", reports their player counts to the game server, answers friend-status questions, opens
// and joins the battle rooms, and publishes the local player's properties.
//
//   RelayManager::EnsureInstance();                   // the persistent manager with its message box
//   RelayManager::GetInstance()->Init();              // connects; joins "Lobby" on reaching the master
//   RelayManager::GetInstance()->GoLobby("Lobby3", false);
//   RelayManager::GetInstance()->CreateRoom(RelayManager::StageType::Stage, "1", 3, 0);
//
// The class-wide room kind and stage (`stageType`, `stageArea`, `stageID`) live in the current engine.
// Caption keys such as "ReconnectToRelay" and "FailedConnectRelay" are the game's own.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/server/ServerAPI.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/multiplayer/NetworkedComponent.h"

class MsgBoxPanel;

class RelayManager : public platform::net::NetworkedComponent {
public:
    enum class StageType : int {
        None = 0,
        Lobby = 1,
        Stage = 2,
        WaitingRoom = 100,
        PVP = 1000,
        PVPCustom = 1001,
    };
    using CallbackDelegate = std::function<void()>;

    static constexpr const char* kGameVersion = "0.1";
    static constexpr const char* kDefaultLobby = "Lobby";
    static constexpr const char* kArenaScene = "20_Arena";

    // The registered manager; null before the first one wakes or once its object is destroyed.
    static RelayManager* GetInstance();
    // The manager on an object kept across scene loads, with a message box of its own; made when none
    // is registered.
    static RelayManager* EnsureInstance();

    // Class-wide, in the current engine.
    static StageType& stageType();
    static std::string& stageArea();
    static int& stageID();

    platform::Handle<MsgBoxPanel> msgBoxPanel;
    CallbackDelegate ReceivedRoomList;
    CallbackDelegate ReceivedFriendList;
    std::string currentLobbyName;
    std::string joiningLobbyName;
    bool isSinglePlay = false;
    int RetryTime = 0;

    // --- Connection and social rooms
    void Init();
    bool GoLobby(const std::string& lobbyName, bool isForce);
    void RandomJoinLobby();
    void CheckUserStatus(const std::vector<std::string>& uids, CallbackDelegate _callback);
    void ReconnectToRelay();

    // --- Battle rooms
    void CreateRoom(StageType r_stageType, const std::string& r_stageArea, int r_stageID, int r_roomNameType);
    void JoinRoom(const std::string& roomName);
    void RandomJoinRoom(StageType r_stageType, const std::string& r_stageArea, int r_stageID);
    void OfflinePlay(const std::string& r_stageArea, int r_stageID);
    void TestPlay(const std::string& r_stageArea, int r_stageID);
    void TestPVP();
    static void ChangeRoom(const std::string& roomName, StageType r_stageType);
    void ReadyToStage();
    void ReadyToPVP();
    void GetRoomListByStage(const std::string& r_stageArea, int r_stageID);
    void GetRoomListByPVP(StageType filterStageType, const std::string& filterString);
    // The leave wait: leaves the room and waits frame by frame until the client is back in the default
    // lobby (true; at once when it is in no room), or false once "relayManagerTimeOut" seconds passed.
    static platform::TaskOf<bool> LeaveRoom();

    // --- Player properties
    void SetPlayerInfo();

    // The texts the service is asked for.
    static std::string StageFilter(const std::string& area, int stageID);
    static std::string AreaFilter(const std::string& area);
    // The options a room of that kind and area is made with (empty lobby name: no room for that kind).
    struct RoomRequest {
        platform::net::RoomOptions options;
        platform::net::LobbyRef lobby;
    };
    static std::optional<RoomRequest> CreateRequest(StageType kind, const std::string& area, int stageID);
    static RoomRequest ChangeRequest(StageType kind, const std::string& area);
    // The room list as the social-room report takes it; empty when no room "Lobby" + n (1 <= n <=
    // roomMaxCount) is listed, so that nothing is reported.
    static std::vector<platform::net::RoomInfo> ListedSocialRooms(
        const std::vector<platform::net::RoomInfo>& rooms, int roomMaxCount);

    static void DeclareOperations(platform::OperationTable& ops);

    // --- The client's reports
    void ConnectedToService() override;
    void LobbyJoined() override;
    void RoomJoined() override;
    void RoomLeft() override;
    void OnDisconnected(platform::net::DisconnectCause cause) override;
    void ConnectFailed(int code) override;
    void FriendListChanged(const std::vector<platform::net::FriendInfo>& friends) override;
    void RoomListChanged(const std::vector<platform::net::RoomInfo>& rooms) override;
    void RoomCreated() override;
    void RoomCreateFailed(int code, const std::string& message) override;
    void RoomJoinFailed(int code, const std::string& message) override;
    void AnyRoomJoinFailed(int code, const std::string& message) override;

protected:
    void WhenWoken() override;
    void Start() override;
    void Update() override;

private:
    platform::Task _CreateRoom(std::string name, platform::net::RoomOptions options,
                               platform::net::LobbyRef lobby);
    platform::Task _JoinRoom(std::string roomName);
    static platform::Task _ChangeRoom(std::string roomName);
    platform::Task DelayToOfflinePlay();

    // "ArenaDisconnect" in the room scene's and the battle's boxes, then the room scene after 0.5 s.
    static void ReturnToRoomScene();
    void ShowNotice(const std::string& captionKey);
    void ShowFailure(const std::string& captionKey, CallbackDelegate callback);
    void CloseBox();

    // The scene a waiting notice was shown over (0: none): the box is kept across scenes, the notice is not.
    int noticeScene_ = 0;
};
