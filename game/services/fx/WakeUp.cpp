/*
 * On enabling, a copy checks its group's shared time record to decide whether it stays silent,
 * then hides its part and restarts its timer. Update adds up frame time and shows the part once
 * the wait is over.
 */
#include "game/services/fx/WakeUp.h"

#include <map>

#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

namespace {
// The class-wide timeSheet: group to the engine time of its last enabling that was not silenced.
struct WakeUpTimeSheet {
    std::map<int, double> timeSheet;
};
}  // namespace

double WakeUp::RecordedTime(int group) {
    auto& sheet = platform::Engine::Require().Single<WakeUpTimeSheet>().timeSheet;
    auto it = sheet.find(group);
    return it == sheet.end() ? -1 : it->second;
}

void WakeUp::WhenEnabled() {
    dontWakeUpSound = false;
    platform::Engine& engine = Object().Manager().GetEngine();
    if (Group > 0) {
        auto& sheet = engine.Single<WakeUpTimeSheet>().timeSheet;
        const double now = engine.GetTime().GameTime();
        auto it = sheet.find(Group);
        // Silenced copies leave the record alone, so with enablings at 0, 0.06 and 0.12 s the
        // second is silenced and the third passes.
        if (it != sheet.end() && now - it->second < kGroupWindow)
            dontWakeUpSound = true;
        else
            sheet[Group] = now;
    }
    if (platform::SceneObject* part = WakeUpObject.Get()) part->SetActive(false);
    dTime = 0;
}

void WakeUp::Update() {
    if (dontWakeUpSound) return;
    platform::Engine& engine = Object().Manager().GetEngine();
    dTime += engine.GetTime().DeltaTime();
    if (!(dTime > Time)) return;
    platform::SceneObject* part = WakeUpObject.Get();
    if (!part) return;
    // This point is reached on later frames too, so a part already showing keeps its pitch.
    if (!part->ActiveInHierarchy())
        if (auto* sound = part->GetComponent<platform::SoundSource>())
            sound->SetPitch(engine.Random().Range(1 - PitchRandom, 1 + PitchRandom));
    part->SetActive(true);
}
