/*
 * Fills the stage panel from a table row and starts that stage by single play, by a room or as a
 * story. SetupStageInfo copies the row into SIDI; the pop-ups and the story road work from that
 * copy and do nothing useful once CloseStageInfo has emptied it. The story road is a chain of
 * server answers: enter, exit, an optional refresh of the player data, then the story. Each step
 * opens its own busy level before the previous one is closed, so every BusyOpen needs exactly one
 * BusyClose on each outcome. The join dialog at the end is independent of the panel and only
 * passes a typed name to the relay.
 */
#include "game/screens/quest/QuestInformation.h"

#include <algorithm>

#include "game/arena/ArenaEvent.h"
#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/NPCData.h"
#include "game/lobby/LobbyMode.h"
#include "game/realtime/RelayManager.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/server/ReplyLog.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/BattleRecords.h"
#include "game/services/Caption.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/core/Json.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/TextInput.h"

namespace {

// Null outside the lobby or while the box is not there, so callers check before showing anything.
MsgBoxPanel* Box() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->msgBoxPanel.Get() : nullptr;
}

// Adds one level to the busy overlay. Requests overlap on the story road, so a level left open
// keeps the overlay up after the work is done.
void BusyOpen() {
    if (LobbyMode* lobby = LobbyMode::instance())
        if (LoadingPanel* busy = lobby->loadingPanel.Get()) busy->Open();
}

void BusyClose() {
    if (LobbyMode* lobby = LobbyMode::instance())
        if (LoadingPanel* busy = lobby->loadingPanel.Get()) busy->Close();
}

// A label that is not linked, or is already gone, is skipped, so a template may leave parts out.
void SetText(const platform::Handle<platform::TextLabel>& label, const std::string& text) {
    if (platform::TextLabel* l = label.Get()) l->SetText(text);
}

void SetShown(const platform::Handle<platform::SceneObject>& part, bool on) {
    if (platform::SceneObject* o = part.Get()) o->SetActive(on);
}

}  // namespace

// Fills the panel but does not show it; Open does that. An unknown stage clears and hides the
// panel instead. The enemy and loot caches are left alone here, because enemyIDs notices a changed
// script by itself.
void QuestInformation::SetupStageInfo(int _areaID, int _stageID, const std::string& _roomName) {
    areaID = _areaID;
    stageID = _stageID;
    roomName = _roomName;
    const StageInfoData::StageInfoDataInfo* row = StageInfoData::GetStageInfo(areaID, stageID);
    if (!row) {
        CloseStageInfo();
        return;
    }
    // A copy, so the pop-ups and the story keep working on the row as it was when the panel was
    // filled.
    SIDI = *row;
    if (platform::TextureImage* texture = stageSceneTex.Get()) {
        platform::TexturePtr picture = FileManager::LoadTexture("Scene/" + row->mapTextureName);
        // The map's own name is the second choice. If neither picture loads, the null texture is
        // still set, so the previous stage's scene does not stay behind.
        if (!picture) picture = FileManager::LoadTexture("Scene/" + row->map);
        texture->SetMainTexture(picture);
    }
    SetText(stageNameLabel, Caption::GetStageName(areaID, stageID));
    SetText(stageLVLabel, std::to_string(row->level));
    SetText(stageInfoLabel, Caption::GetStageInfo(areaID, stageID));
    SetText(stageCostAPLabel, std::to_string(row->cost));
    SetText(stageLocationLabel, Caption::GetLocationName(row->map));
    SetText(stageTargetLabel, Caption::GetStageTarget(areaID, stageID));
    // Exactly one of the three mode parts is shown: the event part for a story, otherwise the
    // invitation part when a room name was given, otherwise the create part. A stage without a
    // story and with roomName "abc123" thus shows the info and invitation parts.
    const bool story = !row->story.empty();
    SetShown(infoObject, !story);
    SetShown(inviteModeObject, !story && !roomName.empty());
    SetShown(createModeObject, !story && roomName.empty());
    SetShown(eventModeObject, story);
    SetText(inviteInfoLabel, "5566");
}

