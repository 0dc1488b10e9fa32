#include "game/screens/sns/SNSPanel.h"

#include "game/screens/ScreenTemplateTypes.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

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

void SNSPanel::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    types.Register("SNSPanel", [](platform::SceneObject& o, const platform::Json& p,
                                  const platform::AssetResolver&) -> platform::Status {
        Link(o, p, "friendList", o.AddComponent<SNSPanel>()->friendList);
        return platform::Success();
    });
    types.Register("SNSFriendList", [](platform::SceneObject& o, const platform::Json& p,
                                       const platform::AssetResolver&) -> platform::Status {
        auto* list = o.AddComponent<SNSFriendList>();
        Link(o, p, "friendToolBox", list->friendToolBox);
        Link(o, p, "toBeConfirmPanel", list->toBeConfirmPanel);
        return platform::Success();
    });
    types.Register("SNSFriendToolBox", [](platform::SceneObject& o, const platform::Json&,
                                          const platform::AssetResolver&) -> platform::Status {
        o.AddComponent<SNSFriendToolBox>();
        return platform::Success();
    });
}
