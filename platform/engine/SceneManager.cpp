/*
 * Owns the scenes and their object trees and drives component life cycles from frame hooks. A
 * component is registered, woken and enabled once its object is active, started in the start
 * phase, and only then joins the update passes. Loads, unloads and destroys are queued and carried
 * out in their own phases, so running callbacks do not lose objects under them. Wake batches hold
 * back wake callbacks until a clone or a new scene is complete. Scenes, parents and objects hold
 * the owning pointers; the start and update lists hold weak ones and are swept after use.
 */
#include "platform/engine/SceneManager.h"

#include <algorithm>
#include <deque>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace platform {

namespace {

// A list lent out for the length of one activation walk or wake batch and kept for the next, so that
// switching pooled objects on and off allocates nothing once the lists have grown. Walks nest (an enable
// may switch another object on), so each nesting level has a list of its own; a deque keeps the lists
// of outer levels where they are while inner levels add theirs.
template <typename T>
class Scratch {
public:
    Scratch() : list_(Take()) {}
    ~Scratch() {
        // Cleared while the list still counts as used: releasing the last pointer to an object may
        // run code that takes another Scratch, which must then get a different list. Clearing
        // keeps the capacity for the next user.
        list_.clear();
        --Lists().used;
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::vector<T>* operator->() { return &list_; }
    std::vector<T>& operator*() { return list_; }

private:
    // The first `used` lists are lent out. This works as a stack, so a Scratch must be a local
    // that ends in reverse order of creation.
    struct Pool {
        std::deque<std::vector<T>> lists;
        size_t used = 0;
    };
    static Pool& Lists() {
        // One pool for each thread and element type, so no locking is needed.
        thread_local Pool pool;
        return pool;
    }
    static std::vector<T>& Take() {
        Pool& pool = Lists();
        // Adds a list only when nesting goes deeper than before. With two lists both in use, a
        // third level adds one; the next walk that deep finds it waiting.
        if (pool.used == pool.lists.size()) pool.lists.emplace_back();
        return pool.lists[pool.used++];
    }
    std::vector<T>& list_;
};

}  // namespace

// Sets up the two special scenes and the frame hooks. Neither scene goes into scenes_, so
// counting, lookup by name and single-mode loads pass over them.
SceneManager::SceneManager(Engine& engine) : engine_(engine) {
    kept_ = std::make_unique<Scene>();
    kept_->name_ = "KeepAcrossScenes";
    kept_->id_ = nextSceneId_++;
    kept_->loaded_ = true;
    // Home of the templates: AddRoot marks a root placed here as a template.
    detached_ = std::make_unique<Scene>();
    detached_->name_ = "";
    detached_->id_ = nextSceneId_++;
    hookIds_.push_back(engine_.AddFrameHook(FramePhase::Start, [this] { RunStarts(); }));
    hookIds_.push_back(engine_.AddFrameHook(FramePhase::Update, [this] { RunUpdates(false); }));
    hookIds_.push_back(engine_.AddFrameHook(FramePhase::AfterUpdate, [this] { RunUpdates(true); }));
    hookIds_.push_back(engine_.AddFrameHook(FramePhase::Destroy, [this] { ApplyDestroys(); }));
    hookIds_.push_back(engine_.AddFrameHook(FramePhase::SceneLoad, [this] { AdvanceLoads(); }));
}

SceneManager::~SceneManager() {
    // The hooks capture `this`, so they are removed before anything else is taken down.
    for (int id : hookIds_)
        engine_.RemoveFrameHook(id);
    // Teardown runs no hooks: components may refer to single instances already gone.
    auto drop = [](Scene& s) {
        for (auto& r : s.roots_)
            r->destroyed_ = true;
        s.roots_.clear();
    };
    for (auto& s : scenes_)
        drop(*s);
    drop(*kept_);
    drop(*detached_);
}

// ---- build list and loading ----

int SceneManager::RegisterScene(const std::string& name, SceneBuilder builder) {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].name == name) {
            // Registering a name again swaps the builder but keeps the position, so build indices
            // already handed out stay valid.
            buildList_[i].builder = std::move(builder);
            return static_cast<int>(i);
        }
    buildList_.push_back({name, std::move(builder)});
    return static_cast<int>(buildList_.size() - 1);
}

