#pragma once
// The boot scene "0_Startup": loads the pack manifest and every pack, then opens build index 1, the title
// scene. With no content address known yet (a fresh run) it opens the title at once; the download scene
// fetches the packs after log-in.
#include "platform/engine/Component.h"
#include "platform/engine/Task.h"

namespace platform {
class Scene;
}

class GameInit : public platform::Component {
public:
    // A manifest that does not arrive is asked for again, kFirstRetrySeconds of real time after the
    // failure and twice as long each next time, kMaxManifestAttempts times in all; then the title opens.
    static constexpr int kMaxManifestAttempts = 3;
    static constexpr double kFirstRetrySeconds = 1;

    // The scene's content: one object "GameInit" with this component.
    static void BuildScene(platform::Scene& scene);

    platform::Task InitResource();

protected:
    void Start() override;

private:
    static void OpenTitle();
};
