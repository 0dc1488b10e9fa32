#pragma once
// The kinds of asset a pack holds, and the C++ type each is handed out as.
#include <functional>
#include <memory>
#include <string_view>

namespace platform {

class TextAsset;
class SceneObject;
class PixelTexture;
struct SpriteAtlasData;
struct AudioClipData;
struct AnimationClipData;
class AssetPackManifest;

enum class AssetKind { Text, Template, Texture, Atlas, AudioClip, AnimationClip, Manifest };

// "text", "template", "texture", "atlas", "audio", "animation", "manifest": the kind's name in a pack.
const char* AssetKindName(AssetKind kind);
bool ParseAssetKind(std::string_view name, AssetKind& out);

template <typename T>
struct AssetKindOf;
template <>
struct AssetKindOf<TextAsset> {
    static constexpr AssetKind value = AssetKind::Text;
};
// An object template: a SceneObject tree outside every scene, to be copied with CloneObject.
template <>
struct AssetKindOf<SceneObject> {
    static constexpr AssetKind value = AssetKind::Template;
};
template <>
struct AssetKindOf<PixelTexture> {
    static constexpr AssetKind value = AssetKind::Texture;
};
template <>
struct AssetKindOf<SpriteAtlasData> {
    static constexpr AssetKind value = AssetKind::Atlas;
};
template <>
struct AssetKindOf<AudioClipData> {
    static constexpr AssetKind value = AssetKind::AudioClip;
};
template <>
struct AssetKindOf<AnimationClipData> {
    static constexpr AssetKind value = AssetKind::AnimationClip;
};
template <>
struct AssetKindOf<AssetPackManifest> {
    static constexpr AssetKind value = AssetKind::Manifest;
};

// Finds another asset by name and kind (in a pack and the packs it depends on); null when there is none.
// The pointer holds the type that AssetKindOf names for the kind.
using AssetResolver = std::function<std::shared_ptr<void>(std::string_view name, AssetKind kind)>;

template <typename T>
std::shared_ptr<T> ResolveAsset(const AssetResolver& resolve, std::string_view name) {
    if (!resolve || name.empty()) return nullptr;
    return std::static_pointer_cast<T>(resolve(name, AssetKindOf<T>::value));
}

}  // namespace platform
