/*
 * Shows the lines of one selected chat channel with an input below them, and a list of the
 * client's channels to select or drop. Typed text goes to the ChatManager; received lines come in
 * through AddChat, which shows those of the selected channel, while UpdateChat reads a channel's
 * earlier lines from the client when it is selected. Joining and leaving are only requested here:
 * the view follows when OnSubscribed or OnUnsubscribed is called. The window is found through a
 * slot in the engine, filled when it wakes, and the client is looked up anew for each use.
 */
#include "game/screens/chat/ChatUI.h"

#include <algorithm>

#include "game/arena/ArenaMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/data/assets/FileManager.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/chat/ChatManager.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/TextLines.h"

namespace {

constexpr const char* kPopSound = "SFX/connect";
constexpr float kPopSeconds = 0.15f;
constexpr const char* kErrorTitle = "錯誤";

// Held through the engine's Single and not in a static, so that several engines in one process
// each have their own window.
struct ChatUISlot {
    platform::Handle<ChatUI> instance;
};

// CJK input methods type U+3000 and its kin as readily as ASCII spaces.
std::string Trim(const std::string& text) {
    return std::string(platform::TrimWhiteSpace(text));
}

// Null without a manager and also between connections, when the manager has no client. Ask again
// for each use and don't keep the pointer, as a reconnection replaces the client.
platform::chat::ChatClient* Client() {
    ChatManager* manager = ChatManager::Find();
    return manager ? manager->chatClient.get() : nullptr;
}

// "u1:u2" gives "u2", the part after the first colon. A public name has no colon and gives an
// empty string.
std::string PartnerOf(const std::string& channelName) {
    size_t colon = channelName.find(':');
    return colon == std::string::npos ? "" : channelName.substr(colon + 1);
}

// Points into the manager's map, so use it at once and don't store it. Null means that no name has
// been heard for this partner.
const std::string* PartnerName(const std::string& channelName) {
    ChatManager* manager = ChatManager::Find();
    if (!manager) return nullptr;
    auto it = manager->userNameList.find(PartnerOf(channelName));
    return it == manager->userNameList.end() ? nullptr : &it->second;
}

}  // namespace

// --- Rows

void ChatChannelObject::Initialize(const std::string& channelName, const std::string& publicName) {
    // The row's uid keeps the raw channel name, because selecting and dropping pass it back to the
    // client; only the visible label is escaped.
    SetupUID(channelName);
    if (platform::TextLabel* label = channelNameLabel.Get())
        label->SetText(platform::UIText::Escape(publicName));
}

void ChatChannelObject::SelectChannel() {
    if (ChatUI* window = ChatUI::instance()) {
        window->UpdateChat(uid);
        window->CloseChatChannel();
    }
}

void ChatChannelObject::DropChannel() {
    // The row stays for now. It goes when the window's OnUnsubscribed passes the name to Drop.
    if (ChatUI* window = ChatUI::instance()) window->UnsubscribeChannel(uid);
}

void ChatChannelObject::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("SelectChannel", &ChatChannelObject::SelectChannel);
    ops.Add("DropChannel", &ChatChannelObject::DropChannel);
}

// --- The channel list

void ChatChannelView::Open() {
    platform::SceneObject* list = parent.Get();
    if (!list) return;
    UIUtility::PopUp(list, kPopSeconds, kPopSound);
    list->SetActive(true);
    // Needed at each opening, because RefreshChatChannel skips a closed list and channels may have
    // come in the meantime.
    Refresh();
}

void ChatChannelView::Close() {
    if (platform::SceneObject* list = parent.Get()) list->SetActive(false);
}

bool ChatChannelView::IsOpen() const {
    platform::SceneObject* list = parent.Get();
    // Tests the whole hierarchy: a list left active inside a hidden window counts as closed.
    return list && list->ActiveInHierarchy();
}

