#pragma once
// The runner of tasks for code without a scene object of its own. GetInstance() gives the persistent
// host, which survives scene changes; the same component also serves as a plain runner on objects
// that die with their scene.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class CoroutineHub : public platform::Component {
public:
    // The persistent host, made (on an object "CoroutineHub" kept across scene loads) when there is none
    // or its object was destroyed.
    static CoroutineHub* GetInstance();
    // True while the component has its object and is enabled.
    bool IsRunning() const;
};
