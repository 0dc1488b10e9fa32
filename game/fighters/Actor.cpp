/*
 * Drives a base character that attacks its target over and over. Start records the position, loads
 * the clips and raises DPS, which opens the gate in Update. Update then runs one routine at a
 * time: the routine raises isInAction when it begins and lowers it when it ends, and Update waits
 * for that. The plain routine turns and may run or back off before it strikes; the boss routine
 * plays a fixed row of clips. Hit effects and after-images are separate calls that read the same
 * state.
 */
#include "game/fighters/Actor.h"

#include <algorithm>

#include "game/fighters/Homing.h"
#include "game/services/PoolManager.h"
#include "game/services/fx/FXLayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

#include "platform/engine/Animation.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/TemplateComponents.h"

namespace {

// Ties a template key to the string member it fills. Reading and loading walk the same table, so a
// clip needs one entry to take part in both.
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

// Needs AC to be set; without a model nothing is loaded. The ready clip is played after the loop
// because the loop is what adds it.
void Actor::LoadAnimation() {
    AvatarController* model = AC.Get();
    if (!model) return;
    for (const ClipField& clip : kClipFields)
        model->LoadAnimation(this->*clip.field);
    model->PlayAnimationOnce(ReadyAnimationName, false);
    if (model->animationComponent)
        model->animationComponent->cullingType = platform::AnimationCulling::AlwaysAnimate;
}

// An absent key leaves its field as it was. The first value of the wrong type ends the reading
// with a failure that names the key, while the fields read before it keep their new values.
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

void Actor::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("EnemyOnHit", &Actor::EnemyOnHit);
    ops.Add("GhostActive", &Actor::GhostActive);
    ops.Add("TestDPS", &Actor::TestDPS);
    ops.Add("SetDPS", &Actor::SetDPS);
    ops.Add("ActionMoveBackward", &Actor::ActionMoveBackward);
}

void Actor::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("Actor",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       return ReadTemplateFields(*object.AddComponent<Actor>(), properties);
                   });
}

void Actor::Start() {
    startPos = GetTransform().Position();
    // A model already set is kept. The fallback has to come before LoadAnimation, which does
    // nothing without a model.
    if (!AC)
        if (auto* model = Object().GetComponent<AvatarController>()) AC = model->HandleOf<AvatarController>();
    LoadAnimation();
    DPS += 200000;
}

void Actor::Update() {
    // A DPS below 1 keeps the next routine from starting but does not cut off a running one. The
    // routine sets isInAction itself, which stops later updates from launching a second.
    if (isInAction || DPS < 1) return;
    StopAllTasks();
    RunTask(IsBoss ? DoBossAttack() : DoAttack());
}

void Actor::TestDPS() {
    DPS += 200000;
}
// Adds to the counter instead of replacing it: with 200000 stored, SetDPS(-200000) brings it to 0
// and Update starts no more attacks.
void Actor::SetDPS(float dps) {
    DPS += dps;
}

namespace {

float Between(float a, float b) {
    return platform::Engine::Require().Random().Range(a, b);
}
float FrameTime() {
    return platform::Engine::Require().GetTime().DeltaTime();
}

// A run towards a target that keeps away ends after this long.
constexpr float kLongestRunSeconds = 5;

}  // namespace

