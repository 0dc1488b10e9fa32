/*
 * Runs the base character against a target and checks its attacks by the clips it plays, their
 * times and where it stood. The fixture spawns it from small packs defined here. Run then cuts off
 * the attack loop, seeds the random draw so that the wanted kind holds, and steps one routine
 * frame by frame while noting clip changes. Tests compare these notes with the routine's waits and
 * speeds, leaving a margin for whole frames. The hit effect and the after-images are called
 * directly instead.
 */
#include "game/fighters/Actor.h"

#include <gtest/gtest.h>

#include "game/fighters/Homing.h"
#include "game/services/PoolManager.h"
#include "game/services/fx/FXLayer.h"
#include "game/testing/FighterPacks.h"
#include "platform/core/Random.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Renderer.h"

using platform::Vector3;

namespace {

// Clip names equal the start of their keys, so a noted name tells which field was played. The
// after-image test relies on Body's two materials and on Cape being inactive.
constexpr const char* kModel = R"({
  "components": [{"type": "AvatarController", "rootBone": "Bip001"},
                 {"type": "Actor", "ReadyAnimationName": "Ready", "RunAnimationName": "Run",
                  "Atk1AnimationName": "Atk1", "Atk2AnimationName": "Atk2", "Atk3AnimationName": "Atk3",
                  "Cast1AnimationName": "Cast1", "Cast2AnimationName": "Cast2", "BackAnimationName": "Back"}],
  "animations": {"clips": ["Ready"], "defaultClip": "Ready"},
  "children": [{"name": "Bip001", "bone": true},
               {"name": "Body", "mesh": {"mesh": "body", "skinned": true, "bones": ["Bip001"],
                 "materials": [{"shader": "Cel/Basic"}, {"shader": "Cel/Basic"}]}},
               {"name": "Cape", "active": false, "mesh": {"mesh": "cape", "skinned": true, "bones": ["Bip001"],
                 "materials": [{"shader": "Cel/Basic"}]}}]})";

std::vector<platform::AssetPackContents> Packs() {
    using P = FighterPacks;
    std::vector<P::Asset> clips;
    for (const char* name : {"Ready", "Run", "Atk1", "Atk2", "Atk3", "Cast1", "Cast2", "Back"})
        clips.push_back(P::Clip(name));
    // The homing template is an empty object, so EnemyOnHit has to add the Homing component
    // itself.
    return {P::Pack("avatar", {"animation"}, {P::Template("Base", kModel)}), P::Pack("animation", {}, clips),
            P::Pack("fx", {}, {P::Template("slash", "{}"), P::Template("homing", "{}")})};
}

// A seed whose first draw of 0 to 3 keeps the attack kind as it is.
uint32_t SeedKeepingTheKind() {
    // DoAttack flips the kind when its first draw is 2 or 3. A seed that gives 0 or 1 there lets a
    // test choose isMelee itself.
    for (uint32_t seed = 1;; ++seed) {
        platform::RandomGenerator g(seed);
        if (g.Range(0, 4) < 2) return seed;
    }
}

class BaseActor : public ::testing::Test {
protected:
    BaseActor() : packs(Packs()) {
        EXPECT_EQ(packs.error, "");
        actor = packs.Spawn(FileManager::LoadAvatar("Base"))->GetComponent<Actor>();
        target = platform::CreateObject("Target");
        // The target is set before the first frame, because Start and the first Update run in it
        // and an attack without a target ends at once.
        actor->Target = target->GetHandle();
        packs.Frames(1);
    }

    // Runs one routine from now, with the kinds given, and notes each clip change with its time.
    void Run(bool boss, bool melee, bool lastMelee) {
        // Brings the counter to 0, so that Update starts no routine of its own once this one ends.
        // The routine running since the first frame is stopped next.
        actor->SetDPS(-actor->DPS);
        actor->StopAllTasks();
        actor->isMelee = melee;
        // An equal pair makes the attack a repeated kind, done on the spot; an unequal pair brings
        // the run or the back-off.
        actor->lastIsMelee = lastMelee;
        actor->AC->PlayAnimationOnce("none", false);
        platform::Engine::Require().Random().Seed(SeedKeepingTheKind());
        double start = packs.run->GetTime().GameTime();
        std::string last = actor->AC->GetLastAnimationName();
        actor->RunTask(boss ? actor->DoBossAttack() : actor->DoAttack());
        // The limit of 2000 frames ends a routine that hangs. A clip is noted when the last name
        // changes, so the same clip twice in a row counts once, and times are exact to about a
        // frame.
        for (int frame = 0; frame < 2000 && actor->isInAction; ++frame) {
            if (actor->AC->GetLastAnimationName() != last) {
                last = actor->AC->GetLastAnimationName();
                clips.push_back(
                    {last, packs.run->GetTime().GameTime() - start, actor->GetTransform().Position()});
            }
            packs.Frames(1);
        }
        length = packs.run->GetTime().GameTime() - start;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& c : clips)
            names.push_back(c.name);
        return names;
    }

    struct Played {
        std::string name;
        double at;
        Vector3 where;
    };
    FighterPacks packs;
    Actor* actor = nullptr;
    platform::SceneObject* target = nullptr;
    // Run appends here without clearing, so a test with several runs empties it in between.
    std::vector<Played> clips;
    double length = 0;
};

