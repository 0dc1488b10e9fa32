#include "game/screens/sns/SNSPanel.h"

#include "platform/engine/SceneObject.h"

void SNSFriendToolBox::Open(SNSFriendList* snsFriendList, const APIData::UserDataResponse* userDataResponse,
                            int depth, CloseCallback closeCallback) {
    if (!userDataResponse) {
        player.reset();
        Object().SetActive(false);
        return;
    }
    player = *userDataResponse;
    showInvite = snsFriendList == nullptr;
    OpenWindow(std::move(closeCallback), depth, false);
}

void SNSFriendList::Open(CloseCallback closeCallback) {
    OpenWindow(std::move(closeCallback), kKeepDepth, false);
}

void SNSFriendList::Close() {
    if (SNSFriendList* pending = toBeConfirmPanel.Get(); pending && pending != this) pending->Close();
    ScreenWindow::Close();
}

void SNSPanel::Open(int depth, CloseCallback closeCallback) {
    OpenWindow(std::move(closeCallback), depth, false);
    if (SNSFriendList* list = friendList.Get()) list->Open(nullptr);
}
