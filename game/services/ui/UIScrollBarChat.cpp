/*
 * Adds a drag listener to the chat object at start; it holds the bar by handle, so drags after the
 * bar is gone do nothing.
 */
#include "game/services/ui/UIScrollBarChat.h"

#include "platform/ui/TouchHandlers.h"

void UIScrollBarChat::Start() {
    platform::ScrollListBar::Start();
    platform::SceneObject* chat = ChatGameObject.Get();
    if (!chat) return;
    platform::Handle<UIScrollBarChat> self = HandleOf<UIScrollBarChat>();
    platform::TouchHandlers::Get(*chat)->onDrag.Add(
        [self](platform::SceneObject&, platform::Vector2 delta) {
            if (UIScrollBarChat* bar = self.Get()) bar->SetValue(bar->Value() + delta.y * bar->DeltaScale);
        });
}
