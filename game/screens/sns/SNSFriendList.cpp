/*
 * Shows either the player's friends or the requests waiting for an answer, and handles inviting,
 * accepting and sorting. Server calls go through Remember, which brings the reply back to a list
 * that still exists. Replies are stored in ClientData, which both lists share, and UpdateList
 * draws the cards from there; the online states arrive later in OnStatus, which then sorts. So
 * stored data has to change before UpdateList is called, and a newly chosen order takes effect
 * with the next status answer.
 */
#include "game/screens/sns/SNSFriendList.h"

#include <algorithm>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/storage/ClientFlag.h"
#include "game/realtime/RelayManager.h"
#include "game/screens/chat/ChatManager.h"
#include "game/screens/sns/AvatarIcon.h"
#include "game/screens/sns/SNSBoxes.h"
#include "game/screens/sns/SNSFriendToolBox.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/api/FriendRecords.h"
#include "game/services/ui/UIUtility.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UILayout.h"

namespace {

using FriendRecordList = std::vector<APIData::UserDataResponse>;

SNSFriendCard* CardOf(platform::SceneObject& object) {
    return object.GetComponent<SNSFriendCard>();
}

// The online state orders first: an online card before an offline one.
std::optional<int> ByOnline(const SNSFriendCard* a, const SNSFriendCard* b) {
    // A missing card gives 0, which ends the comparison. No value means that both cards exist and
    // share the same online state, so the caller may then use both pointers and apply its own
    // order.
    if (!a || !b) return 0;
    if (a->isOnline && !b->isOnline) return -1;
    if (!a->isOnline && b->isOnline) return 1;
    return std::nullopt;
}

void Remember(SNSFriendList* list, std::function<void(SNSFriendList&, const ServerResponseObject&)> handle,
              std::function<void(ServerAPI::callback_sro)> send) {
    // The reply may come after the list is destroyed, so the callback holds a handle and not the
    // pointer. When both list and response are there, handle takes over and has to close the busy
    // overlay itself; otherwise it is closed here, as no handler will run to do it.
    platform::Handle<SNSFriendList> self = list->HandleOf<SNSFriendList>();
    send([self, handle](std::shared_ptr<ServerResponseObject> response) {
        SNSFriendList* shown = self.Get();
        if (shown && response) handle(*shown, *response);
        else sns::CloseBusy();
    });
}

}  // namespace

// --- Cards

void SNSFriendCard::Setup(const APIData::UserDataResponse& record, ClickCallback callback) {
    userDataResponse = record;
    clickCallback = std::move(callback);
    // A card starts offline. OnStatus changes it later, and a friend whom the status answer does
    // not name stays offline.
    isOnline = false;
    isInRoom = false;
    if (!record.userdata) {
        Object().SetActive(false);
        return;
    }
    Object().SetActive(true);
    if (AvatarIcon* icon = avatarIcon.Get()) icon->Setup(record);
    if (platform::TextLabel* label = titleLabel.Get()) label->SetText("");
    if (platform::TextLabel* label = fromLabel.Get()) label->SetText("");
    if (platform::TextLabel* label = nameLabel.Get()) label->SetText(record.userdata->name);
    if (platform::TextLabel* label = levelLabel.Get()) label->SetText(std::to_string(record.userdata->level()));
    SetupStatus(false, false);
}

void SNSFriendCard::SetupStatus(bool online, bool inRoom) {
    // The flags are stored before the label is looked up, because sorting reads isOnline even from
    // a card without a status label. A room counts only together with online: offline but in a
    // room still reads as offline.
    isOnline = online;
    isInRoom = inRoom;
    platform::TextLabel* label = statusLabel.Get();
    if (!label) return;
    if (online && inRoom) label->SetText(Caption::Get("FriendListStatus_InRoom"));
    else if (online) label->SetText(Caption::Get("FriendListStatus_Online"));
    else label->SetText(Caption::Get("FriendListStatus_Offline"));
}

void SNSFriendCard::OnButtonClick() {
    if (clickCallback) clickCallback(this);
}

// --- The list

int SNSFriendList::sortType() {
    // The order is a client flag and not a member, so both lists share it and a sort button can
    // set it through the static setter.
    return ClientFlag::Get(kSortFlag);
}

void SNSFriendList::setSortType(int type) {
    ClientFlag::Set(kSortFlag, type);
}

int SNSFriendList::PanelDepth() const {
    return panel ? panel->Depth() : kKeepDepth;
}

