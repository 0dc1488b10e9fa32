#pragma once
// Scenes built by code: a build list of names and builder functions, loaded singly or additively,
// at once or as asynchronous operations with held activation; objects can be kept across loads.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/PendingOperation.h"
#include "platform/engine/SceneObject.h"

namespace platform {

class Engine;
class SceneManager;

enum class LoadSceneMode { Single, Additive };

class Scene {
public:
    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    int Id() const { return id_; }
    bool IsLoaded() const { return loaded_; }
    const std::vector<std::shared_ptr<SceneObject>>& RootObjects() const { return roots_; }

private:
    friend class SceneManager;
    friend class SceneObject;
    std::string name_;
    int buildIndex_ = -1;
    int id_ = 0;
    bool loaded_ = false;
    std::vector<std::shared_ptr<SceneObject>> roots_;
};

// A scene kept by value; resolves to nothing once that scene is unloaded.
class SceneRef {
public:
    SceneRef() = default;
    explicit SceneRef(int id) : id_(id) {}
    int Id() const { return id_; }
    bool operator==(const SceneRef&) const = default;

private:
    int id_ = 0;
};

class SceneLoadOperation : public PendingOperation {
public:
    bool IsDone() const override { return done_; }
    // 0.9 while the scene waits for its activation, 1 when done.
    float Progress() const override { return progress_; }
    bool AllowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
    SceneRef GetScene() const { return scene_; }
    const std::string& SceneName() const { return name_; }

private:
    friend class SceneManager;
    std::string name_;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    bool unload_ = false;
    bool allowActivation_ = true;
    bool done_ = false;
    float progress_ = 0;
    SceneRef scene_;
};
using SceneLoadOperationPtr = std::shared_ptr<SceneLoadOperation>;

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    Engine& GetEngine() const { return engine_; }

    // The build list: a name gets the next index.
    int RegisterScene(const std::string& name, SceneBuilder builder);
    int BuildIndexOf(const std::string& name) const;
    std::string NameOfBuildIndex(int index) const;
    int SceneCountInBuildSettings() const { return static_cast<int>(buildList_.size()); }

    // Loads at the end of the current frame; Single replaces every scene but the kept objects.
    // False (with a log line) when the scene is not in the build list.
    bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    SceneLoadOperationPtr LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    SceneLoadOperationPtr LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    SceneLoadOperationPtr UnloadSceneAsync(SceneRef scene);
    SceneLoadOperationPtr UnloadSceneAsync(const std::string& name);

    Scene* GetActiveScene() const;
    std::string ActiveSceneName() const;
    bool SetActiveScene(SceneRef scene);
    Scene* Resolve(SceneRef ref) const;
    Scene* GetSceneByName(const std::string& name) const;
    SceneRef RefOf(const Scene& scene) const { return SceneRef(scene.Id()); }
    int SceneCount() const;
    Scene* GetSceneAt(int index) const;
    // The scene that kept objects live in.
    Scene& KeptScene() { return *kept_; }

