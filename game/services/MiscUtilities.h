#pragma once
// Scene switching and the helpers the screens share: the tasks that open the title, download and room
// scenes and the equipment scene "15_Status" over the current one, the values that scene opens with, the
// mailbox of player-data collections that a battle leaves for the room, icons (atlas and sprite name) of
// rewards and owned things by kind and id, and the collections a reward kind touches.
//
// Scene tasks are started on the persistent host so that they outlive the scene they replace:
//   CoroutineHub::GetInstance()->StartCoroutine(MiscUtilities::GoTitleScene());
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/data/player/DataType.h"
#include "game/screens/GiftDataObject.h"
#include "game/server/api/PlayerRecords.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Task.h"
#include "platform/ui/UIAtlas.h"

namespace platform {
class UISprite;
}

class MiscUtilities {
public:
    static constexpr const char* kEquipmentScene = "15_Status";
    // Game time, so a slowed game waits longer.
    static constexpr double kSceneSwitchDelaySeconds = 0.5;

    // Equipment scene modes.
    static constexpr int kEQOwnFromRoom = 0;
    static constexpr int kEQOtherPlayer = 1;
    static constexpr int kEQOwnFromWaitingRoom = 2;

    // Class-wide state of the current engine.
    // Collections ("Item", "Currency", ...) to refresh the next time the player's room opens.
    static std::vector<std::string>& UserDataAdditionUpdateList();
    // The mode and the other player's record the equipment scene opens with.
    static int& EQType();
    static std::optional<APIData::UserDataResponse>& EQUserDataResponse();
    static platform::SceneRef& EquipmentScene();
    // The one load of the equipment scene; null before the first.
    static platform::SceneLoadOperationPtr& EquipmentSceneAsyncLoad();

    // After the 0.5 s wait, load "0_Title", "1_Download" or "5_MyRoom" in place of every scene.
    static platform::Task GoTitleScene();
    static platform::Task GoAvatarScene();
    static platform::Task GoLobbyScene();
    // Sets EQType (1 whenever a record is given) and EQUserDataResponse; unless preload, waits 0.5 s. Loads
    // "15_Status" additively when it was never loaded or was unloaded since; otherwise, unless preload,
    // makes the loaded scene active or lets the pending load activate it.
    static platform::Task OpenEquipmentScene(bool preload,
                                             std::optional<APIData::UserDataResponse> userDataResponse,
                                             int type);
    // Loads "15_Status" additively, holding its activation back unless isOpen; made active when isOpen.
    static platform::Task LoadEQAsyncScene(bool isOpen);

    // By text kind ("item", "card", "armor", "weapon", "gold", "gem", exactly): the atlas is loaded anew on
    // every request. The sprite takes the atlas (none leaves it blank), and the name only when it has one.
    static void ReplaceSprite(const std::string& type, int id, platform::UISprite* sprite);
    static platform::UIAtlasPtr GetSpriteAtlas(const std::string& type, int id);
    static std::string GetSpriteName(const std::string& type, int id);

    // By data kind; Unknown is first resolved from the id. Atlases are loaded once per name for the run,
    // a failed load included.
    static void ReplaceSprite(platform::UISprite* sprite, ClientDataType type, int id);
    static platform::UIAtlasPtr GetSpriteAtlas(ClientDataType type, int id);
    static std::string GetSpriteName(ClientDataType type, int id);

    // "Item", "Weapon", "Armor", "Card", "Currency" for gem and gold, "" for any other kind.
    static std::string GetCollectionListByType(const std::string& type);
    // Each gift's collection once, in the order first met.
    static std::vector<std::string> GetUpdateCollectionList(const std::vector<GiftDataObject>& list);
    // The room's side of the mailbox: adds the names its own list lacks, then empties the mailbox.
    static void MergeUserDataAdditionUpdateList(std::vector<std::string>& collectionList);

private:
    static platform::Task SwitchScene(std::string name);
};
