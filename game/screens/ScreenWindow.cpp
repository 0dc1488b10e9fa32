/*
 * Shows and hides a window's own object, keeping the close callback between the two.
 */
#include "game/screens/ScreenWindow.h"

#include "game/services/ui/UIUtility.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/WidgetPanel.h"

void ScreenWindow::OpenWindow(CloseCallback closeCallback, int depth, bool popUp) {
    closeCallback_ = std::move(closeCallback);
    // An object without a WidgetPanel is still shown; the depth is then ignored.
    if (depth != kKeepDepth)
        if (auto* panel = Object().GetComponent<platform::WidgetPanel>()) panel->SetDepth(depth);
    Object().SetActive(true);
    if (popUp) UIUtility::PopUp(&Object(), 0.15f, "SFX/connect");
}

void ScreenWindow::Close() {
    if (closeCallback_) {
        // The callback may open the window again with another one.
        CloseCallback callback = std::move(closeCallback_);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        closeCallback_ = nullptr;
        callback(Object());
    }
    Object().SetActive(false);
}

bool ScreenWindow::IsOpen() const {
    return Object().ActiveSelf();
}
