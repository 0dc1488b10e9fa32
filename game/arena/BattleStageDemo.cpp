/*
 * Dresses three avatars and fills the weighted camera focus once, when the component starts. Start
 * also records the component in an engine-wide slot where GetInstance looks, so the lookup yields
 * null before Start has run, without a current engine or once the component is gone.
 */
#include "game/arena/BattleStageDemo.h"

#include "platform/engine/Engine.h"

namespace {
struct BattleStageDemoSlot {
    platform::Handle<BattleStageDemo> ins;
};

void Dress(AvatarController* avatar, const char* outfit) {
    if (!avatar) return;
    for (int part : {AvatarController::CLOTH, AvatarController::BOOTS, AvatarController::LEGGINGS})
        avatar->ChangeAvatarPart(outfit, part, "000");
    avatar->ChangeFacialExpression(AvatarController::READY);
}
}  // namespace

BattleStageDemo* BattleStageDemo::GetInstance() {
    platform::Engine* engine = platform::Engine::Current();
    auto* slot = engine ? engine->Find<BattleStageDemoSlot>() : nullptr;
    return slot ? slot->ins.Get() : nullptr;
}

void BattleStageDemo::Start() {
    platform::Engine::Require().Single<BattleStageDemoSlot>().ins = HandleOf<BattleStageDemo>();
    Dress(AC_Player.Get(), "PF_AVATAR_004");
    Dress(AC_Teammate1.Get(), "PF_AVATAR_002");
    Dress(AC_Teammate2.Get(), "PF_AVATAR_003");
    WeightedTarget* focus = WeightedTargetObject.Get();
    if (!focus) return;
    // AddObject takes no arguments, so weight and object go into the input fields before each
    // call.
    auto add = [focus](platform::Handle<platform::SceneObject> target, float weight) {
        if (!target) return;
        focus->InputWeight = weight;
        focus->InputObject = target;
        focus->AddObject();
    };
    // Has to come first: each add overwrites InputObject, which until then holds the object set up
    // beforehand.
    add(focus->InputObject, kPlayerWeight);
    add(Enemy, kEnemyWeight);
    for (const auto& mate : {AC_Teammate1, AC_Teammate2})
        if (AvatarController* avatar = mate.Get()) add(avatar->Object().GetHandle(), kTeammateWeight);
}
