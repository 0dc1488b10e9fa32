#include "game/services/ui/Localizer.h"

#include "game/services/Caption.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UILabel.h"

void Localizer::OnEnable() {
    auto* label = Object().GetComponent<platform::UILabel>();
    content.target = label ? label->HandleOf<platform::UILabel>() : platform::Handle<platform::UILabel>();
    if (label) label->SetText(Caption::Get(content.key));
}
