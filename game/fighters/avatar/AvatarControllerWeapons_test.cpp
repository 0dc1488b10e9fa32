/*
 * Checks weapon changes on whole models: which copies end up in which hand, how they are posed,
 * which clips follow, and what direction a moving weapon reports. Each test builds a model through
 * the fixture, changes its weapon by id or by name, and steps frames where a result depends on
 * destruction, loading or updates. Both the immediate and the asynchronous changes are covered,
 * and they are expected to end in the same poses.
 */
#include <gtest/gtest.h>

#include "game/fighters/ActionActor.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/fighters/avatar/Weapon.h"
#include "game/testing/FighterFixture.h"
#include "platform/engine/Animation.h"

namespace {

// These are weapon ids passed to ChangeWeapon, not the kinds stored in a row's type, although two
// names match the kinds used by the controller.
enum : int { BLADE = 1000001, DAGGER = 1000002, LANCE = 1000003, NONE = 1000004 };

class HandWeapons : public ::testing::Test {
protected:
    HandWeapons() : packs(FighterFixture::AssemblyPacks()) {
        EXPECT_EQ(packs.error, "");
        FighterFixture::Tables();
    }
    // Gives null when the model cannot be made or carries no controller, so tests assert on the
    // result before using it.
    AvatarController* Model(int gender, int mode) {
        platform::SceneObject* made = AvatarController::LoadBasicAvatar(gender, mode);
        return made ? made->GetComponent<AvatarController>() : nullptr;
    }
    // Reads the last child because a weapon replaced in this frame stays in front of the new one
    // until the frame ends.
    static std::string Held(platform::Transform* hand) {
        return hand->ChildCount() > 0 ? hand->GetChild(hand->ChildCount() - 1)->Object().Name() : "";
    }
    static bool NearlyEqual(platform::Vector3 a, platform::Vector3 b) { return (a - b).Magnitude() < 1e-3f; }

