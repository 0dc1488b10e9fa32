#include "game/startup/StartupWidgets.h"

#include "platform/engine/SceneManager.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/UIEventDelegate.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

using platform::SceneObject;

platform::UILabel* StartupWidgets::Label(platform::SceneManager& scenes, SceneObject* parent,
                                         const std::string& name, int depth, int fontSize,
                                         platform::Vector2 position, const std::string& text) {
    SceneObject* o = scenes.CreateObject(name, parent);
    o->GetTransform().SetLocalPosition(position);
    auto* label = o->AddComponent<platform::UILabel>();
    label->SetDepth(depth);
    label->SetFontSize(fontSize);
    label->alignment = platform::UITextAlignment::Center;
    label->SetText(text);
    return label;
}

platform::UISprite* StartupWidgets::Sprite(platform::SceneManager& scenes, SceneObject* parent,
                                           const std::string& name, int depth, platform::Vector2 size,
                                           platform::Vector2 position) {
    SceneObject* o = scenes.CreateObject(name, parent);
    o->GetTransform().SetLocalPosition(position);
    auto* sprite = o->AddComponent<platform::UISprite>();
    sprite->SetDepth(depth);
    sprite->SetDimensions(static_cast<int>(size.x), static_cast<int>(size.y));
    return sprite;
}

platform::UIButton* StartupWidgets::Button(platform::SceneManager& scenes, SceneObject* parent,
                                           const std::string& name, const std::string& caption, int depth,
                                           platform::Vector2 position, platform::Vector2 size,
                                           platform::Component* target, const std::string& operation) {
    SceneObject& o = Sprite(scenes, parent, name, depth, size, position)->Object();
    o.AddComponent<platform::UICollider>();
    auto* button = o.AddComponent<platform::UIButton>();
    if (target) button->onClick.push_back(platform::UIEventDelegate(target, operation));
    Label(scenes, &o, "Label", depth + 1, 28, {}, caption);
    return button;
}

platform::UISprite* StartupWidgets::Backdrop(platform::SceneManager& scenes, SceneObject* parent, float dim) {
    platform::UISprite* sprite = Sprite(scenes, parent, "Backdrop", 0, {kFullScreen, kFullScreen});
    sprite->SetColor({0, 0, 0, dim});
    sprite->Object().AddComponent<platform::UICollider>();
    return sprite;
}
