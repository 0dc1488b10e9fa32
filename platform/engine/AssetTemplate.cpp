/*
 * Turns a JSON description of an object tree into scene templates in two stages. Reading is
 * strict: it walks the JSON into plain TemplateNode data and stops at the first error, naming the
 * place by a path such as children[2].mesh. Building is lenient: it walks those nodes, creates
 * scene objects with their components, and logs a warning for an unknown layer, a missing texture
 * or clip, or a component that cannot be made, then carries on. Between the two, the parsed tree
 * can be asked which assets it refers to and which bones it lacks. Skinned meshes are bound to
 * their bones after the last node is made, and registered finishers run after that.
 */
#include "platform/engine/AssetTemplate.h"

#include <cmath>
#include <functional>
#include <set>

#include "platform/core/JsonRecord.h"
#include "platform/core/Log.h"
#include "platform/engine/Animation.h"
#include "platform/engine/AssetAnimations.h"
#include "platform/engine/AssetMesh.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

namespace platform {

namespace {

// Deeper trees are refused rather than walked, so a hostile description cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// At the root the path is empty, so the message stands without a prefix or colon.
Status Fail(const std::string& path, const std::string& message) {
    return Status::Failure(path.empty() ? message : path + ": " + message);
}

// Builds the dotted place used in errors: an empty path and mesh give mesh, while children[2] and
// name give children[2].name. Array indexes are appended by the callers.
std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

// Rejects misspelt members instead of silently ignoring them. Callers check first that j is an
// object, because only objects have keys. A member added to a reader must also be added to its
// list here, or descriptions that use it are refused.
Status CheckKeys(const Json& j, const std::string& path, std::initializer_list<std::string_view> known) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (auto k : known)
            ok = ok || it.key() == k;
        if (!ok) return Fail(path, "unknown member \"" + it.key() + "\"");
    }
    return Success();
}

// A missing member succeeds and leaves out as it was, so the defaults in the data structs stand. A
// member that is present with another type, null included, fails.
Status ReadString(const Json& j, const char* key, const std::string& path, std::string& out) {
    auto it = j.find(key);
    if (it == j.end()) return Success();
    if (!it->is_string()) return Fail(Join(path, key), "expected string");
    out = it->get<std::string>();
    return Success();
}

// Same rule as ReadString: absent keeps the default. Numbers are not taken for booleans, so 0 and
// 1 fail.
Status ReadBool(const Json& j, const char* key, const std::string& path, bool& out) {
    auto it = j.find(key);
    if (it == j.end()) return Success();
    if (!it->is_boolean()) return Fail(Join(path, key), "expected boolean");
    out = it->get<bool>();
    return Success();
}

// Replaces out with the numbers of an array whose length lies between the two counts, both
// allowed. After a failure out may hold the numbers read so far, so callers must not use it then.
Status ReadFloats(const Json& j, const std::string& path, size_t minCount, size_t maxCount,
                  std::vector<float>& out) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
        std::string count = minCount == maxCount
                                ? std::to_string(minCount)
                                : std::to_string(minCount) + " to " + std::to_string(maxCount);
        return Fail(path, "expected an array of " + count + " numbers");
    }
    out.clear();
    for (auto& v : j) {
        if (!v.is_number()) return Fail(path, "expected numbers");
        double d = v.get<double>();
        // The bound is checked on the double, before narrowing. A float reaches about 3.4e38, so
        // anything up to 1e30 converts without overflowing; 1e31 is refused although it would fit.
        if (!std::isfinite(d) || std::fabs(d) > 1e30) return Fail(path, "number out of range");
        out.push_back(static_cast<float>(d));
    }
    return Success();
}

// Writes out only after all three numbers have passed, so a failure leaves the old vector whole.
Status ReadVector3(const Json& j, const char* key, const std::string& path, Vector3& out) {
    auto it = j.find(key);
    if (it == j.end()) return Success();
    std::vector<float> v;
    if (Status s = ReadFloats(*it, Join(path, key), 3, 3, v); !s) return s;
    out = {v[0], v[1], v[2]};
    return Success();
}

