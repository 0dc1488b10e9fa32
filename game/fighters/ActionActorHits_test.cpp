/*
 * Exercises a fighter's damage volumes, preloading, flashes, damage numbers, weapon trails and
 * clip sounds inside a small running arena. The fixture loads extra asset packs and table rows,
 * then makes a pool and one fighter on team 1. Each test calls the fighter directly and reads back
 * its volume list, the pool's copies, the scene or the log. Table rows, templates and pool lists
 * are tied together by prefab name, so a name changed in one place must change in the others.
 * Effects that take time show up only after a test runs frames or seconds.
 */
#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/UIDamageText.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/tables/DamageVolumeData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/DamageVolume.h"
#include "game/fighters/DetectActorState.h"
#include "game/fighters/ProjectileGenerator.h"
#include "game/fighters/avatar/Weapon.h"
#include "game/services/PoolManager.h"
#include "game/testing/FighterFixture.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Renderer.h"
#include "platform/ui/TextLabel.h"

using platform::Vector3;

namespace {

// Row 7 carries skillId 555 so that a test can tell it from the current step's 321. Rows 8 and 9
// share a prefab but differ in isDetectActorState, which lets one pooled copy pass from a watched
// volume to an unwatched one. Row 10 names a prefab that the pack below does not hold.
constexpr const char* kVolumeRows = R"([
  {"id": 7, "skillId": 555, "prefabName": "DV_Placed", "isAttachPlayer": false, "isDetectActorState": true,
   "targetTeam": 0},
  {"id": 8, "prefabName": "DV_Attached", "isAttachPlayer": true, "isDetectActorState": true, "targetTeam": 1},
  {"id": 9, "prefabName": "DV_Attached", "isAttachPlayer": true, "isDetectActorState": false, "targetTeam": 2},
  {"id": 10, "prefabName": "DV_Missing"},
  {"id": 11, "prefabName": "DV_Fan", "isDetectActorState": false},
  {"id": 12, "prefabName": "DV_Brief", "isDetectActorState": false}])";

std::vector<platform::AssetPackContents> Packs() {
    using P = FighterPacks;
    auto packs = FighterFixture::Packs();
    const char* volume = R"({"components": [{"type": "SphereCollider", "isTrigger": true, "radius": 1},
                              {"type": "DamageVolume", "isPenetrate": false}]})";
    // The times here set the waits in the tests: DV_Brief ends after 0.25 s and is checked after
    // 0.5 s, while DV_Fan fires its single Bolt after 0.1 s and is checked after 0.15 s.
    packs.push_back(P::Pack(
        "damagevolume", {},
        {P::Template("DV_Placed", volume), P::Template("DV_Attached", volume),
         P::Template("DV_Brief", R"({"components": [{"type": "SphereCollider", "isTrigger": true, "radius": 1},
            {"type": "DamageVolume"}, {"type": "DestroyAfterTime", "time": 0.25}]})"),
         P::Template("DV_Fan", R"({"components": [{"type": "DamageVolume"},
            {"type": "ProjectileGenerator", "projectilePrefabName": "Bolt", "degree": [0], "delayTime": 0.1}]})"),
         P::Template("Bolt",
                     R"({"components": [{"type": "RigidBody"}, {"type": "Projectile", "speed": 4}]})")}));
    packs.push_back(P::Pack("slash", {}, {P::Template("slash_a", "{}"), P::Template("stab_a", "{}")}));
    return packs;
}

class Hits : public ::testing::Test {
protected:
    Hits() : packs(Packs()) {
        // EXPECT is used because gtest's ASSERT macros return from the function, which a
        // constructor does not allow. A bad pack or table is therefore reported while the set-up
        // carries on.
        EXPECT_EQ(packs.error, "");
        EXPECT_TRUE(DamageVolumeData::GetInstance().SetDamageVolumeDataInfo(kVolumeRows));
        EXPECT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(R"([{"id": 321}])"));
        auto* battle = platform::CreateObject("Arena");
        battle->AddComponent<ArenaMain>();
        battle->AddComponent<ArenaReferee>()->GameState = ArenaGameState::GameStart;
        pool = platform::CreateObject("Pool")->AddComponent<PoolManager>();
        fighter = Spawn("User9", 1);
        // Set by hand because no attack is played here. CreateDamageVolume makes nothing while the
        // step is null, and the volumes take their skillID, 321, from it.
        fighter->currentSkill = SkillComponentData::GetInstance().GetSkillComponentInfo(321);
    }

    // Names the object before its first frame, since volumes later report that name as their
    // source. The team is written after the frame, so nothing done during that frame can replace
    // it.
    ActionActor* Spawn(const std::string& name, int team) {
        platform::SceneObject* made = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
        made->SetName(name);
        packs.Frames(1);
        auto* f = made->GetComponent<ActionActor>();
        f->myTeam = team;
        return f;
    }
    // Needs a volume in the list, because back() on an empty vector is undefined. It means the
    // newest one, so a test that makes two must keep the first pointer before making the second.
    DamageVolume* Last() { return fighter->myDamageVolumeList->back().Get(); }
    // Counts live and retired copies alike, as a retired one stays in its list for reuse. The
    // lookup uses find so that asking about a name never pooled gives 0 without adding an empty
    // list.
    int Copies(const std::string& name) {
        auto it = pool->PoolingObjects.find(name);
        return it == pool->PoolingObjects.end() ? 0 : static_cast<int>(it->second.size());
    }

    FighterPacks packs;
    PoolManager* pool = nullptr;
    ActionActor* fighter = nullptr;
};

