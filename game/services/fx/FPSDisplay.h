#pragma once
// A frame-time overlay for test scenes: a smoothed frame time, drawn at the top of the screen as
// "20.0 ms (50 fps)".
#include <string>

#include "platform/engine/ImmediateGui.h"

class FPSDisplay : public platform::GuiComponent {
public:
    float deltaTime = 0;

    // "{0:0.0} ms ({1:0.} fps)" of the smoothed frame time.
    std::string Text() const;
    void DrawGui() override;

protected:
    void Update() override;
};
