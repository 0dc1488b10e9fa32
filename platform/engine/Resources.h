#pragma once
// The application's built-in resources by path ("SFX/se_click", "[UI] Tips"): audio clips, text assets,
// materials, textures and object templates, registered in code by the game in one place. A path that was never
// registered for the asked kind gives none.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/engine/AudioClip.h"
#include "platform/engine/Material.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture.h"

namespace platform {

class Engine;
class SceneManager;
class SceneObject;

// Makes a template (SceneManager::CreateTemplate) on its first load.
using TemplateBuilder = std::function<std::shared_ptr<SceneObject>(SceneManager&)>;

class Resources {
public:
    explicit Resources(Engine& engine) : engine_(engine) {}
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // The engine's resources, made on first use.
    static Resources& Of(Engine& engine);
    static Resources& Current();

    // Registering a path again replaces what it held for that kind.
    void Register(const std::string& path, AudioClipPtr clip);
    void Register(const std::string& path, TextAssetPtr text);
    void Register(const std::string& path, MaterialPtr material);
    void Register(const std::string& path, TexturePtr texture);
    // A finished template, or a builder run on the first LoadTemplate of the path.
    void RegisterTemplate(const std::string& path, std::shared_ptr<SceneObject> objectTemplate);
    void RegisterTemplate(const std::string& path, TemplateBuilder builder);

    // Null when the path holds no resource of that kind. Load<SceneObject> is LoadTemplate.
    template <typename T>
    std::shared_ptr<T> Load(const std::string& path) {
        if constexpr (std::is_same_v<T, AudioClip>) {
            return Find(clips_, path);
        } else if constexpr (std::is_same_v<T, TextAsset>) {
            return Find(texts_, path);
        } else if constexpr (std::is_same_v<T, Material>) {
            return Find(materials_, path);
        } else if constexpr (std::is_same_v<T, PixelTexture>) {
            return Find(textures_, path);
        } else if constexpr (std::is_same_v<T, SceneObject>) {
            return LoadTemplate(path);
        } else {
            static_assert(sizeof(T) == 0,
                          "built-in resources are audio clips, text assets, materials, textures or templates");
        }
    }
    // The template itself, to copy with SceneManager::CloneObject; null when there is none.
    std::shared_ptr<SceneObject> LoadTemplate(const std::string& path);

private:
    template <typename V>
    static V Find(const std::map<std::string, V>& map, const std::string& path) {
        auto it = map.find(path);
        return it == map.end() ? nullptr : it->second;
    }

    struct TemplateEntry {
        std::shared_ptr<SceneObject> made;
        TemplateBuilder builder;
    };

    Engine& engine_;
    std::map<std::string, AudioClipPtr> clips_;
    std::map<std::string, TextAssetPtr> texts_;
    std::map<std::string, MaterialPtr> materials_;
    std::map<std::string, TexturePtr> textures_;
    std::map<std::string, TemplateEntry> templates_;
};

}  // namespace platform
