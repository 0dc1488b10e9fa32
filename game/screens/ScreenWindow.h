#pragma once
// The form that most windows opened from other screens share: Open with a close callback (some with a
// panel depth, where -5566 keeps the window's own), and Close, which runs the callback with the window
// and hides it.
//
//   class TaskPanel : public ScreenWindow { public: void Open(CloseCallback cb, int depth); };
//   void TaskPanel::Open(CloseCallback cb, int depth) { OpenWindow(std::move(cb), depth, true); }
#include <functional>
#include <string>

#include "platform/engine/Component.h"

class ScreenWindow : public platform::Component {
public:
    using CloseCallback = std::function<void(platform::SceneObject&)>;
    // A depth that keeps the window's own.
    static constexpr int kKeepDepth = -5566;

    // Runs the close callback, when one was given, with the window, then hides it.
    void Close();
    bool IsOpen() const;

protected:
    // Shows the window with the callback, at the depth unless it is kKeepDepth, popped up with
    // "SFX/connect" when asked.
    void OpenWindow(CloseCallback closeCallback, int depth, bool popUp);

private:
    CloseCallback closeCallback_;
};