Status ReadMaterial(const Json& j, const std::string& path, MaterialData& out) {
    if (!j.is_object()) return Fail(path, "expected object");
    if (Status s =
            CheckKeys(j, path, {"name", "shader", "renderQueue", "color", "mainTexture", "properties"});
        !s)
        return s;
    if (Status s = ReadString(j, "name", path, out.name); !s) return s;
    if (Status s = ReadString(j, "shader", path, out.shader); !s) return s;
    // Tested after reading, so that a shader given as an empty string is refused too.
    if (out.shader.empty()) return Fail(Join(path, "shader"), "a material needs a shader name");
    if (auto it = j.find("renderQueue"); it != j.end()) {
        if (!it->is_number_integer()) return Fail(Join(path, "renderQueue"), "expected integer");
        // Read as a wide integer and checked before narrowing. 4294967296 would become 0 in a
        // 32-bit int and pass; here it is refused.
        auto q = it->get<long long>();
        if (q < -1 || q > 5000) return Fail(Join(path, "renderQueue"), "expected -1 to 5000");
        out.renderQueue = static_cast<int>(q);
    }
    if (auto it = j.find("color"); it != j.end()) {
        std::vector<float> c;
        if (Status s = ReadFloats(*it, Join(path, "color"), 3, 4, c); !s) return s;
        // Alpha is optional: [1, 0, 0] becomes an opaque red with alpha 1, while [1, 0, 0, 0.5]
        // keeps its own.
        out.color = {c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f};
    }
    if (Status s = ReadString(j, "mainTexture", path, out.mainTexture); !s) return s;
    if (auto it = j.find("properties"); it != j.end()) {
        if (!it->is_object()) return Fail(Join(path, "properties"), "expected object");
        // The members are copied as they stand, with no check of their names or values at this
        // stage.
        out.properties = *it;
    }
    return Success();
}

// Checks the form of a mesh part only. Whether its bones exist in the tree cannot be told here, as
// other nodes may not have been read yet; MissingBones answers that for the finished tree.
Status ReadMesh(const Json& j, const std::string& path, MeshPartData& out) {
    if (!j.is_object()) return Fail(path, "expected object");
    if (Status s = CheckKeys(j, path, {"mesh", "skinned", "rootBone", "bones", "materials"}); !s) return s;
    if (Status s = ReadString(j, "mesh", path, out.mesh); !s) return s;
    if (out.mesh.empty()) return Fail(Join(path, "mesh"), "a mesh part needs a mesh name");
    if (Status s = ReadBool(j, "skinned", path, out.skinned); !s) return s;
    if (Status s = ReadString(j, "rootBone", path, out.rootBone); !s) return s;
    if (auto it = j.find("bones"); it != j.end()) {
        if (!it->is_array()) return Fail(Join(path, "bones"), "expected array");
        for (auto& b : *it) {
            if (!b.is_string() || b.get_ref<const std::string&>().empty())
                return Fail(Join(path, "bones"), "expected bone names");
            // The order of the names is kept, and so are repeats, since the drawer receives this
            // list as it is.
            out.bones.push_back(b.get<std::string>());
        }
    }
    if (auto it = j.find("materials"); it != j.end()) {
        if (!it->is_array()) return Fail(Join(path, "materials"), "expected array");
        for (size_t i = 0; i < it->size(); ++i) {
            MaterialData m;
            if (Status s = ReadMaterial((*it)[i], Join(path, "materials") + "[" + std::to_string(i) + "]", m);
                !s)
                return s;
            out.materials.push_back(std::move(m));
        }
    }
    return Success();
}

// Sorts the clips into two lists: a string names a clip to be resolved at build time, an object
// describes one in place. The order between the two kinds is lost: walk, an inline idle, then run
// builds as walk, run, idle.
Status ReadAnimations(const Json& j, const std::string& path, TemplateAnimationSet& out) {
    if (!j.is_object()) return Fail(path, "expected object");
    if (Status s = CheckKeys(j, path, {"clips", "defaultClip", "playAutomatically"}); !s) return s;
    std::set<std::string> names;
    if (auto it = j.find("clips"); it != j.end()) {
        if (!it->is_array()) return Fail(Join(path, "clips"), "expected array");
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& c = (*it)[i];
            const std::string here = Join(path, "clips") + "[" + std::to_string(i) + "]";
            if (c.is_string()) {
                if (c.get_ref<const std::string&>().empty()) return Fail(here, "empty clip name");
                out.clipNames.push_back(c.get<std::string>());
                names.insert(c.get<std::string>());
                continue;
            }
            auto clip = platform::FromJson<AnimationClipData>(c);
            if (!clip) return Fail(here, clip.error());
            if (clip->name.empty()) return Fail(here, "a clip described in place needs a name");
            names.insert(clip->name);
            out.inlineClips.push_back(std::move(clip).value());
        }
    }
    if (Status s = ReadString(j, "defaultClip", path, out.defaultClip); !s) return s;
    // The set holds named and inline clips alike, so either may be the default. An empty default
    // is accepted and means none was chosen. This proves only that the name is listed; a named
    // clip may still be missing at build time.
    if (!out.defaultClip.empty() && !names.count(out.defaultClip))
        return Fail(Join(path, "defaultClip"), "\"" + out.defaultClip + "\" is not one of the clips");
    return ReadBool(j, "playAutomatically", path, out.playAutomatically);
}

