#include "game/arena/ArenaMain.h"

#include "game/arena/ArenaReferee.h"
#include "game/data/player/ClientData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ui/PlayerBoard.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/services/Caption.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/SceneMessageBoxes.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/NetworkView.h"

namespace {
struct ArenaMainSlot {
    platform::Handle<ArenaMain> instance;
};
}  // namespace

ArenaMain* ArenaMain::Instance() {
    ArenaMain* arena = platform::Engine::Require().Single<ArenaMainSlot>().instance.Get();
    if (!arena || arena->Object().IsDestroyed()) return nullptr;
    return arena;
}

void ArenaMain::Awake() {
    platform::Engine::Require().Single<ArenaMainSlot>().instance = HandleOf<ArenaMain>();
    SceneMessageBoxes::Register(SceneMessageBoxes::Scene::Battle, *this);
    // Only the room's master client signs the room up.
    if (auto* view = Object().GetComponent<platform::net::NetworkView>())
        view->AddMasterOnly("Arena_SignUpMatchStart");
}

void ArenaMain::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Arena_SignUpMatchStart", &ArenaMain::Arena_SignUpMatchStart);
    ops.Add("Arena_SingFX", &ArenaMain::Arena_SingFX);
    ops.Add("Arena_SyncSingPower", &ArenaMain::Arena_SyncSingPower);
    ops.Add("Arena_StopSong", &ArenaMain::Arena_StopSong);
}

void ArenaMain::Arena_SignUpMatchStart(const platform::net::RemoteCall& call) {
    std::string pvpTeamUID;
    if (!call.Read(pvpTeamUID)) return;
    platform::Log::Info("Sign Up Match Start !");
    ClientData& data = ClientData::instance();
    if (!data.signUpPVPRes) data.signUpPVPRes.emplace();
    data.signUpPVPRes->pvpTeamUID = pvpTeamUID;
    if (MsgBoxPanel* box = msgBoxPanel.Get())
        box->Show("", Caption::Get("ArenaWaitingForMatch"), nullptr, nullptr, nullptr);
}

void ArenaMain::UpdateShowOrNot(bool showEnemyName, bool showEnemyHP, bool showAllyName, bool showAllyNPCHP) {
    isShowEnemyName = showEnemyName;
    isShowEnemyHP = showEnemyHP;
    isShowAllyName = showAllyName;
    isShowAllyNPCHP = showAllyNPCHP;
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee) return;
    for (const auto& [name, network] : referee->actorNetwork)
        if (ArenaNetwork* net = network.Get())
            if (ActionActor* fighter = net->actionActorScript.Get())
                if (PlayerBoard* board = fighter->playerBoard.Get())
                    board->UpdateShowOrNot(showEnemyName, showEnemyHP, showAllyName, showAllyNPCHP);
}

void ArenaMain::BeHitted(const std::string& sourceName, const std::string& targetName,
                         platform::Vector3 sourcePosition, int skillID) {
    platform::SceneObject* target = Object().Manager().Find(targetName);
    auto* fighter = target ? target->GetComponent<ActionActor>() : nullptr;
    if (!fighter) return;
    switch (fighter->CurrentActionState()) {
        case ActionActor::Down:
        case ActionActor::Appear:
        case ActionActor::Knocking:
        case ActionActor::KnockDown:
            return;
        default:
            break;
    }
    if (auto* view = Object().GetComponent<platform::net::NetworkView>())
        view->RPC("Arena_BeHitted", platform::net::RpcTarget::All, sourceName, targetName, sourcePosition,
                  int32_t{skillID}, int32_t{0});
}

void ArenaMain::QuitGame() {
    StopAllCoroutines();
    platform::net::MultiplayerClient::Get().Disconnect();
}
