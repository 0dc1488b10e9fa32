/*
 * Turns the server's list of ids into placed characters and keeps the list of those being touched.
 * Start requests the list, and its callback runs Init, which finds each id's row and places it by
 * prefab type. Placing a row with a story puts its id on the object, and the detector later hands
 * that id back through LobbyNPCEnter and LobbyNPCExit. Both keep LobbyNPCTouchList in order of
 * touch, and the action button follows its front entry.
 */
#include "game/lobby/npc/LobbyNPCManager.h"

#include <algorithm>
#include <string>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ai/ActionAI.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/npc/LobbyNPCBoard.h"
#include "game/lobby/npc/LobbyNPCDetector.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/server/ServerAPI.h"
#include "game/services/Caption.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/SyncedView.h"

using platform::SceneObject;

namespace {

struct ManagerSlot {
    platform::Handle<LobbyNPCManager> ins;
};

enum PrefabType : uint8_t { kModel = 0, kSceneObject = 1 };

// Fewer than three numbers leave the template's position, and a fourth is ignored: {7, 8} changes
// nothing, {-3, 0, 6.5, 9} gives (-3, 0, 6.5).
void ApplyPosition(SceneObject& object, const std::vector<float>& position) {
    if (position.size() > 2) object.GetTransform().SetLocalPosition({position[0], position[1], position[2]});
}

template <typename T>
void Strip(SceneObject& object) {
    if (T* part = object.GetComponent<T>()) platform::Scenes().Destroy(part);
}

// A marker the template already carries is reused, so its id is overwritten and no second one is
// added.
void AddMarker(SceneObject& object, int id) {
    LobbyNPCObject* marker = object.GetComponent<LobbyNPCObject>();
    if (!marker) marker = object.AddComponent<LobbyNPCObject>();
    marker->LobbyNPCID = id;
}

}  // namespace

LobbyNPCManager* LobbyNPCManager::GetInstance() {
    platform::Engine* engine = platform::Engine::Current();
    return engine ? engine->Single<ManagerSlot>().ins.Get() : nullptr;
}

void LobbyNPCManager::WhenWoken() {
    ManagerSlot& slot = platform::Engine::Require().Single<ManagerSlot>();
    // The first manager to wake keeps the slot; a later one is not registered, though its own
    // Start still runs.
    if (!slot.ins) slot.ins = HandleOf<LobbyNPCManager>();
}

void LobbyNPCManager::WhenDestroyed() {
    ManagerSlot& slot = platform::Engine::Require().Single<ManagerSlot>();
    // Only the registered manager empties the slot, so destroying another one leaves the
    // registration alone.
    if (slot.ins.Get() == this) slot.ins = {};
}

void LobbyNPCManager::Start() {
    LobbyNPCTouchList.clear();
    // The reply may come after this manager is destroyed. The callback therefore holds a handle
    // and does nothing once it is empty.
    platform::Handle<LobbyNPCManager> self = HandleOf<LobbyNPCManager>();
    ServerAPI::GetLobbyNPCList([self] {
        if (LobbyNPCManager* manager = self.Get()) manager->Init();
    });
}

void LobbyNPCManager::Init() {
    const auto& list = ClientData::instance().lobbyNPCRes;
    if (!list || !list->npcList) return;
    for (int id : *list->npcList) {
        const LobbyNPCData::LobbyNPCDataInfo* row = LobbyNPCData::GetInstance().GetLobbyNPCDataInfo(id);
        // An id without a row is passed over and the rest of the list is still placed.
        if (!row) continue;
        Place(*row);
    }
}

void LobbyNPCManager::Place(const LobbyNPCData::LobbyNPCDataInfo& row) {
    switch (row.prefabType) {
        case kSceneObject:
            PlaceSceneObject(row);
            return;
        case kModel:
            PlaceModel(row);
            return;
        default:
            return;
    }
}

// The row's rotation and animation are not applied here, and no name board is made.
void LobbyNPCManager::PlaceSceneObject(const LobbyNPCData::LobbyNPCDataInfo& row) {
    FileManager::TemplatePtr made = FileManager::LoadSceneObject(row.prefabName);
    if (!made) {
        platform::Log::Warning("Lobby NPC " + std::to_string(row.id) + " skipped: no scene object \"" +
                               row.prefabName + "\"");
        return;
    }
    SceneObject* object = platform::Scenes().CloneObject(*made);
    object->SetName(kNamePrefix + std::to_string(row.id));
    ApplyPosition(*object, row.position);
    if (!row.story.empty()) AddMarker(*object, row.id);
}