TEST_F(Hits, AVolumeIsPlacedFlatAndArmedForTheStepAppliedLast) {
    fighter->GetTransform().SetPosition({3, 0, 4});
    // The pitch of 20 and roll of 10 must disappear while the yaw of 90 survives: the volume lies
    // flat but faces the fighter's way.
    fighter->GetTransform().SetRotation(platform::Quaternion::Euler(20, 90, 10));
    fighter->CreateDamageVolume(7);
    ASSERT_EQ(fighter->myDamageVolumeList->size(), 1u);
    DamageVolume* v = Last();
    EXPECT_TRUE(v->isEnable);
    EXPECT_EQ(v->sourcePlayerName, "User9");
    EXPECT_EQ(v->sourceTeam, 1);
    EXPECT_FALSE(v->attachPlayer);
    EXPECT_EQ(v->targetTeam, 0);
    EXPECT_EQ(v->skillID, 321) << "the current step, not the row's skillId";
    EXPECT_FALSE(v->isPenetrate) << "the template's setting";
    EXPECT_EQ(v->GetTransform().Position(), (Vector3{3, 0, 4}));
    Vector3 e = v->GetTransform().LocalEulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3);
    EXPECT_NEAR(e.z, 0, 1e-3);
    EXPECT_NEAR(e.y, 90, 1e-3);
    auto* watcher = v->Object().GetComponent<DetectActorState>();
    ASSERT_NE(watcher, nullptr);
    // Row 7 asks for a watcher, and it has to point at the fighter that made the volume, whose
    // state it follows.
    EXPECT_EQ(watcher->AA.Get(), fighter);
}

TEST_F(Hits, WhatCannotBeMadeIsLoggedOrSkipped) {
    fighter->CreateDamageVolume(404);
    EXPECT_TRUE(packs.run.Log().Contains("Wrong DamageVolume Index : 404"));
    fighter->CreateDamageVolume(10);
    EXPECT_TRUE(packs.run.Log().Contains("No DamageVolume is founded! : DV_Missing"));

    // Row 7 and the step are both valid here, so the Appear state alone stops the volume.
    fighter->CurrentActionState(ActionActor::Appear);
    fighter->CreateDamageVolume(7);
    // Back to Idle first, which leaves the missing step as the only obstacle for the next call.
    fighter->CurrentActionState(ActionActor::Idle);
    fighter->currentSkill = nullptr;
    fighter->CreateDamageVolume(7);
    // One check covers all four calls above; the pool count then shows that the refused ones did
    // not even take a copy.
    EXPECT_TRUE(fighter->myDamageVolumeList->empty());
    EXPECT_EQ(Copies("DV_Placed"), 0);
}

TEST_F(Hits, AttachedVolumesFollowAndDisabledOnesLeaveTheList) {
    fighter->CreateDamageVolume(8);
    DamageVolume* attached = Last();
    fighter->CreateDamageVolume(7);
    DamageVolume* placed = Last();
    // Both volumes were made at the origin, so after the move only the attached one may stand at x
    // = 5.
    fighter->GetTransform().SetPosition({5, 0, 0});
    fighter->UpdateDamageVolumes();
    EXPECT_EQ(attached->GetTransform().Position(), (Vector3{5, 0, 0}));
    EXPECT_EQ(placed->GetTransform().Position(), (Vector3{0, 0, 0}));

    // Two separate reasons to drop an entry: a cleared isEnable on a live object, and an inactive
    // object. The entries go when UpdateDamageVolumes next runs.
    placed->isEnable = false;
    attached->Object().SetActive(false);
    fighter->UpdateDamageVolumes();
    EXPECT_TRUE(fighter->myDamageVolumeList->empty());
}

