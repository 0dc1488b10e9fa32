#include "game/screens/chat/ChatUI.h"

#include <algorithm>

#include "game/arena/ArenaMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/chat/ChatManager.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/UIEventDelegate.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UITextList.h"

namespace {

constexpr const char* kPopSound = "SFX/connect";
constexpr float kPopSeconds = 0.15f;
constexpr const char* kErrorTitle = "錯誤";

struct ChatUISlot {
    platform::Handle<ChatUI> instance;
};

std::string Trim(const std::string& text) {
    const char* space = " \t\n\r\f\v";
    size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

platform::chat::ChatClient* Client() {
    ChatManager* manager = ChatManager::Find();
    return manager ? manager->chatClient.get() : nullptr;
}

std::string PartnerOf(const std::string& channelName) {
    size_t colon = channelName.find(':');
    return colon == std::string::npos ? "" : channelName.substr(colon + 1);
}

const std::string* PartnerName(const std::string& channelName) {
    ChatManager* manager = ChatManager::Find();
    if (!manager) return nullptr;
    auto it = manager->userNameList.find(PartnerOf(channelName));
    return it == manager->userNameList.end() ? nullptr : &it->second;
}

}  // namespace

// --- Rows

void ChatChannelObject::Initialize(const std::string& channelName, const std::string& publicName) {
    SetupUID(channelName);
    if (platform::UILabel* label = channelNameLabel.Get())
        label->SetText(platform::UIText::Escape(publicName));
}

void ChatChannelObject::SelectChannel() {
    if (ChatUI* window = ChatUI::instance()) {
        window->UpdateChat(uid);
        window->CloseChatChannel();
    }
}

void ChatChannelObject::DropChannel() {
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
    Refresh();
}

void ChatChannelView::Close() {
    if (platform::SceneObject* list = parent.Get()) list->SetActive(false);
}

bool ChatChannelView::IsOpen() const {
    platform::SceneObject* list = parent.Get();
    return list && list->ActiveInHierarchy();
}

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
        add(name, partner ? "@" + *partner : ChatUI::kUnknownPlayer);
    }
    MergeUpdate(fresh, 0);
}

void ChatChannelView::Drop(const std::vector<std::string>& channelNames) {
    for (const auto& name : channelNames)
        Remove(name);
    Refresh();
}

// --- The window

ChatUI* ChatUI::instance() {
    ChatUI* window = platform::Engine::Require().Single<ChatUISlot>().instance.Get();
    return window && !window->Object().IsDestroyed() ? window : nullptr;
}

void ChatUI::Awake() {
    platform::Engine::Require().Single<ChatUISlot>().instance = HandleOf<ChatUI>();
    if (platform::UILabel* heading = chatChannelLabel.Get()) heading->SetText(kNotConnected);
    if (platform::UITextList* lines = chatTextList.Get()) lines->Clear();
    if (ChatManager* manager = ChatManager::Find()) manager->chatUI = HandleOf<ChatUI>();
}

void ChatUI::Start() {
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
    if (platform::UITextList* lines = chatTextList.Get()) lines->Add(platform::UIText::Escape(line));
}

void ChatUI::UpdateChat(const std::string& channelName) {
    if (platform::UITextList* lines = chatTextList.Get()) lines->Clear();
    platform::chat::ChatClient* client = Client();
    platform::chat::ChatChannel* channel = nullptr;
    if (!client || !client->TryGetChannel(channelName, channel)) return;
    platform::UILabel::SetSharedTint(platform::Color::White());
    if (platform::UILabel* heading = chatChannelLabel.Get())
        heading->SetText(platform::UIText::Escape(ShownName(channelName)));
    selectedChannelName = channelName;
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
    platform::UIInput* input = chatInput.Get();
    if (!input) return;
    const std::string typed = input->Value();
    const std::string text = Trim(typed);
    if (text.empty()) return;
    if (typed[0] != '@' && typed[0] != '#' && typed[0] != '/') {
        ChatManager* manager = ChatManager::Find();
        if (manager && selectedChannelName.find(':') != std::string::npos)
            manager->SendPrivateMessage(PartnerOf(selectedChannelName), text);
        else if (manager && !selectedChannelName.empty())
            manager->PublishMessage(selectedChannelName, text);
    }
    input->SetValue("");
}

