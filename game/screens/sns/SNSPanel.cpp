/*
 * Opens and closes the friends window and its chat part, and tells the template loader how to
 * build the components of the friend screens. Opening the window opens the friend list and the
 * chat at the same depth and hands each a callback that closes the whole window, so a close from
 * either part reaches the window through a handle. The chat part and its cards do little
 * themselves: they keep a callback, switch their object on or off and pass clicks on. The
 * registration at the end links component fields to parts named in the template data, and a field
 * has to be linked there before Open can use it.
 */
#include "game/screens/sns/SNSPanel.h"

#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/sns/AvatarIcon.h"
#include "game/screens/sns/SNSFriendToolBox.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

void SNSPanel::Open(int depth, CloseCallback closeCallback) {
    // The window is opened before its parts, and the same depth goes to both of them, kKeepDepth
    // included.
    OpenWindow(std::move(closeCallback), depth, false);
    // The callbacks outlive this call, so they hold a handle instead of this. If the window is
    // gone when a part closes, Get() gives null and nothing happens.
    platform::Handle<SNSPanel> self = HandleOf<SNSPanel>();
    if (SNSFriendList* list = friendList.Get())
        list->Open(false, depth, [self](SNSFriendList*) {
            if (SNSPanel* window = self.Get()) window->Close();
        });
    // List and chat are optional: a template that links neither still opens as an empty window.
    if (SNSChat* part = chat.Get())
        part->Open(depth, [self](SNSChat*) {
            if (SNSPanel* window = self.Get()) window->Close();
        });
}

void SNSChat::Open(int depth, CloseCallback callback) {
    closeCallback = std::move(callback);
    // kKeepDepth leaves both panels where the template put them. Otherwise the scroll view goes
    // one above its panel so that its content draws over the background: depth 5 gives 5 for the
    // panel and 6 for the scroll view.
    if (depth != ScreenWindow::kKeepDepth && panel) {
        panel->SetDepth(depth);
        if (scrollViewPanel) scrollViewPanel->SetDepth(panel->Depth() + 1);
    }
    Object().SetActive(true);
}

void SNSChat::Close() {
    if (closeCallback) {
        // Called through a copy, because the callback may lead to code that sets closeCallback
        // again, and a std::function must not be replaced while it runs.
        CloseCallback callback = closeCallback;
        callback(this);
    }
    // Runs after the callback, so the owner is told while this part is still switched on. With no
    // callback the part just hides itself.
    Object().SetActive(false);
}

// The click callback is in place before the card is switched on, so a visible card can already
// report its click.
void SNSChatCard::Setup(ClickCallback callback) {
    clickCallback = std::move(callback);
    Object().SetActive(true);
}

void SNSChatCard::OnButtonClick() {
    if (clickCallback) clickCallback(this);
}

void SNSChatCard::DeclareOperations(platform::OperationTable& ops) {
    // The string is the name by which the operation is looked up. It has to stay as it is even if
    // the method is renamed, or whatever refers to it by name no longer finds it.
    ops.Add("OnButtonClick", &SNSChatCard::OnButtonClick);
}

void SNSChat::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &SNSChat::Close);
    ops.Add("UpdateChat", &SNSChat::UpdateChat);
    ops.Add("Confirm", &SNSChat::Confirm);
}

void SNSPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &SNSPanel::Close);
}

