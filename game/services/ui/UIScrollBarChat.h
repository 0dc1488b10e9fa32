#pragma once
// A scroll bar that also follows drags of the chat area: each drag moves the value by the drag's
// vertical screen movement times DeltaScale, clamped to 0..1, with the bar's usual change notices.
//
//   auto* bar = barObject->AddComponent<UIScrollBarChat>();
//   bar->ChatGameObject = chatArea->GetHandle();   // listened to from the bar's start
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/ScrollListBar.h"

class UIScrollBarChat : public platform::ScrollListBar {
public:
    platform::Handle<platform::SceneObject> ChatGameObject;
    float DeltaScale = 0.02f;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(platform::ScrollListBar::CopyMembers(),
                              platform::CopyRemapped(&UIScrollBarChat::ChatGameObject));
    }

protected:
    void Start() override;
};
