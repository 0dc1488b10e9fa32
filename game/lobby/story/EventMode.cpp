#include "game/lobby/story/EventMode.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

void EventMode::Play(const std::string& name, CloseCallback onClose) {
    storyName = name;
    closeCB = std::move(onClose);
    closing_ = false;
    platform::Log::Info("Story " + name);
}

void EventMode::Close() {
    if (closing_) return;
    closing_ = true;
    CloseCallback done = std::move(closeCB);
    closeCB = nullptr;
    if (done) done();
    platform::Scenes().Destroy(&Object());
}
