/*
 * Hides from callers whether a copy is pooled: the PoolingObject component decides on return.
 * Activetime is left alone when giving back, since PoolManager::GetObject hands every copy out
 * with it at 0.
 */
#include "game/services/PooledCopies.h"

#include "game/services/PoolManager.h"
#include "game/services/PoolingObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

platform::SceneObject* TakeCopy(const platform::SceneObject& original) {
    if (PoolManager* pool = PoolManager::GetInstance())
        if (PoolingObject* pooled = pool->GetObject(&original)) return &pooled->Object();
    return platform::Scenes().CloneObject(original);
}

void GiveBackCopy(platform::SceneObject& copy) {
    if (auto* pooled = copy.GetComponent<PoolingObject>()) {
        pooled->IsDead = true;
        copy.SetActive(false);
        return;
    }
    copy.Manager().Destroy(&copy);
}
