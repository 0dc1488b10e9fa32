/*
 * A single table pairs each kind with its name in a pack, and both directions search it, so a new
 * kind needs a row here and a larger array size.
 */
#include "platform/engine/AssetKind.h"

#include <array>
#include <utility>

namespace platform {

namespace {
constexpr std::array<std::pair<AssetKind, const char*>, 7> kKinds{{{AssetKind::Text, "text"},
                                                                   {AssetKind::Template, "template"},
                                                                   {AssetKind::Texture, "texture"},
                                                                   {AssetKind::Atlas, "atlas"},
                                                                   {AssetKind::AudioClip, "audio"},
                                                                   {AssetKind::AnimationClip, "animation"},
                                                                   {AssetKind::Manifest, "manifest"}}};
}  // namespace

const char* AssetKindName(AssetKind kind) {
    for (auto& [k, name] : kKinds)
        if (k == kind) return name;
    // A kind without a row is named as text, so the answer is never null.
    return "text";
}

bool ParseAssetKind(std::string_view name, AssetKind& out) {
    for (auto& [k, n] : kKinds)
        if (name == n) {
            out = k;
            return true;
        }
    // On an unknown name out is left untouched, so callers must test the answer before using it.
    return false;
}

}  // namespace platform