int SceneManager::BuildIndexOf(const std::string& name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].name == name) return static_cast<int>(i);
    return -1;
}

// An index out of range gives an empty name, which LoadSceneAsync by index treats as not found.
std::string SceneManager::NameOfBuildIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(buildList_.size())) return "";
    return buildList_[static_cast<size_t>(index)].name;
}

// Only queues the load and returns its handle; AdvanceLoads does the work in the scene load phase.
// An unknown name gives null and queues nothing.
SceneLoadOperationPtr SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    if (BuildIndexOf(name) < 0) {
        Log::Error("Scene '" + name +
                   "' couldn't be loaded because it has not been added to the build settings");
        return nullptr;
    }
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = name;
    op->mode_ = mode;
    loads_.push_back(op);
    return op;
}

SceneLoadOperationPtr SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    std::string name = NameOfBuildIndex(buildIndex);
    if (name.empty()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it has not been added to the build settings");
        return nullptr;
    }
    return LoadSceneAsync(name, mode);
}

// True means that the load was queued. The scene does not exist until the load phase has run.
bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    return LoadSceneAsync(name, mode) != nullptr;
}

bool SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    return LoadSceneAsync(buildIndex, mode) != nullptr;
}

SceneLoadOperationPtr SceneManager::UnloadSceneAsync(SceneRef ref) {
    Scene* scene = Resolve(ref);
    // The kept and detached scenes cannot be unloaded, and neither can a scene that is already
    // gone.
    if (!scene || scene == kept_.get() || scene == detached_.get()) return nullptr;
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = scene->name_;
    op->unload_ = true;
    // Keeps the reference and not the pointer, because the scene may be freed before the queue is
    // worked through.
    op->scene_ = ref;
    loads_.push_back(op);
    return op;
}

SceneLoadOperationPtr SceneManager::UnloadSceneAsync(const std::string& name) {
    Scene* s = GetSceneByName(name);
    return s ? UnloadSceneAsync(RefOf(*s)) : nullptr;
}

void SceneManager::AdvanceLoads() {
    // Loads queued while these run wait for the next frame.
    auto pending = loads_;
    for (auto& op : pending) {
        if (op->done_) continue;
        if (op->unload_) {
            // Resolved again here: an earlier single-mode load in the same pass may already have
            // removed the scene, and the operation then simply completes.
            if (Scene* s = Resolve(op->scene_)) UnloadScene(*s);
            op->progress_ = 1;
            op->done_ = true;
            continue;
        }
        // A load that may not activate yet waits at 0.9 and stays in loads_, so it is tried again
        // next frame.
        op->progress_ = 0.9f;
        if (op->allowActivation_) ActivateLoad(*op);
    }
    // Loads queued by callbacks during the loop were appended to loads_ itself, so they survive
    // this sweep.
    std::erase_if(loads_, [](const SceneLoadOperationPtr& op) { return op->done_; });
}

// Carries out one load: in single mode it first destroys the old scenes, then it makes the new
// scene and runs its builder. Objects in the kept scene are untouched.
bool SceneManager::ActivateLoad(SceneLoadOperation& op) {
    int index = BuildIndexOf(op.name_);
    if (op.mode_ == LoadSceneMode::Single) {
        // The list is emptied before the old objects are destroyed, so their callbacks no longer
        // find the old scenes. The scenes themselves are freed when `old` goes out of scope.
        auto old = std::move(scenes_);
        scenes_.clear();
        activeSceneId_ = 0;
        for (auto& s : old) {
            for (auto& root : std::vector(s->roots_))
                DestroyNow(*root);
            s->loaded_ = false;
        }
    }
    Scene& scene = NewScene(op.name_, index);
    // An additive load leaves the active scene alone unless there is none.
    if (op.mode_ == LoadSceneMode::Single || activeSceneId_ == 0) activeSceneId_ = scene.id_;
    op.scene_ = SceneRef(scene.id_);
    {
        // Holds back wakes until the builder has finished, so WhenWoken sees the complete scene.
        // The batch ends at the closing brace, after the active scene is restored and before the
        // operation is marked done.
        WakeBatch batch(*this);
        int previousActive = activeSceneId_;
        activeSceneId_ = scene.id_;  // what the builder makes belongs to the new scene
        if (auto& builder = buildList_[static_cast<size_t>(index)].builder) builder(scene);
        // After an additive load the earlier scene becomes active again, if it still exists. After
        // a single load previousActive is already the new scene.
        if (Resolve(SceneRef(previousActive))) activeSceneId_ = previousActive;
    }
    op.progress_ = 1;
    op.done_ = true;
    return true;
}

