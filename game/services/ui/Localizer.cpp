/*
 * Resolves the label and its caption afresh on enabling, so a key set later shows only after the
 * next enable.
 */
#include "game/services/ui/Localizer.h"

#include "game/services/Caption.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"

void Localizer::WhenEnabled() {
    auto* label = Object().GetComponent<platform::TextLabel>();
    content.target = label ? label->HandleOf<platform::TextLabel>() : platform::Handle<platform::TextLabel>();
    if (label) label->SetText(Caption::Get(content.key));
}
