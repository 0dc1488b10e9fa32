/*
 * Finds the renderer once at start, then each frame sets both texture offsets from the total game
 * time instead of adding a step, so uneven frame lengths cause no drift.
 */
#include "game/services/fx/UVscroll.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

void UVscroll::Start() {
    if (auto* renderer = Object().GetComponent<platform::Renderer>())
        rend = renderer->HandleOf<platform::Renderer>();
}

void UVscroll::Update() {
    platform::Renderer* renderer = rend.Get();
    platform::Material* material = renderer ? renderer->GetMaterial() : nullptr;
    if (!material) return;
    const float time = static_cast<float>(Object().Manager().GetEngine().GetTime().GameTime());
    // After 3 s at a speed of 0.5 the offset is 1.5.
    const platform::Vector2 offset{time * scrollSpeed, 0};
    material->SetTextureOffset("_MainTex", offset);
    material->SetTextureOffset("_BumpMap", offset);
}
