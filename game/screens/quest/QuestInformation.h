#pragma once
// The room's stage information panel: one stage of the quest window, filled from its row (scene picture,
// texts, the battle, invitation or story part), with the enemies and loot of its stage script on request.
// It starts the stage: the four battle roads through the realtime manager (single play and a new room
// only with enough action points), or, for a story stage, "EnterBattle" and "ExitBattle" with the star
// Pass and then the story, after which the quest window opens again. "5566" and the misspelt
// `ExistBattleCallback` are kept as they are.
//
//   info->SetupStageInfo(8000001, 2, "");
//   info->Open();
//   info->OpenSingle();          // RelayManager::OfflinePlay("8000001", 2) when the points suffice
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/data/tables/StageInfoData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/TextureImage.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform

class ServerResponseObject;

class QuestInformation : public platform::Component {
public:
    platform::Handle<platform::WidgetPanel> panel;
    platform::Handle<platform::TextureImage> stageSceneTex;
    platform::Handle<platform::TextLabel> stageNameLabel, stageLVLabel, stageInfoLabel, stageCostAPLabel,
        stageLocationLabel, stageTargetLabel;
    platform::Handle<platform::SceneObject> infoObject;
    platform::Handle<platform::SceneObject> enemyInfoObject, lootInfoObject;
    platform::Handle<platform::SceneObject> inviteModeObject;
    platform::Handle<platform::TextLabel> inviteInfoLabel;
    platform::Handle<platform::SceneObject> createModeObject;
    platform::Handle<platform::PushButton> singleButton, multiButton;
    platform::Handle<platform::SceneObject> eventModeObject;
    int areaID = -1;
    int stageID = -1;
    std::string roomName;
    std::optional<StageInfoData::StageInfoDataInfo> SIDI;
    std::optional<std::vector<int>> _enemyIDs;
    std::string scriptName;
    std::optional<std::vector<int>> _loots;
    static constexpr auto CopyMembers() {
        using Q = QuestInformation;
        return platform::CopyRemapped(&Q::panel, &Q::stageSceneTex, &Q::stageNameLabel, &Q::stageLVLabel,
                                      &Q::stageInfoLabel, &Q::stageCostAPLabel, &Q::stageLocationLabel,
                                      &Q::stageTargetLabel, &Q::infoObject, &Q::enemyInfoObject, &Q::lootInfoObject,
                                      &Q::inviteModeObject, &Q::inviteInfoLabel, &Q::createModeObject,
                                      &Q::singleButton, &Q::multiButton, &Q::eventModeObject);
    }

    void SetupStageInfo(int _areaID, int _stageID, const std::string& _roomName);
    void Open();
    void CloseStageInfo();

    void OpenEnemyInfo();
    void OpenLootInfo();
    void CloseEnemyInfo();
    void CloseLootInfo();
    void OpenSingle();
    void OpenCreateRoom();
    void OpenRandomEnter();
    void OpenJoinRoomInput();
    void OpenInvitedRoom();
    void OpenEventMode();

    // The NPC ids the stage script spawns, cached per script.
    const std::vector<int>& enemyIDs();
    // The distinct loot item ids of those NPCs, cached until the enemy list is rebuilt.
    const std::vector<int>& loots();
    // "QuestStageEventMode" and the player's UID.
    static std::string EventModeRoomID();

    void EnterBattleCallback(const ServerResponseObject& response);
    void ExistBattleCallback(const ServerResponseObject& response);
    void StartEventMode();
    // The story of a stage row, as the story road ends.
    void StartEventMode(const StageInfoData::StageInfoDataInfo& stage);

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateTypes(platform::TemplateComponents& types);

private:
    // Re-reads the row; false (and nothing shown) without one, or with too few action points.
    bool EnoughActionPoint();
    void ShowNotice(const std::string& title, const std::string& text);

    bool lootsFromRebuild_ = false;
};

// The join-by-name dialog: the typed room name is joined when it is not empty.
class QuestJoinRoomInputBox : public platform::Component {
public:
    using CloseCallback = std::function<void(QuestJoinRoomInputBox*)>;

    platform::Handle<platform::WidgetPanel> panel;
    platform::Handle<platform::TextLabel> roomNameLabel;
    CloseCallback closeCallback;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&QuestJoinRoomInputBox::panel, &QuestJoinRoomInputBox::roomNameLabel);
    }

    void Open(int _depth, CloseCallback _closeCallback);
    void Close();
    void JoinRoom();
    static void DeclareOperations(platform::OperationTable& ops);
};
