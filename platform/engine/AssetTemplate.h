#pragma once
// An object template as asset packs describe it in JSON, and the building of a template SceneObject tree
// from it. A node has a name, a pose, a layer, a tag, an active flag, and optionally a mesh part with its
// materials, a set of animation clips, and components of registered types with their properties:
//
//   {"layer": "Default", "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//    "animations": {"clips": ["Idle", {"name": "Wave", "length": 1.5, "wrapMode": "Once"}],
//                   "defaultClip": "Idle"},
//    "components": [{"type": "AvatarController", "gender": 1}],
//    "children": [{"name": "Bip001", "bone": true, "children": [...]},
//                 {"name": "body", "mesh": {"mesh": "PM_body", "skinned": true, "rootBone": "Bip001",
//                   "bones": ["Bip001"], "materials": [{"name": "skin", "shader": "Cel/Basic",
//                   "renderQueue": 2000, "color": [1, 1, 1, 1], "mainTexture": "PM_body_tex"}]}}]}
//
// Rotations are Euler angles in degrees. Textures and clips named here are assets of the same pack or of
// the packs it depends on. The root takes the asset's name.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/engine/AnimationClipData.h"
#include "platform/engine/AssetKind.h"
#include "platform/engine/Texture.h"

namespace platform {

class SceneManager;
class SceneObject;

struct MaterialData {
    std::string name;
    std::string shader;
    // -1: the shader's own queue.
    int renderQueue = -1;
    Color color = Color::White();
    std::string mainTexture;
    // Other named shader values, kept as given.
    Json properties = Json::object();
    // The main texture once resolved; null when it is not named or not found.
    TexturePtr texture;

    static constexpr int kGeometryQueue = 2000;
    int EffectiveRenderQueue() const { return renderQueue >= 0 ? renderQueue : kGeometryQueue; }
};

struct MeshPartData {
    // The mesh's own name (the drawable that a part swap replaces).
    std::string mesh;
    bool skinned = false;
    std::string rootBone;
    // Names of the bones that deform the mesh, found below the template's root.
    std::vector<std::string> bones;
    std::vector<MaterialData> materials;
};

struct TemplateAnimationSet {
    // Clips by asset name, and clips described in place.
    std::vector<std::string> clipNames;
    std::vector<AnimationClipData> inlineClips;
    std::string defaultClip;
    bool playAutomatically = true;
};

struct TemplateComponentData {
    std::string type;
    // The description's members other than "type".
    Json properties = Json::object();
};

struct TemplateNode {
    std::string name;
    bool active = true;
    std::string tag = "Untagged";
    // A layer name, looked up when the template is built, wins over the number.
    int layer = 0;
    std::string layerName;
    Vector3 position;
    Vector3 rotation;
    Vector3 scale = Vector3::One();
    bool bone = false;
    std::optional<MeshPartData> mesh;
    std::optional<TemplateAnimationSet> animations;
    std::vector<TemplateComponentData> components;
    std::vector<TemplateNode> children;
};

struct AssetReference {
    AssetKind kind;
    std::string name;
    bool operator==(const AssetReference&) const = default;
};

class AssetTemplate {
public:
    TemplateNode root;

    // Refuses what is not a template description, naming the place: "children[1].mesh.materials[0]:
    // renderQueue: expected integer".
    static Result<AssetTemplate> FromJson(const Json& j);
    static Result<AssetTemplate> FromJsonText(std::string_view text);

    // The textures and animation clips the description names, each once, in order of appearance.
    std::vector<AssetReference> References() const;
    // Names of bones that meshes ask for but the tree does not have.
    std::vector<std::string> MissingBones() const;

    // A template object named `name`, with a child object per node. Textures and clips come from the
    // resolver (missing ones are logged and left out); components of registered types are added through
    // the current engine's TemplateComponents, others are logged and left out.
    std::shared_ptr<SceneObject> Build(SceneManager& scenes, const std::string& name,
                                       const AssetResolver& resolve) const;
};

using AssetTemplatePtr = std::shared_ptr<AssetTemplate>;

}  // namespace platform
