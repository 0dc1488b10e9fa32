#include "game/fighters/ui/SkillIcon.h"

void SkillIcon::Start() {
    inactiveColor = {0.25f, 0.25f, 0.25f, 1};
}
void SkillIcon::Update() {}
