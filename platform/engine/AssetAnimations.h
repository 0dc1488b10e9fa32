#pragma once
// The animation clips an object built from a template carries, as data: the player of clips reads them
// (lengths, wrap modes, events) from here.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AnimationClipData.h"
#include "platform/engine/Component.h"

namespace platform {

class AssetAnimations : public Component {
public:
    std::vector<AnimationClipDataPtr> clips;
    std::string defaultClip;
    bool playAutomatically = true;

    // Null when there is no clip of that name.
    AnimationClipDataPtr GetClip(std::string_view name) const;
    // Replaces a clip of the same name.
    void AddClip(AnimationClipDataPtr clip);
    int ClipCount() const { return static_cast<int>(clips.size()); }
};

}  // namespace platform