// Null until a list of this kind has been stored. A stored list without entries is not null, and
// UpdateList treats the two differently: it clears the cards only for the second.
FriendRecordList* SNSFriendList::ShownRecords() const {
    ClientData& data = ClientData::instance();
    auto& list = isToBeConfirm ? data.toBeConfirmedFriend : data.myFriend;
    return list ? &*list : nullptr;
}

void SNSFriendList::Open(bool isTobeConfirm, int depth, CloseCallback callback) {
    // Depths follow the panel's own: opened at 20, the scroll view gets 21 and the invitation form
    // 30, while kKeepDepth moves nothing. Open also serves as a reload: on a list that is already
    // visible it skips the pop-up but asks the server again.
    isToBeConfirm = isTobeConfirm;
    closeCallback = std::move(callback);
    if (depth != kKeepDepth && panel) {
        panel->SetDepth(depth);
        if (scrollViewPanel) scrollViewPanel->SetDepth(panel->Depth() + 1);
        if (platform::SceneObject* form = invitePanel.Get())
            if (auto* formPanel = form->GetComponent<platform::WidgetPanel>()) formPanel->SetDepth(panel->Depth() + 10);
    }
    if (!Object().ActiveSelf()) {
        Object().SetActive(true);
        UIUtility::PopUp(&Object(), 0.15f, "SFX/connect");
    }
    CloseInvite();
    sns::OpenBusy();
    if (platform::PushButton* button = sortButton.Get()) button->SetIsEnabled(true);
    auto handle = [](SNSFriendList& list, const ServerResponseObject& response) {
        list.GetFriendListCallback(response);
    };
    if (isToBeConfirm) {
        if (platform::PushButton* button = function1Button.Get()) button->SetIsEnabled(false);
        Remember(this, handle, [](ServerAPI::callback_sro cb) { ServerAPI::GetToBeConfirmedFriendList(std::move(cb)); });
    } else {
        // -1 marks a count that is not known yet; UpdateList hides the badge for it just as for 0.
        toBeConfirmCount = -1;
        Remember(this, handle, [](ServerAPI::callback_sro cb) { ServerAPI::GetMyFriendList(std::move(cb)); });
    }
}

void SNSFriendList::Close() {
    if (SNSFriendList* pending = toBeConfirmPanel.Get(); pending && pending != this) pending->Close();
    if (closeCallback) {
        // The callback runs from a copy, because one that calls Open on this list replaces
        // closeCallback while it is still executing.
        CloseCallback callback = closeCallback;
        callback(this);
    }
    Object().SetActive(false);
}

void SNSFriendList::GetFriendListCallback(const ServerResponseObject& response) {
    auto judged = ServerAPI::Judge<APIData::GetFriendListResponse>(response);
    if (judged.verdict != ServerAPI::Verdict::FailedOrDisconnect && judged.verdict != ServerAPI::Verdict::Empty)
        platform::Log::Warning(response.Result);
    // A failure leaves the stored records and the cards as they were.
    if (auto failure = sns::FailureText(judged, "responseGetFriendListFailed")) {
        sns::Notice("系統", *failure);
        sns::CloseBusy();
        return;
    }
    ClientData& data = ClientData::instance();
    auto& kept = isToBeConfirm ? data.toBeConfirmedFriend : data.myFriend;
    // A success without a list is stored as an empty list and not as a missing one, so UpdateList
    // still removes the old cards.
    kept = judged.record->friendUserDataList.value_or(FriendRecordList{});
    // Only confirmed friends are handed to the chat, not people still waiting for an answer.
    if (!isToBeConfirm) {
        std::vector<std::string> uids;
        for (const auto& record : *kept)
            uids.push_back(record.UID);
        ChatManager::GetInstance()->AddFriends(uids);
    }
    toBeConfirmCount = judged.record->invitationCount;
    UpdateList();
    sns::CloseBusy();
}

void SNSFriendList::UpdateList() {
    if (platform::TextLabel* badge = toBeConfirmCountLabel.Get()) {
        badge->Object().SetActive(toBeConfirmCount > 0);
        if (toBeConfirmCount > 0) badge->SetText(std::to_string(toBeConfirmCount));
    }
    FriendRecordList* records = ShownRecords();
    BaseScrollView* view = friendScrollView.Get();
    if (!records || !view) return;
    view->Clear();
    std::vector<BaseScrollViewObject*> fresh;
    std::vector<std::string> uids;
    platform::Handle<SNSFriendList> self = HandleOf<SNSFriendList>();
    for (const APIData::UserDataResponse& record : *records) {
        if (!record.userdata) continue;
        auto* card = dynamic_cast<SNSFriendCard*>(view->CreateObject());
        if (!card) continue;
        // The UID is set on the card so that OnStatus can find it again through GetObject.
        card->SetupUID(record.UID);
        card->Setup(record, [self](SNSFriendCard* tapped) {
            if (SNSFriendList* list = self.Get()) list->OnCardClick(tapped);
        });
        fresh.push_back(card);
        uids.push_back(record.UID);
    }
    view->MergeUpdate(fresh, 1);
    if (uids.empty()) return;
    // Nothing is sorted until the statuses are in.
    if (RelayManager* relay = RelayManager::GetInstance())
        relay->CheckUserStatus(uids, [self] {
            if (SNSFriendList* list = self.Get()) list->OnStatus();
        });
}

