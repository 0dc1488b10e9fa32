/*
 * Sums frame time and, once the sum passes Time, clones the template at this object's place.
 */
#include "game/services/CreatePrefab.h"

#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

void CreatePrefab::Update() {
    dTime += Object().Manager().GetEngine().GetTime().DeltaTime();
    // The negated comparison also waits if the sum is not a number.
    if (!(dTime > Time)) return;
    // Far below any time: no further copy until the next enabling.
    dTime = std::numeric_limits<float>::lowest();
    platform::SceneObject* prefab = PrefabObject.Get();
    // The timer is already spent here, so an empty template is not tried again until the next
    // enabling.
    if (!prefab) return;
    platform::Transform& at = GetTransform();
    platform::SceneObject* copy = Object().Manager().CloneObject(*prefab, at.Position(), at.Rotation());
    copy->GetTransform().SetLocalScale(at.LocalScale());
}