void QuestInformation::Open() {
    // Returning early keeps the pop-up animation and its sound from playing again on a panel
    // already shown.
    if (Object().ActiveSelf()) return;
    UIUtility::PopUp(&Object(), 0.15f, "SFX/connect");
    Object().SetActive(true);
}

// An empty SIDI is how the other methods recognise a closed panel. Clearing scriptName along with
// the lists matters: with the old name left, reopening the same stage would look up to date and
// return an empty enemy list.
void QuestInformation::CloseStageInfo() {
    areaID = -1;
    stageID = -1;
    SIDI.reset();
    _loots.reset();
    _enemyIDs.reset();
    scriptName.clear();
    Object().SetActive(false);
}

// Rebuilds the list only when the row's script differs from the one last read, so two stages
// sharing a script share the result. The reference points into the cache and holds only until the
// next rebuild or close.
const std::vector<int>& QuestInformation::enemyIDs() {
    if (SIDI && SIDI->script != scriptName) {
        _enemyIDs = ArenaEvent::GetNPCList(SIDI->script);
        scriptName = SIDI->script;
        // The loot list follows the new enemies.
        _loots.reset();
    }
    // Reached without a row, or with an empty script that equals the initial scriptName; the
    // caller then gets an empty list.
    if (!_enemyIDs) _enemyIDs.emplace();
    return *_enemyIDs;
}

const std::vector<int>& QuestInformation::loots() {
    // Has to come before the check of _loots, because this call may drop a loot list that belongs
    // to the previous script.
    const std::vector<int>& enemies = enemyIDs();
    if (!_loots) {
        _loots.emplace();
        for (int npc : enemies) {
            const NPCData::NPCDataInfo* row = NPCData::GetInstance().GetNPCDataInfo(npc);
            // An id without a table row adds no loot, though the enemy pop-up still lists it.
            if (!row) continue;
            // Keeps the order of first appearance: enemies dropping 1, 2 and then 2, 3 give 1, 2,
            // 3.
            for (const auto& loot : row->loots)
                if (std::find(_loots->begin(), _loots->end(), loot.id) == _loots->end()) _loots->push_back(loot.id);
        }
    }
    return *_loots;
}

// Entering and leaving must name the same room, so both build the id here; the UID keeps players
// apart.
std::string QuestInformation::EventModeRoomID() {
    return "QuestStageEventMode" + ClientData::instance().UID;
}

// Shows a message with no callbacks attached; without a box the message is dropped.
void QuestInformation::ShowNotice(const std::string& title, const std::string& text) {
    if (MsgBoxPanel* box = Box()) box->Show(title, text, nullptr, nullptr, nullptr);
}

// Puts one name on each line, ending with a line break, or the "none" caption when the script has
// no fighters. Without a row it only hides the sub-panel.
void QuestInformation::OpenEnemyInfo() {
    if (!SIDI) {
        SetShown(enemyInfoObject, false);
        return;
    }
    std::string text;
    for (int id : enemyIDs())
        text += Caption::GetNPCName(id) + "\n";
    ShowNotice(Caption::Get("QuestInfoEnemy"), text.empty() ? Caption::Get("none") : text);
}

void QuestInformation::OpenLootInfo() {
    if (!SIDI) {
        SetShown(lootInfoObject, false);
        return;
    }
    std::string text;
    // Going through loots() also brings the enemy list up to date, so this pop-up does not depend
    // on the enemy one having been opened first.
    for (int id : loots())
        text += Caption::GetItemName(id) + "\n";
    ShowNotice(Caption::Get("QuestInfoLoot"), text.empty() ? Caption::Get("none") : text);
}

void QuestInformation::CloseEnemyInfo() {
    SetShown(enemyInfoObject, false);
}

void QuestInformation::CloseLootInfo() {
    SetShown(lootInfoObject, false);
}

