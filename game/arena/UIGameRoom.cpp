#include "game/arena/UIGameRoom.h"

#include "game/fighters/ActionActor.h"
#include "game/fighters/ui/SkillIcon.h"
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

void UIGameRoom::SetSkill(ActionActor* fighter) {
    platform::Handle<ActionActor> host =
        fighter ? fighter->HandleOf<ActionActor>() : platform::Handle<ActionActor>();
    for (const auto* icon : {&SkillIconQ, &SkillIconW, &SkillIconE, &SkillIconR, &SkillIconT})
        if (SkillIcon* button = icon->Get()) button->Host = host;
}
