#pragma once
// The terms-of-use dialog shown before a device's first log-in. Confirm does nothing until the check box
// is ticked; a link opens the full terms in the in-game web view. The choice comes back through one of
// two callbacks, each given the dialog's object.
//
//   SceneObject* dialog = UserTreatyPanel::Build(scenes, uiRoot, webViewPage);
//   dialog->GetComponent<UserTreatyPanel>()->Open(onAccept, onDecline);
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {
class SceneManager;
class SceneObject;
class TextLabel;
class ScrollList;
}  // namespace platform

class WebViewPage;

class UserTreatyPanel : public platform::Component {
public:
    using Callback = std::function<void(platform::SceneObject&)>;

    static constexpr const char* kPopInSound = "SFX/connect";
    static constexpr float kPopInSeconds = 0.15f;
    static constexpr const char* kTreatyURLKey = "UserTreatyURL";
    // Below the message box, which may be shown over the dialog.
    static constexpr int kDepth = 40;

    Callback Confirm;
    Callback Cancel;
    // The scale every opening starts from.
    platform::Vector3 localScale = platform::Vector3::One();

    // The frame that pops in.
    platform::Handle<platform::SceneObject> main;
    platform::Handle<platform::ScrollList> ContentScrollView;
    platform::Handle<platform::TextLabel> UserTreatyContent;
    // The tick of the check box.
    platform::Handle<platform::SceneObject> Checked;
    platform::Handle<WebViewPage> webViewPage;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&UserTreatyPanel::main, &UserTreatyPanel::ContentScrollView,
                                      &UserTreatyPanel::UserTreatyContent, &UserTreatyPanel::Checked,
                                      &UserTreatyPanel::webViewPage);
    }

    void Open(Callback confirm, Callback cancel);
    // The tick is shown.
    bool AgreeTreaty() const;
    void SetCheckBox();
    void OnOkCallback();
    void OnNoCallback();
    void OnWebLink();
    void Close();

    // The dialog under `parent`, hidden until opened: "UserTreaty" with a full-screen "Backdrop" and the
    // window "Main": "Title", the scrolling terms "Content"/"UserTreatyContent", "CheckBox" with its tick
    // "Checked", "LinkButton", "OkButton" and "NoButton".
    static platform::SceneObject* Build(platform::SceneManager& scenes, platform::SceneObject* parent,
                                        WebViewPage* webViewPage);

    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void WhenEnabled() override;

private:
    platform::Task ScrollToTop();
};
