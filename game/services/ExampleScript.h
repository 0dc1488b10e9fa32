#pragma once
// The music channel's test panel on the immediate-mode layer: ten buttons that play, pause, stop and
// change the volume of the music, and, while the music source has a clip, what it plays, how loud and
// whether it plays. The third button's caption names other fades than the ones it passes; both are kept
// as they are.
#include <string>

#include "platform/engine/ImmediateGui.h"

class ExampleScript : public platform::GuiComponent {
public:
    void DrawGui() override;

private:
    // Reused from pass to pass.
    std::string label_;
};
