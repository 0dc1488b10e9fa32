#include "game/arena/BuffPoint.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

void BuffPoint::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("BuffPoint",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* point = object.AddComponent<BuffPoint>();
                       auto id = properties.find("buffID");
                       if (id == properties.end()) return platform::Success();
                       if (!id->is_number_integer()) return platform::Status::Failure("buffID: expected integer");
                       point->buffID = id->get<int>();
                       return platform::Success();
                   });
}
