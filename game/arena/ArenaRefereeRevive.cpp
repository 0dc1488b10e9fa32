// The referee's end-of-life rules: a granted revive, a player taken out for good, and the master
// client's wipe-out verdict with its delayed loss call.
#include <string>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/ConvertRatePanel.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/realtime/RelayManager.h"
#include "platform/engine/CharacterMover.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

// The areas where a team that nobody stands for loses.
bool WipeOutArea(const std::string& area) {
    return area == "Deathmatch" || area == "1v1Rank" || area == "2v2Rank" || area == "3v3Rank";
}

}  // namespace

void ArenaReferee::Arena_Revive(const std::string& targetName, ArenaNetwork* targetArenaNetwork) {
    ActionActor* fighter = targetArenaNetwork ? targetArenaNetwork->actionActorScript.Get() : nullptr;
    if (!fighter || !fighter->CanRevive) return;
    // Living team members are healed to full as well.
    targetArenaNetwork->SetStatus("HP", targetArenaNetwork->Status("MaxHP"));
    fallen_.erase(targetName);
    if (fighter->CurrentActionState() != ActionActor::Down) return;
    if (targetName == LocalFighterName() && fighter->myClass == 4) {
        if (ArenaMain* arena = ArenaMain::Instance()) arena->HandleFightUI(true);
        if (ConvertRatePanel* gauges = ConvertRatePanel::GetInstance()) gauges->Object().SetActive(true);
    }
    if (platform::CharacterMover* mover = fighter->controller.Get()) mover->SetEnabled(true);
    fighter->CurrentActionState(ActionActor::Idle);
    // A new life: timers, one-shots and gains start over.
    fighter->passivePool.clear();
    fighter->AddPassiveRecords();
}

void ArenaReferee::Arena_OutOfGame(const std::string&, ArenaNetwork* targetArenaNetwork) {
    ActionActor* fighter = targetArenaNetwork ? targetArenaNetwork->actionActorScript.Get() : nullptr;
    if (!fighter) return;
    fighter->CanRevive = false;
    fighter->CB_Dead();
    targetArenaNetwork->SetStatus("HP", 0);
}

void ArenaReferee::Arena_DeathmatchWinOrLose(int ignoreID) {
    if (!isPVP || !WipeOutArea(RelayManager::stageArea())) return;
    if (!platform::net::MultiplayerClient::Get().IsRoomHost()) return;
    const std::string ignored = "User" + std::to_string(ignoreID);
    bool standing[2] = {false, false};
    for (const auto& [name, handle] : actorNetwork) {
        ArenaNetwork* network = handle.Get();
        ActionActor* fighter = network ? network->actionActorScript.Get() : nullptr;
        if (!fighter || !network->HasStatus("HP") || network->Status("HP") < 1) continue;
        if (name.starts_with("User") && (name == ignored || !platform::Scenes().Find(name))) continue;
        if (fighter->myTeam == 0 || fighter->myTeam == 1) standing[fighter->myTeam] = true;
    }
    if (standing[0] && standing[1]) return;
    // Nobody standing on either side is team 0's loss.
    DelayToSendPVPLose(standing[0] ? 1 : 0);
}

void ArenaReferee::DelayToSendPVPLose(int loseTeamID) {
    RunTask(SendPVPLoseLater(loseTeamID));
}

platform::Task ArenaReferee::SendPVPLoseLater(int loseTeamID) {
    co_await platform::DelaySeconds{3};
    ArenaCalls::Send<"Arena_PVPLose">(*this, int32_t{loseTeamID});
}
