#include "game/arena/UIGameRoom.h"

#include "platform/engine/Engine.h"

namespace {
struct UIGameRoomSlot {
    platform::Handle<UIGameRoom> instance;
};
}  // namespace

UIGameRoom* UIGameRoom::GetInstance() {
    return platform::Engine::Require().Single<UIGameRoomSlot>().instance.Get();
}

void UIGameRoom::Awake() {
    platform::Engine::Require().Single<UIGameRoomSlot>().instance = HandleOf<UIGameRoom>();
}