    FighterPacks packs;
};

TEST_F(HandWeapons, ALanceBringsItsShieldAndTheFighterTakesTheWeaponsEffects) {
    AvatarController* ac = Model(0, 1);
    ASSERT_NE(ac, nullptr);
    AvatarController::ChangeWeapon(LANCE, ac, 1);
    EXPECT_EQ(Held(ac->rightHandDummy()), "LANCE_003(Clone)");
    EXPECT_EQ(Held(ac->leftHandDummy()), "SHIELD_003(Clone)");
    ASSERT_TRUE(ac->RightHandWeapon);
    ASSERT_TRUE(ac->LeftHandWeapon);
    EXPECT_FALSE(ac->RightHandWeapon->GetComponent<Weapon>()->IsLeftHand);
    EXPECT_TRUE(ac->LeftHandWeapon->GetComponent<Weapon>()->IsLeftHand);
    platform::Transform& lance = ac->RightHandWeapon->GetTransform();
    EXPECT_TRUE(NearlyEqual(lance.LocalScale(), {1.25f, 1.25f, 1.25f}));
    EXPECT_TRUE(NearlyEqual(lance.LocalPosition(), {0, 0.1f, 0})) << "the template's own pose";

    auto* fighter = ac->Object().GetComponent<ActionActor>();
    EXPECT_EQ(fighter->SlashFX->Name(), "hit_blade");
    EXPECT_EQ(fighter->AutoSlashObject->Name(), "slash_a");
    EXPECT_EQ(fighter->AutoStabObject->Name(), "stab_a");
    EXPECT_EQ(fighter->fxWhoop->name, "whoop");
    EXPECT_EQ(fighter->fxWhoopStab->name, "whoop_stab");
    // Mode 1 is neither display nor lobby, so the fighter idles on the ready clip; the 3 in the
    // name is the lance's kind.
    EXPECT_EQ(fighter->IdleAnimationName, "PF_3_ready");
    EXPECT_EQ(fighter->RunAnimationName, "PF_3_run");

    // An empty name empties the hand at the end of the frame.
    EXPECT_EQ(ac->ChangeWeapon("", true), nullptr);
    // Only after this frame is the copy really gone, and the weapon handle then turns empty by
    // itself, without being reset.
    packs.Frames(1);
    EXPECT_EQ(ac->rightHandDummy()->ChildCount(), 0);
    EXPECT_FALSE(ac->RightHandWeapon);
    EXPECT_EQ(ac->ChangeWeapon("NO_SUCH_WEAPON", true), nullptr);
}

TEST_F(HandWeapons, DaggersGoInBothHandsTurnedByHand) {
    AvatarController* ac = Model(0, 1);
    ASSERT_NE(ac, nullptr);
    // A blade goes in first so that the dagger change has an old copy to remove from the right
    // hand.
    AvatarController::ChangeWeapon(BLADE, ac, 1);
    packs.Frames(1);
    AvatarController::ChangeWeapon(DAGGER, ac, 1);
    packs.Frames(1);
    ASSERT_EQ(ac->rightHandDummy()->ChildCount(), 1) << "the blade is gone";
    ASSERT_EQ(ac->leftHandDummy()->ChildCount(), 1);
    platform::SceneObject& right = ac->rightHandDummy()->GetChild(0)->Object();
    platform::SceneObject& left = ac->leftHandDummy()->GetChild(0)->Object();
    EXPECT_EQ(right.Name(), "DAGGER_002(Clone)");
    EXPECT_EQ(left.Name(), "DAGGER_002(Clone)");
    EXPECT_FALSE(right.GetComponent<Weapon>()->IsLeftHand);
    EXPECT_TRUE(left.GetComponent<Weapon>()->IsLeftHand);
    // Compares rotations by the angle between them, since different Euler triples can describe the
    // same rotation.
    auto turned = [](platform::SceneObject& o, platform::Vector3 euler) {
        return platform::Quaternion::Angle(o.GetTransform().LocalRotation(),
                                           platform::Quaternion::Euler(euler)) < 0.1f;
    };
    EXPECT_TRUE(turned(right, {-90, 90, 0}));
    EXPECT_TRUE(turned(left, {0, 180, -90}));

    // The same through the asynchronous loads.
    platform::TaskHandle task =
        ac->RunTask(AvatarController::ChangeWeaponAsync(LANCE, ac->HandleOf<AvatarController>(), 1));
    ASSERT_TRUE(packs.run.StepUntil([&] { return !task.IsRunning(); }));
    // The lance and shield from the previous task are still held here. If the turn were applied
    // before they were gone, it would land on them and the new daggers would fail the angle
    // checks.
    task =
        ac->RunTask(AvatarController::ChangeWeaponAsync(DAGGER, ac->HandleOf<AvatarController>(), 1));
    ASSERT_TRUE(packs.run.StepUntil([&] { return !task.IsRunning(); }));
    packs.Frames(1);
    ASSERT_EQ(ac->rightHandDummy()->ChildCount(), 1);
    ASSERT_EQ(ac->leftHandDummy()->ChildCount(), 1);
    EXPECT_EQ(ac->leftHandDummy()->GetChild(0)->Object().Name(), "DAGGER_002(Clone)");
    EXPECT_TRUE(turned(ac->rightHandDummy()->GetChild(0)->Object(), {-90, 90, 0}));
    EXPECT_TRUE(turned(ac->leftHandDummy()->GetChild(0)->Object(), {0, 180, -90}));
}

TEST_F(HandWeapons, ClassClipsFollowTheKindAndTheUse) {
    struct Case {
        int mode;
        const char* idleName;
        const char* playing;
    };
    // Mode 1 idles on the ready clip and mode 2 on the idle clip. Mode 0 plays the class idle too,
    // but the fighter keeps its own "Idle" and "Run" names.
    for (const Case& c : {Case{1, "PM_1_ready", "PM_1_ready"}, Case{2, "PM_1_idle", "PM_1_idle"},
                          Case{0, "Idle", "PM_1_idle"}}) {
        AvatarController* ac = Model(1, c.mode);
        ASSERT_NE(ac, nullptr);
        auto* fighter = ac->Object().GetComponent<ActionActor>();
        AvatarController::ChangeWeapon(BLADE, ac, c.mode);
        EXPECT_EQ(fighter->IdleAnimationName, c.idleName) << c.mode;
        EXPECT_EQ(fighter->RunAnimationName, c.mode == 0 ? "Run" : "PM_1_run") << c.mode;
        EXPECT_EQ(ac->GetLastAnimationName(), c.playing) << c.mode;
        EXPECT_TRUE(ac->animationComponent->IsPlaying(c.playing)) << c.mode;
        EXPECT_NE(ac->animationComponent->GetState("PM_1_idle"), nullptr);
    }

    AvatarController* ac = Model(1, 1);
    int clips = ac->animationComponent->GetClipCount();
    std::string playing = ac->GetLastAnimationName();
    // This id has a row of kind 0, which is below the accepted range of 1 to 5, so both the clip
    // count and the last clip name must stay unchanged.
    AvatarController::ChangeWeapon(NONE, ac, 1);
    ac->PlayClassIdle(0);
    EXPECT_EQ(ac->animationComponent->GetClipCount(), clips) << "kind 0 loads nothing";
    EXPECT_EQ(ac->GetLastAnimationName(), playing);
    ac->PlayClassIdle(4);
    EXPECT_EQ(ac->GetLastAnimationName(), "PM_4_idle");
}

TEST_F(HandWeapons, AWeaponKeepsTheDirectionItLastMovedIn) {
    AvatarController* ac = Model(0, 1);
    ASSERT_NE(ac, nullptr);
    AvatarController::ChangeWeapon(BLADE, ac, 1);
    // The first update may measure a jump from the weapon's initial stored position; the second
    // sees no movement and sets the direction to zero.
    packs.Frames(2);
    auto* weapon = ac->RightHandWeapon->GetComponent<Weapon>();
    EXPECT_TRUE(NearlyEqual(weapon->Dir, {0, 0, 0}));
    // Moving the model carries the held weapon along: (3, 0, 0) divided by its length 3 gives (1,
    // 0, 0). One frame later nothing has moved, so the direction is zero again.
    ac->Object().GetTransform().Translate({3, 0, 0});
    packs.Frames(1);
    EXPECT_TRUE(NearlyEqual(weapon->Dir, {1, 0, 0}));
    packs.Frames(1);
    EXPECT_TRUE(NearlyEqual(weapon->Dir, {0, 0, 0}));
}

}  // namespace