platform::Task Actor::DoAttack() {
    isInAction = true;
    auto play = [this](const std::string& clip) {
        if (AvatarController* model = AC.Get()) model->PlayAnimationOnce(clip, false);
    };
    // The draw is 0 to 3, so the kind changes on 2 or 3, half of the time. The comparison with the
    // previous kind comes after that change, because a repeated kind skips the run or the
    // back-off.
    if (platform::Engine::Require().Random().Range(0, 4) >= 2) isMelee = !isMelee;
    bool same = isMelee == lastIsMelee;
    lastIsMelee = isMelee;

    platform::SceneObject* target = Target.Get();
    // The flag has to be lowered before leaving, or Update would start no further attack. This way
    // it tries again on a later update.
    if (!target) {
        isInAction = false;
        co_return;
    }
    platform::Transform& self = GetTransform();
    platform::Vector3 d = target->GetTransform().Position() - self.Position();
    platform::Vector3 n = d.Normalized();
    platform::Vector3 flat = platform::Vector3{d.x, 0, d.z}.Normalized();
    float dist2 = platform::Vector3{d.x, 0, d.z}.SqrMagnitude();
    platform::Vector3 f = self.Forward().Normalized();
    f.y = 0;
    float dot = platform::Vector3::Dot(f, flat);

    // The value is the cosine of the angle to the target on the ground plane, so below 0.25 means
    // more than about 75 degrees off. A target straight ahead gives 1, one straight behind gives
    // -1.
    bool behind = dot < 0.25f;
    if (behind) {
        play(BackAnimationName);
        co_await platform::DelaySeconds{0.3};
    }
    platform::Quaternion from = platform::Quaternion::LookRotation(f),
                         to = platform::Quaternion::LookRotation(flat);
    // At 5 per second t reaches 1 in 0.2 s. It is capped there and tested after the rotation is
    // set, so the last step lands exactly on the goal.
    for (float t = 0;;) {
        t = std::min(1.0f, t + 5 * FrameTime());
        self.SetRotation(platform::Quaternion::Slerp(from, to, t));
        if (t >= 1) break;
        co_await platform::NextFrame{};
    }
    if (behind) co_await platform::DelaySeconds{0.3};
    co_await platform::DelaySeconds{Between(0.25f, 0.7f)};

    // Moves at twice Speed, 14 units per second with the default 7, and puts the actor at height
    // 0.
    auto step = [&](platform::Vector3 dir) {
        platform::Vector3 p = self.Position() + dir * (FrameTime() * Speed * 2);
        p.y = 0;
        self.SetPosition(p);
    };
    if (isMelee) {
        if (!same) {
            play(RunAnimationName);
            // The distance is squared, so 16 means 4 units. The target is fetched anew after each
            // wait because it may be gone by then; the run ends in that case, and the strike is
            // still played. The direction n was taken before the turn and does not follow a moving
            // target.
            for (float ran = 0; dist2 > 16 && ran < kLongestRunSeconds; ran += FrameTime()) {
                step(n);
                co_await platform::NextFrame{};
                platform::SceneObject* still = Target.Get();
                if (!still) break;
                platform::Vector3 g = still->GetTransform().Position() - self.Position();
                dist2 = platform::Vector3{g.x, 0, g.z}.SqrMagnitude();
            }
        }
        play(Atk1AnimationName);
        co_await platform::DelaySeconds{1.75};
    } else if (same) {
        play(Cast1AnimationName);
        co_await platform::DelaySeconds{1.75};
    } else {
        play(BackAnimationName);
        co_await platform::DelaySeconds{0.3};
        platform::Vector3 back = (startPos - self.Position()).Normalized();
        platform::Vector3 goal = self.Position() + back * 4;
        // The first check measures the way to the start position, so an actor within 1 unit of it
        // takes no step. Later checks measure the way to the goal, 4 units towards the start: from
        // z 6 with the start at 0 the goal is z 2, and the steps end near z 3.
        for (float left = (startPos - self.Position()).SqrMagnitude(); left > 1;
             left = (goal - self.Position()).SqrMagnitude()) {
            step(back);
            co_await platform::NextFrame{};
        }
        co_await platform::DelaySeconds{0.5};
        play(Cast1AnimationName);
        co_await platform::DelaySeconds{1.75};
    }
    play(ReadyAnimationName);
    co_await platform::DelaySeconds{Between(0.25f, 0.7f)};
    isInAction = false;
}

