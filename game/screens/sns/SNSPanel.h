#pragma once
// The friends window: the friend list (with its linked pending-requests list and tool box) and a chat
// sub-panel that only shows, hides and reports clicks. Closing the friend list closes the window.
//
//   snsPanel->Open(ScreenWindow::kKeepDepth, nullptr);   // opens and reloads the friend list
#include <functional>
#include <tuple>

#include "game/screens/ScreenWindow.h"
#include "game/screens/sns/SNSFriendList.h"
#include "game/services/ui/BaseScrollView.h"
#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/engine/CopyMembers.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"

namespace platform {
class TemplateComponents;
}

class SNSChatCard : public BaseScrollViewObject {
public:
    using ClickCallback = std::function<void(SNSChatCard*)>;
    platform::Handle<platform::TextLabel> contentLabel;
    ClickCallback clickCallback;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(), platform::CopyRemapped(&SNSChatCard::contentLabel));
    }

    void Setup(ClickCallback callback);
    void OnButtonClick();
    static void DeclareOperations(platform::OperationTable& ops);
};

class SNSChat : public platform::Component {
public:
    using CloseCallback = std::function<void(SNSChat*)>;
    platform::Handle<platform::WidgetPanel> panel;
    platform::Handle<platform::WidgetPanel> scrollViewPanel;
    platform::Handle<BaseScrollView> chatScrollView;
    CloseCallback closeCallback;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&SNSChat::panel, &SNSChat::scrollViewPanel, &SNSChat::chatScrollView);
    }

    void Open(int depth, CloseCallback callback);
    void Close();
    void UpdateChat() {}
    void Confirm() {}
    static void DeclareOperations(platform::OperationTable& ops);
};

class SNSPanel : public ScreenWindow {
public:
    platform::Handle<platform::WidgetPanel> panel;
    platform::Handle<SNSFriendList> friendList;
    platform::Handle<SNSChat> chat;
    // The template's; the window does nothing with it.
    platform::Handle<SNSFriendToolBox> friendToolBox;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&SNSPanel::panel, &SNSPanel::friendList, &SNSPanel::chat,
                                      &SNSPanel::friendToolBox);
    }

    void Open(int depth, CloseCallback closeCallback);
    static void DeclareOperations(platform::OperationTable& ops);

    // Every type of the friend screens ("SNSPanel", "SNSFriendList", "SNSFriendCard", "SNSFriendSortButton",
    // "SNSChat", "SNSChatCard", "SNSFriendToolBox", "AvatarIcon", "FriendIconPrinter").
    static void RegisterTemplateTypes(platform::TemplateComponents& types);
};
