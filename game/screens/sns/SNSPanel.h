#pragma once
// The friends window with its friend list, the pending-requests list and the tool box for one player.
// So far their opening and closing; the lists and the chat part come with the friends screen.
//
//   snsPanel->Open(ScreenWindow::kKeepDepth, nullptr);
//   snsPanel->friendList->friendToolBox->Open(list, player, ScreenWindow::kKeepDepth, nullptr);
#include <optional>

#include "game/screens/ScreenWindow.h"
#include "game/server/api/PlayerRecords.h"
#include "platform/engine/CopyMembers.h"
#include "platform/engine/Handle.h"

namespace platform {
class TemplateComponents;
}
class SNSFriendList;

// The tool box for one player: with no player it stays hidden.
class SNSFriendToolBox : public ScreenWindow {
public:
    std::optional<APIData::UserDataResponse> player;
    // Opened without a friend list, it offers the invitation.
    bool showInvite = false;
    void Open(SNSFriendList* snsFriendList, const APIData::UserDataResponse* userDataResponse, int depth,
              CloseCallback closeCallback);
};

class SNSFriendList : public ScreenWindow {
public:
    platform::Handle<SNSFriendToolBox> friendToolBox;
    platform::Handle<SNSFriendList> toBeConfirmPanel;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&SNSFriendList::friendToolBox, &SNSFriendList::toBeConfirmPanel);
    }
    // Closes the pending-requests part first.
    void Close();
    void Open(CloseCallback closeCallback);
};

class SNSPanel : public ScreenWindow {
public:
    platform::Handle<SNSFriendList> friendList;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&SNSPanel::friendList); }
    void Open(int depth, CloseCallback closeCallback);

    // "SNSPanel", "SNSFriendList" and "SNSFriendToolBox", with their parts by path.
    static void RegisterTemplateTypes(platform::TemplateComponents& types);
};