MsgBoxPanel* ChatUI::NoticeBox() {
    if (LobbyMode* lobby = LobbyMode::instance()) return lobby->msgBoxPanel.Get();
    if (ArenaMain* arena = ArenaMain::Instance()) return arena->msgBoxPanel.Get();
    return nullptr;
}

void ChatUI::OpenCreateChannel() {
    MsgBoxPanel* box = NoticeBox();
    if (!box) return;
    platform::chat::ChatClient* client = Client();
    const size_t channels = client ? client->PublicChannels().size() : 0;
    if (channels >= static_cast<size_t>(kMaxPublicChannels)) {
        box->Show(kErrorTitle, "最多只能訂閱20個頻道", MsgBoxPanel::Callback());
        return;
    }
    platform::Handle<ChatUI> self = HandleOf<ChatUI>();
    box->Show("加入頻道", "請輸入頻道名稱", MsgBoxPanel::Callback_Input([self](const std::string& name) {
                  if (ChatUI* window = self.Get()) window->CreateChannel(name);
              }),
              MsgBoxPanel::Callback(), kChannelNameLimit, platform::UIInput::Validation::None);
}

void ChatUI::CreateChannel(const std::string& inputResult) {
    const std::string name = Trim(inputResult);
    if (name.empty()) return;
    MsgBoxPanel* box = NoticeBox();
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
    if (channelName == ChatManager::kLobbyChannel) return;
    if (ChatManager* manager = ChatManager::Find()) manager->UnsubscribeChannel(channelName);
}

void ChatUI::OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>&) {
    if (channels.empty()) return;
    UpdateChat(channels.front());
    RefreshChatChannel();
}

void ChatUI::OnUnsubscribed(const std::vector<std::string>& channels) {
    if (ChatChannelView* view = chatChannelView.Get()) view->Drop(channels);
    if (std::find(channels.begin(), channels.end(), selectedChannelName) != channels.end())
        UpdateChat(ChatManager::kLobbyChannel);
}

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

namespace {

platform::SceneObject* Child(platform::SceneObject* parent, const std::string& name,
                             platform::Vector3 at = {}) {
    platform::SceneObject* object = platform::Scenes().CreateObject(name, parent);
    object->GetTransform().SetLocalPosition(at);
    return object;
}

platform::UILabel* Label(platform::SceneObject* parent, const std::string& name, platform::Vector3 at,
                         int depth, const std::string& text = "") {
    auto* label = Child(parent, name, at)->AddComponent<platform::UILabel>();
    label->SetDepth(depth);
    label->SetText(text);
    return label;
}

// A sprite with a collider and a button whose click runs `operation` on `target`, captioned.
platform::UIButton* Button(platform::SceneObject* parent, const std::string& name, const std::string& caption,
                           platform::Vector3 at, int depth, platform::Component* target,
                           const std::string& operation, platform::Vector2 size = {140, 70}) {
    platform::SceneObject* object = Child(parent, name, at);
    auto* sprite = object->AddComponent<platform::UISprite>();
    sprite->SetDepth(depth);
    sprite->SetDimensions(static_cast<int>(size.x), static_cast<int>(size.y));
    object->AddComponent<platform::UICollider>();
    auto* button = object->AddComponent<platform::UIButton>();
    button->onClick.push_back(platform::UIEventDelegate(target, operation));
    if (!caption.empty()) Label(object, "Label", {}, depth + 1, caption);
    return button;
}

}  // namespace

