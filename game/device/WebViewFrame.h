#pragma once
// The rectangle of the interface in which web pages are shown: makes the platform web view on first use,
// fits its margins to the rectangle, decorates every address with the player's id, a short device tag
// and a random number, and listens to the page's messages.
//
//   frame->targetCamera = uiCamera->HandleOf<WidgetCamera>();
//   frame->frame = pageRect->HandleOf<WidgetBase>();
//   frame->ShowURL("https://news.example/today");   // shows ...today?UID=...&im=...&randommagic=...
//
// Only http and https addresses are shown; log lines carry an address without its query, which holds the
// player's id and device tag.
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/android/WebViewPane.h"
#include "platform/core/JsonRecord.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class WidgetCamera;
class WidgetBase;
}  // namespace platform

class WebViewFrame : public platform::Component {
public:
    static constexpr const char* kUserAgent =
        "Mozilla/5.0 (iPhone; CPU iPhone OS 7_1_2 like Mac OS X) AppleWebKit/537.51.2 (KHTML, like Gecko) "
        "Version/7.0 Mobile/11D257 Safari/9537.53";
    static constexpr const char* kPageSound = "SFX/ok";
    // The page's quest request; -1 when a member is not given.
    struct WebQuest {
        int aid = -1;
        int sid = -1;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("aid", &WebQuest::aid),
                                   platform::JsonField("sid", &WebQuest::sid));
        }
    };
    using MessageAction = std::function<void(const std::string& message)>;

    // The address shown last.
    std::string url;
    platform::Handle<platform::WebViewPane> webViewObject;
    platform::Handle<platform::WidgetCamera> targetCamera;
    // The widget whose corners give the rectangle.
    platform::Handle<platform::WidgetBase> frame;

    // The page-message table, made when the frame starts: keywords and their actions, in order.
    std::vector<std::string> msgKeywords;
    std::vector<MessageAction> msgActions;
    // A copy takes the settings; it makes a web view of its own when it starts.
    static constexpr auto CopyMembers() {
        return std::tuple_cat(platform::CopyRemapped(&WebViewFrame::targetCamera, &WebViewFrame::frame),
                              platform::CopyFresh(&WebViewFrame::url, &WebViewFrame::webViewObject,
                                                  &WebViewFrame::msgKeywords, &WebViewFrame::msgActions));
    }

    // Decorates the address, shows the frame and loads it; an address that is no web address is logged
    // and ignored.
    void ShowURL(const std::string& URL);
    // Shows or hides the web view and the frame's object; nothing before the web view exists.
    void SetVisibility(bool b, bool NeedBlank);
    // Full screen, or fitted to the rectangle; nothing before the web view exists.
    void SetMarins(bool isFullScreen);

    // Page commands; nothing in the game calls them.
    void UpdateUserData(const std::string& data);
    void BackToHomePage(const std::string& data);
    void StartBGM(const std::string& data);
    void StartQuest(const std::string& data);
    // The action of every page message: the page sound.
    void cmd(const std::string& data);

    // "UID=" after a trailing "?", "&UID=" when the address has a query, "?UID=" otherwise.
    static std::string UIDSeparator(std::string_view URL);
    // The first 8 characters of the device record's id when it is longer than 8; "" otherwise.
    static std::string DeviceTag();
    // "http://" or "https://" (any case) followed by a host.
    static bool IsWebAddress(std::string_view URL);
    // The address up to its query, for log lines.
    static std::string WithoutQuery(std::string_view URL);

protected:
    void Start() override;

private:
    void StartFrame();
    void OnPageMessage(const std::string& message);
    struct Margins {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    // False when there is no rectangle or camera to fit to.
    bool FrameMargins(Margins& margins, bool log) const;
};
