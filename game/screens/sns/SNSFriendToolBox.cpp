/*
 * Runs the pop-up of actions on one other player. Open copies the player's record and chooses the
 * buttons, and the handlers then work on that copy. Removing and inviting put up the busy screen,
 * send a request and finish in a reply callback that shows a notice, takes the busy screen down
 * and closes the box. Accepting instead passes the UID to the list that opened the box and closes
 * at once. Replies reach the box through a handle, because it may be gone by the time they arrive.
 */
#include "game/screens/sns/SNSFriendToolBox.h"

#include "game/data/player/ClientData.h"
#include "game/screens/chat/ChatManager.h"
#include "game/screens/sns/SNSBoxes.h"
#include "game/screens/sns/SNSFriendList.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/api/FriendRecords.h"
#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "game/services/ui/UIUtility.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"

namespace {

void Show(platform::Handle<platform::SceneObject>& button, bool shown) {
    if (platform::SceneObject* object = button.Get()) object->SetActive(shown);
}

}  // namespace

void SNSFriendToolBox::Open(SNSFriendList* list, const APIData::UserDataResponse* record, int depth,
                            CloseCallback callback) {
    // The callback and the list are replaced before the record is checked, so opening without a
    // record still drops the earlier ones, and the earlier callback is not run.
    closeCallback = std::move(callback);
    snsFriendList = list ? list->HandleOf<SNSFriendList>() : platform::Handle<SNSFriendList>();
    if (depth != kKeepDepth && panel) panel->SetDepth(depth);
    hasRemoved = false;
    if (!record) {
        // With the record cleared, chat, remove and invite return at once, and accept does no more
        // than close.
        userDataResponse.reset();
        Object().SetActive(false);
        return;
    }
    // A copy, so the box does not depend on the caller's record, which may belong to a card that a
    // reload replaces.
    userDataResponse = *record;
    // The friend list gives chat and remove, the pending list accept and remove, and no list gives
    // invite alone.
    const bool pending = list && list->isToBeConfirm;
    Show(chatButton, list && !pending);
    Show(acceptButton, pending);
    Show(inviteButton, !list);
    Show(removeButton, list != nullptr);
    if (platform::TextLabel* label = nameLabel.Get(); label && userData()) label->SetText(userData()->name);
    if (platform::SceneObject* body = main.Get()) UIUtility::PopUp(body, 0.15f, "SFX/connect");
    Object().SetActive(true);
}

void SNSFriendToolBox::Close() {
    if (closeCallback) {
        // Runs a copy, because the callback may open the box again and so replace closeCallback
        // while it is still executing. The object is hidden only afterwards, so IsOpen is still
        // true inside the callback.
        CloseCallback callback = closeCallback;
        callback(this);
    }
    Object().SetActive(false);
}

bool SNSFriendToolBox::IsOpen() const {
    return Object().ActiveSelf();
}

void SNSFriendToolBox::OpenStatus() {
    CoroutineHub::GetInstance()->RunTask(
        MiscUtilities::OpenEquipmentScene(false, userDataResponse, MiscUtilities::kEQOtherPlayer));
}

void SNSFriendToolBox::OpenChat() {
    if (!userDataResponse) return;
    ChatManager* chat = ChatManager::GetInstance();
    chat->Show();
    chat->PreparePrivateMessage(userDataResponse->UID, userData() ? userData()->name : "");
}

void SNSFriendToolBox::AcceptFriend() {
    if (SNSFriendList* list = snsFriendList.Get(); list && userDataResponse) list->AddFriend(userDataResponse->UID);
    Close();
}

