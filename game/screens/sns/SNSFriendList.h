#pragma once
// The friend list and, as a second instance of the same class, the list of pending friend requests;
// the two are linked both ways (toBeConfirmPanel, myFriendPanel). Every opening reloads the list from
// the game server; the friends are registered with the chat service for their presence, and each card's
// status (offline, online, in a room) comes from the chat presence while the player is in a realtime
// room, else from the realtime service's friend answer. Once the statuses are in, the cards are sorted
// by the kind kept in the client flag "SNSFriendListSortType". Players are invited by their public id.
//
//   friendList->Open(false, ScreenWindow::kKeepDepth, closeWindow);
//   friendList->OpenToBeConfirm();            // the pending list, ten depth steps higher
//   friendList->SelectSort(SNSFriendList::LV);
#include <functional>
#include <string>
#include <tuple>

#include "game/screens/ScreenWindow.h"
#include "game/screens/sns/AvatarIcon.h"
#include "game/screens/sns/SNSFriendToolBox.h"
#include "game/server/api/PlayerRecords.h"
#include "game/services/ui/BaseScrollView.h"
#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"

class ServerResponseObject;

// A list row; its uid is the player's UID.
class SNSFriendCard : public BaseScrollViewObject {
public:
    using ClickCallback = std::function<void(SNSFriendCard*)>;

    platform::Handle<AvatarIcon> avatarIcon;
    platform::Handle<platform::TextLabel> titleLabel;
    platform::Handle<platform::TextLabel> nameLabel;
    platform::Handle<platform::TextLabel> fromLabel;
    platform::Handle<platform::TextLabel> levelLabel;
    platform::Handle<platform::TextLabel> statusLabel;
    APIData::UserDataResponse userDataResponse;
    ClickCallback clickCallback;
    bool isOnline = false;
    bool isInRoom = false;
    static constexpr auto CopyMembers() {
        using C = SNSFriendCard;
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&C::avatarIcon, &C::titleLabel, &C::nameLabel, &C::fromLabel,
                                                     &C::levelLabel, &C::statusLabel));
    }

    const ClientDataRecords::UserData* userData() const {
        return userDataResponse.userdata ? &*userDataResponse.userdata : nullptr;
    }
    const ClientDataRecords::AvatarData* avatarData() const {
        return userDataResponse.avatardata ? &*userDataResponse.avatardata : nullptr;
    }

    // Hidden for a record without user data; otherwise shown offline with its portrait asked for.
    void Setup(const APIData::UserDataResponse& record, ClickCallback callback);
    void SetupStatus(bool online, bool inRoom);
    void OnButtonClick();

    static void DeclareOperations(platform::OperationTable& ops);
};

class SNSFriendList : public ScreenWindow {
public:
    enum SortType : int { JoinTime = 0, LV = 1 };
    static constexpr const char* kSortFlag = "SNSFriendListSortType";
    static constexpr const char* kToolBoxTemplate = "SNSFriendToolBoxTopUI";
    static constexpr int kPublicIdLimit = 8;
    using CloseCallback = std::function<void(SNSFriendList*)>;

    platform::Handle<platform::WidgetPanel> panel;
    platform::Handle<platform::WidgetPanel> scrollViewPanel;
    platform::Handle<platform::PushButton> function1Button;
    platform::Handle<platform::PushButton> function2Button;
    platform::Handle<platform::TextLabel> toBeConfirmCountLabel;
    platform::Handle<platform::SceneObject> invitePanel;
    platform::Handle<platform::TextLabel> inviteCodeLabel;
    platform::Handle<platform::PushButton> sortButton;
    platform::Handle<platform::SceneObject> sortPanel;
    platform::Handle<platform::SceneObject> sortMain;
    platform::Handle<SNSFriendToolBox> friendToolBox;
    platform::Handle<BaseScrollView> friendScrollView;
    platform::Handle<SNSFriendList> toBeConfirmPanel;
    platform::Handle<SNSFriendList> myFriendPanel;
    CloseCallback closeCallback;
    bool isToBeConfirm = false;
    // From the last list reply; -1 while the friend list loads.
    int toBeConfirmCount = 0;
    static constexpr auto CopyMembers() {
        using L = SNSFriendList;
        return platform::CopyRemapped(&L::panel, &L::scrollViewPanel, &L::function1Button, &L::function2Button,
                                      &L::toBeConfirmCountLabel, &L::invitePanel, &L::inviteCodeLabel,
                                      &L::sortButton, &L::sortPanel, &L::sortMain, &L::friendToolBox,
                                      &L::friendScrollView, &L::toBeConfirmPanel, &L::myFriendPanel);
    }

    // The stored sort kind (0 when no flag).
    static int sortType();
    static void setSortType(int type);

    void Open(bool isTobeConfirm, int depth, CloseCallback callback);
    // The pending list first, then the close callback, then hidden.
    void Close();
    void OpenToBeConfirm();
    void OpenInvite();
    void Invite();
    void CloseInvite();
    void AddFriend(const std::string& targetUID);
    void OpenSort();
    void CloseSort();
    void SelectSort(int type);
    void UpdateList();
    void Sort(int type);
    // The list kind of this opening's records: the pending requests or the friends.
    std::vector<APIData::UserDataResponse>* ShownRecords() const;

    // Below 0 puts the first card first.
    static int SortByLV(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByJoinTime(platform::SceneObject& a, platform::SceneObject& b);

    void GetFriendListCallback(const ServerResponseObject& response);
    void SearchFriendCallback(const ServerResponseObject& response);
    void AddFriendCallback(const ServerResponseObject& response);

    static void DeclareOperations(platform::OperationTable& ops);

private:
    void OnCardClick(SNSFriendCard* card);
    void OnStatus();
    void SearchFriend(const std::string& publicID);
    int PanelDepth() const;
};

// An entry of the sort menu.
class SNSFriendSortButton : public platform::Component {
public:
    int type = SNSFriendList::JoinTime;
    platform::Handle<SNSFriendList> snsFriendList;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&SNSFriendSortButton::snsFriendList); }

    void OnButtonClick();
    static void DeclareOperations(platform::OperationTable& ops);
};
