/*
 * Finds clips by a linear walk that skips null entries, and puts a new clip in its namesake's
 * place so the list keeps its order.
 */
#include "platform/engine/AssetAnimations.h"

namespace platform {

AnimationClipDataPtr AssetAnimations::GetClip(std::string_view name) const {
    for (auto& c : clips)
        if (c && c->name == name) return c;
    return nullptr;
}

void AssetAnimations::AddClip(AnimationClipDataPtr clip) {
    if (!clip) return;
    for (auto& c : clips)
        if (c && c->name == clip->name) {
            c = std::move(clip);
            return;
        }
    clips.push_back(std::move(clip));
}

}  // namespace platform
