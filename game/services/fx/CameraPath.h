#pragma once
// The skill cut-in camera on camera templates: a copy placed under a model runs by itself. Only what the
// fighters read of it so far: whether the cut-in is meant for the locally controlled fighter alone.
//
//   if (auto* path = camera->GetComponentInChildren<CameraPath>(true); path && !path->IsSelfApplyOnly) ...
#include "platform/engine/Component.h"

namespace platform {
class TemplateComponents;
}

class CameraPath : public platform::Component {
public:
    bool IsSelfApplyOnly = false;

    // Lets camera templates name the type "CameraPath" ({"IsSelfApplyOnly": true}).
    static void RegisterTemplateType(platform::TemplateComponents& types);
};