TEST_F(Hits, AStunRetiresAttachedWatchedVolumesOnly) {
    fighter->CreateDamageVolume(8);
    DamageVolume* attached = Last();
    fighter->CreateDamageVolume(7);
    DamageVolume* placed = Last();
    fighter->woundTime = fighter->stunTime = 5;  // held while the frames run
    // Rows 7 and 8 both ask for a watcher, so attachment is the one thing that can separate the
    // two volumes below.
    fighter->CurrentActionState(ActionActor::Wound);
    packs.Frames(2);
    EXPECT_TRUE(attached->Object().ActiveSelf()) << "a wound retires nothing";
    fighter->stunTime = 1;  // the frame step ends a stun whose time is used up
    // The state is set directly because SetStun would keep the larger of the old and new times,
    // here any value passed against 1, and would also start an animation.
    fighter->CurrentActionState(ActionActor::Stun);
    packs.Frames(1);
    EXPECT_FALSE(attached->Object().ActiveSelf());
    EXPECT_TRUE(attached->Object().GetComponent<PoolingObject>()->IsDead);
    EXPECT_TRUE(placed->Object().ActiveSelf()) << "a thrown or placed volume flies on";
}

TEST_F(Hits, AReusedCopyDropsAWatcherItsNewRowDoesNotAskFor) {
    fighter->CreateDamageVolume(8);
    // The object's address is kept, not the list entry, so that the copy can be recognised when
    // another fighter receives it.
    platform::SceneObject* copy = &Last()->Object();
    Last()->Recycle();
    ASSERT_FALSE(copy->ActiveSelf());

    ActionActor* other = Spawn("NPC3", 1);
    other->currentSkill = fighter->currentSkill;
    other->CreateDamageVolume(9);
    ASSERT_EQ(&other->myDamageVolumeList->back()->Object(), copy) << "the pool hands the same copy out";
    packs.Frames(1);
    // A watcher left over from row 8 would still point at this first fighter and retire the copy
    // now owned by the other one.
    fighter->CurrentActionState(ActionActor::Down);
    packs.Frames(2);
    EXPECT_TRUE(copy->ActiveSelf()) << "the first fighter going down leaves the new volume alone";
    EXPECT_EQ(copy->GetComponent<DetectActorState>(), nullptr);
}

TEST_F(Hits, AVolumeWhoseTemplateEndsItsLifeGoesBackToThePool) {
    fighter->CreateDamageVolume(12);
    ASSERT_EQ(Copies("DV_Brief"), 1);
    // The pool entry has taken its lifetime from the template's DestroyAfterTime, which is how the
    // volume ends up retired and reusable instead of destroyed.
    EXPECT_FLOAT_EQ(pool->PoolingObjects.at("DV_Brief").front()->Lifetime, 0.25f);
    packs.Seconds(0.5);
    EXPECT_FALSE(pool->PoolingObjects.at("DV_Brief").front()->Object().ActiveSelf());
    fighter->CreateDamageVolume(12);
    EXPECT_EQ(Copies("DV_Brief"), 1) << "the retired copy is used again";
}

TEST_F(Hits, TheClipsVolumesArePreloadedForPlayersAndBosses) {
    platform::AnimationClipDataPtr clip = FileManager::LoadAnimation("Slash_1");
    ASSERT_NE(clip, nullptr);
    fighter->isNPC = true;
    // The three refusals and two successes run in sequence on one pool, so each count includes
    // what earlier calls left: 0, 0, then 1 and 2.
    fighter->loadDamageVol(1, clip);
    EXPECT_EQ(Copies("DV_Placed"), 0) << "a computer-controlled fighter that is no boss";
    fighter->IsBoss = true;
    // With the boss flag now set, the -1 is what prevents the preload.
    fighter->loadDamageVol(-1, clip);
    EXPECT_EQ(Copies("DV_Placed"), 0);
    fighter->loadDamageVol(1, clip);
    ASSERT_EQ(Copies("DV_Placed"), 1);
    // A preloaded copy waits inactive until a volume is needed.
    EXPECT_FALSE(pool->PoolingObjects["DV_Placed"][0]->Object().ActiveSelf());
    fighter->isNPC = false;
    fighter->IsBoss = false;
    fighter->loadDamageVol(1, clip);
    // Preloading adds a fresh copy even though an inactive one is already there, so the count
    // rises from 1 to 2.
    EXPECT_EQ(Copies("DV_Placed"), 2);
}

