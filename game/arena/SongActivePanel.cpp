/*
 * Open fixes a target and a rate, and Update moves the shown figure towards it by elapsed time,
 * clamped at the target.
 */
#include "game/arena/SongActivePanel.h"

#include <algorithm>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"

void SongActivePanel::Open(float _power) {
    Object().SetActive(true);
    p = 0;
    power = _power;
    // Power 30 counts at 100 per second, power 800 at 1600.
    step = std::max(2 * _power, 100.0f);
}

void SongActivePanel::Close() {
    Object().SetActive(false);
}

void SongActivePanel::WhenEnabled() {
    p = 0;
}

void SongActivePanel::Update() {
    p = std::min(p + platform::Engine::Require().GetTime().DeltaTime() * step, power);
    if (platform::TextLabel* label = Label.Get()) label->SetText(std::to_string(static_cast<int>(p)) + "%");
}
