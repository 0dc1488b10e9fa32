#pragma once
// A skill button for tests: the component with its name and price labels and its fill and icon sprites.
//
//   SkillIcon* q = SkillIconFixture::Make(room, "Q");
#include <string>

#include "game/fighters/ui/SkillIcon.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/AtlasImage.h"

struct SkillIconFixture {
    static SkillIcon* Make(platform::SceneObject* parent, const std::string& slot) {
        auto* root = platform::CreateObject("SkillIcon" + slot, parent);
        auto* icon = root->AddComponent<SkillIcon>();
        icon->Slot = slot;
        auto label = [&](const char* name) {
            return platform::CreateObject(name, root)
                ->AddComponent<platform::TextLabel>()
                ->HandleOf<platform::TextLabel>();
        };
        auto sprite = [&](const char* name) {
            return platform::CreateObject(name, root)
                ->AddComponent<platform::AtlasImage>()
                ->HandleOf<platform::AtlasImage>();
        };
        icon->NameLabel = label("Name");
        icon->SPLabel = label("SP");
        icon->Fill = sprite("Fill");
        icon->Icon = sprite("Icon");
        return icon;
    }
};
