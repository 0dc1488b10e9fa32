/*
 * Waits one frame, then looks through the field's direct children for the caret's name and stops
 * at the first match.
 */
#include "game/services/ui/CaretFix.h"

#include <string>

#include "platform/engine/CanvasUI.h"
#include "platform/engine/SceneObject.h"

platform::Task CaretFix::StartTask() {
    co_await platform::NextFrame{};
    // A field set beforehand takes precedence over one on the same object; with neither, the task
    // ends without doing anything.
    if (!inputField) {
        auto* own = Object().GetComponent<platform::InputField>();
        if (own) inputField = own->HandleOf<platform::InputField>();
    }
    platform::InputField* field = inputField.Get();
    if (!field) co_return;
    const std::string caretName = field->Object().Name() + platform::InputField::kCaretSuffix;
    for (auto& child : field->Object().Children()) {
        if (child->Name() != caretName) continue;
        if (auto* renderer = child->GetComponent<platform::CanvasRenderer>())
            renderer->SetMaterial(platform::Canvas::GetDefaultMaterial(), platform::Canvas::WhiteTexture());
        co_return;
    }
}
