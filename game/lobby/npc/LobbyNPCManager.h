#pragma once
// The lobby's non-player characters: which ones stand in the 3D lobby comes from the game server
// ("GetLobbyNPCList"), how each looks and where it stands from "LobbyNPC.json". A scene object is placed
// as it is; a character model loses its fighting, networking and AI parts, turns, plays its pose and
// carries a name board. A character with a story carries a touch marker; the detector reports touches,
// and the lobby's action button offers the first touched one. A story option names a function, which
// runs once the server says its key "LobbyNPCFunction_" + id is usable; the five functions each create a
// battle room.
//
//   // on the lobby scene's object, beside the detector's trigger:
//   auto* manager = object->AddComponent<LobbyNPCManager>();   // Start asks the server, Init places
//   LobbyNPCManager::GetInstance()->LobbyNPCEnter(5);          // the button names character 5
//   manager->LobbyNPCStoryClickOption("rank", 0);              // "rank_0" in SPTag, then the key check
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/lobby/LobbyNPCData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class SceneObject;
}

class ServerResponseObject;

class LobbyNPCManager : public platform::Component {
public:
    static constexpr const char* kNamePrefix = "LobbyNPC";
    static constexpr const char* kFunctionKeyPrefix = "LobbyNPCFunction_";
    static constexpr const char* kChestBone = "Bip001 Chest";

    // Character ids being touched, first touched first; empty when the manager starts.
    std::vector<int> LobbyNPCTouchList;
    // The row of the character whose story was opened last; never cleared.
    std::optional<LobbyNPCData::LobbyNPCDataInfo> selectNPCDI;
    // The function of the last chosen story option.
    int currentFunctionID = 0;

    // The registered manager, or null.
    static LobbyNPCManager* GetInstance();

    // Places the characters of the server's last list (`ClientData.lobbyNPCRes`).
    void Init();
    void LobbyNPCEnter(int targetLobbyNPCID);
    void LobbyNPCExit(int targetLobbyNPCID);
    // The story window's option callback: the option's function, then the server's word on its key.
    void LobbyNPCStoryClickOption(const std::string& tag, int index);
    void OnQueryFunctionUsable(std::shared_ptr<ServerResponseObject> response);
    // Creates the function's battle room; an unknown id does nothing.
    void RunFunction(int functionID);

    // The function id of an option of a row's story (no request).
    static int FunctionOf(const LobbyNPCData::LobbyNPCDataInfo& row, const std::string& tag, int index);
    // The descendant named "Bip001 Chest": a direct child of that name first, else the first match in each
    // child's subtree in child order.
    static platform::SceneObject* FindChest(platform::SceneObject& root);

protected:
    void WhenWoken() override;
    void Start() override;
    void WhenDestroyed() override;

private:
    void Place(const LobbyNPCData::LobbyNPCDataInfo& row);
    void PlaceSceneObject(const LobbyNPCData::LobbyNPCDataInfo& row);
    void PlaceModel(const LobbyNPCData::LobbyNPCDataInfo& row);
    void RefreshActionButton();
    // Ends the open story and shows the text in the room's message box (when the room is still there).
    void Refuse(const std::string& text);
};
