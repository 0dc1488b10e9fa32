#pragma once
// The room and battle screen. So far its registration, which the battle tips test for, the five skill
// buttons it binds to the own fighter and the battle page that holds the overhead boards; its other
// widgets and pages come with the arena screens.
//
//   if (!UIGameRoom::GetInstance()) return;
#include <memory>

#include "game/fighters/ui/SkillIcon.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class ActionActor;

class UIGameRoom : public platform::Component {
public:
    // Registered when its object wakes; null when the screen is absent.
    static UIGameRoom* GetInstance();

    // The floating-number template and the battle page that holds boards and numbers.
    std::shared_ptr<platform::SceneObject> DamagePrefab;
    platform::Handle<platform::SceneObject> BattlePage;
    // The five skill buttons, slots Q … T.
    platform::Handle<SkillIcon> SkillIconQ, SkillIconW, SkillIconE, SkillIconR, SkillIconT;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&UIGameRoom::BattlePage, &UIGameRoom::SkillIconQ, &UIGameRoom::SkillIconW,
                                      &UIGameRoom::SkillIconE, &UIGameRoom::SkillIconR, &UIGameRoom::SkillIconT);
    }

    // Binds the skill buttons to the own fighter.
    void SetSkill(ActionActor* fighter);

protected:
    void Awake() override;
};