// Reads one node and, by recursion, everything below it. The root starts at depth 0 and each child
// adds one, so a node at depth 64 is still read and one at 65 is refused. The depth check comes
// first, before any work on the node.
Status ReadNode(const Json& j, const std::string& path, bool isRoot, int depth, TemplateNode& out) {
    if (depth > kMaxDepth) return Fail(path, "the tree is deeper than " + std::to_string(kMaxDepth));
    if (!j.is_object()) return Fail(path, "expected object");
    if (Status s = CheckKeys(j, path,
                             {"name", "active", "tag", "layer", "position", "rotation", "scale", "bone",
                              "mesh", "animations", "components", "children"});
        !s)
        return s;
    if (Status s = ReadString(j, "name", path, out.name); !s) return s;
    if (!isRoot && out.name.empty()) return Fail(Join(path, "name"), "a child needs a name");
    // This holds for the root as well, although the root may go without a name.
    if (out.name.find('/') != std::string::npos) return Fail(Join(path, "name"), "a name holds no '/'");
    if (Status s = ReadBool(j, "active", path, out.active); !s) return s;
    if (Status s = ReadString(j, "tag", path, out.tag); !s) return s;
    if (auto it = j.find("layer"); it != j.end()) {
        // A layer name is only stored here, because turning it into a number needs the engine's
        // Layers, which are at hand when building. A number is range-checked as a wide integer
        // before it is narrowed.
        if (it->is_string()) {
            out.layerName = it->get<std::string>();
        } else if (it->is_number_integer() && it->get<long long>() >= 0 &&
                   it->get<long long>() < Layers::kCount) {
            out.layer = it->get<int>();
        } else {
            return Fail(Join(path, "layer"), "expected a layer name or 0 to 31");
        }
    }
    if (Status s = ReadVector3(j, "position", path, out.position); !s) return s;
    if (Status s = ReadVector3(j, "rotation", path, out.rotation); !s) return s;
    if (Status s = ReadVector3(j, "scale", path, out.scale); !s) return s;
    if (Status s = ReadBool(j, "bone", path, out.bone); !s) return s;
    if (auto it = j.find("mesh"); it != j.end()) {
        // Read into a local and moved over at the end, so out.mesh is set only when the member is
        // present and valid. Apply takes a set mesh as the sign to add a drawer.
        MeshPartData mesh;
        if (Status s = ReadMesh(*it, Join(path, "mesh"), mesh); !s) return s;
        out.mesh = std::move(mesh);
    }
    if (auto it = j.find("animations"); it != j.end()) {
        TemplateAnimationSet set;
        if (Status s = ReadAnimations(*it, Join(path, "animations"), set); !s) return s;
        out.animations = std::move(set);
    }
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) return Fail(Join(path, "components"), "expected array");
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& c = (*it)[i];
            const std::string here = Join(path, "components") + "[" + std::to_string(i) + "]";
            if (!c.is_object()) return Fail(here, "expected object");
            auto type = c.find("type");
            if (type == c.end() || !type->is_string() || type->get_ref<const std::string&>().empty())
                return Fail(here, "a component needs a type name");
            TemplateComponentData data;
            data.type = type->get<std::string>();
            data.properties = c;
            // The type has served its purpose as the lookup key, so the factory receives just the
            // component's own members. Those are not checked here; the factory judges them.
            data.properties.erase("type");
            out.components.push_back(std::move(data));
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) return Fail(Join(path, "children"), "expected array");
        for (size_t i = 0; i < it->size(); ++i) {
            TemplateNode child;
            // The path grows with the recursion, as in children[1].children[0], so an error deep
            // down names its exact node. One bad child fails the whole tree.
            if (Status s = ReadNode((*it)[i], Join(path, "children") + "[" + std::to_string(i) + "]", false,
                                    depth + 1, child);
                !s)
                return s;
            out.children.push_back(std::move(child));
        }
    }
    return Success();
}