TEST_F(BaseActor, StartingRaisesTheCounterAndTheLoopRunsRoutines) {
    // The counter begins at 0 and Start adds 200000 in the fixture's frame; TestDPS below adds the
    // same again.
    EXPECT_EQ(actor->DPS, 200000);
    EXPECT_EQ(actor->startPos, Vector3{});
    EXPECT_TRUE(actor->isInAction) << "a routine started with the first frame";
    actor->TestDPS();
    EXPECT_EQ(actor->DPS, 400000);
}

TEST_F(BaseActor, ATargetAheadIsFacedWithoutTheBackClip) {
    target->GetTransform().SetPosition({0, 0, 3});
    Run(false, true, true);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Atk1", "Ready"}));
    // The turn (0.2 s) and a wait of 0.25 to 0.7 s.
    EXPECT_GE(clips[0].at, 0.44);
    EXPECT_LE(clips[0].at, 0.95);
    EXPECT_NEAR(clips[1].at - clips[0].at, 1.75, 0.04);
}

TEST_F(BaseActor, ATargetBehindIsFacedAfterTheBackClip) {
    target->GetTransform().SetPosition({0, 0, -3});
    Run(false, true, true);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Back", "Atk1", "Ready"}));
    // The back clip's 0.3 s, 0.2 s of turning, another 0.3 s and a wait of 0.25 to 0.7 s put the
    // strike between 1.05 and 1.5 s.
    EXPECT_GE(clips[1].at, 0.3 + 0.2 + 0.3 + 0.25 - 0.01);
    EXPECT_LE(clips[1].at, 0.3 + 0.2 + 0.3 + 0.7 + 0.1);
    EXPECT_LT((actor->GetTransform().Forward() - Vector3{0, 0, -1}).SqrMagnitude(), 1e-4f);
}

TEST_F(BaseActor, ACloseAttackRunsUntilWithinFourUnits) {
    target->GetTransform().SetPosition({0, 0, 10});
    Run(false, true, false);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Run", "Atk1", "Ready"}));
    // The run stops in the first frame that brings the gap to 4 or less, so it ends below 4 by
    // less than one frame's step.
    float gap = 10 - clips[1].where.z;
    EXPECT_LE(gap, 4);
    EXPECT_GT(gap, 3.5f);
    // 6 units at 2 × 7 units per second.
    EXPECT_NEAR(clips[1].at - clips[0].at, 6.0 / 14, 0.05);
}

TEST_F(BaseActor, ARunThatNeverArrivesEnds) {
    target->GetTransform().SetPosition({0, 0, 10});
    // Without speed the gap stays at 10, so the limit of 5 s ends the run, and the strike still
    // follows.
    actor->Speed = 0;
    Run(false, true, false);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Run", "Atk1", "Ready"}));
    EXPECT_NEAR(clips[1].at - clips[0].at, 5, 0.05);
}

TEST_F(BaseActor, ARangedAttackNearTheStartDoesNotBackOff) {
    target->GetTransform().SetPosition({0, 0, 3});
    // The actor stands on its start position and takes no step, so the back clip's 0.3 s and the
    // pause of 0.5 s lead straight to the cast.
    Run(false, false, true);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Back", "Cast1", "Ready"}));
    EXPECT_NEAR(clips[1].at - clips[0].at, 0.3 + 0.5, 0.04);
    EXPECT_EQ(clips[1].where, Vector3{});

    // Away from its start it backs off towards it first.
    clips.clear();
    // The goal is z 2 and the steps end within 1 unit of it, hence a cast at z 3 or slightly less.
    actor->GetTransform().SetPosition({0, 0, 6});
    target->GetTransform().SetPosition({0, 0, 9});
    Run(false, false, true);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Back", "Cast1", "Ready"}));
    EXPECT_LT(clips[1].where.z, 3.1f);
    EXPECT_GT(clips[1].where.z, 1.5f);

    clips.clear();
    Run(false, false, false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Cast1", "Ready"})) << "two of a kind skip the back-off";
}

TEST_F(BaseActor, TheBossPlaysItsCombinationInOrder) {
    // The target lies behind at a cosine of about -0.71, where DoAttack would turn, so an
    // unchanged rotation shows that the boss routine ignores it.
    target->GetTransform().SetPosition({5, 0, -5});
    platform::Quaternion facing = actor->GetTransform().Rotation();
    Run(true, true, true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Atk1", "Ready", "Atk3", "Ready", "Atk2", "Ready", "Cast1",
                                                 "Cast2", "Ready"}));
    // Five clips take 8.75 s, and the five random pauses add between 1.25 and 3.5 s.
    EXPECT_GE(length, 10 - 0.01);
    EXPECT_LE(length, 12.25 + 0.1);
    EXPECT_EQ(actor->GetTransform().Rotation(), facing) << "the boss neither turns nor moves";
    EXPECT_EQ(actor->GetTransform().Position(), Vector3{});
}

