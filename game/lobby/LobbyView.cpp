/*
 * Keeps a scrolling list of numbered rooms and turns a click on a row into a move to that room.
 * Open shows the window and runs the plain Refresh, which adds missing rows; the Refresh with
 * counts also rewrites rows that exist. Both get their rows from RowFor and pass the new ones to
 * MergeUpdate in one batch. A click goes from LobbyObject::GoLobby to LobbyView::GoLobby, which
 * closes the list and then asks RelayManager. Build wires the window, the grid and the row that
 * serves as the pattern for new ones.
 */
#include "game/lobby/LobbyView.h"

#include <algorithm>

#include "game/data/tables/ConfigIntData.h"
#include "game/lobby/LobbyMode.h"
#include "game/realtime/RelayManager.h"
#include "game/server/ServerAPI.h"
#include "game/services/Caption.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/startup/StartupWidgets.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/EventAction.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"

void LobbyObject::Initialize(int index, int playerNum) {
    // The bare number is the key by which RowFor and Refresh find the row again, and GoLobby
    // builds the room name from it.
    SetupUID(std::to_string(index));
    if (platform::TextLabel* label = buttonLabel.Get())
        label->SetText(Caption::Get("LobbyName") + std::to_string(index) + " " + std::to_string(playerNum));
}

void LobbyObject::GoLobby() {
    // Row 2 asks for "Lobby2". A row whose view is gone does nothing.
    if (LobbyView* view = lobbyView.Get()) view->GoLobby(RelayManager::kDefaultLobby + GetUID());
}

void LobbyObject::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("GoLobby", &LobbyObject::GoLobby);
}

namespace {

platform::SceneObject& Window(platform::SceneObject& list) {
    // The window is the list's parent, as Build sets it up; a list without a parent counts as its
    // own window.
    platform::Transform* parent = list.GetTransform().Parent();
    return parent ? parent->Object() : list;
}

}  // namespace

void LobbyView::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &LobbyView::Close);
}

int LobbyView::RoomMaxCount() {
    // A negative setting becomes 0, so the refresh loops make no rows, and a large one stops at
    // the server's limit.
    return std::clamp(ConfigIntData::GetInstance().GetConfig("lobbyRoomMaxCount"), 0, ServerAPI::kMaxLobbyRoomCount);
}

void LobbyView::Open() {
    Window(Object()).SetActive(true);
    Object().SetActive(true);
    Refresh();
}

void LobbyView::Close() {
    Window(Object()).SetActive(false);
}

LobbyObject* LobbyView::RowFor(int index, std::vector<BaseScrollViewObject*>& fresh) {
    // A row found here is reused and stays out of fresh, so MergeUpdate receives new rows only.
    if (auto* row = dynamic_cast<LobbyObject*>(GetObject(std::to_string(index)))) return row;
    auto* row = dynamic_cast<LobbyObject*>(CreateObject());
    if (!row) return nullptr;
    // The row's click reaches the list through this handle, so it is set before the row is used.
    row->lobbyView = HandleOf<LobbyView>();
    fresh.push_back(row);
    return row;
}

void LobbyView::Refresh() {
    std::vector<BaseScrollViewObject*> fresh;
    const int rooms = RoomMaxCount();
    for (int n = 1; n <= rooms; ++n) {
        // Rows that exist are skipped, because Initialize with 0 would wipe the last reported
        // count each time the list opens.
        if (GetObject(std::to_string(n))) continue;
        if (LobbyObject* row = RowFor(n, fresh)) row->Initialize(n, 0);
    }
    if (!fresh.empty()) MergeUpdate(fresh, 0);
}

void LobbyView::Refresh(const std::vector<int>& roomStatus) {
    std::vector<BaseScrollViewObject*> fresh;
    // The smaller bound keeps roomStatus[n - 1] inside the vector: 7 counts with a setting of 5
    // fill five rows, and a single count touches row 1 alone.
    const int rooms = std::min(RoomMaxCount(), static_cast<int>(roomStatus.size()));
    for (int n = 1; n <= rooms; ++n)
        if (LobbyObject* row = RowFor(n, fresh)) row->Initialize(n, roomStatus[n - 1]);
    if (!fresh.empty()) MergeUpdate(fresh, 0);
}

void LobbyView::GoLobby(const std::string& lobbyName) {
    // The list closes first, so it is gone even when the relay is missing or declines the move.
    Close();
    RelayManager* relay = RelayManager::GetInstance();
    if (!relay || !relay->GoLobby(lobbyName, false)) return;
    if (LobbyMode* lobby = LobbyMode::instance())
        if (MsgBoxPanel* box = lobby->msgBoxPanel.Get()) box->Show("", Caption::Get("GoingToLobby"));
}

LobbyView* LobbyView::Build(platform::SceneManager& scenes, platform::SceneObject* root) {
    platform::SceneObject* window = scenes.CreateObject("LobbyPanel", root);
    window->AddComponent<platform::WidgetPanel>()->SetDepth(20);
    StartupWidgets::Label(scenes, window, "Title", 2, 32, {0, 300}, "大廳列表");
    platform::SceneObject* listObject = scenes.CreateObject("LobbyView", window);
    platform::SceneObject* gridObject = scenes.CreateObject("Grid", listObject);
    auto* grid = gridObject->AddComponent<platform::CellGrid>();
    grid->arrangement = platform::CellGrid::Arrangement::Vertical;
    grid->cellWidth = 300;
    grid->cellHeight = 70;
    auto* view = listObject->AddComponent<LobbyView>();
    view->Grid = grid->HandleOf<platform::UILayout>();
    // The pattern row hangs under the window, not the grid, and is switched off below, so it does
    // not show up as a room of its own.
    platform::PushButton* rowButton = StartupWidgets::Button(scenes, window, "Row", "", 3, {}, {280, 60}, nullptr, "");
    auto* row = rowButton->Object().AddComponent<LobbyObject>();
    row->buttonLabel = rowButton->Object().GetComponentInChildren<platform::TextLabel>()->HandleOf<platform::TextLabel>();
    // The click finds its method by this text, which has to match the name in
    // LobbyObject::DeclareOperations.
    rowButton->onClick.push_back(platform::EventAction(row, "GoLobby"));
    rowButton->Object().SetActive(false);
    view->ObjectPrefab = row->HandleOf<BaseScrollViewObject>();
    StartupWidgets::Button(scenes, window, "CloseButton", "關閉", 3, {0, -300}, {200, 56}, view, "Close");
    window->SetActive(false);
    return view;
}

