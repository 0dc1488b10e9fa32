#pragma once
// One of the battle HUD's five skill buttons: for the own fighter it shows the slot's step name, its price
// after buffs, the cooldown as a fill, and greys itself while the slot cools down or is unaffordable. It
// only displays; presses reach the fighter through the on-screen buttons "CB_Q" … "CB_T".
//
//   icon->Slot = "Q";  icon->Host = fighter->HandleOf<ActionActor>();   // UIGameRoom::SetSkill does this
#include <string>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class TextLabel;
class AtlasImage;
}  // namespace platform

class ActionActor;

class SkillIcon : public platform::Component {
public:
    platform::Handle<ActionActor> Host;
    std::string Slot;
    platform::Handle<platform::AtlasImage> Fill;
    platform::Handle<platform::AtlasImage> Icon;
    platform::Handle<platform::TextLabel> NameLabel;
    platform::Handle<platform::TextLabel> SPLabel;
    int minSP = 0;
    platform::Color inactiveColor;

protected:
    void Start() override;
    void Update() override;

private:
    // What the labels show already, so that a steady frame makes no text.
    int shownNameID_ = -2;
    int shownPrice_ = -1;
};
