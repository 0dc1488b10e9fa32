#include "game/fighters/avatar/AvatarController.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

void AvatarController::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("AvatarController",
                   [](platform::SceneObject& object, const platform::Json&,
                      const platform::AssetResolver&) -> platform::Status {
                       object.AddComponent<AvatarController>();
                       return platform::Success();
                   });
}