void SNSFriendList::OnStatus() {
    BaseScrollView* view = friendScrollView.Get();
    // Inside a multiplayer room the states come from the chat's userStatus, where a value above 0
    // is online; elsewhere they come from the client's friend list. In a room without a chat
    // manager the cards keep their states but are still sorted.
    if (!view) return;
    auto cardOf = [view](const std::string& uid) { return dynamic_cast<SNSFriendCard*>(view->GetObject(uid)); };
    const platform::net::MultiplayerClient& client = platform::net::MultiplayerClient::Of(platform::Engine::Require());
    if (client.InRoom()) {
        if (ChatManager* chat = ChatManager::Find())
            for (const auto& [uid, status] : chat->userStatus)
                if (SNSFriendCard* card = cardOf(uid))
                    card->SetupStatus(status > 0, status == ChatManager::kStatusPlaying);
    } else {
        for (const platform::net::FriendInfo& entry : client.FriendList())
            if (SNSFriendCard* card = cardOf(entry.userId)) {
                // The social lobby rooms are no room.
                const bool inRoom = entry.isInRoom && !entry.room.empty() && entry.room.rfind("Lobby", 0) != 0;
                // A friend in a room called "Lobby3" gets inRoom false, so the card reads online
                // and not in a room.
                card->SetupStatus(entry.isOnline, inRoom);
            }
    }
    Sort(sortType());
}

// A type other than LV or JoinTime leaves the order alone. Reposition comes after SetSort so that
// the grid is laid out by the new comparison.
void SNSFriendList::Sort(int type) {
    BaseScrollView* view = friendScrollView.Get();
    if (!view) return;
    if (type == LV) view->SetSort(&SNSFriendList::SortByLV);
    else if (type == JoinTime) view->SetSort(&SNSFriendList::SortByJoinTime);
    else return;
    if (platform::UILayout* layout = view->Grid.Get()) layout->Reposition();
}

// Compares experience and not the displayed level, so friends of one level can still be told
// apart. Equal experience or missing userdata gives 0. ByOnline has to come first, as it is what
// answers for null cards before they are dereferenced.
int SNSFriendList::SortByLV(platform::SceneObject& a, platform::SceneObject& b) {
    const SNSFriendCard* first = CardOf(a);
    const SNSFriendCard* second = CardOf(b);
    if (auto order = ByOnline(first, second)) return *order;
    if (!first->userData() || !second->userData()) return 0;
    const int lhs = first->userData()->experience;
    const int rhs = second->userData()->experience;
    return lhs < rhs ? -1 : lhs > rhs ? 1 : 0;
}

// The place in myFriend stands for the time of joining: of friends at index 4 and index 1, the one
// at 4 comes first. A UID not found there gives 0, so that pair has no order beyond the online
// state.
int SNSFriendList::SortByJoinTime(platform::SceneObject& a, platform::SceneObject& b) {
    const SNSFriendCard* first = CardOf(a);
    const SNSFriendCard* second = CardOf(b);
    if (auto order = ByOnline(first, second)) return *order;
    const auto& friends = ClientData::instance().myFriend;
    if (!friends || first->userDataResponse.UID.empty() || second->userDataResponse.UID.empty()) return 0;
    auto position = [&](const std::string& uid) -> long {
        auto it = std::find_if(friends->begin(), friends->end(), [&](const auto& r) { return r.UID == uid; });
        return it == friends->end() ? -1 : static_cast<long>(it - friends->begin());
    };
    const long lhs = position(first->userDataResponse.UID);
    const long rhs = position(second->userDataResponse.UID);
    if (lhs < 0 || rhs < 0) return 0;
    // The friend later in the server's list first.
    return lhs > rhs ? -1 : lhs < rhs ? 1 : 0;
}