void SNSFriendToolBox::RemoveFriend() {
    if (!userDataResponse) return;
    MsgBoxPanel* box = sns::Box();
    if (!box) return;
    platform::Handle<SNSFriendToolBox> self = HandleOf<SNSFriendToolBox>();
    // Taken now, so that the answer removes the player named in the question even if the box has
    // since been opened for someone else.
    const std::string uid = userDataResponse->UID;
    box->Show(
        Caption::Get("FriendRemoveTitle"), Caption::Get("FriendRemoveMsg", {userData() ? userData()->name : ""}),
        [self, uid](platform::SceneObject&) {
            // Opened only after Yes. Each path of the reply below must close it again, including
            // the one where the box or the response is gone.
            sns::OpenBusy();
            ServerAPI::DeleteFriend(uid, [self](std::shared_ptr<ServerResponseObject> response) {
                SNSFriendToolBox* toolBox = self.Get();
                if (toolBox && response) {
                    toolBox->DeleteFriendCallback(*response);
                } else {
                    sns::CloseBusy();
                }
            });
        },
        [](platform::SceneObject&) {});
}

void SNSFriendToolBox::DeleteFriendCallback(const ServerResponseObject& response) {
    auto judged = ServerAPI::Judge<APIData::Response>(response);
    if (judged.verdict == ServerAPI::Verdict::FailedOrDisconnect || judged.verdict == ServerAPI::Verdict::Empty) {
        sns::Notice("系統", *sns::FailureText(judged, ""));
    } else if (auto failure = sns::FailureText(judged, "responseDeleteFriendFailed")) {
        // The box's own default title.
        sns::Notice("", *failure);
    } else {
        // Set before Close, so that the close callback, which receives this box, can read it.
        hasRemoved = true;
        sns::Notice(Caption::Get("FriendRemove"), Caption::Get("FriendRemoveResult"));
    }
    sns::CloseBusy();
    Close();
}

void SNSFriendToolBox::InviteFriend() {
    if (!userDataResponse) return;
    sns::OpenBusy();
    platform::Handle<SNSFriendToolBox> self = HandleOf<SNSFriendToolBox>();
    ServerAPI::AddFriend(userDataResponse->UID, "", [self](std::shared_ptr<ServerResponseObject> response) {
        SNSFriendToolBox* toolBox = self.Get();
        if (toolBox && response) {
            toolBox->InviteCallback(*response);
        } else {
            sns::CloseBusy();
        }
    });
}

void SNSFriendToolBox::InviteCallback(const ServerResponseObject& response) {
    auto judged = ServerAPI::Judge<APIData::AddFriendResponse>(response);
    if (judged.verdict != ServerAPI::Verdict::FailedOrDisconnect && judged.verdict != ServerAPI::Verdict::Empty)
        platform::Log::Warning(response.Result);
    if (auto failure = sns::FailureText(judged, "responseAddFriendFailed")) {
        sns::Notice("系統", *failure);
    } else {
        // Present when the reply carries the new friend's data. The local lists are then updated
        // without a reload; without it they stay as they are and the success notice still appears.
        const auto& added = judged.record->newFriendUserData;
        if (added && added->userdata) {
            ClientData& data = ClientData::instance();
            if (!data.myFriend) data.myFriend.emplace();
            // Added at the end, because the join time order takes a later position for a later
            // friend.
            data.myFriend->push_back(*added);
            if (data.toBeConfirmedFriend)
                std::erase_if(*data.toBeConfirmedFriend, [&](const auto& r) { return r.UID == added->UID; });
        }
        sns::Notice(Caption::Get("FriendInviteTitle"), Caption::Get("FriendInviteResult"));
    }
    sns::CloseBusy();
    Close();
}

void SNSFriendToolBox::AddFriend(const std::string&) {}

// Only handlers without arguments are listed. The strings are the names they are called by, so
// renaming a method must leave its string alone.
void SNSFriendToolBox::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &SNSFriendToolBox::Close);
    ops.Add("OpenStatus", &SNSFriendToolBox::OpenStatus);
    ops.Add("OpenChat", &SNSFriendToolBox::OpenChat);
    ops.Add("AcceptFriend", &SNSFriendToolBox::AcceptFriend);
    ops.Add("RemoveFriend", &SNSFriendToolBox::RemoveFriend);
    ops.Add("InviteFriend", &SNSFriendToolBox::InviteFriend);
}
