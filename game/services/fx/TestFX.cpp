/*
 * Implements the switches of the effect test scene and registers them by name in an operation
 * table. Resolution, bloom and distortion act on the effect component, while blur, boss and scene
 * just flip an object's active state. A missing target makes an operation do nothing.
 */
#include "game/services/fx/TestFX.h"

#include "game/services/fx/FXLayer.h"
#include "platform/ui/TextureImage.h"

namespace {
// Reads the object's own flag, not whether its parents are active, so two flips restore it even
// under an inactive parent.
void Flip(platform::SceneObject* object) {
    if (object) object->SetActive(!object->ActiveSelf());
}

void ShowLayer(const platform::Handle<platform::TextureImage>& layer, bool shown) {
    if (layer) layer->Object().SetActive(shown);
}
}  // namespace

void TestFX::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Set1x", &TestFX::Set1x);
    ops.Add("SetHalf", &TestFX::SetHalf);
    ops.Add("ToggleBloom", &TestFX::ToggleBloom);
    ops.Add("ToggleDistortion", &TestFX::ToggleDistortion);
    ops.Add("ToggleBlur", &TestFX::ToggleBlur);
    ops.Add("ToggleBoss", &TestFX::ToggleBoss);
    ops.Add("ToggleScene", &TestFX::ToggleScene);
}

void TestFX::Set1x() {
    if (auto* fx = DistortionAndBloom.Get()) fx->resolutionFactor = 1;
}

void TestFX::SetHalf() {
    if (auto* fx = DistortionAndBloom.Get()) fx->resolutionFactor = 0.5f;
}

void TestFX::ToggleBloom() {
    auto* fx = DistortionAndBloom.Get();
    if (!fx) return;
    fx->useBloom = !fx->useBloom;
    // The layer is set from the effect's new flag instead of being flipped itself, so the two
    // agree after each call even if they differed before.
    if (FXLayer* layers = FXLayer::ins()) ShowLayer(layers->bloom, fx->useBloom);
}

void TestFX::ToggleDistortion() {
    auto* fx = DistortionAndBloom.Get();
    if (!fx) return;
    fx->useDistortion = !fx->useDistortion;
    if (FXLayer* layers = FXLayer::ins()) ShowLayer(layers->distortion, fx->useDistortion);
}

void TestFX::ToggleBlur() {
    if (FXLayer* layers = FXLayer::ins())
        if (layers->gussianBlur) Flip(&layers->gussianBlur->Object());
}

void TestFX::ToggleBoss() {
    Flip(Boss.Get());
}

void TestFX::ToggleScene() {
    Flip(Scene.Get());
}