// Compares only and takes nothing off. Having exactly the cost is enough: 10 points pay for a
// stage costing 10, while 9.5 bring up the box.
bool QuestInformation::EnoughActionPoint() {
    const StageInfoData::StageInfoDataInfo* row = StageInfoData::GetStageInfo(areaID, stageID);
    if (!row) return false;
    SIDI = *row;
    const ClientData& data = ClientData::instance();
    // Player data not yet loaded counts as 0 points, so only a stage that costs nothing passes.
    const double points = data.userdata ? data.userdata->actionPoint : 0;
    if (points < row->cost) {
        if (MsgBoxPanel* box = Box())
            box->Show(Caption::Get("QuestAPNotEnoughTitle"), Caption::Get("QuestAPNotEnoughMsg"),
                      [](platform::SceneObject&) {}, [](platform::SceneObject&) {});
        return false;
    }
    return true;
}

void QuestInformation::OpenSingle() {
    if (!EnoughActionPoint()) return;
    if (RelayManager* relay = RelayManager::GetInstance()) relay->OfflinePlay(std::to_string(areaID), stageID);
}

void QuestInformation::OpenCreateRoom() {
    if (!EnoughActionPoint()) return;
    if (RelayManager* relay = RelayManager::GetInstance())
        relay->CreateRoom(RelayManager::StageType::Stage, std::to_string(areaID), stageID, 0);
}

// No points are asked for here, nor when joining by invitation or by name; only single play and
// creating a room check them.
void QuestInformation::OpenRandomEnter() {
    if (RelayManager* relay = RelayManager::GetInstance())
        relay->RandomJoinRoom(RelayManager::StageType::Stage, std::to_string(areaID), stageID);
}

void QuestInformation::OpenInvitedRoom() {
    // The name handed to SetupStageInfo, which is also what made the invitation part visible.
    if (RelayManager* relay = RelayManager::GetInstance()) relay->JoinRoom(roomName);
}

// Asks for a name of at most 8 letters or digits. The callback captures nothing and looks the
// relay up when it runs, so it does not matter whether this panel still exists by then.
void QuestInformation::OpenJoinRoomInput() {
    MsgBoxPanel* box = Box();
    if (!box) return;
    box->Show(
        Caption::Get("QuestJoinRoomTitle"), Caption::Get("QuestJoinRoomMsg"),
        MsgBoxPanel::Callback_Input([](const std::string& text) {
            // Confirming an empty input joins nothing.
            if (text.empty()) return;
            if (RelayManager* relay = RelayManager::GetInstance()) relay->JoinRoom(text);
        }),
        [](platform::SceneObject&) {}, 8, platform::TextInput::Validation::Alphanumeric);
}

// Starts the story chain, for a stage whose row names a story. The busy level opened here is
// closed by EnterBattleCallback, or by the answer itself when the panel has gone.
void QuestInformation::OpenEventMode() {
    if (!SIDI || SIDI->story.empty()) return;
    BusyOpen();
    // The answer may arrive after the panel was destroyed, so the callback holds a handle and
    // checks it instead of keeping this.
    platform::Handle<QuestInformation> self = HandleOf<QuestInformation>();
    ServerAPI::EnterBattle(EventModeRoomID(), {}, areaID, stageID, [self](std::shared_ptr<ServerResponseObject> r) {
        if (QuestInformation* info = self.Get()) info->EnterBattleCallback(*r);
        else BusyClose();
    });
}