// Only adds rows: a name that already has one is skipped, and removal is left to Drop. Without a
// client the present rows stay as they are.
void ChatChannelView::Refresh() {
    platform::chat::ChatClient* client = Client();
    if (!client) return;
    std::vector<BaseScrollViewObject*> fresh;
    auto add = [&](const std::string& name, const std::string& label) {
        if (GetObject(name)) return;
        BaseScrollViewObject* entry = CreateObject();
        auto* row = entry ? entry->Object().GetComponent<ChatChannelObject>() : nullptr;
        if (!row) return;
        row->Initialize(name, label);
        fresh.push_back(row);
    };
    for (const auto& [name, channel] : client->PublicChannels())
        add(name, name);
    for (const auto& [name, channel] : client->PrivateChannels()) {
        const std::string* partner = PartnerName(name);
        // A partner known as "P2" is listed as "@P2", which tells the row from a public channel
        // called "P2"; an unknown partner gets the placeholder without the "@".
        add(name, partner ? "@" + *partner : ChatUI::kUnknownPlayer);
    }
    MergeUpdate(fresh, 0);
}

// The client must have let go of these channels already. Refresh reads the client's channels again
// and would otherwise put the removed rows straight back.
void ChatChannelView::Drop(const std::vector<std::string>& channelNames) {
    for (const auto& name : channelNames)
        Remove(name);
    Refresh();
}

// --- The window

ChatUI* ChatUI::instance() {
    ChatUI* window = platform::Engine::Require().Single<ChatUISlot>().instance.Get();
    // The handle can still lead to a window whose object is marked as destroyed; that one counts
    // as no window.
    return window && !window->Object().IsDestroyed() ? window : nullptr;
}

void ChatUI::WhenWoken() {
    platform::Engine::Require().Single<ChatUISlot>().instance = HandleOf<ChatUI>();
    if (platform::TextLabel* heading = chatChannelLabel.Get()) heading->SetText(kNotConnected);
    if (platform::TextLines* lines = chatTextList.Get()) lines->Clear();
    // Handing itself over on waking, before Start, lets the manager reach the window as soon as
    // lines or subscription answers come in.
    if (ChatManager* manager = ChatManager::Find()) manager->chatUI = HandleOf<ChatUI>();
}

void ChatUI::Start() {
    // If the client has no lobby channel yet, this leaves the "not connected" heading in place,
    // and OnSubscribed selects a channel later.
    UpdateChat(ChatManager::kLobbyChannel);
}

void ChatUI::Open() {
    platform::SceneObject* window = root.Get();
    if (!window) return;
    UIUtility::PopUp(window, kPopSeconds, kPopSound);
    window->SetActive(true);
}

void ChatUI::Close() {
    if (platform::SceneObject* window = root.Get()) window->SetActive(false);
}

bool ChatUI::IsOpen() const {
    platform::SceneObject* window = root.Get();
    return window && window->ActiveInHierarchy();
}

std::string ChatUI::ShownName(const std::string& channelName) {
    if (channelName.find(':') == std::string::npos) return channelName;
    const std::string* partner = PartnerName(channelName);
    return partner ? *partner : kUnknownPlayer;
}

void ChatUI::Append(const std::string& line) {
    // Escaped here so that brackets typed by a player show as typed and are not taken as markup;
    // callers pass raw lines.
    if (platform::TextLines* lines = chatTextList.Get()) lines->Add(platform::UIText::Escape(line));
}

// The line area is cleared before the channel is looked up. Without a client or such a channel the
// method ends there, and the heading and the selection stay as they were.
void ChatUI::UpdateChat(const std::string& channelName) {
    if (platform::TextLines* lines = chatTextList.Get()) lines->Clear();
    platform::chat::ChatClient* client = Client();
    platform::chat::ChatChannel* channel = nullptr;
    if (!client || !client->TryGetChannel(channelName, channel)) return;
    platform::TextLabel::SetSharedTint(platform::Color::White());
    if (platform::TextLabel* heading = chatChannelLabel.Get())
        heading->SetText(platform::UIText::Escape(ShownName(channelName)));
    // From here on AddChat lets new lines of this channel through; the loop below supplies those
    // the client already holds.
    selectedChannelName = channelName;
    // Handshakes such as "@Hi,P1" are kept among a private channel's lines and are left out by
    // their first character; ordinary lines start with the sender's name, as in "P1: psst".
    for (const auto& line : channel->Lines())
        if (line.empty() || line[0] != '@') Append(line);
}

