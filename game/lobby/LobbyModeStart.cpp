// The room router's start, its player data and the way to the headquarters and back.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/realtime/RelayManager.h"
#include "game/server/ServerAPI.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/api/FriendRecords.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"

// Sets up the room's background and stage record, and moves the player between the room and the
// headquarters. SwitchPosition chooses the direction by isMyRoom: on the way out it runs GoLobby
// as a task, on the way back it leaves the work to LobbyMain. GoLobby hides the NeedCloseToLobby
// objects, whose first entry is the background made in Start, asks for the friends and loads the
// lobby beside the room. The debug buttons read a stage from labels and pass it to the relay
// manager, and the remaining methods switch the window groups.
void LobbyMode::Start() {
    if (FileManager::TemplatePtr background = FileManager::LoadBackground(kRoomBackground)) {
        platform::SceneObject* made = platform::Scenes().CloneObject(*background);
        // Entry 0 belongs to the background. An empty list is grown so that the index is valid; in
        // a longer one the first entry is replaced.
        if (NeedCloseToLobby.empty()) NeedCloseToLobby.resize(1);
        NeedCloseToLobby[0] = made->GetHandle();
    } else {
        platform::Log::Warning(std::string("The room has no background \"") + kRoomBackground + "\"");
    }
    // Replaces whatever stage record the client held: after each start, group 1 is open and no
    // quest counts as completed.
    APIData::StageOpenInfo open;
    open.openGroupID = std::vector<int>{1};
    open.completeQuestID = std::vector<int>{};
    ClientData::instance().stageOpenInfo = std::move(open);
}

void LobbyMode::CreateAvatar() {
    ModelViewer* viewer = modelViewer.Get();
    if (!viewer) return;
    viewer->Object().SetActive(true);
    viewer->ReplaceAvatar(ClientData::instance().GetAvatarJson());
}

// The caption names the way back from where the player is going, so it is set to the opposite of
// the trip that starts here.
void LobbyMode::SwitchPosition() {
    if (isMyRoom) {
        if (platform::TextLabel* caption = switchPositionSprite.Get()) caption->SetText(kBackToRoom);
        CoroutineHub::GetInstance()->RunTask(GoLobby());
    } else {
        if (platform::TextLabel* caption = switchPositionSprite.Get()) caption->SetText(kToHeadquarters);
        // The lobby's disconnection handling brings the room back.
        if (LobbyMain* lobby = LobbyMain::Instance()) lobby->BackToMyRoom();
    }
    // Flips as soon as the trip is started, not when the scene has arrived. It tells which way the
    // next press leads.
    isMyRoom = !isMyRoom;
    ClosePreviewBox();
}

platform::Task LobbyMode::GoLobby() {
    // Runs on the persistent host: the room may be gone after any wait.
    platform::Handle<LobbyMode> self = HandleOf<LobbyMode>();
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("GoingToLobby"));
    // The notice stands for half a second before anything is hidden. The room can vanish
    // meanwhile, so it is fetched again through the handle.
    co_await platform::DelaySeconds{0.5};
    LobbyMode* lobby = self.Get();
    if (!lobby) co_return;
    for (auto& object : lobby->NeedCloseToLobby)
        if (platform::SceneObject* o = object.Get()) o->SetActive(false);
    // Not awaited: the friends arrive independently of the scene. The reply holds the handle
    // instead of this, so one that comes after the room is gone is dropped.
    ServerAPI::GetMyFriendList([self](std::shared_ptr<ServerResponseObject> response) {
        if (LobbyMode* router = self.Get()) router->GetFriendListCallback(std::move(response));
    });
    // Additive keeps the room loaded beneath the lobby, and with it this router and its message
    // box.
    platform::SceneLoadOperationPtr load =
        platform::Scenes().LoadSceneAsync(kLobbyScene, platform::LoadSceneMode::Additive);
    if (!load) co_return;
    co_await load;
    lobby = self.Get();
    if (!lobby) co_return;
    for (auto& object : lobby->NeedOpenAfterToLobby)
        if (platform::SceneObject* o = object.Get()) o->SetActive(true);
}

// Replaces the stored friends only on success. With no response or any other verdict, the previous
// list stays.
void LobbyMode::GetFriendListCallback(std::shared_ptr<ServerResponseObject> response) {
    if (!response) return;
    ServerAPI::Judged<APIData::GetFriendListResponse> judged =
        ServerAPI::Judge<APIData::GetFriendListResponse>(*response);
    if (judged.verdict != ServerAPI::Verdict::Success) return;
    ClientData::instance().myFriend = std::move(judged.record->friendUserDataList);
}

namespace {

// The stage of the debug labels; nothing when the id is no whole number.
std::optional<std::pair<std::string, int>> DebugStage(const platform::Handle<platform::TextLabel>& group,
                                                      const platform::Handle<platform::TextLabel>& id) {
    // A missing area label gives an empty area and is no error; only the id can stop the start.
    // With the id "2" the result is the area and 2, with "x1" or "" it is nothing.
    const std::string area = group ? group->Text() : "";
    int32_t stage = 0;
    if (!id || !platform::ParseInt32(id->Text(), stage)) {
        platform::Log::Warning("The debug stage id \"" + (id ? id->Text() : std::string()) +
                               "\" is no whole number");
        return std::nullopt;
    }
    return std::pair{area, static_cast<int>(stage)};
}

}  // namespace

// Needs both a readable stage and a relay manager. The labels are read first, so a bad id is
// logged even when there is no manager.
void LobbyMode::SinglePlayGame() {
    auto stage = DebugStage(stageGroup, stageID);
    RelayManager* relay = RelayManager::GetInstance();
    if (stage && relay) relay->OfflinePlay(stage->first, stage->second);
}

void LobbyMode::MultiPlayGame() {
    auto stage = DebugStage(stageGroup, stageID);
    RelayManager* relay = RelayManager::GetInstance();
    if (stage && relay) relay->TestPlay(stage->first, stage->second);
}

// Reads no labels, so it starts whatever the stage id says.
void LobbyMode::PVPGame() {
    if (RelayManager* relay = RelayManager::GetInstance()) relay->TestPVP();
}

namespace {

// Does nothing for a group that is unset or already destroyed, so the six methods below can be
// called at any time.
void SetActive(platform::Handle<platform::SceneObject>& group, bool active) {
    if (platform::SceneObject* o = group.Get()) o->SetActive(active);
}

}  // namespace

void LobbyMode::OpenDefaultUI() {
    SetActive(DefaultUIGO, true);
}

void LobbyMode::CloseDefaultUI() {
    SetActive(DefaultUIGO, false);
}

void LobbyMode::OpenOpenUI() {
    SetActive(OpenUITransform, true);
}

void LobbyMode::CloseOpenUI() {
    SetActive(OpenUITransform, false);
}

void LobbyMode::OpenOpenUITop() {
    SetActive(OpenUITopTransform, true);
}

void LobbyMode::CloseOpenUITop() {
    SetActive(OpenUITopTransform, false);
}