namespace {

// The story road's reading of a reply: failures and refusals show their box and answer nothing; the
// record read is kept in the player cache.
template <typename Record>
std::optional<Record> StoryReply(const ServerResponseObject& response, std::optional<Record>& kept,
                                 const std::function<void(const std::string&)>& notice) {
    // These first three exits leave the cached record as it was; only a reply that could be read
    // replaces it.
    if (response.IsFailed || response.IsDisconnect) {
        notice(Caption::Get("responseFailedAndRetry"));
        return std::nullopt;
    }
    if (response.Result.empty()) {
        notice(Caption::Get("responseResultEmpty"));
        return std::nullopt;
    }
    ReplyLog::Warning(response.Result);
    auto read = platform::FromJsonTextOrNull<Record>(response.Result);
    // Two layers are checked: the text may fail to parse, or parse to nothing. Both are reported
    // like an empty reply, and only then is the double dereference below valid.
    if (!read || !*read) {
        notice(Caption::Get("responseResultEmpty"));
        return std::nullopt;
    }
    // Stored before the error code is looked at, so a refused record also ends up in the player
    // cache.
    kept = **read;
    if (kept->errorCode != 0) {
        // On a refusal, result is used as a caption key, not as finished text.
        notice(Caption::Get(kept->result));
        return std::nullopt;
    }
    return kept;
}

}  // namespace

// On success the exit is requested at once, with the Pass star as its only condition, since a
// story stage has no fight to wait for.
void QuestInformation::EnterBattleCallback(const ServerResponseObject& response) {
    auto notice = [this](const std::string& text) { ShowNotice("", text); };
    if (StoryReply(response, ClientData::instance().enterBattleResult, notice)) {
        // Opened before the level of OpenEventMode is closed below, so the levels go 1, 2, 1 and
        // the overlay does not drop out between the two requests. After a refusal they go from 1
        // to 0.
        BusyOpen();
        platform::Handle<QuestInformation> self = HandleOf<QuestInformation>();
        ServerAPI::ExitBattle(EventModeRoomID(), {static_cast<int>(StageInfoData::StarConditionType::Pass)}, "",
                              [self](std::shared_ptr<ServerResponseObject> r) {
                                  if (QuestInformation* info = self.Get()) info->ExistBattleCallback(*r);
                                  else BusyClose();
                              });
    }
    // Ends the level opened by OpenEventMode, whether or not the exit was sent.
    BusyClose();
}

// Finishes the chain: when the reply lists data to update, the story waits for that refresh,
// otherwise it starts right away.
void QuestInformation::ExistBattleCallback(const ServerResponseObject& response) {
    auto notice = [this](const std::string& text) { ShowNotice("", text); };
    if (auto reply = StoryReply(response, ClientData::instance().exitBattleResult, notice)) {
        if (reply->updateList && !reply->updateList->empty()) {
            BusyOpen();
            platform::Handle<QuestInformation> self = HandleOf<QuestInformation>();
            // The refresh closes the level it opened on either road.
            ServerAPI::GetUserData(
                *reply->updateList, false,
                [self] {
                    // The story starts only after a successful refresh; the failure callback
                    // merely closes its level.
                    if (QuestInformation* info = self.Get()) info->StartEventMode();
                    BusyClose();
                },
                [] { BusyClose(); });
        } else {
            StartEventMode();
        }
    }
    // Ends the level opened by EnterBattleCallback; a refresh still running holds its own.
    BusyClose();
}

void QuestInformation::StartEventMode() {
    // The panel may have been closed while the requests ran, and then there is no story left to
    // start.
    if (SIDI) StartEventMode(*SIDI);
}

void QuestInformation::StartEventMode(const StageInfoData::StageInfoDataInfo& stage) {
    LobbyMode* lobby = LobbyMode::instance();
    if (!lobby) return;
    // The router makes the story window from "EventMode" over the room and hides the room's interface
    // meanwhile; once the story closes the interface is back and the quest window opens again.
    lobby->OpenEventMode(stage.story, [] {
        // Looks the lobby up again, because the story can end long after this call and the
        // callback must not rely on the earlier pointer.
        if (LobbyMode* room = LobbyMode::instance()) room->OpenQuestOverviewPanel();
    });
}

void QuestJoinRoomInputBox::Open(int _depth, CloseCallback _closeCallback) {
    closeCallback = std::move(_closeCallback);
    // -5566 means keep the panel's present depth; any other value is applied.
    if (_depth != -5566)
        if (platform::WidgetPanel* p = panel.Get()) p->SetDepth(_depth);
    Object().SetActive(true);
}

