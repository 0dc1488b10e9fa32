#include "platform/engine/Effects.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace platform {

namespace {
// Ages a timer by the frame's game time; true once when it runs out.
bool RunsOut(float& age, float limit, Component& c) {
    if (!(limit > 0)) return false;
    age += c.Object().Manager().GetEngine().GetTime().DeltaTime();
    return age >= limit;
}
}  // namespace

void AutoDestruct::Update() {
    if (RunsOut(age_, lifetime, *this)) Object().Manager().Destroy(&Object());
}

void DestroyAfterTime::Update() {
    if (RunsOut(age_, time, *this)) Object().Manager().Destroy(&Object());
}

}  // namespace platform
