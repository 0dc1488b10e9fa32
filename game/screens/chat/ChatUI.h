#pragma once
// The chat window of the scene "18_Chat": the lines of one channel at a time, a line to send, the
// channel list of subscribed public channels and private conversations, joining a channel by name and
// leaving one. It reads the chat client's channels and the partners' names from the chat service
// object and sends through it; the service tells it of new lines and subscriptions. Lines come from
// other players, so they are shown escaped: their brackets never become markup.
//
//   ChatManager::GetInstance()->Show();        // loads "18_Chat" once, then opens the window
//   ChatUI::instance()->UpdateChat("大廳");
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "game/services/ui/BaseScrollView.h"
#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {
class Scene;
class SceneObject;
class TemplateComponents;
class TextInput;
class TextLabel;
class TextLines;
}  // namespace platform

class MsgBoxPanel;

// A row of the channel list; its uid is the channel's name.
class ChatChannelObject : public BaseScrollViewObject {
public:
    platform::Handle<platform::TextLabel> channelNameLabel;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&ChatChannelObject::channelNameLabel));
    }

    void Initialize(const std::string& channelName, const std::string& publicName);
    // The row's tap: the live window shows the channel and closes the list.
    void SelectChannel();
    // The row's leave button.
    void DropChannel();

    static void DeclareOperations(platform::OperationTable& ops);
};

// The channel list, on a parent object shown and hidden as its pop-up.
class ChatChannelView : public BaseScrollView {
public:
    platform::Handle<platform::SceneObject> parent;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(BaseScrollView::CopyMembers(), platform::CopyRemapped(&ChatChannelView::parent));
    }

    void Open();
    void Close();
    bool IsOpen() const;
    using BaseScrollView::Refresh;
    // Adds rows for channels that have none; rows that exist stay as they are.
    void Refresh();
    void Drop(const std::vector<std::string>& channelNames);
};

class ChatUI : public platform::Component {
public:
    static constexpr const char* kNotConnected = "未連線";
    static constexpr const char* kUnknownPlayer = "*未知玩家*";
    static constexpr int kMaxPublicChannels = 20;
    static constexpr int kChannelNameLimit = 8;

    // The window that woke last, or null once it is gone.
    static ChatUI* instance();

    std::string selectedChannelName;
    platform::Handle<platform::TextLines> chatTextList;
    platform::Handle<platform::TextLabel> chatChannelLabel;
    platform::Handle<platform::TextInput> chatInput;
    platform::Handle<ChatChannelView> chatChannelView;
    // What Open and Close show and hide.
    platform::Handle<platform::SceneObject> root;
    static constexpr auto CopyMembers() {
        using W = ChatUI;
        return std::tuple_cat(platform::CopyRemapped(&W::chatTextList, &W::chatChannelLabel, &W::chatInput,
                                                     &W::chatChannelView, &W::root),
                              platform::CopyFresh(&W::selectedChannelName));
    }

    void Open();
    void Close();
    bool IsOpen() const;
    void UpdateChat(const std::string& channelName);
    void SelectChannel(const std::string& channelName);
    void OpenChatChannel();
    void CloseChatChannel();
    void RefreshChatChannel();
    void OnClickSend();
    void OpenCreateChannel();
    void CreateChannel(const std::string& inputResult);
    void UnsubscribeChannel(const std::string& channelName);
    void OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results);
    void OnUnsubscribed(const std::vector<std::string>& channels);
    void AddChat(const std::string& channelName, const std::vector<std::string>& messages);
    void AddChat(const std::string& channelName, const std::string& message);

    // How a channel reads in the heading: its name, or the partner's name for a private one.
    static std::string ShownName(const std::string& channelName);
    // The scene: an interface root holding a copy of the UI template "ChatUI" (the window, its channel
    // list with the row template, the buttons bound to the operations); without the template, the root
    // alone and an error.
    static constexpr const char* kTemplate = "ChatUI";
    static void BuildScene(platform::Scene& scene);
    // "ChatUI", "ChatChannelView" and "ChatChannelObject", with their parts by path.
    static void RegisterTemplateTypes(platform::TemplateComponents& types);
    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void WhenWoken() override;
    void Start() override;

private:
    // The lobby's box, else the battle's; null without either.
    static MsgBoxPanel* NoticeBox();
    void Append(const std::string& line);
};