// Joins when a name was typed and closes in either case, so an empty name works like a cancel.
void QuestJoinRoomInputBox::JoinRoom() {
    if (platform::TextLabel* label = roomNameLabel.Get())
        if (!label->ProcessedText().empty())
            if (RelayManager* relay = RelayManager::GetInstance()) relay->JoinRoom(label->ProcessedText());
    Close();
}

void QuestJoinRoomInputBox::Close() {
    // Runs while the dialog is still active and receives the dialog itself. The callback stays
    // stored until the next Open replaces it.
    if (closeCallback) closeCallback(this);
    Object().SetActive(false);
}

// Binds operation names to methods. The names are plain strings, so renaming a method here does
// not rename what refers to it by text.
void QuestInformation::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OpenEnemyInfo", &QuestInformation::OpenEnemyInfo);
    ops.Add("OpenLootInfo", &QuestInformation::OpenLootInfo);
    ops.Add("CloseEnemyInfo", &QuestInformation::CloseEnemyInfo);
    ops.Add("CloseLootInfo", &QuestInformation::CloseLootInfo);
    ops.Add("OpenSingle", &QuestInformation::OpenSingle);
    ops.Add("OpenCreateRoom", &QuestInformation::OpenCreateRoom);
    ops.Add("OpenRandomEnter", &QuestInformation::OpenRandomEnter);
    ops.Add("OpenJoinRoomInput", &QuestInformation::OpenJoinRoomInput);
    ops.Add("OpenInvitedRoom", &QuestInformation::OpenInvitedRoom);
    // Registered through a function that ignores its argument. The cast holds because the table
    // belongs to this component type.
    ops.AddFunction("OpenEventMode", [](platform::Component& c, const std::any&) {
        static_cast<QuestInformation&>(c).OpenEventMode();
    });
    ops.Add("CloseStageInfo", &QuestInformation::CloseStageInfo);
}

void QuestJoinRoomInputBox::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("JoinRoom", &QuestJoinRoomInputBox::JoinRoom);
    ops.Add("Close", &QuestJoinRoomInputBox::Close);
}

// Registers the factories that build both components from template data. Each adds the component
// to the object and links its handles by the JSON key of the same name, so a key and its field
// have to change together.
void QuestInformation::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkObject;
    types.Register("QuestInformation", [](platform::SceneObject& o, const platform::Json& p,
                                          const platform::AssetResolver&) -> platform::Status {
        auto* q = o.AddComponent<QuestInformation>();
        Link(o, p, "panel", q->panel);
        Link(o, p, "stageSceneTex", q->stageSceneTex);
        Link(o, p, "stageNameLabel", q->stageNameLabel);
        Link(o, p, "stageLVLabel", q->stageLVLabel);
        Link(o, p, "stageInfoLabel", q->stageInfoLabel);
        Link(o, p, "stageCostAPLabel", q->stageCostAPLabel);
        Link(o, p, "stageLocationLabel", q->stageLocationLabel);
        Link(o, p, "stageTargetLabel", q->stageTargetLabel);
        LinkObject(o, p, "infoObject", q->infoObject);
        LinkObject(o, p, "enemyInfoObject", q->enemyInfoObject);
        LinkObject(o, p, "lootInfoObject", q->lootInfoObject);
        LinkObject(o, p, "inviteModeObject", q->inviteModeObject);
        Link(o, p, "inviteInfoLabel", q->inviteInfoLabel);
        LinkObject(o, p, "createModeObject", q->createModeObject);
        LinkObject(o, p, "eventModeObject", q->eventModeObject);
        return platform::Success();
    });
    types.Register("QuestJoinRoomInputBox", [](platform::SceneObject& o, const platform::Json& p,
                                               const platform::AssetResolver&) -> platform::Status {
        auto* q = o.AddComponent<QuestJoinRoomInputBox>();
        Link(o, p, "panel", q->panel);
        Link(o, p, "roomNameLabel", q->roomNameLabel);
        return platform::Success();
    });
}
