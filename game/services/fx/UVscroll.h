#pragma once
// Scrolls its renderer's textures sideways with the game time: "_MainTex" and "_BumpMap" both get the
// offset (time x scrollSpeed, 0) on the renderer's own material.
//
//   water->AddComponent<UVscroll>()->scrollSpeed = 0.1f;
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class Renderer;
}

class UVscroll : public platform::Component {
public:
    float scrollSpeed = 0.5f;
    platform::Handle<platform::Renderer> rend;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&UVscroll::rend); }

protected:
    void Start() override;
    void Update() override;
};
