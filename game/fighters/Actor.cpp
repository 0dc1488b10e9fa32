#include "game/fighters/Actor.h"

#include "platform/engine/Animation.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/TemplateComponents.h"

namespace {

struct ClipField {
    const char* key;
    std::string Actor::*field;
};

// The order in which LoadAnimation adds them.
constexpr ClipField kClipFields[] = {
    {"IdleAnimationName", &Actor::IdleAnimationName},
    {"RunAnimationName", &Actor::RunAnimationName},
    {"Atk1AnimationName", &Actor::Atk1AnimationName},
    {"Atk3AnimationName", &Actor::Atk3AnimationName},
    {"Atk2AnimationName", &Actor::Atk2AnimationName},
    {"SkillAnimationName", &Actor::SkillAnimationName},
    {"Cast1AnimationName", &Actor::Cast1AnimationName},
    {"Cast2AnimationName", &Actor::Cast2AnimationName},
    {"AppearAnimationName", &Actor::AppearAnimationName},
    {"DeadAnimationName", &Actor::DeadAnimationName},
    {"VictoryAnimationName", &Actor::VictoryAnimationName},
    {"TurnLeftAnimationName", &Actor::TurnLeftAnimationName},
    {"TurnRightAnimationName", &Actor::TurnRightAnimationName},
    {"BackAnimationName", &Actor::BackAnimationName},
    {"ReadyAnimationName", &Actor::ReadyAnimationName},
    {"BlastAnimationName", &Actor::BlastAnimationName},
    {"StunAnimationName", &Actor::StunAnimationName},
    {"KnockDownAnimationName", &Actor::KnockDownAnimationName},
    {"KnockingAnimationName", &Actor::KnockingAnimationName},
    {"WoundAnimationName", &Actor::WoundAnimationName},
};

}  // namespace

void Actor::LoadAnimation() {
    AvatarController* model = AC.Get();
    if (!model) return;
    for (const ClipField& clip : kClipFields)
        model->LoadAnimation(this->*clip.field);
    model->PlayAnimationOnce(ReadyAnimationName, false);
    if (model->animationComponent)
        model->animationComponent->cullingType = platform::AnimationCullingType::AlwaysAnimate;
}

platform::Status Actor::ReadTemplateFields(Actor& actor, const platform::Json& properties) {
    for (const ClipField& clip : kClipFields) {
        auto it = properties.find(clip.key);
        if (it == properties.end()) continue;
        if (!it->is_string()) return platform::Status::Failure(std::string(clip.key) + ": expected text");
        actor.*clip.field = it->get<std::string>();
    }
    if (auto boss = properties.find("IsBoss"); boss != properties.end()) {
        if (!boss->is_boolean()) return platform::Status::Failure("IsBoss: expected boolean");
        actor.IsBoss = boss->get<bool>();
    }
    return platform::Success();
}

void Actor::DeclareOperations(platform::OperationTable&) {}
void Actor::RegisterTemplateType(platform::TemplateComponents&) {}
void Actor::TestDPS() {
    DPS += 200000;
}
void Actor::SetDPS(float dps) {
    DPS += dps;
}
platform::Task Actor::DoAttack() {
    co_return;
}
platform::Task Actor::DoBossAttack() {
    co_return;
}
void Actor::EnemyOnHit() {}
void Actor::GhostActive() {}
void Actor::ShowGhost(platform::SkinnedMeshRenderer*, platform::Color, platform::Vector3,
                      platform::Quaternion, float) {}
void Actor::OnHomingEnd(platform::Vector3) {}
void Actor::ActionMoveBackward() {}
void Actor::Start() {}
void Actor::Update() {}