Scene& SceneManager::NewScene(const std::string& name, int buildIndex) {
    auto s = std::make_unique<Scene>();
    s->name_ = name;
    s->buildIndex_ = buildIndex;
    s->id_ = nextSceneId_++;
    s->loaded_ = true;
    scenes_.push_back(std::move(s));
    // The scenes are held by pointer, so this reference stays valid when scenes_ grows.
    return *scenes_.back();
}

void SceneManager::UnloadScene(Scene& scene) {
    // Walks a copy, because DestroyNow takes each root out of roots_.
    for (auto& root : std::vector(scene.roots_))
        DestroyNow(*root);
    scene.loaded_ = false;
    // Saved before the erase below frees the scene.
    int id = scene.id_;
    std::erase_if(scenes_, [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
    // The first remaining scene takes over as active; 0 stands for none.
    if (activeSceneId_ == id) activeSceneId_ = scenes_.empty() ? 0 : scenes_.front()->id_;
}

Scene* SceneManager::GetActiveScene() const {
    return Resolve(SceneRef(activeSceneId_));
}

std::string SceneManager::ActiveSceneName() const {
    Scene* s = GetActiveScene();
    return s ? s->name_ : "";
}

bool SceneManager::SetActiveScene(SceneRef ref) {
    Scene* s = Resolve(ref);
    if (!s || s == kept_.get() || s == detached_.get() || !s->loaded_) return false;
    activeSceneId_ = s->id_;
    return true;
}

// Turns an id into a live scene. Ids come from a rising counter, so a reference to an unloaded
// scene gives null and not some later scene.
Scene* SceneManager::Resolve(SceneRef ref) const {
    if (ref.Id() == 0) return nullptr;
    for (auto& s : scenes_)
        if (s->id_ == ref.Id()) return s.get();
    if (kept_->id_ == ref.Id()) return kept_.get();
    if (detached_->id_ == ref.Id()) return detached_.get();
    return nullptr;
}

// With two loaded scenes of the same name, the one loaded first is returned. The kept and detached
// scenes are not searched.
Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

int SceneManager::SceneCount() const {
    return static_cast<int>(scenes_.size());
}

Scene* SceneManager::GetSceneAt(int index) const {
    if (index < 0 || index >= SceneCount()) return nullptr;
    return scenes_[static_cast<size_t>(index)].get();
}

// ---- objects ----

void SceneManager::AddRoot(Scene& scene, std::shared_ptr<SceneObject> object) {
    NoteStructureChange();
    object->parent_ = nullptr;
    // The parent has just been cleared, so a world pose worked out under the old parent no longer
    // holds.
    object->transform_.MarkWorldDirty();
    object->sceneId_ = scene.id_;
    object->isTemplate_ = (&scene == detached_.get());
    scene.roots_.push_back(std::move(object));
}

// Takes an object out of wherever it hangs, be it a parent's children or a scene's roots. The
// returned pointer matters: the list it was removed from may have held the only owning one.
std::shared_ptr<SceneObject> SceneManager::TakeRoot(SceneObject& object) {
    NoteStructureChange();
    std::shared_ptr<SceneObject> self = object.shared_from_this();
    if (object.parent_) {
        std::erase_if(object.parent_->children_, [&](auto& c) { return c.get() == &object; });
        object.parent_ = nullptr;
        object.transform_.MarkWorldDirty();
        return self;
    }
    for (Scene* s : {kept_.get(), detached_.get()})
        std::erase_if(s->roots_, [&](auto& c) { return c.get() == &object; });
    for (auto& s : scenes_)
        std::erase_if(s->roots_, [&](auto& c) { return c.get() == &object; });
    return self;
}

// Makes an empty object under the parent, or as a root of the active scene when there is no
// parent. A child takes over the parent's template flag, so anything built under a template
// belongs to it.
SceneObject* SceneManager::CreateObject(const std::string& name, SceneObject* parent) {
    auto object = std::make_shared<SceneObject>(name, *this);
    // Taken now, because moving `object` into a list below empties it.
    SceneObject* raw = object.get();
    NoteStructureChange();
    if (parent) {
        object->parent_ = parent;
        object->isTemplate_ = parent->isTemplate_;
        parent->children_.push_back(std::move(object));
    } else {
        Scene* scene = GetActiveScene();
        if (!scene) {
            // Objects made before any scene load live in an unnamed scene of their own.
            scene = &NewScene("", -1);
            activeSceneId_ = scene->id_;
        }
        AddRoot(*scene, std::move(object));
    }
    return raw;
}

std::shared_ptr<SceneObject> SceneManager::CreateTemplate(const std::string& name) {
    auto object = std::make_shared<SceneObject>(name, *this);
    AddRoot(*detached_, object);
    return object;
}

// Copies the tree of objects with their names, flags and local poses, but no components. Each pair
// of original and copy goes into the map, which CloneObject needs later to attach components and
// remap references.
std::shared_ptr<SceneObject> SceneManager::CloneTree(const SceneObject& original, CloneMap& map,
                                                     std::vector<SceneObject*>& made) {
    auto copy = std::make_shared<SceneObject>(original.name_, *this);
    copy->layer_ = original.layer_;
    copy->tag_ = original.tag_;
    copy->activeSelf_ = original.activeSelf_;
    copy->isStatic_ = original.isStatic_;
    copy->transform_.SetLocalPosition(original.transform_.LocalPosition());
    copy->transform_.SetLocalRotation(original.transform_.LocalRotation());
    copy->transform_.SetLocalScale(original.transform_.LocalScale());
    map.Add(const_cast<SceneObject*>(&original), copy.get());
    made.push_back(copy.get());
    for (auto& child : original.children_) {
        // Destroyed children are left out here and in CloneObject's collect step alike. The two
        // filters must agree, or collect would ask the map for an object that has no copy.
        if (child->destroyed_) continue;
        auto c = CloneTree(*child, map, made);
        c->parent_ = copy.get();
        copy->children_.push_back(std::move(c));
    }
    return copy;
}

// Clones in stages: objects first, then their place in the scene, then components, then references
// between them. The wake batch spans all stages, so no copied component wakes before the clone is
// complete.
SceneObject* SceneManager::CloneObject(const SceneObject& original, SceneObject* parent,
                                       bool worldPositionStays) {
    WakeBatch batch(*this);
    CloneMap map;
    std::vector<SceneObject*> made;
    auto root = CloneTree(original, map, made);
    root->name_ = original.name_ + "(Clone)";
    SceneObject* raw = root.get();
    if (parent) {
        root->parent_ = parent;
        parent->children_.push_back(root);
        // Takes effect after attaching, so that the local pose is worked out against the new
        // parent. For an original at local x 1 under a parent at x 10, cloned under one at x 5
        // without rotation or scale, the copy ends at world x 11; without the flag it keeps local
        // x 1 and ends at world x 6.
        if (worldPositionStays) {
            Vector3 p = original.transform_.Position();
            Quaternion q = original.transform_.Rotation();
            raw->transform_.SetPosition(p);
            raw->transform_.SetRotation(q);
        }
    } else {
        Scene* scene = GetActiveScene();
        if (!scene) {
            scene = &NewScene("", -1);
            activeSceneId_ = scene->id_;
        }
        AddRoot(*scene, root);
        // A root has no parent, so its local pose is its world pose; the original may have been a
        // child whose local pose means something else.
        raw->transform_.SetLocalPosition(original.transform_.Position());
        raw->transform_.SetLocalRotation(original.transform_.Rotation());
    }
    // Components are copied after the whole tree exists, so that references can be remapped.
    std::vector<std::pair<SceneObject*, const SceneObject*>> pairs;
    std::function<void(const SceneObject&)> collect = [&](const SceneObject& o) {
        pairs.push_back({map.Map(const_cast<SceneObject*>(&o)), &o});
        for (auto& c : o.children_)
            if (!c->destroyed_) collect(*c);
    };
    collect(original);
    for (auto& [copy, from] : pairs) {
        // components_ and copiers_ run in parallel: entry i of one belongs to entry i of the
        // other.
        for (size_t i = 0; i < from->components_.size(); ++i) {
            const auto& comp = from->components_[i];
            if (comp->IsDestroyed()) continue;
            const auto& copier = from->copiers_[i];
            if (!copier.copy) {
                Log::Warning("Component of '" + from->name_ + "' cannot be copied; the copy goes without it");
                continue;
            }
            // The copier goes along with the new component, so the clone can itself be cloned.
            copy->AttachComponent(copier.copy(*comp), comp->type_, copier);
        }
    }
    // A second pass, because a component may refer to one on an object further down the tree. By
    // now each copy exists and the map can translate such references.
    for (auto& [copy, from] : pairs)
        for (size_t i = 0; i < copy->components_.size(); ++i)
            if (auto afterCopy = copy->copiers_[i].afterCopy) afterCopy(*copy->components_[i], map);
    return raw;
}

SceneObject* SceneManager::CloneObject(const SceneObject& original, Vector3 position, Quaternion rotation,
                                       SceneObject* parent) {
    // Passes false because the world pose is overwritten just below anyway.
    SceneObject* copy = CloneObject(original, parent, false);
    copy->transform_.SetPosition(position);
    copy->transform_.SetRotation(rotation);
    return copy;
}

// Places the copy exactly on the parent: the original's local pose and scale are dropped, and the
// whole copy takes the parent's layer.
SceneObject* SceneManager::CloneObjectAsChild(SceneObject& parent, const SceneObject& original) {
    SceneObject* copy = CloneObject(original, &parent, false);
    copy->transform_.SetLocalPosition(Vector3::Zero());
    copy->transform_.SetLocalRotation(Quaternion::Identity());
    copy->transform_.SetLocalScale(Vector3::One());
    copy->SetLayerRecursively(parent.layer_);
    return copy;
}

// Queues the object for the destroy phase; until then it stays usable. A delay counts in game
// time, so 2 seconds asked for at time 10 fall due at 12.
void SceneManager::Destroy(SceneObject* object, float delay) {
    if (!object || object->destroyed_) return;
    if (delay > 0) {
        delayedDestroys_.push_back({object->weak_from_this(), {}, engine_.GetTime().GameTime() + delay});
        return;
    }
    // An object asked for twice is queued once.
    if (object->destroyQueued_) return;
    object->destroyQueued_ = true;
    destroyQueue_.push_back(object->weak_from_this());
}

void SceneManager::Destroy(Component* component, float delay) {
    if (!component || component->destroyed_) return;
    if (delay > 0) {
        delayedDestroys_.push_back({{}, component->weak_from_this(), engine_.GetTime().GameTime() + delay});
        return;
    }
    // Components may be queued twice; DestroyComponentNow returns at once for one already
    // destroyed.
    componentDestroyQueue_.push_back(component->weak_from_this());
}

void SceneManager::KeepAcrossScenes(SceneObject* object) {
    if (!object || object->isTemplate_) return;
    // Works on the root, so keeping a child keeps its whole tree. Templates are refused above, as
    // they belong to no loaded scene.
    SceneObject* root = &object->transform_.Root().Object();
    if (root->sceneId_ == kept_->id_) return;
    // This pointer keeps the tree alive while it is in neither scene.
    auto self = TakeRoot(*root);
    AddRoot(*kept_, self);
}

// Visits an object before its children, depth first. Without includeInactive, an inactive object
// ends its whole branch.
void SceneManager::CollectObjects(SceneObject& o, bool includeInactive,
                                  const std::function<void(SceneObject&)>& fn) const {
    if (o.destroyed_) return;
    if (!includeInactive && !o.ActiveInHierarchy()) return;
    fn(o);
    // By index over the children there were: `fn` may add or move objects, and each is held while it is
    // walked, so the walk stays safe and ends (a child moved meanwhile may be seen twice or not at all).
    size_t count = o.children_.size();
    for (size_t i = 0; i < count && i < o.children_.size(); ++i) {
        std::shared_ptr<SceneObject> child = o.children_[i];
        CollectObjects(*child, includeInactive, fn);
    }
}

// Visits the loaded scenes in order and the kept scene last. The detached scene is left out, which
// is why searches do not see templates.
void SceneManager::ForEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive) const {
    auto walk = [&](const Scene& s) {
        size_t count = s.roots_.size();
        for (size_t i = 0; i < count && i < s.roots_.size(); ++i) {
            std::shared_ptr<SceneObject> root = s.roots_[i];
            CollectObjects(*root, includeInactive, fn);
        }
    };
    // Scenes load and unload only at the end of a frame, so the list of scenes holds still meanwhile.
    for (size_t i = 0; i < scenes_.size(); ++i) walk(*scenes_[i]);
    walk(*kept_);
}

// Finds the first active object by name or by path. The first part of a path may match at any
// depth; the rest is looked up below that match. If several objects share the first name, the
// search goes on until one of them has the rest.
SceneObject* SceneManager::Find(std::string_view nameOrPath) const {
    struct Search {
        std::string_view first, rest;
        SceneObject* found = nullptr;
    } search;
    // For "UI Root/Label" this gives "UI Root" and leaves "Label" as the rest. Without a slash,
    // find returns npos, substr takes the whole text and the rest is empty.
    search.first = nameOrPath.substr(0, nameOrPath.find('/'));
    search.rest = search.first.size() < nameOrPath.size() ? nameOrPath.substr(search.first.size() + 1)
                                                          : std::string_view{};
    // One reference captured: the walk's function holds it without an allocation.
    ForEachObject(
        [&search](SceneObject& o) {
            // The walk cannot be stopped early, so after a hit the remaining calls return here and
            // the first match stands.
            if (search.found || o.name_ != search.first || !o.ActiveInHierarchy()) return;
            if (search.rest.empty()) {
                search.found = &o;
            } else if (Transform* t = o.transform_.Find(search.rest); t && t->Object().ActiveInHierarchy()) {
                search.found = &t->Object();
            }
        },
        false);
    return search.found;
}

// ---- lifecycle ----

SceneManager::WakeBatch::~WakeBatch() {
    // Only the outermost batch wakes anything. When a scene builder clones an object, the clone's
    // batch ends at depth 1 and returns; the wakes wait for the batch in ActivateLoad.
    if (--m_.wakeBatchDepth_ > 0) return;
    if (m_.pendingWake_.empty()) return;
    // Owning pointers, because a callback may destroy components that come later in the list.
    Scratch<std::shared_ptr<Component>> keep;
    for (Component* c : m_.pendingWake_)
        keep->push_back(c->shared_from_this());
    // Emptied before waking, so that a batch opened by one of the callbacks starts with a clean
    // list.
    m_.pendingWake_.clear();
    for (auto& c : *keep)
        m_.WakeIfActive(*c);
}

// The serial number records the order of creation, which JoinUpdatePasses uses to place the
// component.
void SceneManager::RegisterComponent(Component& c) {
    NoteStructureChange();
    c.serial_ = ++nextSerial_;
    components_.push_back(c.weak_from_this());
    startPending_.push_back(components_.back());
}

void SceneManager::JoinUpdatePasses(Component& c) {
    auto join = [&](std::vector<PassEntry>& list) {
        // Keeps the list sorted by serial, so a component that starts late still updates in
        // creation order. With 2, 5 and 9 in the list, 7 goes in before 9.
        auto at = std::upper_bound(list.begin(), list.end(), c.serial_,
                                   [](uint64_t serial, const PassEntry& e) { return serial < e.serial; });
        list.insert(at, PassEntry{c.serial_, c.weak_from_this()});
    };
    if (!c.noUpdate_) join(updaters_);
    if (!c.noAfterUpdate_) join(lateUpdaters_);
}

// Brings a component as far as its state allows. An active object is enough for WhenWoken, which
// runs once in its life; WhenEnabled also needs the component's own flag. It is harmless to call
// again.
void SceneManager::WakeIfActive(Component& c) {
    if (c.destroyed_ || !c.owner_ || !c.owner_->ActiveInHierarchy()) return;
    // Only noted for now; the conditions are checked again when the batch ends.
    if (wakeBatchDepth_ > 0) {
        pendingWake_.push_back(&c);
        return;
    }
    if (!c.awoken_) {
        // Set before the callback, so that a nested call cannot wake the component twice.
        c.awoken_ = true;
        c.WhenWoken();
        // WhenWoken may have destroyed the component or switched its object off.
        if (c.destroyed_ || !c.owner_->ActiveInHierarchy()) return;
    }
    if (c.enabled_) ApplyEnable(c);
}

// enabledCalled_ keeps the callbacks paired: a second enable does nothing, and WhenDisabled
// follows only a WhenEnabled. The flag changes before the callback, so a nested switch sees the
// new state.
void SceneManager::ApplyEnable(Component& c) {
    if (c.enabledCalled_) return;
    ++revision_;
    c.enabledCalled_ = true;
    c.WhenEnabled();
}

void SceneManager::ApplyDisable(Component& c) {
    if (!c.enabledCalled_) return;
    ++revision_;
    c.enabledCalled_ = false;
    c.WhenDisabled();
}

// Passes a change of activity down the subtree. The affected objects are gathered first and held,
// because the callbacks may move, add or destroy objects.
void SceneManager::OnHierarchyActiveChanged(SceneObject& root, bool nowActive) {
    ++revision_;
    // Objects whose own flag is off stay inactive either way; their subtree is not touched.
    Scratch<std::shared_ptr<SceneObject>> affected;
    // Receives itself as an argument so that it can recurse without a std::function and its
    // possible allocation.
    auto walk = [&affected](auto& self, SceneObject& o) -> void {
        affected->push_back(o.shared_from_this());
        for (auto& c : o.children_)
            if (c->activeSelf_ && !c->destroyed_) self(self, *c);
    };
    walk(walk, root);
    // Wakes are collected and run after the loop, whereas disables in the loop below run at once.
    WakeBatch batch(*this);
    for (auto& o : *affected) {
        // The components present now: an enable may add more, which wake by themselves.
        Scratch<std::shared_ptr<Component>> comps;
        comps->assign(o->components_.begin(), o->components_.end());
        for (auto& c : *comps) {
            if (c->destroyed_) continue;
            if (nowActive) {
                WakeIfActive(*c);
            } else {
                ApplyDisable(*c);
                // Tasks are stopped even for a component that was not enabled, since it may still
                // have some running.
                c->StopAllTasks();
            }
        }
    }
}

void SceneManager::RunStarts() {
    // The count is fixed up front, so a component added by a Start waits for the next frame. The
    // loop goes by index because such an addition may move the list's storage.
    const size_t count = startPending_.size();
    bool settled = false;
    for (size_t i = 0; i < count && i < startPending_.size(); ++i) {
        auto c = startPending_[i].lock();
        if (!c || c->started_ || c->destroyed_) {
            settled = true;
            continue;
        }
        // Not enabled yet: the entry stays in the list and is tried again next frame.
        if (!c->enabledCalled_ || !c->IsActiveAndEnabled()) continue;
        settled = true;
        c->started_ = true;
        JoinUpdatePasses(*c);
        c->Start();
        // Start may have destroyed the component or switched its object off, and then its task
        // must not begin.
        if (c->destroyed_ || !c->owner_->ActiveInHierarchy()) continue;
        Task t = c->StartTask();
        if (t.IsValid()) c->RunTask(std::move(t));
    }
    // The list is swept only if some entry was finished, so components waiting on inactive objects
    // cost no erase each frame.
    if (settled)
        std::erase_if(startPending_, [](const std::weak_ptr<Component>& w) {
            auto c = w.lock();
            return !c || c->started_ || c->destroyed_;
        });
}

// Runs one of the two update passes in creation order. Entries are removed only after the loop, so
// that indices hold still during it.
void SceneManager::RunUpdates(bool late) {
    std::vector<PassEntry>& list = late ? lateUpdaters_ : updaters_;
    const size_t count = list.size();
    bool drop = false;
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        // The locked pointer keeps the component alive through its own update.
        auto c = list[i].component.lock();
        if (!c || c->destroyed_) {
            drop = true;
            continue;
        }
        // A disabled component keeps its entry, so it resumes in its old place once enabled again.
        if (!c->started_ || !c->IsActiveAndEnabled()) continue;
        if (late)
            c->AfterUpdate();
        else
            c->Update();
        // The flag is read after the call, so a component that has it set by then leaves the pass
        // for good.
        drop = drop || (late ? c->noAfterUpdate_ : c->noUpdate_);
    }
    if (drop)
        std::erase_if(list, [late](const PassEntry& e) {
            auto c = e.component.lock();
            return !c || c->destroyed_ || (late ? c->noAfterUpdate_ : c->noUpdate_);
        });
}

