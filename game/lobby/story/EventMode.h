#pragma once
// The lobby's story window. For now it only holds the story it was asked to play and its close callback:
// the story player itself comes later. Closing runs the callback once and destroys the window.
#include <functional>
#include <string>

#include "platform/engine/Component.h"

class EventMode : public platform::Component {
public:
    using CloseCallback = std::function<void()>;

    // The story script's name, as given to Play.
    std::string storyName;
    CloseCallback closeCB;

    void Play(const std::string& name, CloseCallback onClose);
    // Runs the close callback (once) and destroys the window's object at the end of the frame.
    void Close();
    bool IsClosing() const { return closing_; }

private:
    bool closing_ = false;
};
