#pragma once
// Small builders of the widgets that the start-up scenes lay out by code: labels, plain sprites,
// buttons with a caption and a touch collider, and full-screen backdrops that keep touches from what
// lies below.
#include <string>

#include "platform/core/Math.h"
#include "platform/engine/NamedOperations.h"

namespace platform {
class Component;
class SceneManager;
class SceneObject;
class PushButton;
class TextLabel;
class AtlasImage;
}  // namespace platform

class StartupWidgets {
public:
    StartupWidgets() = delete;

    // Larger than any screen in virtual pixels.
    static constexpr int kFullScreen = 4096;

    static platform::TextLabel* Label(platform::SceneManager& scenes, platform::SceneObject* parent,
                                    const std::string& name, int depth, int fontSize,
                                    platform::Vector2 position, const std::string& text = "");
    static platform::AtlasImage* Sprite(platform::SceneManager& scenes, platform::SceneObject* parent,
                                      const std::string& name, int depth, platform::Vector2 size,
                                      platform::Vector2 position = {});
    // A sprite that takes touches with its caption above it; a click calls `operation` on `target`.
    static platform::PushButton* Button(platform::SceneManager& scenes, platform::SceneObject* parent,
                                      const std::string& name, const std::string& caption, int depth,
                                      platform::Vector2 position, platform::Vector2 size,
                                      platform::Component* target, const std::string& operation);
    // A dimmed layer over the whole screen that takes every touch.
    static platform::AtlasImage* Backdrop(platform::SceneManager& scenes, platform::SceneObject* parent,
                                        float dim);
};