TEST_F(Hits, AVolumeWithAGeneratorStartsIt) {
    fighter->CreateDamageVolume(11);
    auto* generator = Last()->Object().GetComponent<ProjectileGenerator>();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->sourcePlayerName, "User9");
    EXPECT_EQ(generator->sourceTeam, 1);
    // Past the 0.1 s delay; the generator's degree list holds one angle, hence one Bolt.
    packs.Seconds(0.15);
    EXPECT_EQ(Copies("Bolt"), 1);
}

TEST_F(Hits, AFlashStopsAtTheFirstObstacle) {
    auto* wall = platform::CreateObject("Wall")->AddComponent<platform::BoxCollider>();
    wall->size = {10, 4, 1};
    wall->GetTransform().SetPosition({0, 1, 3});  // its near face 2.5 ahead
    // The full 4 would end at z = 4, beyond the wall's far face at 3.5, so a check of the end
    // point alone would miss the wall.
    fighter->CB_Flash(4);
    EXPECT_NEAR(fighter->GetTransform().Position().z, 2.5f, 1e-3);
    EXPECT_EQ(fighter->GetTransform().Position().y, 0);

    // The start at -10 and the move to -13 lead away from the wall, so the whole distance is
    // covered.
    fighter->GetTransform().SetPosition({0, 0, -10});
    fighter->CB_Flash(-3);
    EXPECT_NEAR(fighter->GetTransform().Position().z, -13, 1e-3) << "backwards in the open";
}

TEST_F(Hits, TwoQuickHitsShowTwoNumbersAndOneBlink) {
    auto* room = platform::CreateObject("Room")->AddComponent<UIGameRoom>();
    room->BattlePage = platform::CreateObject("BattlePage")->GetHandle();
    room->DamagePrefab = packs.run->Scenes().CreateTemplate("Number");
    room->DamagePrefab->AddComponent<platform::TextLabel>();
    room->DamagePrefab->AddComponent<UIDamageText>();
    auto* body = fighter->Object().GetComponentInChildren<platform::SkinnedMeshDrawer>();
    // Gives the overlay a known starting colour, which the end of the blink has to restore.
    body->GetMaterial()->SetColor("_OverlayColor", {0, 0, 0, 0});

    fighter->DamageBoard(-120, UIDamageText::Red);
    EXPECT_TRUE(fighter->isFlickr);
    EXPECT_EQ(body->GetMaterial()->GetColor("_OverlayColor"), (platform::Color{0.6f, 0.6f, 0.6f, 0}));
    // Shorter than the 0.25 s blink, so the second hit lands while the first one's blink is still
    // running.
    packs.Seconds(0.1);
    fighter->DamageBoard(50, UIDamageText::Green);
    ASSERT_EQ(Copies("Number"), 2);
    for (auto& copy : pool->PoolingObjects["Number"]) {
        EXPECT_EQ(copy->GetTransform().Parent(), &room->BattlePage->GetTransform());
        auto* number = copy->Object().GetComponent<UIDamageText>();
        ASSERT_TRUE(number->followObject);
        // Each number follows its own point, scattered around the target transform: 0.5 to 0.7
        // above it and up to 0.5 to either side, so that numbers shown together need not overlap.
        Vector3 at =
            number->followObject->GetTransform().Position() - fighter->GetTargetTransform()->Position();
        EXPECT_TRUE(at.y >= 0.5f && at.y <= 0.7f && std::abs(at.x) <= 0.5f && std::abs(at.z) <= 0.5f);
    }
    auto label = [&](int i) {
        return pool->PoolingObjects["Number"][i]->Object().GetComponent<platform::TextLabel>()->Text();
    };
    EXPECT_EQ(label(1), "") << "blank until its first frame";
    EXPECT_NE(label(0), "-120") << "still counting";
    // Now 0.3 s after the first hit and 0.2 s after the second. Had the second hit restarted the
    // blink, it would run until 0.35 s and isFlickr would still be set.
    packs.Seconds(0.2);
    EXPECT_EQ(label(0), "-120");
    EXPECT_FALSE(fighter->isFlickr) << "one blink of 0.25 s";
    EXPECT_EQ(body->GetMaterial()->GetColor("_OverlayColor"), (platform::Color{0, 0, 0, 0}));
    // The ages are now 1.3 s and 1.2 s, so both numbers have passed their 1 s.
    packs.Seconds(1);
    for (auto& copy : pool->PoolingObjects["Number"])
        EXPECT_TRUE(copy->IsDead) << "a number goes back 1 s after it started";
}

}  // namespace