// Visits a node before its children, and children in their listed order. References and
// MissingBones take the order of their results from this.
void ForEachNode(const TemplateNode& node, const std::function<void(const TemplateNode&)>& fn) {
    fn(node);
    for (auto& c : node.children)
        ForEachNode(c, fn);
}

// What stays the same for a whole build, handed down through the recursion. It holds references to
// Build's arguments, so it must not outlive that call. components is null when the engine has no
// component registry.
struct BuildContext {
    SceneManager& scenes;
    const std::string& templateName;
    const AssetResolver& resolve;
    TemplateComponents* components;
};

// Fills an object that already exists from its node, then creates and fills its children. Problems
// with assets or components become warnings, so one missing texture does not cost the whole
// template.
void Apply(const BuildContext& ctx, const TemplateNode& node, SceneObject& object) {
    Transform& t = object.GetTransform();
    t.SetLocalPosition(node.position);
    t.SetLocalEulerAngles(node.rotation);
    t.SetLocalScale(node.scale);
    object.SetTag(node.tag);
    if (!node.layerName.empty()) {
        int layer = ctx.scenes.GetEngine().Single<Layers>().NameToLayer(node.layerName);
        if (layer < 0)
            Log::Warning("Template " + ctx.templateName + ": unknown layer \"" + node.layerName + "\" on " +
                         object.Name());
        // An unknown layer name falls back to layer 0 after the warning.
        object.SetLayer(layer < 0 ? 0 : layer);
    } else {
        object.SetLayer(node.layer);
    }
    if (node.mesh) {
        // Works on a copy: resolved textures are written into it, so the const template stays
        // unchanged and can be built again with another resolver.
        MeshPartData part = *node.mesh;
        for (auto& m : part.materials) {
            if (m.mainTexture.empty()) continue;
            m.texture = ResolveAsset<PixelTexture>(ctx.resolve, m.mainTexture);
            if (!m.texture)
                Log::Warning("Template " + ctx.templateName + ": texture \"" + m.mainTexture +
                             "\" not found");
        }
        // Made after the texture loop, so each material is created from data that already holds
        // its resolved texture.
        std::vector<MaterialPtr> materials;
        materials.reserve(part.materials.size());
        for (auto& m : part.materials)
            materials.push_back(Material::FromData(m));
        if (part.skinned) {
            auto* r = object.AddComponent<SkinnedMeshDrawer>();
            r->sharedMesh = part.mesh;
            // Only the names are handed over at this point. The nodes they refer to may come later
            // in the tree, so Build binds them at the end.
            r->boneNames = part.bones;
            r->rootBoneName = part.rootBone;
            r->SetSharedMaterials(std::move(materials));
        } else {
            auto* r = object.AddComponent<MeshDrawer>();
            r->mesh = part.mesh;
            r->SetSharedMaterials(std::move(materials));
        }
        // Moves the part away, so it has to come after the drawers have taken their mesh and bone
        // names from it.
        object.AddComponent<AssetMesh>(std::move(part));
    }
    if (node.animations) {
        auto* set = object.AddComponent<AssetAnimations>();
        set->defaultClip = node.animations->defaultClip;
        set->playAutomatically = node.animations->playAutomatically;
        for (auto& name : node.animations->clipNames) {
            if (auto clip = ResolveAsset<AnimationClipData>(ctx.resolve, name))
                set->AddClip(clip);
            else
                Log::Warning("Template " + ctx.templateName + ": animation clip \"" + name + "\" not found");
        }
        // Each build gets its own copy of an inline clip, so a change to a built clip does not
        // reach the template's data.
        for (auto& clip : node.animations->inlineClips)
            set->AddClip(std::make_shared<AnimationClipData>(clip));
        // The player of these clips, its default clip played when a copy is enabled.
        auto* player = object.AddComponent<Animation>();
        // Taken from the set rather than the node, so the player gets the resolved and the inline
        // clips but none that was not found.
        for (auto& clip : set->clips)
            player->AddClip(clip);
        // Looked up after both loops, because the default may be of either kind.
        player->clip = set->GetClip(set->defaultClip);
        player->playAutomatically = set->playAutomatically;
    }
    for (auto& c : node.components) {
        // Without a registry no type is found, so each component is warned about and skipped, and
        // the rest of the node is still built.
        const TemplateComponentFactory* factory = ctx.components ? ctx.components->Find(c.type) : nullptr;
        if (!factory) {
            Log::Warning("Template " + ctx.templateName + ": no component type \"" + c.type +
                         "\" is registered");
            continue;
        }
        Status made = (*factory)(object, c.properties, ctx.resolve);
        if (!made)
            Log::Warning("Template " + ctx.templateName + ": component " + c.type + " on " + object.Name() +
                         " left out: " + made.error());
    }
    // Children come after the node's own components, so a component factory runs before the
    // objects below its node exist. Work that needs the whole tree belongs in the build finishers.
    for (auto& child : node.children) {
        SceneObject* made = ctx.scenes.CreateObject(child.name, &object);
        Apply(ctx, child, *made);
    }
    // Done last, so that the components and children are added before the object is switched off.
    if (!node.active) object.SetActive(false);
}

}  // namespace

