/*
 * Hands out copies of template objects and reuses those marked dead instead of cloning again.
 * Copies are kept in lists keyed by the template's name without "(Clone)", so a template and a
 * clone of it share one list. GetObject takes the first dead copy or makes a new one,
 * PreLoadObject stocks a list ahead of need, and Purge destroys the copies.
 */
#include "game/services/PoolManager.h"

#include "game/services/fx/SelfDestruct.h"
#include "platform/core/Log.h"
#include "platform/engine/Effects.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

namespace {
constexpr std::string_view kClone = "(Clone)";

// The class-wide `ins`, kept per engine.
struct PoolSlot {
    platform::Handle<PoolManager> ins;
};
}  // namespace

PoolManager* PoolManager::GetInstance() {
    platform::Engine* engine = platform::Engine::Current();
    PoolSlot* slot = engine ? engine->Find<PoolSlot>() : nullptr;
    // Null when there is no engine, no pool has registered or the registered one is gone.
    return slot ? slot->ins.Get() : nullptr;
}

void PoolManager::WhenWoken() {
    // The pool woken last takes the slot over.
    Object().Manager().GetEngine().Single<PoolSlot>().ins = HandleOf<PoolManager>();
}

namespace {
// Writes the name without "(Clone)" into out, reusing its storage.
void WriteTemplateName(std::string_view name, std::string& out) {
    out.clear();
    for (size_t at = 0; at < name.size();) {
        // Removes the marker wherever it stands and however often: "Spark(Clone)(Clone)" becomes
        // "Spark".
        if (name.compare(at, kClone.size(), kClone) == 0) {
            at += kClone.size();
        } else {
            out += name[at++];
        }
    }
}
}  // namespace

std::string PoolManager::TemplateName(std::string_view name) {
    std::string out;
    WriteTemplateName(name, out);
    return out;
}

PoolManager::CopyList& PoolManager::ListFor(const platform::SceneObject& GO, bool& created) {
    // Most templates carry no "(Clone)": look them up without making a name.
    const std::string& name = GO.Name();
    const bool plain = name.find(kClone) == std::string::npos;
    if (!plain) WriteTemplateName(name, nameScratch_);
    // Refers to the object's own name or to the scratch buffer, so a lookup that finds its list
    // copies no plain name.
    const std::string& key = plain ? name : nameScratch_;
    auto it = PoolingObjects.find(key);
    created = it == PoolingObjects.end();
    if (created) it = PoolingObjects.emplace(key, CopyList{}).first;
    return it->second;
}

PoolingObject* PoolManager::MakeCopy(const platform::SceneObject& GO, const std::string& name) {
    platform::SceneObject* copy = Object().Manager().CloneObject(GO);
    // A template that already carries a PoolingObject passes it on to the copy, which must not get
    // a second one.
    auto* pooled = copy->GetComponent<PoolingObject>();
    if (!pooled) pooled = copy->AddComponent<PoolingObject>();
    float lifetime = PoolingObject::kUntilGivenBack;
    // Later kinds win: the template's own self-destruction becomes the pool lifetime.
    if (auto* fx = copy->GetComponent<platform::AutoDestruct>()) {
        lifetime = fx->lifetime;
        // Switched off, or it would destroy a copy the pool means to reuse.
        fx->SetEnabled(false);
    }
    if (auto* self = copy->GetComponent<SelfDestruct>()) {
        self->SetEnabled(false);
        lifetime = self->selfdestruct_in;
    }
    if (auto* timer = copy->GetComponent<platform::DestroyAfterTime>()) {
        timer->SetEnabled(false);
        // A copy with an AutoDestruct of 2 and a DestroyAfterTime of 5 gets the lifetime 5; one
        // with none of the three kinds keeps kUntilGivenBack.
        lifetime = timer->time;
    }
    pooled->Lifetime = lifetime;
    pooled->Activetime = 0;
    pooled->IsDead = false;
    // GetObject finds the list again by this name, so it must equal the key.
    copy->SetName(name);
    return pooled;
}

PoolingObject* PoolManager::GetObject(const platform::SceneObject* GO) {
    if (!GO) return nullptr;
    bool created = false;
    CopyList& list = ListFor(*GO, created);
    if (!created) {
        // Copies destroyed from outside (with an object they were attached to) are dropped on the way.
        std::erase_if(list, [](const platform::Handle<PoolingObject>& h) { return !h; });
        // The handles left after the clean-up are alive, so they are used without a null check.
        for (auto& handle : list) {
            PoolingObject* pooled = handle.Get();
            if (!pooled->IsDead) continue;
            pooled->Object().SetActive(true);
            pooled->IsDead = false;
            // A reused copy begins its lifetime afresh.
            pooled->Activetime = 0;
            return pooled;
        }
        // Logged only when the list existed already; the first request for a template makes its
        // copy without a message.
        platform::Log::Info("[NoFree] " + GO->Name() + " count:" + std::to_string(list.size()));
    }
    PoolingObject* pooled = MakeCopy(*GO, TemplateName(GO->Name()));
    pooled->Object().SetActive(true);
    // MakeCopy may have grown the map: find the list again.
    PoolingObjects.find(pooled->Object().Name())->second.push_back(pooled->HandleOf<PoolingObject>());
    return pooled;
}

void PoolManager::PreLoadObject(const platform::SceneObject* GO, int Amount, bool inactive) {
    if (!GO) return;
    const std::string name = TemplateName(GO->Name());
    bool created = false;
    // Creates the list before the loop, which relies on finding it. It stays, empty, even when
    // Amount is 0.
    ListFor(*GO, created);
    for (int i = 0; i < Amount; ++i) {
        PoolingObject* pooled = MakeCopy(*GO, name);
        // Marked dead, which means free: the next GetObject may take it.
        pooled->IsDead = true;
        // Copies that stay active are parked at (100, 100, 100) instead; GetObject does not move
        // them back.
        if (inactive)
            pooled->Object().SetActive(false);
        else
            pooled->GetTransform().SetLocalPosition({100, 100, 100});
        PoolingObjects.find(name)->second.push_back(pooled->HandleOf<PoolingObject>());
    }
}

void PoolManager::Purge(bool force) {
    // Without force the call does nothing.
    if (!force) return;
    for (auto& [name, list] : PoolingObjects)
        for (auto& handle : list)
            if (PoolingObject* pooled = handle.Get()) Object().Manager().Destroy(&pooled->Object());
    // Every copy is on its way out: none may be handed out again.
    PoolingObjects.clear();
}
