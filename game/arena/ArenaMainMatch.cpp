// The battle controller's start request: a member toggles its readiness, the master client checks the
// room and starts the match by the room's kind; and the ranked sign-up with its room change.
#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/UIGameRoom.h"
#include "game/realtime/RelayManager.h"
#include "game/services/Caption.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/core/Log.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

using platform::net::MultiplayerClient;
using StageType = RelayManager::StageType;

int PlayerInt(const platform::net::NetPlayer& player, const char* key) {
    int32_t value = 0;
    player.TryGetProperty(key, value);
    return value;
}

void RoomChat(const std::string& line) {
    if (UIGameRoom* room = UIGameRoom::GetInstance()) room->AddChat(line);
}

// The first failing room check's chat line, or "" when the room may start.
std::string RoomCheck(const platform::net::Room& room) {
    const auto& members = room.Players();
    if (RelayManager::stageType() == StageType::PVPCustom) {
        bool team0 = false, team1 = false;
        for (const auto& member : members) {
            team0 = team0 || PlayerInt(*member, "Team") == 0;
            team1 = team1 || PlayerInt(*member, "Team") == 1;
        }
        if (!team0 || !team1) return Caption::Get("ArenaTeamHasNoOne");
    }
    if (RelayManager::stageArea() == "5566") return "";
    int singers[2] = {0, 0};
    for (const auto& member : members) {
        const int team = PlayerInt(*member, "Team");
        if ((team == 0 || team == 1) && PlayerInt(*member, "Class") == 4 && ++singers[team] > 1)
            return Caption::Get("ArenaOnlyOneSinger");
    }
    if (RelayManager::stageArea() == "VIPSinger" && (singers[0] == 0 || singers[1] == 0))
        return Caption::Get("ArenaNeedOneSinger");
    const int me = MultiplayerClient::Get().LocalPlayer().ActorNumber();
    for (const auto& member : members) {
        if (member->ActorNumber() == me) continue;
        bool ready = false;
        member->TryGetProperty("Ready", ready);
        if (!ready) return member->NickName() + Caption::Get("ArenaNotAllReady");
    }
    return "";
}

}  // namespace

void ArenaMain::RequestGameStart() {
    if (SystemSFX* sfx = SystemSFX::GetInstance()) sfx->Play("SFX/se_click");
    MultiplayerClient& client = MultiplayerClient::Get();
    const platform::net::Room* room = client.CurrentRoom();
    if (!room) return;
    if (!client.IsMasterClient()) {
        bool ready = false;
        client.LocalPlayer().TryGetProperty("Ready", ready);
        client.SetLocalPlayerProperties(platform::Json{{"Ready", !ready}});
        client.RaiseEvent(kEventReady, platform::Json(), platform::net::EventTarget::All, true);
        return;
    }
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee || referee->GameState != ArenaGameState::Waiting) return;
    if (std::string refusal = RoomCheck(*room); !refusal.empty()) {
        RoomChat(refusal);
        return;
    }
    platform::Log::Info("Referee : Game Warm Up!!!");
    client.SetRoomVisible(false);
    client.SetRoomOpen(false);
    switch (RelayManager::stageType()) {
        case StageType::Stage:
            SendEnterBattle();
            break;
        case StageType::WaitingRoom:
            SignUpMatch();
            break;
        default:
            ArenaCalls::Send<"Arena_GameWarmUp">(*this);
            break;
    }
}

void ArenaMain::SignUpMatch() {
    platform::Log::Info("Referee : sign-up for " + RelayManager::stageArea());
}

void ArenaMain::CancelMatch() {
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("ArenaCancelingMatch"));
}

void ArenaMain::RestartChangingTimeOut() {}
