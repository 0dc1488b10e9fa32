#pragma once
// The character model of a fighter or lobby avatar; it sits on every avatar template of the pack "avatar".
// Only what the asset loader hands over exists so far: the component itself and its body-part flags.
#include "platform/engine/Component.h"

namespace platform {
class TemplateComponents;
}

class AvatarController : public platform::Component {
public:
    // Body-part flags; an armour row's `type` holds one of them.
    enum AvatarPart : int {
        HAT = 1,
        CLOTH = 2,
        LEGGINGS = 4,
        HANDS = 8,
        BOOTS = 16,
        BACK = 32,
        EXTRA = 64,
        HAIR = 128,
    };

    // Lets object templates name the type "AvatarController".
    static void RegisterTemplateType(platform::TemplateComponents& types);
};
