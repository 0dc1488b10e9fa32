// The battle controller's revive offers as far as the referee opens them: the panel shown and its clock
// started. The captions, the countdown and paying come with the revive in battle.
#include "game/arena/ArenaMain.h"
#include "platform/engine/SceneObject.h"

namespace {

constexpr float kOfferSeconds = 30;
constexpr float kOwnDeadlineSeconds = 33;

void ShowPanel(const platform::Handle<platform::SceneObject>& panel) {
    if (platform::SceneObject* o = panel.Get()) o->SetActive(true);
}

}  // namespace

void ArenaMain::OpenRevivePanel() {
    ReviveTime = kOfferSeconds;
    ReviveRealTime = kOwnDeadlineSeconds;
    ShowPanel(RevivePanel);
}

void ArenaMain::OpenRevivePanel2() {
    if (gameObjectName_ally1.starts_with("NPC")) return;
    ReviveTime2 = kOfferSeconds;
    ShowPanel(RevivePanel2);
}

void ArenaMain::OpenRevivePanel3() {
    if (gameObjectName_ally2.starts_with("NPC")) return;
    ReviveTime3 = kOfferSeconds;
    ShowPanel(RevivePanel3);
}