void ChatUI::BuildScene(platform::Scene&) {
    platform::SceneManager& scenes = platform::Scenes();
    platform::SceneManager::WakeBatch batch(scenes);
    platform::SceneObject* uiRoot = platform::UIRoot::Create("Chat Root");
    platform::SceneObject* controller = Child(uiRoot, "ChatUI");
    auto* ui = controller->AddComponent<ChatUI>();

    platform::SceneObject* window = Child(uiRoot, "ChatWindow");
    window->AddComponent<platform::UIPanel>()->SetDepth(60);
    ui->root = window->GetHandle();
    ui->chatChannelLabel = Label(window, "Heading", {0, 520, 0}, 2)->HandleOf<platform::UILabel>();

    platform::UILabel* linesLabel = Label(window, "Lines", {0, 100, 0}, 2);
    linesLabel->SetDimensions(640, 700);
    linesLabel->SetOverflow(platform::UILabelOverflow::ClampContent);
    auto* lines = linesLabel->Object().AddComponent<platform::UITextList>();
    lines->textLabel = linesLabel->HandleOf<platform::UILabel>();
    ui->chatTextList = lines->HandleOf<platform::UITextList>();

    platform::SceneObject* inputObject = Child(window, "Input", {-80, -340, 0});
    auto* inputBack = inputObject->AddComponent<platform::UISprite>();
    inputBack->SetDepth(2);
    inputBack->SetDimensions(460, 70);
    inputObject->AddComponent<platform::UICollider>();
    auto* input = inputObject->AddComponent<platform::UIInput>();
    input->label = Label(inputObject, "Label", {}, 3)->HandleOf<platform::UILabel>();
    ui->chatInput = input->HandleOf<platform::UIInput>();

    Button(window, "Send", "送出", {240, -340, 0}, 2, ui, "OnClickSend");
    Button(window, "Channels", "頻道", {-240, -440, 0}, 2, ui, "OpenChatChannel");
    Button(window, "Join", "加入頻道", {0, -440, 0}, 2, ui, "OpenCreateChannel");
    Button(window, "Close", "關閉", {240, -440, 0}, 2, ui, "Close");

    // The channel list pop-up: rows made from a hidden template, laid out by a grid.
    platform::SceneObject* list = Child(window, "ChannelList", {0, 100, 0});
    list->AddComponent<platform::UIPanel>()->SetDepth(70);
    auto* grid = Child(list, "Grid", {0, 300, 0})->AddComponent<platform::UIGrid>();
    grid->arrangement = platform::UIGrid::Arrangement::Vertical;
    grid->cellWidth = 480;
    grid->cellHeight = 80;
    Button(list, "CloseList", "返回", {0, -340, 0}, 2, ui, "CloseChatChannel");

    std::shared_ptr<platform::SceneObject> row = scenes.CreateTemplate("ChannelRow");
    auto* rowSprite = row->AddComponent<platform::UISprite>();
    rowSprite->SetDepth(3);
    rowSprite->SetDimensions(360, 70);
    row->AddComponent<platform::UICollider>();
    auto* channelRow = row->AddComponent<ChatChannelObject>();
    row->AddComponent<platform::UIButton>()->onClick.push_back(
        platform::UIEventDelegate(channelRow, "SelectChannel"));
    channelRow->channelNameLabel = Label(row.get(), "Name", {}, 4)->HandleOf<platform::UILabel>();
    Button(row.get(), "Leave", "離開", {220, 0, 0}, 3, channelRow, "DropChannel", {80, 70});
    row->SetActive(false);

    auto* view = Child(window, "ChannelView")->AddComponent<ChatChannelView>();
    view->parent = list->GetHandle();
    view->Grid = grid->HandleOf<platform::UILayout>();
    view->ObjectPrefab = channelRow->HandleOf<BaseScrollViewObject>();
    view->rowTemplate = std::move(row);
    ui->chatChannelView = view->HandleOf<ChatChannelView>();
    list->SetActive(false);
}
