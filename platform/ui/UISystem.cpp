/*
 * Ties touch handling and tweens to the frame of the engine that was current at construction, and
 * keeps the screen size, atlases and touches for lookup. The destructor removes both hooks through
 * the stored pointer, so that engine must still exist then.
 */
#include "platform/ui/UISystem.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/ui/ImageAtlas.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/PropertyTween.h"

namespace platform {

UISystem::UISystem() : engine_(&Engine::Require()) {
    inputHook_ = engine_->AddFrameHook(FramePhase::Input, [] { WidgetCamera::ProcessInput(); });
    animateHook_ = engine_->AddFrameHook(FramePhase::Animate, [] { PropertyTween::AdvanceAll(); });
}

UISystem::~UISystem() {
    engine_->RemoveFrameHook(inputHook_);
    engine_->RemoveFrameHook(animateHook_);
}

UISystem& UISystem::Get() {
    return Engine::Require().Single<UISystem>();
}

void UISystem::SetScreenSize(Vector2 size) {
    // Neither side drops below one pixel: {0, 720} becomes {1, 720}.
    screenSize_ = {std::max(1.0f, size.x), std::max(1.0f, size.y)};
}

void UISystem::RegisterAtlas(std::shared_ptr<ImageAtlas> atlas) {
    if (!atlas) return;
    // The name is read as the key before the assignment empties the pointer.
    atlases_[atlas->name] = std::move(atlas);
}

std::shared_ptr<ImageAtlas> UISystem::FindAtlas(const std::string& name) const {
    auto it = atlases_.find(name);
    return it == atlases_.end() ? nullptr : it->second;
}

const UITouch* UISystem::FindTouch(int finger) const {
    auto it = touches_.find(finger);
    return it == touches_.end() ? nullptr : &it->second;
}

void UISystem::Prune(std::vector<std::weak_ptr<Component>>& list) {
    std::erase_if(list, [](const std::weak_ptr<Component>& w) {
        auto c = w.lock();
        // A destroyed component can still be held by someone, so a successful lock alone doesn't
        // prove it is alive.
        return !c || c->IsDestroyed();
    });
}

}  // namespace platform