// Destroys one component in a fixed order: disable, WhenDestroyed, stop tasks and pending calls,
// then mark and remove. The callbacks thus run while the component is still attached to its owner.
void SceneManager::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    // The erase below may drop the owner's pointer, the last one, while `c` is still in use.
    auto keep = c.shared_from_this();
    ApplyDisable(c);
    // A component that was not woken gets no WhenDestroyed either.
    if (c.awoken_ && !c.destroyCalled_) {
        c.destroyCalled_ = true;
        c.WhenDestroyed();
    }
    c.StopAllTasks();
    c.CancelCallsLater();
    c.destroyed_ = true;
    componentsDestroyed_ = true;
    NoteStructureChange();
    if (SceneObject* o = c.owner_) {
        for (size_t i = 0; i < o->components_.size(); ++i)
            if (o->components_[i].get() == &c) {
                // Both lists lose the same index, or later clones would use the wrong copier.
                o->components_.erase(o->components_.begin() + static_cast<long>(i));
                o->copiers_.erase(o->copiers_.begin() + static_cast<long>(i));
                break;
            }
    }
}

// Goes through the whole subtree one stage at a time: all disables, then all WhenDestroyed calls,
// then the marking. A callback can therefore still reach other objects of the tree before any of
// them is marked by this call.
void SceneManager::DestroyNow(SceneObject& object) {
    if (object.destroyed_) return;
    auto keep = object.shared_from_this();
    std::vector<std::shared_ptr<SceneObject>> subtree;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        subtree.push_back(o.shared_from_this());
        for (auto& c : o.children_)
            walk(*c);
    };
    walk(object);
    // Here and in the next stage the component list is copied, because a callback may add or
    // remove components.
    for (auto& o : subtree)
        for (auto& c : std::vector(o->components_))
            ApplyDisable(*c);
    for (auto& o : subtree)
        for (auto& c : std::vector(o->components_))
            if (c->awoken_ && !c->destroyCalled_) {
                c->destroyCalled_ = true;
                c->WhenDestroyed();
            }
    for (auto& o : subtree) {
        for (auto& c : o->components_) {
            c->StopAllTasks();
            c->CancelCallsLater();
            c->destroyed_ = true;
        }
        o->destroyed_ = true;
    }
    componentsDestroyed_ = true;
    // Detached last, so callbacks still see the object in its place. `subtree` keeps the objects
    // alive until the function returns.
    TakeRoot(object);
}

