/*
 * Builds simple UI pieces in code: each function creates an object under the given parent, adds
 * and sets up its components and returns the main one for further changes. Label and Sprite are
 * the base; Button and Backdrop start from a Sprite and add what they need on the same object.
 */
#include "game/startup/StartupWidgets.h"

#include "platform/engine/SceneManager.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/EventAction.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/AtlasImage.h"

using platform::SceneObject;

platform::TextLabel* StartupWidgets::Label(platform::SceneManager& scenes, SceneObject* parent,
                                         const std::string& name, int depth, int fontSize,
                                         platform::Vector2 position, const std::string& text) {
    SceneObject* o = scenes.CreateObject(name, parent);
    // The position is local, so the label moves with its parent.
    o->GetTransform().SetLocalPosition(position);
    auto* label = o->AddComponent<platform::TextLabel>();
    label->SetDepth(depth);
    label->SetFontSize(fontSize);
    label->alignment = platform::UITextAlignment::Center;
    label->SetText(text);
    return label;
}

platform::AtlasImage* StartupWidgets::Sprite(platform::SceneManager& scenes, SceneObject* parent,
                                           const std::string& name, int depth, platform::Vector2 size,
                                           platform::Vector2 position) {
    SceneObject* o = scenes.CreateObject(name, parent);
    o->GetTransform().SetLocalPosition(position);
    auto* sprite = o->AddComponent<platform::AtlasImage>();
    sprite->SetDepth(depth);
    // Dimensions are whole numbers, so a fraction is cut off: 99.9 becomes 99.
    sprite->SetDimensions(static_cast<int>(size.x), static_cast<int>(size.y));
    return sprite;
}

platform::PushButton* StartupWidgets::Button(platform::SceneManager& scenes, SceneObject* parent,
                                           const std::string& name, const std::string& caption, int depth,
                                           platform::Vector2 position, platform::Vector2 size,
                                           platform::Component* target, const std::string& operation) {
    // The picture, the collider and the button share one object, so the click area and the picture
    // move together.
    SceneObject& o = Sprite(scenes, parent, name, depth, size, position)->Object();
    o.AddComponent<platform::UICollider>();
    auto* button = o.AddComponent<platform::PushButton>();
    // With a null target the button is built without a click action, and the caller can add one to
    // onClick through the returned pointer.
    if (target) button->onClick.push_back(platform::EventAction(target, operation));
    // The caption is a child at the button's origin, one depth above the picture so that it isn't
    // covered by it.
    Label(scenes, &o, "Label", depth + 1, 28, {}, caption);
    return button;
}

platform::AtlasImage* StartupWidgets::Backdrop(platform::SceneManager& scenes, SceneObject* parent, float dim) {
    // Depth 0 puts it at the bottom, so content meant to show over it needs a higher depth.
    platform::AtlasImage* sprite = Sprite(scenes, parent, "Backdrop", 0, {kFullScreen, kFullScreen});
    // Black with dim as its alpha: 0 is invisible, 0.5 half dark, 1 solid black.
    sprite->SetColor({0, 0, 0, dim});
    sprite->Object().AddComponent<platform::UICollider>();
    return sprite;
}
