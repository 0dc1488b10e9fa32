#pragma once
// The list of the social rooms of the 3D lobby: rows "Lobby" + 1 up to the setting "lobbyRoomMaxCount",
// each with the player count the game server last reported ("GetRoomStatus"); a row's button moves the
// player there. Rows are made once and updated in place.
//
//   lobbyView->Open();                 // the rows, counts 0 until the server answers
//   lobbyView->Refresh({3, 0, 12});    // the counts of Lobby1 to Lobby3
#include <string>
#include <vector>

#include "game/services/ui/BaseScrollView.h"
#include "platform/engine/CopyMembers.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {
class SceneManager;
class SceneObject;
class TextLabel;
}  // namespace platform

class LobbyView;

class LobbyObject : public BaseScrollViewObject {
public:
    platform::Handle<platform::TextLabel> buttonLabel;
    platform::Handle<LobbyView> lobbyView;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&LobbyObject::buttonLabel, &LobbyObject::lobbyView));
    }

    // Named and known by the room number; the caption "LobbyName", the number and the count.
    void Initialize(int index, int playerNum);
    // The row's button.
    void GoLobby();
    static void DeclareOperations(platform::OperationTable& ops);
};

class LobbyView : public BaseScrollView {
public:
    // The list window under `root`, hidden: the list with its grid, the hidden row it copies and a close
    // button.
    static LobbyView* Build(platform::SceneManager& scenes, platform::SceneObject* root);

    // Shows the list window (the list's parent object) and its rows.
    void Open();
    void Close();
    // The list's own refresh stays callable beside the two below.
    using BaseScrollView::Refresh;
    // A row for each room number that has none, count 0.
    void Refresh();
    // The counts of the rooms, entry n - 1 for "Lobby" + n, up to the setting's count of rooms.
    void Refresh(const std::vector<int>& roomStatus);
    // Closes the list and moves the player; the notice only when a move starts.
    void GoLobby(const std::string& lobbyName);

    static void DeclareOperations(platform::OperationTable& ops);

    // The most rows: the setting "lobbyRoomMaxCount", bounded.
    static int RoomMaxCount();

private:
    LobbyObject* RowFor(int index, std::vector<BaseScrollViewObject*>& fresh);
};
