#pragma once
// One active buff of a fighter, and one passive skill the battle rules keep for it.
//
//   for (BuffRecord& b : fighter->buffPool) if (b.Time < 999) b.Time -= dt;
#include "game/data/tables/PassiveData.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

struct BuffRecord {
    int ID = 0;
    int Type = 0;
    float Time = 0;  // 999 or more never runs out
    int Stack = 0;
    platform::Handle<platform::SceneObject> Prefab{};  // an aura's volume
    platform::Handle<platform::SceneObject> FX{};
    float Extend = 0;   // tick kinds: seconds to the next tick; shields: points left
    float Extend2 = 0;  // shields: strength
};

struct PassiveRecord {
    PassiveData::PassiveDataInfo passiveDataInfo;
    float Count = 0;
    float Extend = 0;
};