void ChatUI::SelectChannel(const std::string& channelName) {
    UpdateChat(channelName);
    CloseChatChannel();
}

void ChatUI::OpenChatChannel() {
    if (ChatChannelView* view = chatChannelView.Get()) view->Open();
}

void ChatUI::CloseChatChannel() {
    if (ChatChannelView* view = chatChannelView.Get()) view->Close();
}

void ChatUI::RefreshChatChannel() {
    ChatChannelView* view = chatChannelView.Get();
    if (view && view->IsOpen()) view->Refresh();
}

void ChatUI::OnClickSend() {
    platform::TextInput* input = chatInput.Get();
    if (!input) return;
    const std::string typed = input->Value();
    const std::string text = Trim(typed);
    if (text.empty()) return;
    // Indexing is valid because typed cannot be empty when its trimmed form is not. Text starting
    // with one of these three characters is not sent, but the input is still cleared below.
    if (typed[0] != '@' && typed[0] != '#' && typed[0] != '/') {
        ChatManager* manager = ChatManager::Find();
        // The colon decides the route: for "u1:u2" the text goes privately to "u2", for "guild" it
        // is published to the channel.
        if (manager && selectedChannelName.find(':') != std::string::npos)
            manager->SendPrivateMessage(PartnerOf(selectedChannelName), text);
        else if (manager && !selectedChannelName.empty())
            manager->PublishMessage(selectedChannelName, text);
    }
    // Cleared whether or not the text was sent, including a public message that PublishMessage
    // refuses. Blank input returned earlier and stays.
    input->SetValue("");
}

// The message box belongs to the lobby or, when there is none, to the arena. Elsewhere the result
// is null, so callers have to test it.
MsgBoxPanel* ChatUI::NoticeBox() {
    if (LobbyMode* lobby = LobbyMode::instance()) return lobby->msgBoxPanel.Get();
    if (ArenaMain* arena = ArenaMain::Instance()) return arena->msgBoxPanel.Get();
    return nullptr;
}

void ChatUI::OpenCreateChannel() {
    MsgBoxPanel* box = NoticeBox();
    if (!box) return;
    platform::chat::ChatClient* client = Client();
    // The lobby channel is among the client's public channels and so counts towards the limit.
    const size_t channels = client ? client->PublicChannels().size() : 0;
    if (channels >= static_cast<size_t>(kMaxPublicChannels)) {
        box->Show(kErrorTitle, "最多只能訂閱20個頻道", MsgBoxPanel::Callback());
        return;
    }
    // The prompt can outlast the window, so the callback holds a handle and not this; an answer
    // given after the window is gone does nothing.
    platform::Handle<ChatUI> self = HandleOf<ChatUI>();
    box->Show("加入頻道", "請輸入頻道名稱", MsgBoxPanel::Callback_Input([self](const std::string& name) {
                  if (ChatUI* window = self.Get()) window->CreateChannel(name);
              }),
              MsgBoxPanel::Callback(), kChannelNameLimit, platform::TextInput::Validation::None);
}

void ChatUI::CreateChannel(const std::string& inputResult) {
    const std::string name = Trim(inputResult);
    if (name.empty()) return;
    MsgBoxPanel* box = NoticeBox();
    // The colon has to be refused because a name containing one is treated as a private channel
    // throughout. The check holds even where there is no box to show the notice.
    if (name.find_first_of(":!@#$%^&()") != std::string::npos) {
        if (box) box->Show(kErrorTitle, "不合法的頻道名稱", MsgBoxPanel::Callback());
        return;
    }
    platform::chat::ChatClient* client = Client();
    if (client && client->PublicChannels().count(name)) {
        if (box) box->Show(kErrorTitle, "頻道已存在", MsgBoxPanel::Callback());
        return;
    }
    if (ChatManager* manager = ChatManager::Find()) manager->SubscribeChannel(name);
}

