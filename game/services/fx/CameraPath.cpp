#include "game/services/fx/CameraPath.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

void CameraPath::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("CameraPath",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* path = object.AddComponent<CameraPath>();
                       if (auto self = properties.find("IsSelfApplyOnly"); self != properties.end()) {
                           if (!self->is_boolean())
                               return platform::Status::Failure("IsSelfApplyOnly: expected boolean");
                           path->IsSelfApplyOnly = self->get<bool>();
                       }
                       return platform::Success();
                   });
}