void SNSFriendList::OnCardClick(SNSFriendCard* card) {
    if (!card) return;
    // The tool box is made on the first click and reused while it lives. Without its template or
    // component the click does nothing, and the next one tries again.
    if (!friendToolBox) {
        FileManager::TemplatePtr made = FileManager::LoadUI(kToolBoxTemplate);
        platform::SceneObject* parent = Object().Parent();
        if (made) {
            platform::SceneObject* copy = parent ? platform::Scenes().CloneObjectAsChild(*parent, *made)
                                                 : platform::Scenes().CloneObject(*made);
            if (auto* box = copy ? copy->GetComponent<SNSFriendToolBox>() : nullptr)
                friendToolBox = box->HandleOf<SNSFriendToolBox>();
        }
    }
    SNSFriendToolBox* box = friendToolBox.Get();
    if (!box) return;
    platform::Handle<SNSFriendList> self = HandleOf<SNSFriendList>();
    box->Open(this, &card->userDataResponse, kKeepDepth, [self](SNSFriendToolBox* closed) {
        SNSFriendList* list = self.Get();
        // Only a removal makes the shown lists stale, so closing the box otherwise loads nothing.
        // After a removal this list and the one linked as myFriendPanel are both loaded anew, each
        // keeping its own close callback.
        if (!list || !closed || !closed->hasRemoved) return;
        const int depth = list->PanelDepth();
        list->Open(list->isToBeConfirm, depth, list->closeCallback);
        if (SNSFriendList* friends = list->myFriendPanel.Get())
            friends->Open(false, depth, friends->closeCallback);
    });
}

// --- The invitation

void SNSFriendList::OpenInvite() {
    if (platform::TextLabel* label = inviteCodeLabel.Get()) label->SetText("");
    // The ID is asked for in the message box, so the form is hidden first. An empty entry ends the
    // matter without a request.
    CloseInvite();
    MsgBoxPanel* box = sns::Box();
    if (!box) return;
    platform::Handle<SNSFriendList> self = HandleOf<SNSFriendList>();
    box->Show(
        Caption::Get("FriendInviteTitle"), Caption::Get("FriendInviteMsg"),
        [self](const std::string& publicID) {
            if (publicID.empty()) return;
            if (SNSFriendList* list = self.Get()) list->SearchFriend(publicID);
        },
        nullptr, kPublicIdLimit, platform::TextInput::Validation::Alphanumeric);
}

void SNSFriendList::Invite() {
    // Takes the ID from the form's label, where OpenInvite takes it from the message box; both end
    // in SearchFriend. An empty label counts as a cancel.
    platform::TextLabel* label = inviteCodeLabel.Get();
    if (!label || label->Text().empty()) {
        CloseInvite();
        return;
    }
    SearchFriend(label->Text());
}

void SNSFriendList::CloseInvite() {
    if (platform::SceneObject* form = invitePanel.Get()) form->SetActive(false);
}

void SNSFriendList::SearchFriend(const std::string& publicID) {
    // The typed public ID is not what AddFriend takes: the search exchanges it for the player's
    // UID, and a hit goes straight on to AddFriend without asking again.
    sns::OpenBusy();
    Remember(
        this, [](SNSFriendList& list, const ServerResponseObject& response) { list.SearchFriendCallback(response); },
        [publicID](ServerAPI::callback_sro cb) { ServerAPI::SearchFriend(publicID, std::move(cb)); });
}

void SNSFriendList::SearchFriendCallback(const ServerResponseObject& response) {
    auto judged = ServerAPI::Judge<APIData::SearchFriendResponse>(response);
    if (judged.verdict != ServerAPI::Verdict::FailedOrDisconnect && judged.verdict != ServerAPI::Verdict::Empty)
        platform::Log::Warning(response.Result);
    if (auto failure = sns::FailureText(judged, "responseSearchFriendFailed")) {
        sns::Notice("系統", *failure);
    } else if (judged.record->playerUserData) {
        AddFriend(judged.record->playerUserData->UID);
    } else {
        CloseInvite();
    }
    sns::CloseBusy();
}

void SNSFriendList::AddFriend(const std::string& targetUID) {
    sns::OpenBusy();
    Remember(
        this, [](SNSFriendList& list, const ServerResponseObject& response) { list.AddFriendCallback(response); },
        [targetUID](ServerAPI::callback_sro cb) { ServerAPI::AddFriend(targetUID, "", std::move(cb)); });
}