// All or nothing: the partly filled template is dropped when a node fails. The root is read with
// an empty path and may be unnamed.
Result<AssetTemplate> AssetTemplate::FromJson(const Json& j) {
    AssetTemplate t;
    if (Status s = ReadNode(j, "", true, 0, t.root); !s) return Result<AssetTemplate>::Failure(s.error());
    return t;
}

// The prefix tells text that cannot be parsed from valid JSON that does not describe a template;
// the latter fails with a path from FromJson.
Result<AssetTemplate> AssetTemplate::FromJsonText(std::string_view text) {
    Result<Json> parsed = ParseJson(text);
    if (!parsed) return Result<AssetTemplate>::Failure("not JSON: " + parsed.error());
    return FromJson(*parsed);
}

// Lists what Build will ask the resolver for on behalf of materials and named clips, once each, in
// the order first met. Two materials using skin give one texture entry, but a clip also called
// skin is kept, as the kind counts too. Inline clips need no resolving, and assets named inside
// component properties are not listed.
std::vector<AssetReference> AssetTemplate::References() const {
    std::vector<AssetReference> refs;
    auto add = [&](AssetKind kind, const std::string& name) {
        AssetReference r{kind, name};
        for (auto& e : refs)
            if (e == r) return;
        refs.push_back(std::move(r));
    };
    ForEachNode(root, [&](const TemplateNode& n) {
        if (n.mesh)
            for (auto& m : n.mesh->materials)
                if (!m.mainTexture.empty()) add(AssetKind::Texture, m.mainTexture);
        if (n.animations)
            for (auto& c : n.animations->clipNames)
                add(AssetKind::AnimationClip, c);
    });
    return refs;
}

// Takes two passes, since a mesh may use a bone whose node comes later in the tree. Any node's
// name counts, the root's included, whether or not it is marked as a bone. An empty root bone
// means none was given and is not reported.
std::vector<std::string> AssetTemplate::MissingBones() const {
    std::set<std::string> names;
    ForEachNode(root, [&](const TemplateNode& n) { names.insert(n.name); });
    std::vector<std::string> missing;
    auto check = [&](const std::string& bone) {
        if (bone.empty() || names.count(bone)) return;
        for (auto& m : missing)
            if (m == bone) return;
        missing.push_back(bone);
    };
    ForEachNode(root, [&](const TemplateNode& n) {
        if (!n.mesh) return;
        check(n.mesh->rootBone);
        for (auto& b : n.mesh->bones)
            check(b);
    });
    return missing;
}

// The object is created under the name passed in; the name in the root node is not used for it.
std::shared_ptr<SceneObject> AssetTemplate::Build(SceneManager& scenes, const std::string& name,
                                                  const AssetResolver& resolve) const {
    auto object = scenes.CreateTemplate(name);
    BuildContext ctx{scenes, name, resolve, scenes.GetEngine().Find<TemplateComponents>()};
    Apply(ctx, root, *object);
    // Bones are bound once the whole tree exists; copies remap them to their own tree.
    for (auto* r : object->GetComponentsInChildren<SkinnedMeshDrawer>(true))
        r->BindBones(object->GetTransform());
    // Finishers come last, so they see the complete tree with its bones already bound.
    if (ctx.components) ctx.components->RunBuildFinishers(*object);
    return object;
}

}  // namespace platform
