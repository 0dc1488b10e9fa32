#include "game/services/ui/UIScrollBarChat.h"

#include "platform/ui/UIEventListener.h"

void UIScrollBarChat::Start() {
    platform::UIScrollBar::Start();
    platform::SceneObject* chat = ChatGameObject.Get();
    if (!chat) return;
    platform::Handle<UIScrollBarChat> self = HandleOf<UIScrollBarChat>();
    platform::UIEventListener::Get(*chat)->onDrag.Add(
        [self](platform::SceneObject&, platform::Vector2 delta) {
            if (UIScrollBarChat* bar = self.Get()) bar->SetValue(bar->Value() + delta.y * bar->DeltaScale);
        });
}
