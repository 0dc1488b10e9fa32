#pragma once
// The in-game web view stand-in: a component on its own scene object that a page is shown in over the
// game's picture. Headless, so it records what it was asked (address, margins, visibility) on the
// bridge, and a test delivers the page's messages to the callback given at creation.
#include <functional>
#include <string>
#include <vector>

#include "platform/android/AndroidBridge.h"
#include "platform/engine/Component.h"

namespace platform {

class WebViewPane : public Component {
public:
    static constexpr const char* kClassName = "client.plugins.WebViewPlugin";

    struct Margins {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Margins&) const = default;
    };
    using MessageCallback = std::function<void(const std::string& message)>;

    WebViewPane() = default;
    // One native view per component: copies of a template do not share it.
    WebViewPane(const WebViewPane&) = delete;

    // Creates the native view. Later calls before Init are recorded and otherwise ignored.
    void Init(MessageCallback callback, bool transparent, const std::string& userAgent);
    void LoadURL(const std::string& url);
    // In screen pixels from each edge.
    void SetMargins(int left, int top, int right, int bottom);
    void SetVisibility(bool visible);
    bool GetVisibility() const { return visible_; }

    bool IsInitialized() const { return initialized_; }
    bool Transparent() const { return transparent_; }
    const std::string& UserAgent() const { return userAgent_; }
    // The address shown last; "" before any.
    const std::string& Url() const { return url_; }
    const std::vector<std::string>& LoadedUrls() const { return loaded_; }
    const Margins& CurrentMargins() const { return margins_; }
    int Id() const { return id_; }

    // What the page would send: handed to the callback on the engine's thread. False (nothing delivered)
    // before Init or after the view is gone.
    bool DeliverMessage(const std::string& message);

protected:
    void WhenDestroyed() override;

private:
    void Record(const std::string& method, std::vector<BridgeValue> args);

    int id_ = 0;
    bool initialized_ = false;
    bool destroyed_ = false;
    bool transparent_ = false;
    bool visible_ = false;
    std::string userAgent_;
    std::string url_;
    std::vector<std::string> loaded_;
    Margins margins_;
    MessageCallback callback_;
};

}  // namespace platform
