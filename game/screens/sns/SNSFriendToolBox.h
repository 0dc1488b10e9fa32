#pragma once
// The pop-up of actions on one other player: view the player's equipment, chat in private, accept the
// player's request, remove the player (or decline the request) and invite the player. Which buttons it
// shows depends on where it was opened from: a card of the friend list, of the pending list, or the 3D
// lobby (no list). Every server action ends with the tool box closed and its close callback run.
//
//   toolBox->Open(friendList, &card->userDataResponse, ScreenWindow::kKeepDepth, onClosed);
//   toolBox->RemoveFriend();       // asks first; "DeleteFriend" on Yes
#include <functional>
#include <optional>
#include <string>

#include "game/server/api/PlayerRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"

class ServerResponseObject;
class SNSFriendList;

class SNSFriendToolBox : public platform::Component {
public:
    using CloseCallback = std::function<void(SNSFriendToolBox*)>;
    static constexpr int kKeepDepth = -5566;

    platform::Handle<platform::WidgetPanel> panel;
    platform::Handle<platform::SceneObject> main;
    platform::Handle<platform::TextLabel> nameLabel;
    platform::Handle<platform::SceneObject> chatButton;
    platform::Handle<platform::SceneObject> acceptButton;
    platform::Handle<platform::SceneObject> inviteButton;
    platform::Handle<platform::SceneObject> removeButton;
    // The list it was opened from; none from the lobby.
    platform::Handle<SNSFriendList> snsFriendList;
    std::optional<APIData::UserDataResponse> userDataResponse;
    CloseCallback closeCallback;
    // A removal succeeded since the last opening.
    bool hasRemoved = false;
    static constexpr auto CopyMembers() {
        using B = SNSFriendToolBox;
        return platform::CopyRemapped(&B::panel, &B::main, &B::nameLabel, &B::chatButton, &B::acceptButton,
                                      &B::inviteButton, &B::removeButton);
    }

    const ClientDataRecords::UserData* userData() const {
        return userDataResponse && userDataResponse->userdata ? &*userDataResponse->userdata : nullptr;
    }

    // With no record the pop-up is hidden.
    void Open(SNSFriendList* list, const APIData::UserDataResponse* record, int depth, CloseCallback callback);
    void Close();
    bool IsOpen() const;
    void OpenStatus();
    void OpenChat();
    void AcceptFriend();
    void RemoveFriend();
    void InviteFriend();
    void AddFriend(const std::string& targetUID);

    static void DeclareOperations(platform::OperationTable& ops);

private:
    void DeleteFriendCallback(const ServerResponseObject& response);
    void InviteCallback(const ServerResponseObject& response);
};
