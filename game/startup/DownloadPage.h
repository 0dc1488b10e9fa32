#pragma once
// The download scene's progress page: two bars and two labels redrawn every frame from the asset-pack
// manager's counters and the rate the download scene sets. The share of the pack in flight is at most
// the remaining share divided by the packs left, so the percent never passes 100.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class TextLabel;
class ValueBar;
}  // namespace platform

class DownloadPage : public platform::Component {
public:
    // Packs done over packs of the current prepare task, 0 to 1; set by the download scene.
    float ProgressRate = 0;

    // Nothing is redrawn while ProgressBar is not set; ProgressBar2 may be missing.
    platform::Handle<platform::ValueBar> ProgressBar;
    platform::Handle<platform::ValueBar> ProgressBar2;
    platform::Handle<platform::TextLabel> PLabel;
    platform::Handle<platform::TextLabel> PLabel2;

    // What one redraw shows for the counters (Max, Cur, Prog) and the rate.
    struct View {
        float bar = 0;
        // Percent followed by "%".
        std::string percent;
        // Cur + "/" + Max.
        std::string count;
        float packBar = 0;
    };
    static View Compute(int max, int cur, float prog, float progressRate);

protected:
    void Update() override;
};