    // A new root object in the active scene (or under parent).
    SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr);
    // A template: outside every scene, never woken or updated, only copied.
    std::shared_ptr<SceneObject> CreateTemplate(const std::string& name);
    // A deep copy named original + "(Clone)"; inactive when the original is.
    SceneObject* CloneObject(const SceneObject& original, SceneObject* parent = nullptr,
                             bool worldPositionStays = false);
    SceneObject* CloneObject(const SceneObject& original, Vector3 position, Quaternion rotation,
                             SceneObject* parent = nullptr);
    // A copy placed under parent at local position zero, no rotation and scale one, on the parent's layer.
    SceneObject* CloneObjectAsChild(SceneObject& parent, const SceneObject& original);
    // Destroyed at the end of this frame, or after `delay` seconds of game time.
    void Destroy(SceneObject* object, float delay = 0);
    void Destroy(Component* component, float delay = 0);
    void KeepAcrossScenes(SceneObject* object);

    // Objects in loaded scenes (kept ones included).
    SceneObject* Find(std::string_view nameOrPath) const;
    template <typename T>
    T* FindAnyOfType(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> FindAllOfType(bool includeInactive = false) const;
    void ForEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive = true) const;

    // Sends WhenAppQuits to every component.
    void SendApplicationQuit();

    // Grows whenever the tree changes (objects made, destroyed, moved or reordered; components added or
    // removed), so that lookups along the tree can be kept until it moves.
    uint64_t StructureRevision() const { return structureRevision_; }
    // Grows with every change that shows: the tree's, an object activated or deactivated or renamed, a
    // component enabled or disabled, and every NoteChange (widgets call it). Describers of the screen
    // redo their work only when it moved.
    uint64_t Revision() const { return revision_; }
    void NoteChange() { ++revision_; }

    // While a batch is open, components added to active objects wake when it closes (a scene build,
    // a copy), so that they can find each other in WhenWoken.
    class WakeBatch {
    public:
        explicit WakeBatch(SceneManager& m) : m_(m) { ++m_.wakeBatchDepth_; }
        ~WakeBatch();

    private:
        SceneManager& m_;
    };

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    struct BuildEntry {
        std::string name;
        SceneBuilder builder;
    };
    struct DelayedDestroy {
        std::weak_ptr<SceneObject> object;
        std::weak_ptr<Component> component;
        double at;
    };

    // Lifecycle plumbing used by SceneObject and Component.
    void RegisterComponent(Component& c);
    void WakeIfActive(Component& c);
    void OnHierarchyActiveChanged(SceneObject& root, bool nowActive);
    void ApplyEnable(Component& c);
    void ApplyDisable(Component& c);
    void RunStarts();
    void RunUpdates(bool late);
    void ApplyDestroys();
    void DestroyNow(SceneObject& object);
    void DestroyComponentNow(Component& c);
    void AdvanceLoads();
    bool ActivateLoad(SceneLoadOperation& op);
    void UnloadScene(Scene& scene);
    Scene& NewScene(const std::string& name, int buildIndex);
    void AddRoot(Scene& scene, std::shared_ptr<SceneObject> object);
    std::shared_ptr<SceneObject> TakeRoot(SceneObject& object);
    std::shared_ptr<SceneObject> CloneTree(const SceneObject& original, CloneMap& map,
                                           std::vector<SceneObject*>& made);
    void CollectObjects(SceneObject& o, bool includeInactive, const std::function<void(SceneObject&)>& fn) const;

    Engine& engine_;
    std::vector<BuildEntry> buildList_;
    std::vector<std::unique_ptr<Scene>> scenes_;  // loaded scenes in load order; kept_ is not listed
    std::unique_ptr<Scene> kept_;
    std::unique_ptr<Scene> detached_;  // templates
    int activeSceneId_ = 0;
    int nextSceneId_ = 1;
    std::vector<std::weak_ptr<Component>> components_;
    // What each per-frame pass visits, in the order components were made: components not yet started,
    // and the started ones with an Update or AfterUpdate of their own (each is dropped once it shows it
    // has none).
    struct PassEntry {
        uint64_t serial;
        std::weak_ptr<Component> component;
    };
    std::vector<std::weak_ptr<Component>> startPending_;
    std::vector<PassEntry> updaters_;
    std::vector<PassEntry> lateUpdaters_;
    uint64_t nextSerial_ = 0;
    bool componentsDestroyed_ = false;
    void JoinUpdatePasses(Component& c);
    std::vector<Component*> pendingWake_;
    std::vector<std::weak_ptr<SceneObject>> destroyQueue_;
    std::vector<std::weak_ptr<Component>> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<SceneLoadOperationPtr> loads_;
    int wakeBatchDepth_ = 0;
    std::vector<int> hookIds_;
    uint64_t structureRevision_ = 1;
    uint64_t revision_ = 1;
    void NoteStructureChange() {
        ++structureRevision_;
        ++revision_;
    }
};

// The current engine's scene manager.
SceneManager& Scenes();
// A new root object in the current engine's active scene.
SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr);

}  // namespace platform

#include "platform/engine/SceneManager.inl"