void SceneManager::ApplyDestroys() {
    double now = engine_.GetTime().GameTime();
    for (auto& d : delayedDestroys_) {
        // The small margin absorbs rounding in summed frame times: an entry due at 12 also counts
        // as due at 11.9999999995.
        if (now + 1e-9 < d.at) continue;
        // Without a delay this lands in the queues handled just below, so it is destroyed in this
        // same pass.
        if (auto o = d.object.lock()) Destroy(o.get());
        if (auto c = d.component.lock()) Destroy(c.get());
        // Marks the entry as done for the sweep after the loop.
        d.at = -1;
        d.object.reset();
        d.component.reset();
    }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return d.at < 0; });
    // WhenDestroyed may destroy more; those go in the same pass.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        // The queue is moved out first, so whatever callbacks add goes into an empty queue and is
        // picked up by the next round. Components go before objects in each round.
        auto components = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& w : components)
            if (auto c = w.lock()) DestroyComponentNow(*c);
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& w : objects)
            if (auto o = w.lock()) DestroyNow(*o);
    }
    // components_ is swept only when something was destroyed, since that means walking the whole
    // list.
    if (!componentsDestroyed_) return;
    componentsDestroyed_ = false;
    std::erase_if(components_, [](const std::weak_ptr<Component>& w) {
        auto c = w.lock();
        return !c || c->destroyed_;
    });
}

void SceneManager::SendApplicationQuit() {
    // Works on a copy, because a quit callback may register new components and move the list's
    // storage. Components that were not woken are skipped.
    for (auto& w : std::vector(components_))
        if (auto c = w.lock(); c && !c->destroyed_ && c->awoken_) c->WhenAppQuits();
}

SceneManager& Scenes() {
    return Engine::Require().Scenes();
}

// Uses the current engine's manager; with a null parent the object becomes a root of the active
// scene.
SceneObject* CreateObject(const std::string& name, SceneObject* parent) {
    return Scenes().CreateObject(name, parent);
}

}  // namespace platform