void ChatUI::UnsubscribeChannel(const std::string& channelName) {
    // The lobby channel cannot be left: it is where OnUnsubscribed returns when the selected
    // channel goes.
    if (channelName == ChatManager::kLobbyChannel) return;
    if (ChatManager* manager = ChatManager::Find()) manager->UnsubscribeChannel(channelName);
}

// Selects the first channel of the answer, so joining "guild" moves the window there at once. The
// client must hold the channel by now, as UpdateChat looks it up.
void ChatUI::OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>&) {
    if (channels.empty()) return;
    UpdateChat(channels.front());
    RefreshChatChannel();
}

void ChatUI::OnUnsubscribed(const std::vector<std::string>& channels) {
    if (ChatChannelView* view = chatChannelView.Get()) view->Drop(channels);
    // Only leaving the channel on view changes the selection; dropping another one just removes
    // its row.
    if (std::find(channels.begin(), channels.end(), selectedChannelName) != channels.end())
        UpdateChat(ChatManager::kLobbyChannel);
}

// Lines of other channels are not lost by being skipped, as UpdateChat reads them from the client
// on selection. There is no "@" filter here as in UpdateChat, so the caller has to hold handshakes
// back.
void ChatUI::AddChat(const std::string& channelName, const std::vector<std::string>& messages) {
    if (channelName != selectedChannelName) return;
    for (const auto& line : messages)
        Append(line);
}

void ChatUI::AddChat(const std::string& channelName, const std::string& message) {
    if (channelName == selectedChannelName) Append(message);
}

void ChatUI::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Open", &ChatUI::Open);
    ops.Add("Close", &ChatUI::Close);
    ops.Add("OnClickSend", &ChatUI::OnClickSend);
    ops.Add("OpenCreateChannel", &ChatUI::OpenCreateChannel);
    ops.Add("OpenChatChannel", &ChatUI::OpenChatChannel);
    ops.Add("CloseChatChannel", &ChatUI::CloseChatChannel);
}

// --- The scene

void ChatUI::BuildScene(platform::Scene&) {
    platform::SceneManager& scenes = platform::Scenes();
    platform::SceneManager::WakeBatch batch(scenes);
    platform::SceneObject* uiRoot = platform::WidgetRoot::Create("Chat Root");
    FileManager::TemplatePtr made = FileManager::LoadUI(kTemplate);
    if (!made) {
        platform::Log::Error(std::string("The chat window's UI template \"") + kTemplate + "\" is not loaded");
        return;
    }
    // Object paths such as "Chat Root/ChatUI/ChatWindow/Send" are built from this name and the
    // root's, so changing either breaks lookups by path.
    scenes.CloneObjectAsChild(*uiRoot, *made)->SetName(kTemplate);
}

void ChatUI::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkObject;
    types.Register("ChatUI", [](platform::SceneObject& o, const platform::Json& p,
                                const platform::AssetResolver&) -> platform::Status {
        auto* w = o.AddComponent<ChatUI>();
        // The strings are keys of the template's data and must match it. A link may stay empty,
        // which is why the methods above test each Get() before use.
        LinkObject(o, p, "root", w->root);
        Link(o, p, "chatTextList", w->chatTextList);
        Link(o, p, "chatChannelLabel", w->chatChannelLabel);
        Link(o, p, "chatInput", w->chatInput);
        Link(o, p, "chatChannelView", w->chatChannelView);
        return platform::Success();
    });
    types.Register("ChatChannelView", [](platform::SceneObject& o, const platform::Json& p,
                                         const platform::AssetResolver&) -> platform::Status {
        auto* v = o.AddComponent<ChatChannelView>();
        LinkObject(o, p, "parent", v->parent);
        Link(o, p, "Grid", v->Grid);
        Link(o, p, "ObjectPrefab", v->ObjectPrefab);
        return platform::Success();
    });
    types.Register("ChatChannelObject", [](platform::SceneObject& o, const platform::Json& p,
                                           const platform::AssetResolver&) -> platform::Status {
        // Only the label is linked; the channel name is set by Initialize when Refresh makes the
        // row.
        auto* row = o.AddComponent<ChatChannelObject>();
        Link(o, p, "channelNameLabel", row->channelNameLabel);
        return platform::Success();
    });
}
