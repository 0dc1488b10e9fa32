#pragma once
// A staged battle picture for demonstration scenes: three avatars dressed in set outfits with their ready
// faces, and a camera focus weighted towards the player, then the enemy, then the team-mates. Nothing
// else in the game calls it.
//
//   if (BattleStageDemo* demo = BattleStageDemo::GetInstance()) demo->SetFocus();
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "game/arena/UIDamageText.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/services/fx/WeightedTarget.h"

class BattleStageDemo : public platform::Component {
public:
    static constexpr float kPlayerWeight = 2.75f;
    static constexpr float kEnemyWeight = 1;
    static constexpr float kTeammateWeight = 0.751f;

    platform::Handle<platform::Camera> SceneCamera;
    platform::Handle<platform::SceneObject> StageCameraController;
    platform::Handle<UIDamageText> DamageText;
    platform::Handle<platform::SceneObject> UILayer;
    platform::Handle<AvatarController> AC_Player, AC_Teammate1, AC_Teammate2;
    platform::Handle<platform::SceneObject> Enemy;
    platform::Handle<WeightedTarget> WeightedTargetObject;

    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&BattleStageDemo::SceneCamera, &BattleStageDemo::StageCameraController,
                                      &BattleStageDemo::DamageText, &BattleStageDemo::UILayer,
                                      &BattleStageDemo::AC_Player, &BattleStageDemo::AC_Teammate1,
                                      &BattleStageDemo::AC_Teammate2, &BattleStageDemo::Enemy,
                                      &BattleStageDemo::WeightedTargetObject);
    }

    static BattleStageDemo* GetInstance();
    void SetFocus() {}

protected:
    void Start() override;
};