void LobbyNPCManager::PlaceModel(const LobbyNPCData::LobbyNPCDataInfo& row) {
    FileManager::TemplatePtr made = FileManager::LoadNPC(row.prefabName);
    if (!made) {
        platform::Log::Warning("Lobby NPC " + std::to_string(row.id) + " skipped: no model \"" + row.prefabName +
                               "\"");
        return;
    }
    SceneObject* object = platform::Scenes().CloneObject(*made);
    object->SetName(kNamePrefix + std::to_string(row.id));
    // A figure of the lobby, not a fighter: no view, no fighting, no streaming, no AI.
    Strip<platform::net::SyncedView>(*object);
    // The aim point has to be read before the fighter is destroyed, since the fighter is what
    // names it.
    SceneObject* anchor = nullptr;
    if (ActionActor* fighter = object->GetComponent<ActionActor>()) {
        if (platform::Transform* target = fighter->GetTargetTransform()) anchor = &target->Object();
        platform::Scenes().Destroy(fighter);
    }
    Strip<ArenaNPCNetwork>(*object);
    Strip<ActionAI>(*object);
    ApplyPosition(*object, row.position);
    object->GetTransform().Rotate({0, static_cast<float>(row.rotation), 0});
    if (!row.animation.empty())
        if (AvatarController* model = object->GetComponent<AvatarController>()) {
            model->LoadAnimation(row.animation);
            model->PlayAnimationOnce(row.animation, false);
        }
    if (!row.story.empty()) AddMarker(*object, row.id);
    // Without a fighter or an aim point the chest bone carries the board; without that too, the
    // character stands there with no board.
    if (!anchor) anchor = FindChest(*object);
    if (!anchor) return;
    LobbyMain* lobby = LobbyMain::Instance();
    MsgBoxPanel* box = lobby ? lobby->msgBoxPanel.Get() : nullptr;
    platform::Transform* parent = box ? box->GetTransform().Parent() : nullptr;
    LobbyNPCBoard::CreateNPCBoard(parent, anchor, Caption::GetLobbyNPCName(row.id));
}

// The root itself is not tested. A deep match under the first child beats a shallower one under
// the second, because each subtree is finished before the next begins.
SceneObject* LobbyNPCManager::FindChest(SceneObject& root) {
    platform::Transform& top = root.GetTransform();
    for (int i = 0; i < top.ChildCount(); ++i)
        if (top.GetChild(i)->Object().Name() == kChestBone) return &top.GetChild(i)->Object();
    for (int i = 0; i < top.ChildCount(); ++i)
        if (SceneObject* found = FindChest(top.GetChild(i)->Object())) return found;
    return nullptr;
}

void LobbyNPCManager::LobbyNPCEnter(int targetLobbyNPCID) {
    if (std::find(LobbyNPCTouchList.begin(), LobbyNPCTouchList.end(), targetLobbyNPCID) == LobbyNPCTouchList.end())
        LobbyNPCTouchList.push_back(targetLobbyNPCID);
    // A second touch leaves the front entry, and so the button's name, as it was: after 5 and then
    // 2 the list is {5, 2} and the button still names 5.
    if (LobbyNPCTouchList.size() == 1) RefreshActionButton();
}

void LobbyNPCManager::LobbyNPCExit(int targetLobbyNPCID) {
    std::erase(LobbyNPCTouchList, targetLobbyNPCID);
    // The front may have changed, so the button is always refreshed: when 5 leaves {5, 2}, it
    // names 2; when the list empties, it closes.
    RefreshActionButton();
}

void LobbyNPCManager::RefreshActionButton() {
    LobbyMain* lobby = LobbyMain::Instance();
    if (!lobby) return;
    if (LobbyNPCTouchList.empty())
        lobby->CloseLobbyNPCActionButton();
    else
        lobby->ShowLobbyNPCActionButton(Caption::GetLobbyNPCName(LobbyNPCTouchList.front()));
}