TEST_F(BaseActor, TheHitEffectGoesToTheTargetOrFliesFromTheWeapon) {
    auto* pool = platform::CreateObject("Pool")->AddComponent<PoolManager>();
    actor->SlashFX = FileManager::LoadFX("slash");
    actor->HomingFX = FileManager::LoadFX("homing");
    platform::SceneObject* weapon = platform::CreateObject("Weapon");
    weapon->GetTransform().SetPosition({1, 1, 0});
    actor->Weapon = weapon->GetHandle();
    target->GetTransform().SetPosition({0, 0, 8});

    // No frame passes in this test, so the attack running since the fixture cannot change isMelee
    // before the hit.
    actor->isMelee = true;
    actor->EnemyOnHit();
    ASSERT_EQ(pool->PoolingObjects["slash"].size(), 1u);
    EXPECT_EQ(pool->PoolingObjects["slash"][0]->GetTransform().Position(), (Vector3{0, 0, 8}));

    actor->isMelee = false;
    actor->EnemyOnHit();
    ASSERT_EQ(pool->PoolingObjects["homing"].size(), 1u);
    auto* missile = pool->PoolingObjects["homing"][0]->GetComponent<Homing>();
    ASSERT_NE(missile, nullptr) << "added to a copy without one";
    EXPECT_EQ(missile->Owner.Get(), actor);
    EXPECT_EQ(missile->Target.Get(), target);

    // isMelee is still false here, so the second slash is owed to IsBoss alone.
    actor->IsBoss = true;
    actor->EnemyOnHit();
    EXPECT_EQ(pool->PoolingObjects["slash"].size(), 2u) << "a boss always slashes";
}

TEST_F(BaseActor, GhostsAreLeftForVisibleMeshesAndFadeAfterTheirTime) {
    auto* body =
        actor->Object().GetTransform().Find("Body")->Object().GetComponent<platform::SkinnedMeshDrawer>();
    // A time of 0 and a null mesh both return before an object is made.
    Actor::ShowGhost(body, {1, 0, 0, 1}, {}, {}, 0);
    Actor::ShowGhost(nullptr, {1, 0, 0, 1}, {}, {}, 1);
    EXPECT_EQ(platform::Scenes().Find("Ghost"), nullptr);

    actor->GetTransform().SetPosition({2, 0, 0});
    actor->GhostActive();
    std::vector<platform::MeshDrawer*> ghosts;
    platform::Scenes().ForEachObject([&](platform::SceneObject& o) {
        if (o.Name() == "Ghost") ghosts.push_back(o.GetComponent<platform::MeshDrawer>());
    });
    ASSERT_EQ(ghosts.size(), 1u) << "the inactive cape leaves none";
    platform::MeshDrawer* ghost = ghosts[0];
    EXPECT_EQ(ghost->mesh, "body");
    EXPECT_EQ(ghost->GetTransform().Position(), (Vector3{2, 0, 0}));
    ASSERT_EQ(ghost->SharedMaterials().size(), 2u);
    EXPECT_EQ(ghost->SharedMaterial()->GetColor("_RimColor"), (platform::Color{1, 1, 1, 0.5f}));
    EXPECT_FALSE(ghost->CastsShadows());
    EXPECT_FALSE(ghost->receiveShadows);
    // The two checks, at 2.4 s and 2.6 s, enclose the ghost's 2.5 s.
    packs.Seconds(2.4);
    EXPECT_NE(platform::Scenes().Find("Ghost"), nullptr);
    packs.Seconds(0.2);
    EXPECT_EQ(platform::Scenes().Find("Ghost"), nullptr);

    Actor::ShowGhost(body, {1, 0, 0, 1}, {}, {}, -1);
    packs.Seconds(5);
    EXPECT_NE(platform::Scenes().Find("Ghost"), nullptr) << "a negative time keeps it";
}

}  // namespace
