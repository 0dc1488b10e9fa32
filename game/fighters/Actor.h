#pragma once
// The base record of an animated character: its model, its default effects, its weapon object and the
// names of its clips, which come with the character template. The fighter builds on it.
//
//   actor->AC = model->GetComponent<AvatarController>();
//   actor->LoadAnimation();              // the twenty named clips, then the ready clip once
#include <string>
#include <vector>

#include "game/fighters/avatar/AvatarController.h"
#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Task.h"

namespace platform {
class OperationTable;
class SkinnedMeshDrawer;
class TemplateComponents;
}  // namespace platform

class Actor : public platform::Component {
public:
    using TemplatePtr = std::shared_ptr<platform::SceneObject>;

    platform::Handle<AvatarController> AC;
    TemplatePtr SlashFX;
    TemplatePtr HomingFX;
    platform::Handle<platform::SceneObject> Weapon;

    std::string ReadyAnimationName, IdleAnimationName, RunAnimationName, Atk1AnimationName, Atk2AnimationName,
        Atk3AnimationName, SkillAnimationName, Cast1AnimationName, Cast2AnimationName, AppearAnimationName,
        DeadAnimationName, VictoryAnimationName, TurnLeftAnimationName, TurnRightAnimationName,
        BackAnimationName, BlastAnimationName, StunAnimationName, KnockDownAnimationName,
        KnockingAnimationName, WoundAnimationName;
    std::vector<std::string> SocialAnimation;
    bool IsBoss = false;

    platform::Handle<platform::SceneObject> Target;
    float Speed = 7;
    float DPS = 0;
    platform::Vector3 startPos;
    bool isMelee = true;
    bool isInAction = false;
    float ghostFreq = 0;
    bool lastIsMelee = false;

    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&Actor::AC, &Actor::Weapon, &Actor::Target);
    }

    // Adds the twenty named clips (Idle, Run, Atk1, Atk3, Atk2, Skill, Cast1, Cast2, Appear, Dead, Victory,
    // TurnLeft, TurnRight, Back, Ready, Blast, Stun, KnockDown, Knocking, Wound), plays the ready clip once
    // and keeps the model animating when it is not seen.
    void LoadAnimation();

    // The base character's own attack loop and effects; a fighter keeps only the after-images, the
    // homing end and the counters.
    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateType(platform::TemplateComponents& types);

    void TestDPS();
    void SetDPS(float dps);
    // One close or ranged attack against Target.
    platform::Task DoAttack();
    // A fixed combination of clips that neither turns nor moves.
    platform::Task DoBossAttack();
    // The hit effect at the target, for clip events.
    virtual void EnemyOnHit();
    // One after-image of every visible skinned mesh of the model.
    void GhostActive();
    // One after-image of one skinned mesh; destroyed after fadeOutTime when positive, kept when negative.
    static void ShowGhost(platform::SkinnedMeshDrawer* render, platform::Color color, platform::Vector3 pos,
                          platform::Quaternion rot, float fadeOutTime);
    // A homing missile fired by this actor ended there.
    virtual void OnHomingEnd(platform::Vector3 pos);
    void ActionMoveBackward();

protected:
    void Start() override;
    void Update() override;

    // Reads the clip names and the boss flag of a template's description.
    static platform::Status ReadTemplateFields(Actor& actor, const platform::Json& properties);
};
