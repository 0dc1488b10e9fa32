/*
 * Start writes the first word without touching the effect; Toggle then moves state, label and
 * effect level together.
 */
#include "game/services/fx/SettingButton.h"

#include "platform/engine/DistortionAndBloom.h"
#include "platform/ui/TextLabel.h"

namespace {
constexpr const char* kLevelWords[] = {"屌", "普", "糞"};
}  // namespace

void SettingButton::Start() {
    if (platform::TextLabel* label = Label.Get()) label->SetText(kLevelWords[0]);
}

void SettingButton::Toggle() {
    state += 1;
    if (state > 2) state = 0;
    // A state still negative after the step would index outside the words, so nothing is shown or
    // set.
    if (state < 0) return;
    if (platform::TextLabel* label = Label.Get()) label->SetText(kLevelWords[state]);
    platform::DistortionAndBloom::SetGraphicLevel(state);
}