// Serves both an invitation from the friend list and an acceptance from the pending list;
// isToBeConfirm picks the notice. A returned record with userdata is a friend from now on and
// changes the stored lists; without one, only the invitation notice is shown.
void SNSFriendList::AddFriendCallback(const ServerResponseObject& response) {
    auto judged = ServerAPI::Judge<APIData::AddFriendResponse>(response);
    if (judged.verdict != ServerAPI::Verdict::FailedOrDisconnect && judged.verdict != ServerAPI::Verdict::Empty)
        platform::Log::Warning(response.Result);
    if (auto failure = sns::FailureText(judged, "responseAddFriendFailed")) {
        sns::Notice("系統", *failure);
        sns::CloseBusy();
        return;
    }
    const auto& added = judged.record->newFriendUserData;
    if (added && added->userdata) {
        ClientData& data = ClientData::instance();
        // The friend list may not have been loaded yet. The new friend goes to the end, which
        // SortByJoinTime takes as the latest.
        if (!data.myFriend) data.myFriend.emplace();
        data.myFriend->push_back(*added);
        SNSFriendList* friends = isToBeConfirm ? myFriendPanel.Get() : nullptr;
        // With three requests stored, accepting one leaves two: the count is taken from the
        // shortened list, and when accepting, the badge of the linked friend list gets the same 2.
        // If no pending list is stored, the count stays as it was.
        if (data.toBeConfirmedFriend) {
            std::erase_if(*data.toBeConfirmedFriend, [&](const auto& r) { return r.UID == added->UID; });
            toBeConfirmCount = static_cast<int>(data.toBeConfirmedFriend->size());
            if (friends) {
                friends->toBeConfirmCount = toBeConfirmCount;
                friends->UpdateList();
            }
        }
        UpdateList();
        if (isToBeConfirm) {
            if (friends) friends->UpdateList();
            sns::Notice(Caption::Get("FriendAccept"), Caption::Get("FriendAcceptResult"));
        } else {
            sns::Notice(Caption::Get("FriendInviteTitle"), Caption::Get("FriendInviteResult"));
        }
    } else {
        sns::Notice(Caption::Get("FriendInviteTitle"), Caption::Get("FriendInviteResult"));
    }
    CloseInvite();
    sns::CloseBusy();
}

// --- The sort menu

void SNSFriendList::OpenSort() {
    platform::SceneObject* menu = sortPanel.Get();
    if (!menu) return;
    if (platform::SceneObject* body = sortMain.Get()) UIUtility::PopUp(body, 0.15f, "SFX/connect");
    menu->SetActive(true);
}

void SNSFriendList::CloseSort() {
    if (platform::SceneObject* menu = sortPanel.Get()) menu->SetActive(false);
}

void SNSFriendList::SelectSort(int type) {
    // The choice is stored before UpdateList, since the sort reads the flag only when the statuses
    // of the rebuilt cards arrive.
    CloseSort();
    setSortType(type);
    UpdateList();
}

void SNSFriendSortButton::OnButtonClick() {
    SNSFriendList* list = snsFriendList.Get();
    // Without its list the button does nothing, so the choice is not stored either.
    if (!list) return;
    list->CloseSort();
    SNSFriendList::setSortType(type);
    list->UpdateList();
    list->CloseSort();
}

void SNSFriendCard::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnButtonClick", &SNSFriendCard::OnButtonClick);
}

void SNSFriendList::DeclareOperations(platform::OperationTable& ops) {
    // The texts are the names the operations are registered under: changing one cuts off whatever
    // refers to it, while the C++ method itself may be renamed.
    ops.Add("Close", &SNSFriendList::Close);
    ops.Add("OpenToBeConfirm", &SNSFriendList::OpenToBeConfirm);
    ops.Add("OpenInvite", &SNSFriendList::OpenInvite);
    ops.Add("Invite", &SNSFriendList::Invite);
    ops.Add("CloseInvite", &SNSFriendList::CloseInvite);
    ops.Add("OpenSort", &SNSFriendList::OpenSort);
    ops.Add("CloseSort", &SNSFriendList::CloseSort);
    ops.Add("SelectSort", &SNSFriendList::SelectSort);
}

void SNSFriendSortButton::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnButtonClick", &SNSFriendSortButton::OnButtonClick);
}

void SNSFriendList::OpenToBeConfirm() {
    SNSFriendList* pending = toBeConfirmPanel.Get();
    if (!pending) return;
    // With this panel at 20 the pending list opens at 30 and its scroll view at 31, above this
    // list's own 20 and 21. It gets no close callback, so closing it tells nobody.
    pending->Open(true, panel ? panel->Depth() + 10 : kKeepDepth, nullptr);
}
