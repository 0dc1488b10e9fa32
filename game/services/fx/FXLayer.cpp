#include "game/services/fx/FXLayer.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace {
struct FXLayerSlot {
    platform::Handle<FXLayer> instance;
};
}  // namespace

FXLayer* FXLayer::Instance() {
    return platform::Engine::Require().Single<FXLayerSlot>().instance.Get();
}

void FXLayer::Awake() {
    platform::Engine::Require().Single<FXLayerSlot>().instance = HandleOf<FXLayer>();
}

void FXLayer::EnableMotionBlur(float time) {
    if (FXLayer* layer = Instance()) layer->motionBlurTime = time;
}
