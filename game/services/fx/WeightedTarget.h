#pragma once
// A camera's aim point: it glides towards the weighted mean of its targets' positions, plus an offset
// and a slow sway, at a speed that grows with the distance. On a host it detaches from its parent and
// dies with the host; when the host is a fighter it becomes the fighter's aim point and also aims, half
// as much, at the fighter itself.
//
//   aim->InputObject = enemy->GetHandle();
//   aim->InputWeight = 1;
//   aim->AddObject();        // or replaces the enemy's weight
//   aim->UpdatePosNow();     // no glide from afar
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class WeightedTarget : public platform::Component {
public:
    struct WeightedTargetObject {
        platform::Handle<platform::SceneObject> Target;
        float Weight = 0;
        static constexpr auto CopyMembers() { return platform::CopyRemapped(&WeightedTargetObject::Target); }
    };

    platform::Handle<platform::SceneObject> HostObject;
    float InputWeight = 1;
    platform::Handle<platform::SceneObject> InputObject;
    float Speed = 10;
    platform::Vector3 Offset;
    bool isDestroyWhenHostNull = false;
    // In insertion order, at most one entry per target.
    std::vector<WeightedTargetObject> WeightedTargetObjects;
    // The distance to the goal in the last frame.
    float lastLen = 0;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&WeightedTarget::HostObject, &WeightedTarget::InputObject,
                                      &WeightedTarget::WeightedTargetObjects);
    }

    // Enters InputObject with InputWeight, replacing the weight of an entry it already has.
    void AddObject();
    // Puts the aim point on its goal at once.
    void UpdatePosNow();

    // Attaches an aim point to the fighter on `host`, if there is one: the fighter takes it as its aim
    // point and the binding answers the fighter's object (or null when the host carries no fighter).
    using FighterBinding =
        std::function<platform::SceneObject*(platform::SceneObject& host, WeightedTarget& aim)>;
    static void SetFighterBinding(FighterBinding binding);

protected:
    void WhenEnabled() override;
    void Update() override;

private:
    // False when no entry has a target left.
    bool Goal(platform::Vector3& goal) const;
};