namespace {

TEST_F(Hits, TrailsStartAtTheLeadingWeapon) {
    auto weaponAt = [&](const char* name, Vector3 at) {
        platform::SceneObject* o = platform::CreateObject(name, &fighter->Object());
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetRotation(platform::Quaternion::Euler(0, 30, 0));
        return o->AddComponent<Weapon>();
    };
    // This weapon lies further along z, the way the unturned fighter faces (1 against 0.2), so the
    // trail must start from it.
    Weapon* front = weaponAt("Front", {-1, 0.5f, 1});
    front->IsDagger = true;
    front->IsLeftHand = true;
    weaponAt("Back", {1, 0.5f, 0.2f});
    fighter->AutoSlashObject = packs.run->Scenes().CreateTemplate("slash");
    fighter->AutoStabObject = packs.run->Scenes().CreateTemplate("stab");
    fighter->isControllable = false;
    fighter->fxWhoop = FileManager::LoadSFX("step");

    fighter->CB_Whoop();
    platform::SceneObject* trail = fighter->Object().GetTransform().Find("slash(Clone)")
                                       ? &fighter->Object().GetTransform().Find("slash(Clone)")->Object()
                                       : nullptr;
    ASSERT_NE(trail, nullptr) << "made as a child of the fighter";
    EXPECT_EQ(trail->GetTransform().Position(), (Vector3{-1, 1, 1})) << "raised to a height of 1";
    // The weapon's own yaw of 30 comes first and the trail's fixed turn is applied in the weapon's
    // local space; swapping the factors gives a different rotation.
    platform::Quaternion expected =
        platform::Quaternion::Euler(0, 30, 0) * platform::Quaternion::Euler(0, 180, -90);
    // Compares turned axes instead of quaternion components, because q and -q stand for the same
    // rotation. Two axes are enough to fix the third.
    for (Vector3 axis : {Vector3::Forward(), Vector3::Up()})
        EXPECT_LT(((trail->GetTransform().Rotation() * axis) - (expected * axis)).SqrMagnitude(), 1e-6f);
    EXPECT_FLOAT_EQ(fighter->AS->Volume(), 0.5f) << "another player's swing is quieter";

    platform::SceneObject* anchor = platform::CreateObject("Anchor");
    // A height of 0.2 would be lifted to 1 if the rule for the slash trail applied here too.
    anchor->GetTransform().SetPosition({-1, 0.2f, 1.5f});
    front->EmitAnchor = anchor->GetHandle();
    fighter->AutoStab();
    auto* stab = fighter->Object().GetTransform().Find("stab(Clone)");
    ASSERT_NE(stab, nullptr);
    EXPECT_EQ(stab->Position(), (Vector3{-1, 0.2f, 1.5f})) << "at the anchor, no height rule";

    fighter->fxWhoopStab = nullptr;
    // Counted beforehand because the earlier trails may still hang under the fighter.
    int children = fighter->Object().GetTransform().ChildCount();
    fighter->CB_WhoopStab();
    EXPECT_EQ(fighter->Object().GetTransform().ChildCount(), children) << "no sound, no trail";
}

}  // namespace

namespace {

TEST_F(Hits, StepsSoundForTheOwnFighterAndEffectsTakeTheFightersPlace) {
    auto plays = [] { return platform::AudioSystem::Current().PlayLog().size(); };
    // Counts are compared with this starting value, so sounds logged during set-up do not matter.
    size_t before = plays();
    fighter->isControllable = false;
    fighter->CB_Step();
    EXPECT_EQ(plays(), before) << "only the own fighter's steps sound";
    fighter->isControllable = true;
    fighter->CB_Step();
    ASSERT_EQ(plays(), before + 1);
    float pitch = fighter->AS->Pitch();
    EXPECT_TRUE(pitch >= 0.8f && pitch <= 1.3f) << pitch;

    fighter->CB_SFX("dash");
    ASSERT_EQ(plays(), before + 2);
    EXPECT_EQ(platform::AudioSystem::Current().PlayLog().back().clipName, "dash");
    // An unknown name must be harmless and leave the play log as it was.
    fighter->CB_SFX("no such sound");
    EXPECT_EQ(plays(), before + 2);

    fighter->GetTransform().SetPosition({1, 0, 2});
    fighter->GetTransform().SetLocalScale({2, 2, 2});
    fighter->CB_FX("_target");
    ASSERT_EQ(Copies("_target"), 1);
    const platform::Transform& fx = pool->PoolingObjects["_target"][0]->GetTransform();
    EXPECT_EQ(fx.Position(), (Vector3{1, 0, 2}));
    EXPECT_EQ(fx.LocalScale(), (Vector3{2, 2, 2}));
    // No check follows: the call passes if it returns normally.
    fighter->CB_FX("no such effect");
}

}  // namespace