platform::Task Actor::DoBossAttack() {
    isInAction = true;
    auto play = [this](const std::string& clip) {
        if (AvatarController* model = AC.Get()) model->PlayAnimationOnce(clip, false);
    };
    co_await platform::DelaySeconds{Between(0.25f, 0.7f)};
    // Five clips of 1.75 s and five pauses of 0.25 to 0.7 s make 10 to 12.25 s in all. The list
    // holds the addresses of the name fields, so Cast1 is recognised by its field even if another
    // clip has the same name.
    const std::string* combination[] = {&Atk1AnimationName, &Atk3AnimationName, &Atk2AnimationName,
                                        &Cast1AnimationName, &Cast2AnimationName};
    for (const std::string* clip : combination) {
        play(*clip);
        co_await platform::DelaySeconds{1.75};
        // The two casts follow each other without a pause.
        if (clip == &Cast1AnimationName) continue;
        play(ReadyAnimationName);
        co_await platform::DelaySeconds{Between(0.25f, 0.7f)};
    }
    isInAction = false;
}

void Actor::EnemyOnHit() {
    platform::SceneObject* target = Target.Get();
    PoolManager* pool = PoolManager::GetInstance();
    if (!target || !pool) return;
    // For a plain actor isMelee holds the kind that DoAttack chose last. A boss takes this branch
    // whatever isMelee says, and its blur comes on even when the pool returns no slash.
    if (IsBoss || isMelee) {
        if (PoolingObject* slash = pool->GetObject(SlashFX.get()))
            slash->GetTransform().SetPosition(target->GetTransform().Position());
        if (IsBoss) FXLayer::EnableMotionBlur(1);
        return;
    }
    platform::SceneObject* weapon = Weapon.Get();
    PoolingObject* copy = pool->GetObject(HomingFX.get());
    if (!copy || !weapon) return;
    copy->GetTransform().SetPosition(weapon->GetTransform().Position());
    copy->GetTransform().SetRotation(weapon->GetTransform().Rotation());
    auto* homing = copy->Object().GetComponent<Homing>();
    // A pooled copy may still carry the component from an earlier use, so it is added just where
    // missing. Owner and target are set for each shot.
    if (!homing) homing = copy->Object().AddComponent<Homing>();
    homing->Owner = HandleOf<Actor>();
    homing->Target = Target;
}

void Actor::GhostActive() {
    AvatarController* model = AC.Get();
    platform::SceneObject& root = model ? model->Object() : Object();
    // The position comes from the root but the rotation from the mesh itself. Each ghost is half
    // transparent and lasts 2.5 s.
    for (auto* mesh : root.GetComponentsInChildren<platform::SkinnedMeshDrawer>())
        if (mesh->Object().ActiveSelf())
            ShowGhost(mesh, {1, 1, 1, 0.5f}, root.GetTransform().Position(), mesh->GetTransform().Rotation(),
                      2.5f);
}

void Actor::ShowGhost(platform::SkinnedMeshDrawer* render, platform::Color color, platform::Vector3 pos,
                      platform::Quaternion rot, float fadeOutTime) {
    if (fadeOutTime == 0 || !render) return;
    platform::MaterialPtr material = platform::Material::Create("Custom/Zankyo");
    material->SetColor("_RimColor", color);
    platform::SceneManager& scenes = render->Object().Manager();
    platform::SceneObject* ghost = scenes.CreateObject("Ghost");
    ghost->GetTransform().SetPosition(pos);
    ghost->GetTransform().SetRotation(rot);
    auto* still = ghost->AddComponent<platform::MeshDrawer>();
    // Meshes are kept by name: the still copy names the skinned mesh whose pose it holds.
    still->mesh = render->sharedMesh;
    // The list is as long as the mesh's own and repeats one material, so a mesh with two slots
    // gets the ghost material twice.
    still->SetSharedMaterials(std::vector<platform::MaterialPtr>(render->SharedMaterials().size(), material));
    still->shadowCastingMode = platform::ShadowMode::Off;
    still->receiveShadows = false;
    if (fadeOutTime > 0) scenes.Destroy(ghost, fadeOutTime);
}

void Actor::OnHomingEnd(platform::Vector3) {}
void Actor::ActionMoveBackward() {}
