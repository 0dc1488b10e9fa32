#pragma once
// The scene's object pool: every copy it ever made, in a list per template name (the object's name with
// each "(Clone)" removed, so a copy passed as the template finds its template's list), handed out again
// once free. A copy's lifetime comes from the self-destruction its template carries (the effect
// library's auto-destruct, SelfDestruct, the projectile timer), which is switched off on the copy, so
// copies never destroy themselves. Scenes without a pool have none: users test GetInstance().
//
//   if (PoolManager* pool = PoolManager::GetInstance()) {
//       pool->PreLoadObject(numberTemplate, 30, true);       // warm-up: 30 free copies, switched off
//       PoolingObject* number = pool->GetObject(numberTemplate);
//       number->GetTransform().SetPosition(hitPoint);
//   }
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/services/PoolingObject.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class SceneObject;
}

class PoolManager : public platform::Component {
public:
    using CopyList = std::vector<platform::Handle<PoolingObject>>;

    // Copies by template name, in the order made.
    std::map<std::string, CopyList, std::less<>> PoolingObjects;
    // A copy of the pool (a template's) starts empty.
    static constexpr auto CopyMembers() { return platform::CopyFresh(&PoolManager::PoolingObjects); }

    // The pool created last in the current engine, while its scene lives; null otherwise.
    static PoolManager* GetInstance();

    // A copy of GO switched on and in use, with Activetime 0: the first free one of its list, else a new
    // one (logged as "[NoFree] "). Null for no template.
    PoolingObject* GetObject(const platform::SceneObject* GO);
    // Adds Amount free copies of GO to its list: switched off, or left on and parked at the local
    // position (100, 100, 100).
    void PreLoadObject(const platform::SceneObject* GO, int Amount, bool inactive);
    // With force, destroys every copy and forgets them; without, nothing.
    void Purge(bool force);

    // GO's name without "(Clone)".
    static std::string TemplateName(std::string_view name);

protected:
    void WhenWoken() override;

private:
    PoolingObject* MakeCopy(const platform::SceneObject& GO, const std::string& name);
    CopyList& ListFor(const platform::SceneObject& GO, bool& created);

    std::string nameScratch_;
};
