/*
 * Finds or makes the persistent hub of the current engine through a handle stored with that
 * engine, and tells whether a hub is fit to run tasks.
 */
#include "game/services/CoroutineHub.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

namespace {
// The class-wide `instance`, kept per engine.
struct CoroutineHubSlot {
    platform::Handle<CoroutineHub> instance;
};
}  // namespace

CoroutineHub* CoroutineHub::GetInstance() {
    auto& slot = platform::Engine::Require().Single<CoroutineHubSlot>();
    // A hub whose object is destroyed is passed over even if its handle still resolves; the new
    // one then takes its place in the slot.
    if (CoroutineHub* hub = slot.instance.Get(); hub && !hub->Object().IsDestroyed()) return hub;
    platform::SceneObject* object = platform::CreateObject("CoroutineHub");
    auto* hub = object->AddComponent<CoroutineHub>();
    slot.instance = hub->HandleOf<CoroutineHub>();
    platform::Scenes().KeepAcrossScenes(object);
    return hub;
}

bool CoroutineHub::IsRunning() const { return !IsDestroyed() && !Object().IsDestroyed() && Enabled(); }
