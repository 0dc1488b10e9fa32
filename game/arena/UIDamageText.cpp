/*
 * Init places a world-space follow object, stores the value and restarts the timers; AfterUpdate
 * then does the rest each frame. It advances the count, projects the follow object's point from
 * the battle camera to the UI camera, and hands the object back to its pool when the hold time
 * runs out. Copies are reused, so each start has to reset the timers and the last figure written.
 */
#include "game/arena/UIDamageText.h"

#include <cmath>
#include "game/services/PooledCopies.h"

#include "platform/engine/Camera.h"
#include "platform/engine/DistortionAndBloom.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/TextLabel.h"

void UIDamageText::WhenWoken() {
    if (!Label)
        if (auto* label = Object().GetComponent<platform::TextLabel>())
            Label = label->HandleOf<platform::TextLabel>();
}

void UIDamageText::WhenEnabled() {
    dTime = 0;
    countdownTime = 0.75f;
}

// Clearing shown_ with the text makes AfterUpdate write the figure again, even if Init ran before
// this.
void UIDamageText::Start() {
    if (platform::TextLabel* label = Label.Get()) label->SetText("");
    shown_ = -1;
}

void UIDamageText::Init(platform::Vector3 pos, platform::Camera* camera, int v, platform::Color lcolor) {
    if (platform::TextLabel* label = Label.Get()) label->SetColor(lcolor);
    cam = camera ? camera->HandleOf<platform::Camera>() : platform::Handle<platform::Camera>{};
    // The follow object is made once and moved on later calls.
    if (!followObject) followObject = Object().Manager().CreateObject("_followObject")->GetHandle();
    followObject->GetTransform().SetPosition(pos);
    Value = v;
    dTime = 0;
    shown_ = -1;
    Object().SetActive(true);
    countdownTime = 0.75f;
}

void UIDamageText::Reset() {
    if (platform::TextLabel* label = Label.Get()) label->SetText("");
    shown_ = -1;
    dTime = 0;
    countdownTime = 0.5f;
}

void UIDamageText::AfterUpdate() {
    float dt = static_cast<float>(platform::Engine::Require().GetTime().DeltaTime());
    dTime += dt;
    if (dTime >= lifeTime) {
        dTime = lifeTime;
        countdownTime -= dt;
    }
    // Value 1234 at 0.1 s of a 0.25 s lifeTime gives 493.6, shown as 493. The text is set only
    // when this whole number changes.
    int figure = static_cast<int>(std::floor(static_cast<float>(Value) * dTime / lifeTime));
    if (platform::TextLabel* label = Label.Get(); label && figure != shown_) {
        label->SetText(std::to_string(figure));
        shown_ = figure;
    }

    platform::Vector3 at;
    platform::Camera* seen = cam.Get();
    platform::SceneObject* follow = followObject.Get();
    if (seen && follow)
        if (platform::WidgetCamera* ui = platform::WidgetCamera::Main()) {
            // A resolutionFactor of 0.5 doubles the point below. The factor is positive, so the
            // sign of z, tested afterwards for points behind the camera, is kept.
            platform::Vector3 screen = seen->WorldToScreenPoint(follow->GetTransform().Position());
            // The effect layer renders at a fraction of the screen.
            if (platform::DistortionAndBloom* layer = platform::DistortionAndBloom::Current();
                layer && layer->IsActiveAndEnabled() && layer->resolutionFactor > 0)
                screen = screen * (1 / layer->resolutionFactor);
            if (screen.z > 0) {
                platform::Vector3 world = ui->ScreenToWorldPoint(screen);
                at = {world.x, world.y, 0};
            }
        }
    GetTransform().SetPosition(at);

    if (countdownTime > 0) return;
    GiveBackCopy(Object());
}

void UIDamageText::WhenDestroyed() {
    // The follow object was created without a parent, so it does not go away with this one.
    if (platform::SceneObject* follow = followObject.Get()) Object().Manager().Destroy(follow);
}
