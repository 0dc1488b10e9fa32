/*
 * Exercises the model's appearance and clips: part names and swaps, eyes, hair, animations and
 * cut-in cameras. The fixture spawns one fighter model, and the tests compare its meshes,
 * textures, bones and log messages before and after a call. Failed swaps matter as much as
 * successful ones, since they must leave the worn parts untouched. Blinking and asynchronous swaps
 * are observed by stepping frames.
 */
#include "game/fighters/avatar/AvatarController.h"

#include <gtest/gtest.h>

#include "game/fighters/ActionActor.h"
#include "game/fighters/DetectActorState.h"
#include "game/testing/FighterFixture.h"
#include "platform/engine/Animation.h"

using platform::LogLevel;
using platform::SkinnedMeshDrawer;

namespace {

class AvatarModel : public ::testing::Test {
protected:
    // One frame runs after spawning so that the model has been updated before a test looks at it.
    // If spawning fails, the controller stays null and the tests stop at their first assertion.
    AvatarModel() : packs(FighterFixture::Packs()) {
        EXPECT_EQ(packs.error, "");
        model = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
        packs.Frames(1);
        ac = model ? model->GetComponent<AvatarController>() : nullptr;
    }
    // An empty result covers a missing mesh, a missing material and a missing texture alike.
    std::string Texture(const std::string& part) {
        SkinnedMeshDrawer* mesh = ac->GetSkinnedMeshRenderer(part);
        auto texture = mesh && mesh->GetMaterial() ? mesh->GetMaterial()->mainTexture() : nullptr;
        return texture ? texture->name : "";
    }

