#pragma once
// The pool's marker on each of its copies: how long a handed-out copy stays on, how long it has been
// out, and whether it is free. When its lifetime is over the copy switches itself off and is free
// again. A user gives a copy back early by setting IsDead and switching the object off.
//
//   PoolingObject* hit = pool->GetObject(hitTemplate);
//   hit->Lifetime = PoolingObject::kUntilGivenBack;         // kept until the user gives it back
//   hit->IsDead = true;  hit->Object().SetActive(false);     // given back
#include "platform/engine/Component.h"

class PoolingObject : public platform::Component {
public:
    // 2^31 seconds: on until given back.
    static constexpr float kUntilGivenBack = 2147483648.0f;

    float Lifetime = kUntilGivenBack;
    float Activetime = 0;
    bool IsDead = false;

protected:
    void Update() override;
};
