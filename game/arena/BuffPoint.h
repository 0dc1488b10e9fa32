#pragma once
// A capture point: a trigger area on the battlefield granting the buff `buffID` to the player who holds
// it. So far the buff it carries; the counting and its ring come with capture points.
//
//   if (auto* point = object->GetComponent<BuffPoint>()) fighter->AddBuff(point->buffID, 1);
#include "platform/engine/Component.h"

namespace platform {
class TemplateComponents;
}

class BuffPoint : public platform::Component {
public:
    int buffID = 0;

    // Lets scene-object templates name "BuffPoint" with its "buffID".
    static void RegisterTemplateType(platform::TemplateComponents& types);
};