    FighterPacks packs;
    platform::SceneObject* model = nullptr;
    AvatarController* ac = nullptr;
};

TEST(AvatarPartNames, HatsAndBacksShareTemplatesTenToOne) {
    platform::testing::TestEngine engine;
    struct Case {
        const char* name;
        int part;
        const char* hat;
        const char* back;
    };
    // Hat numbers map to 500 plus a tenth of their distance from 500, rounded down: 512 gives 501,
    // 600 gives 510 and 805 gives 530. Text after the number is dropped, as in "599_x", but
    // "999_Arena" is a template of its own and passes through.
    for (const Case& c :
         {Case{"PF_AVATAR_512", AvatarController::HAT, "PF_AVATAR_501", "PF_AVATAR_800"},
          Case{"PF_AVATAR_501", AvatarController::HAT, "PF_AVATAR_500", "PF_AVATAR_800"},
          Case{"PF_AVATAR_599_x", AvatarController::HAT, "PF_AVATAR_509", "PF_AVATAR_800"},
          Case{"PF_AVATAR_600", AvatarController::HAT, "PF_AVATAR_510", "PF_AVATAR_800"},
          Case{"PF_AVATAR_500", AvatarController::HAT, "PF_AVATAR_500", "PF_AVATAR_800"},
          Case{"PF_AVATAR_999_Arena", AvatarController::HAT, "PF_AVATAR_999_Arena", "PF_AVATAR_800"},
          Case{"PF_AVATAR_805", AvatarController::BACK, "PF_AVATAR_530", "PF_AVATAR_800"},
          Case{"PF_AVATAR_800", AvatarController::BACK, "PF_AVATAR_530", "PF_AVATAR_800"}}) {
        EXPECT_EQ(AvatarController::ParseHatPartID(c.name, c.part), c.hat) << c.name;
        EXPECT_EQ(AvatarController::ParseBackPartID(c.name, c.part), c.back) << c.name;
    }
    // Clearing the log first ensures that the warnings found below come from the bad names and not
    // from the table above.
    engine.Log().Clear();
    EXPECT_EQ(AvatarController::ParseHatPartID("PF_AVATAR_100", AvatarController::CLOTH), "PF_AVATAR_500");
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Invaild AVATAR_HAT ID: PF_AVATAR_100"));
    // A name whose number is missing, mixed with letters or negative has no template at all,
    // unlike 100, which falls back to 500 with a warning.
    for (const char* bad : {"", "PF_AVATAR_", "PF_AVATAR_5x2", "PF_AVATAR_-12"})
        EXPECT_EQ(AvatarController::ParseHatPartID(bad, AvatarController::HAT), "") << bad;
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Invaild AVATAR_HAT ID: PF_AVATAR_5x2"));
}

TEST_F(AvatarModel, SwapsBindPartsToThisSkeletonByBoneName) {
    ASSERT_NE(ac, nullptr);
    EXPECT_EQ(ac->GetBoneTransformByName("Dummy_Wp_R")->Object().Name(), "Dummy_Wp_R");
    // An unknown bone name yields the root bone instead of null.
    EXPECT_EQ(ac->GetBoneTransformByName("NoSuchBone"), &ac->rootBoneDummy->GetTransform());

    ac->ChangeAvatarPart("PF_AVATAR_101", AvatarController::CLOTH, "101");
    SkinnedMeshDrawer* cloth = ac->GetSkinnedMeshRenderer("CLOTH");
    EXPECT_EQ(cloth->Object().Name(), "PF_CLOTH_000") << "the model keeps its own object";
    EXPECT_EQ(cloth->sharedMesh, "cloth_101");
    auto bones = cloth->Bones();
    ASSERT_EQ(bones.size(), 3u);
    EXPECT_EQ(bones[0], ac->GetBoneTransformByName("Bip001"));
    // The template's "Bip001 Tail" has no match in this skeleton. Its slot stays null instead of
    // being removed, because a skinned mesh refers to bones by index and the later entries must
    // not shift.
    EXPECT_EQ(bones[1], nullptr);
    EXPECT_EQ(bones[2]->Object().Name(), "Bip001 Spine");
    EXPECT_TRUE(bones[2]->IsChildOf(model->GetTransform()));
    EXPECT_TRUE(packs.run.Log().Contains(LogLevel::Warning, "Bone information do not define : Bip001 Tail"));
    EXPECT_EQ(packs.run.Log().Count("Bone information do not define : Bip001 Tail"), 1);
    EXPECT_EQ(Texture("CLOTH"), "101");

    // The template keeps its own material: the model's is a copy.
    auto armour = FileManager::LoadAvatar("PF_AVATAR_101");
    auto* source = armour->GetComponent<AvatarController>()->GetSkinnedMeshRenderer("CLOTH");
    EXPECT_NE(source->SharedMaterial(), cloth->SharedMaterial());
    EXPECT_EQ(source->SharedMaterial()->mainTexture(), nullptr);
}

TEST_F(AvatarModel, HatsFindTheirMeshInTheSharedTemplateAndFailuresChangeNothing) {
    ASSERT_NE(ac, nullptr);
    ac->ChangeAvatarPart("PF_AVATAR_512", AvatarController::HAT, "");
    // Number 512 loads the shared template 501, yet the mesh is still chosen by the full number.
    EXPECT_EQ(ac->GetSkinnedMeshRenderer("HAT")->sharedMesh, "hat_512");

    // The base body as a hat template: its mesh without "_Arena".
    EXPECT_EQ(ac->GetSkinnedMeshRenderer("PF_HAT_999_Arena"), ac->GetSkinnedMeshByFullName("PF_HAT_999"));

    packs.run.Log().Clear();
    // This template exists but has no controller to take a mesh from; the next calls try an
    // unknown number, a malformed name and an empty one.
    ac->ChangeAvatarPart("PF_AVATAR_102", AvatarController::CLOTH, "101");
    EXPECT_TRUE(packs.run.Log().Contains(LogLevel::Error, "No AvatarController in Prefab : PF_AVATAR_102"));
    ac->ChangeAvatarPart("PF_AVATAR_777", AvatarController::CLOTH, "101");
    ac->ChangeAvatarPart("PF_AV", AvatarController::HAT, "101");
    ac->ChangeAvatarPart("", AvatarController::CLOTH, "101");
    // The cloth is still the one the model spawned with, and the hat is still the one from the
    // successful swap at the start.
    EXPECT_EQ(ac->GetSkinnedMeshRenderer("CLOTH")->sharedMesh, "cloth_000");
    EXPECT_EQ(ac->GetSkinnedMeshRenderer("HAT")->sharedMesh, "hat_512");
}

TEST_F(AvatarModel, AnArmourTypeOfNoSingleBodyPartIsRefusedAndChangesNoMesh) {
    ASSERT_NE(ac, nullptr);
    // Lists every mesh under the model, inactive ones included, so a change to any part shows up
    // and not just one to the cloth.
    auto meshes = [&] {
        std::vector<std::string> out;
        for (SkinnedMeshDrawer* mesh : model->GetComponentsInChildren<SkinnedMeshDrawer>(true))
            out.push_back(mesh->Object().Name() + "=" + mesh->sharedMesh);
        return out;
    };
    const std::vector<std::string> before = meshes();
    // Part types are bits: 0 names none, the combination names two, 256 matches no part, and -1
    // has every bit set.
    for (int type : {0, AvatarController::CLOTH | AvatarController::LEGGINGS, 256, -1}) {
        SCOPED_TRACE(type);
        packs.run.Log().Clear();
        ac->ChangeAvatarPart("PF_AVATAR_101", type, "101");
        platform::TaskHandle swap = ac->RunTask(ac->ChangeAvatarPartAsync("PF_AVATAR_101", type, "101"));
        packs.Frames(2);
        EXPECT_FALSE(swap.IsRunning());
        // Two messages are expected because the immediate and the asynchronous call each refuse
        // the type once.
        EXPECT_EQ(packs.run.Log().Count("Armour part type " + std::to_string(type) +
                                        " names no single body part; PF_AVATAR_101 is not worn"),
                  2);
        EXPECT_EQ(meshes(), before);
    }
}

TEST_F(AvatarModel, AsynchronousSwapEndsInTheFrameItSwaps) {
    ASSERT_NE(ac, nullptr);
    platform::TaskHandle swap =
        ac->RunTask(ac->ChangeAvatarPartAsync("PF_AVATAR_101", AvatarController::CLOTH, "101"));
    int frames = 0;
    // The old mesh must still be worn whenever the task is found running, so the swap cannot show
    // before the task ends. The limit of 100 frames makes a stuck load fail instead of hanging the
    // test.
    while (swap.IsRunning() && frames < 100) {
        EXPECT_EQ(ac->GetSkinnedMeshRenderer("CLOTH")->sharedMesh, "cloth_000");
        packs.Frames(1);
        ++frames;
    }
    EXPECT_GE(frames, 1);
    EXPECT_EQ(ac->GetSkinnedMeshRenderer("CLOTH")->sharedMesh, "cloth_101");
    EXPECT_EQ(Texture("CLOTH"), "101");
}

TEST_F(AvatarModel, EyesChangeAndBlinkOnTheirCycle) {
    ASSERT_NE(ac, nullptr);
    // The number is padded to three digits, so 7 becomes "007", and the open-eye texture ends in
    // "_000".
    ac->ChangeEyes(7);
    EXPECT_EQ(Texture("EYES"), "PF_EYES_007_000");
    EXPECT_TRUE(ac->isBlink);
    EXPECT_EQ(ac->cachedBlinkEyesID, "007");
    ASSERT_EQ(ac->eyeBlinkTextureList.size(), 3u);
    EXPECT_EQ(ac->eyeBlinkTextureList[2]->name, "PF_EYES_007_200");

    // Open 0.15 s, the second closing frame 0.06 s, the first 0.02 s, open again.
    std::vector<std::string> seen{Texture("EYES")};
    // A texture is recorded only when it differs from the last one. Four entries therefore mean
    // that one full blink, and no start of a second, fits in these 40 frames.
    for (int i = 0; i < 40; ++i) {
        packs.Frames(1);
        if (Texture("EYES") != seen.back()) seen.push_back(Texture("EYES"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"PF_EYES_007_000", "PF_EYES_007_200", "PF_EYES_007_100",
                                              "PF_EYES_007_000"}));

    // Blinking stops even though eyes 007 have no texture for this expression; eyes 003 below do
    // have one.
    ac->ChangeFacialExpression(AvatarController::DEAD);
    EXPECT_FALSE(ac->isBlink);
    EXPECT_EQ(Texture("EYES"), "PF_EYES_007_000") << "a missing expression texture leaves the eyes open";
    ac->ChangeEyes(3);
    ac->ChangeFacialExpression(AvatarController::DEAD);
    EXPECT_EQ(Texture("EYES"), "PF_EYES_003_004");
    packs.Frames(30);
    EXPECT_EQ(Texture("EYES"), "PF_EYES_003_004") << "still eyes do not blink";
    // Returning to the ready expression restores the open texture and starts the blinking again.
    ac->ChangeFacialExpression(AvatarController::READY);
    EXPECT_TRUE(ac->isBlink);
    EXPECT_EQ(Texture("EYES"), "PF_EYES_003_000");
}

TEST_F(AvatarModel, HairShowsOneStyleInItsColour) {
    ASSERT_NE(ac, nullptr);
    // The first number picks the style object to show and the second the colour texture, giving
    // "PF_HAIR_002_005"; the other style is hidden, not removed.
    ac->ChangeHair(2, 5);
    EXPECT_FALSE(ac->GetSkinnedMeshByFullName("PF_HAIR_001")->Object().ActiveSelf());
    EXPECT_TRUE(ac->GetSkinnedMeshByFullName("PF_HAIR_002")->Object().ActiveSelf());
    EXPECT_EQ(ac->GetSkinnedMeshByFullName("PF_HAIR_002")->GetMaterial()->mainTexture()->name,
              "PF_HAIR_002_005");
}

TEST_F(AvatarModel, ClipsPlayOnceOrCrossFadeWithoutRewinding) {
    ASSERT_NE(ac, nullptr);
    ac->LoadAnimation("Wave");
    // A clip that cannot be found is only logged, and the model goes on working.
    ac->LoadAnimation("Nothing");
    EXPECT_TRUE(packs.run.Log().Contains(LogLevel::Info, "Missing: animation/Nothing"));
    platform::Animation* anim = ac->animationComponent;
    ASSERT_NE(anim->GetState("Wave"), nullptr);

    ac->PlayAnimationOnce("Wave", false);
    EXPECT_EQ(ac->GetLastAnimationName(), "Wave");
    packs.Frames(10);
    float t = anim->GetState("Wave")->time;
    EXPECT_GT(t, 0);
    ac->PlayAnimationOnce("Wave", false);
    // No frame runs between the two readings, so exact equality shows that the clip was not
    // restarted; passing true below does rewind it to 0.
    EXPECT_EQ(anim->GetState("Wave")->time, t);
    ac->PlayAnimation("Wave");
    EXPECT_EQ(anim->GetState("Wave")->time, t) << "a playing clip is not rewound";
    ac->PlayAnimationOnce("Wave", true);
    EXPECT_EQ(anim->GetState("Wave")->time, 0);
}

TEST_F(AvatarModel, CutInCamerasFollowTheirApplyRule) {
    ASSERT_NE(ac, nullptr);
    auto* fighter = model->GetComponent<ActionActor>();
    ASSERT_NE(fighter, nullptr);
    auto cutIns = [&] {
        return static_cast<int>(model->GetComponentsInChildren<DetectActorState>(true).size());
    };
    // Cut-ins are counted by their DetectActorState components. While the fighter is not
    // controllable "Cam_Self" is skipped and "Cam_All" still appears.
    fighter->isControllable = false;
    model->CallNamed("CameraCutin", std::string("Cam_Self"));
    EXPECT_EQ(cutIns(), 0);
    model->CallNamed("CameraCutin", std::string("Cam_All"));
    EXPECT_EQ(cutIns(), 1);
    fighter->isControllable = true;
    ac->CameraCutin("Cam_Self");
    ac->CameraCutin("Cam_None");
    // With control on, "Cam_Self" adds the second cut-in and "Cam_None" adds nothing.
    ASSERT_EQ(cutIns(), 2);
    EXPECT_EQ(model->GetComponentsInChildren<DetectActorState>(true)[1]->AA.Get(), fighter);
}

}  // namespace
