/*
 * Shows web pages in a native view laid over a rectangle of the interface. ShowURL checks and
 * decorates an address, activates the object and loads the page; the view itself is made once by
 * StartFrame, reached either from Start or from the first ShowURL, whichever comes first. Messages
 * from the page come back through the callback given to the view and run the actions whose
 * keywords they begin with. The view is placed by its distances from the screen edges, so the
 * widget's corners are projected to pixels and turned into margins.
 */
#include "game/device/WebViewFrame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "game/data/player/ClientData.h"
#include "game/services/Caption.h"
#include "game/services/SystemSFX.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/WidgetBase.h"

namespace {

// A message needs only to begin with one of these, so "*EnterItem?id=5" matches "*EnterItem". No
// entry is the beginning of another; if one were, a single message would run both actions.
constexpr const char* kKeywords[] = {
    "*EnterAvatarEditor", "*EnterItem",     "*EnterMailBox", "*EnterGachaShop",  "*EnterLittleMary",
    "*EnterFriend",       "*EnterChatRoom", "*EnterSetting", "*EnterActionList", "*EnterHouse",
};

// The margin format fills one-digit placeholders, as the caption lookups do.
constexpr const char* kMarginFormat =
    "LT:({0},{1}) ({2},{3}) \ncw:{4} ch:{5}\n fw:{6} fh:{7},\n sw:{8} sh:{9}";

// The length is compared first, since std::equal would otherwise read past a shorter text. The
// casts matter because std::tolower is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Rounds to the nearest pixel, where a plain cast would cut towards zero. In the default rounding
// mode halves go to the even number: 0.5 gives 0 and 1.5 gives 2.
int Pixel(float value) {
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

std::string WebViewFrame::UIDSeparator(std::string_view URL) {
    // Must come before the general test, which would also find this "?" and answer "&UID=", giving
    // "a?&UID=".
    if (!URL.empty() && URL.back() == '?') return "UID=";
    return Contains(URL, "?") ? "&UID=" : "?UID=";
}

std::string WebViewFrame::DeviceTag() {
    const auto& cache = ClientData::instance().LocalDataCache;
    if (!cache || cache->deviceID.size() <= 8) return "";
    return cache->deviceID.substr(0, 8);
}

bool WebViewFrame::IsWebAddress(std::string_view URL) {
    std::string_view rest;
    if (StartsWithNoCase(URL, "http://"))
        rest = URL.substr(7);
    else if (StartsWithNoCase(URL, "https://"))
        rest = URL.substr(8);
    else
        return false;
    if (rest.empty() || rest.front() == '/' || rest.front() == '?') return false;
    // The cast keeps bytes above 0x7f from counting as negative and so as control characters;
    // UTF-8 text in an address therefore passes.
    return std::none_of(URL.begin(), URL.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f || c == ' ';
    });
}

std::string WebViewFrame::WithoutQuery(std::string_view URL) {
    // Without "?" or "#" the search gives npos, and substr then returns the whole address.
    return std::string(URL.substr(0, URL.find_first_of("?#")));
}

void WebViewFrame::Start() {
    StartFrame();
}

void WebViewFrame::StartFrame() {
    // Both Start and ShowURL come here, so the second call must not make another view.
    if (webViewObject) return;
    platform::SceneObject* holder = Object().Manager().CreateObject("WebViewPane");
    auto* view = holder->AddComponent<platform::WebViewPane>();
    webViewObject = view->HandleOf<platform::WebViewPane>();

    Margins margins;
    const bool fitted = FrameMargins(margins, false);

    msgKeywords.assign(std::begin(kKeywords), std::end(kKeywords));
    msgActions.clear();
    // Each action holds this frame's pointer, so the table must not be handed to another frame;
    // CopyMembers lists it among the members a copy starts afresh.
    for (size_t i = 0; i < msgKeywords.size(); ++i)
        msgActions.push_back([this](const std::string& message) { cmd(message); });
    if (msgKeywords.size() != msgActions.size())
        platform::Log::Error("msgKeywords.Length != msgActions.Length");

    // The view dies with its own object; a message after this frame is gone finds no frame to call.
    platform::Handle<WebViewFrame> self = HandleOf<WebViewFrame>();
    view->Init(
        [self](const std::string& message) {
            if (WebViewFrame* frame = self.Get()) frame->OnPageMessage(message);
        },
        false, kUserAgent);
    // When ShowURL made the view, url already holds the decorated address and this loads the page.
    // When Start came first, it is whatever url held before any page was asked for.
    view->LoadURL(url);
    if (fitted) view->SetMargins(margins.left, margins.top, margins.right, margins.bottom);
}

void WebViewFrame::OnPageMessage(const std::string& message) {
    platform::Log::Info("[onJS] " + message);
    // A copy: an action may rebuild the table.
    const std::vector<std::string> keywords = msgKeywords;
    const std::vector<MessageAction> actions = msgActions;
    // Both tables are public and may differ in length, so the loop stops at the shorter one. An
    // empty action is skipped, because calling an empty std::function throws.
    for (size_t i = 0; i < keywords.size() && i < actions.size(); ++i)
        if (message.starts_with(keywords[i]) && actions[i]) actions[i](message);
}

void WebViewFrame::ShowURL(const std::string& URL) {
    if (!IsWebAddress(URL)) {
        platform::Log::Warning("Not showing \"" + WithoutQuery(URL) +
                               "\" in the web view: only http and https addresses are shown");
        return;
    }
    std::string address = URL;
    if (!Contains(address, "UID=")) address += UIDSeparator(address) + ClientData::instance().UID;
    if (!Contains(address, "im=")) address += "&im=" + DeviceTag();
    if (!Contains(address, "randommagic="))
        address += "&randommagic=" + std::to_string(platform::Engine::Require().Random().Range(0, 9999999));
    platform::Log::Info("[WebView] ShowURL: " + WithoutQuery(address));

    Object().SetActive(true);
    // Set before StartFrame, which loads url and takes no argument. If activating the object has
    // already started the frame, the other branch loads the address instead, so the page is loaded
    // either way.
    url = address;
    if (!webViewObject)
        StartFrame();
    else
        webViewObject->LoadURL(url);
    // A new view starts hidden, so loading alone would show nothing.
    if (webViewObject) webViewObject->SetVisibility(true);
}

void WebViewFrame::SetVisibility(bool b, bool /*NeedBlank*/) {
    if (!webViewObject) return;
    webViewObject->SetVisibility(b);
    Object().SetActive(b);
}

// Screen y grows upwards while margins count inwards from the edges, so the top and right are
// subtracted from the screen size. On a 720 x 1280 screen, corners at (260,540) and (660,840) give
// left 260, top 1280 - 840 = 440, right 720 - 660 = 60 and bottom 540. On failure the margins are
// left untouched.
bool WebViewFrame::FrameMargins(Margins& margins, bool log) const {
    platform::WidgetCamera* camera = targetCamera.Get();
    platform::WidgetBase* widget = frame.Get();
    if (!camera || !widget) {
        platform::Log::Warning("The web view frame has no rectangle or camera to fit to");
        return false;
    }
    const auto corners = widget->WorldCorners();
    const platform::Vector3 bottomLeft = camera->WorldToScreenPoint(corners[0]);
    const platform::Vector3 topRight = camera->WorldToScreenPoint(corners[2]);
    const int x1 = Pixel(bottomLeft.x), y1 = Pixel(bottomLeft.y);
    const int x2 = Pixel(topRight.x), y2 = Pixel(topRight.y);
    // The UI camera draws the whole screen.
    const platform::Vector2 view = platform::UISystem::Get().ScreenSize();
    const int cameraWidth = Pixel(view.x), cameraHeight = Pixel(view.y);
    margins.left = x1;
    margins.top = std::abs(cameraHeight - y2);
    margins.right = std::abs(cameraWidth - x2);
    margins.bottom = y1;
    if (log) {
        const platform::Screen& screen = platform::Engine::Require().Single<platform::Screen>();
        // The ten values fill {0} to {9} in order: the margins, the camera size, the size of the
        // rectangle and the size of the screen.
        platform::Log::Info(Caption::FillPlaceholders(
            kMarginFormat,
            {std::to_string(margins.left), std::to_string(margins.top), std::to_string(margins.right),
             std::to_string(margins.bottom), std::to_string(cameraWidth), std::to_string(cameraHeight),
             std::to_string(x2 - x1), std::to_string(y2 - y1), std::to_string(screen.Width()),
             std::to_string(screen.Height())}));
    }
    return true;
}

void WebViewFrame::SetMarins(bool isFullScreen) {
    if (!webViewObject) return;
    Margins margins;
    // Full screen skips the fitting and keeps the zero margins of the new struct. If fitting
    // fails, the view stays where it was.
    if (!isFullScreen && !FrameMargins(margins, true)) return;
    webViewObject->SetMargins(margins.left, margins.top, margins.right, margins.bottom);
}

void WebViewFrame::UpdateUserData(const std::string& /*data*/) {}

void WebViewFrame::BackToHomePage(const std::string& /*data*/) {
    SetVisibility(false, true);
}

void WebViewFrame::StartBGM(const std::string& data) {
    if (data.empty()) platform::Log::Warning("Missing web api data! (StartBGM)");
}

void WebViewFrame::StartQuest(const std::string& data) {
    if (data.empty()) {
        platform::Log::Warning("Missing web api data! (StartQuest)");
        return;
    }
    // Members missing from the data keep their -1, so "{}" is still a readable quest and hides the
    // page. Empty or unreadable data leaves the page showing.
    auto quest = platform::FromJsonText<WebQuest>(data);
    if (!quest) {
        if (!quest.error().empty()) platform::Log::Error(quest.error());
        return;
    }
    SetVisibility(false, true);
}

void WebViewFrame::cmd(const std::string& /*data*/) {
    SystemSFX::GetInstance()->Play(kPageSound);
}