// Each entry maps a type name in the template data to a function that adds the component and links
// its fields by key. The keys are part of the template format, so a renamed key has to change in
// the templates too.
void SNSPanel::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkObject;
    using platform::Json;
    using platform::SceneObject;
    using Resolver = platform::AssetResolver;
    types.Register("SNSPanel", [](SceneObject& o, const Json& p, const Resolver&) -> platform::Status {
        auto* w = o.AddComponent<SNSPanel>();
        Link(o, p, "panel", w->panel);
        Link(o, p, "friendList", w->friendList);
        Link(o, p, "chat", w->chat);
        Link(o, p, "friendToolBox", w->friendToolBox);
        return platform::Success();
    });
    // The pending-requests list is an SNSFriendList as well: toBeConfirmPanel leads from the
    // friend list to it, and myFriendPanel is the link for the other direction.
    types.Register("SNSFriendList", [](SceneObject& o, const Json& p, const Resolver&) -> platform::Status {
        auto* l = o.AddComponent<SNSFriendList>();
        Link(o, p, "panel", l->panel);
        Link(o, p, "scrollViewPanel", l->scrollViewPanel);
        Link(o, p, "function1Button", l->function1Button);
        Link(o, p, "function2Button", l->function2Button);
        Link(o, p, "toBeConfirmCountLabel", l->toBeConfirmCountLabel);
        LinkObject(o, p, "invitePanel", l->invitePanel);
        Link(o, p, "inviteCodeLabel", l->inviteCodeLabel);
        Link(o, p, "sortButton", l->sortButton);
        LinkObject(o, p, "sortPanel", l->sortPanel);
        LinkObject(o, p, "sortMain", l->sortMain);
        Link(o, p, "friendToolBox", l->friendToolBox);
        Link(o, p, "friendScrollView", l->friendScrollView);
        Link(o, p, "toBeConfirmPanel", l->toBeConfirmPanel);
        Link(o, p, "myFriendPanel", l->myFriendPanel);
        return platform::Success();
    });
    types.Register("SNSFriendCard", [](SceneObject& o, const Json& p, const Resolver&) -> platform::Status {
        auto* c = o.AddComponent<SNSFriendCard>();
        Link(o, p, "avatarIcon", c->avatarIcon);
        Link(o, p, "titleLabel", c->titleLabel);
        Link(o, p, "nameLabel", c->nameLabel);
        Link(o, p, "fromLabel", c->fromLabel);
        Link(o, p, "levelLabel", c->levelLabel);
        Link(o, p, "statusLabel", c->statusLabel);
        return platform::Success();
    });
    types.Register("SNSFriendSortButton", [](SceneObject& o, const Json& p, const Resolver&) -> platform::Status {
        // Without an integer "sort" the button keeps the default of its type field.
        auto* b = o.AddComponent<SNSFriendSortButton>();
        // "type" names the component itself; the sort kind is given as "sort".
        if (auto it = p.find("sort"); it != p.end() && it->is_number_integer()) b->type = it->get<int>();
        Link(o, p, "snsFriendList", b->snsFriendList);
        return platform::Success();
    });
    types.Register("SNSChat", [](SceneObject& o, const Json& p, const Resolver&) -> platform::Status {
        auto* c = o.AddComponent<SNSChat>();
        Link(o, p, "panel", c->panel);
        Link(o, p, "scrollViewPanel", c->scrollViewPanel);
        Link(o, p, "chatScrollView", c->chatScrollView);
        return platform::Success();
    });
    types.Register("SNSChatCard", [](SceneObject& o, const Json& p, const Resolver&) -> platform::Status {
        Link(o, p, "contentLabel", o.AddComponent<SNSChatCard>()->contentLabel);
        return platform::Success();
    });
    types.Register("SNSFriendToolBox", [](SceneObject& o, const Json& p, const Resolver&) -> platform::Status {
        auto* b = o.AddComponent<SNSFriendToolBox>();
        Link(o, p, "panel", b->panel);
        LinkObject(o, p, "main", b->main);
        Link(o, p, "nameLabel", b->nameLabel);
        LinkObject(o, p, "chatButton", b->chatButton);
        LinkObject(o, p, "acceptButton", b->acceptButton);
        LinkObject(o, p, "inviteButton", b->inviteButton);
        LinkObject(o, p, "removeButton", b->removeButton);
        return platform::Success();
    });
    // The plain list view of the friend and chat lists.
    types.Register("SNSScrollView", [](SceneObject& o, const Json& p, const Resolver&) -> platform::Status {
        // The template name differs from the class: "SNSScrollView" makes a plain BaseScrollView,
        // which serves lists of any card type.
        auto* v = o.AddComponent<BaseScrollView>();
        Link(o, p, "Grid", v->Grid);
        Link(o, p, "ObjectPrefab", v->ObjectPrefab);
        return platform::Success();
    });
    FriendIconPrinter::RegisterTemplateType(types);
}
