/*
 * Exercises the viewer and its two drag components against a hand-built scene: camera placement
 * and slots, render image lifetime, avatar replacement and dressing, weapon and armour previews,
 * clip names and drag limits. The fixture creates the viewer's hierarchy and a known player look,
 * and the tests drive the public calls and then inspect the resulting objects. Where a test
 * depends on a destroyed object being gone, it runs one frame first.
 */
#include "game/lobby/avatar/ModelViewer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/data/player/ClientData.h"
#include "game/testing/FighterFixture.h"
#include "platform/engine/Animation.h"
#include "platform/engine/SceneManager.h"

using Gender = ClientDataRecords::AvatarGender;
using platform::SceneObject;
using platform::Vector3;

namespace {

// A viewer as its template would lay it out: a camera and a far-away rig holding the avatar, weapon and
// armour parents, in the fighters' asset world.
class PreviewTest : public ::testing::Test {
protected:
    // The tables and the asset world have to be ready before avatars are built. The rig and its
    // three holders mirror the handles the viewer expects, so that each parenting rule can be
    // checked separately.
    PreviewTest() : packs(FighterFixture::AssemblyPacks()) {
        EXPECT_EQ(packs.error, "");
        FighterFixture::Tables();
        platform::SceneManager& scenes = packs.run->Scenes();
        SceneObject* root = scenes.CreateObject("ModelViewer");
        viewer = root->AddComponent<ModelViewer>();
        viewer->camera = scenes.CreateObject("Camera", root)->AddComponent<platform::Camera>()->HandleOf<platform::Camera>();
        SceneObject* rig = scenes.CreateObject("Rig", root);
        viewer->anchorTrans = rig->GetHandle();
        viewer->avatarObject = scenes.CreateObject("Avatar", rig)->GetHandle();
        viewer->weaponObject = scenes.CreateObject("Weapon", rig)->GetHandle();
        viewer->armorObject = scenes.CreateObject("Armor", rig)->GetHandle();
        uiCamera = scenes.CreateObject("WidgetCamera")->AddComponent<platform::Camera>();
        // The frame is not a child of the viewer, so it survives when a test destroys the viewer.
        frame = scenes.CreateObject("Frame")->AddComponent<platform::TextureImage>();
        frame->SetDimensions(300, 400);
        ClientData& data = ClientData::instance();
        // A girl with face 5, hair 2 and colour 4. The values are text because SetupArmor parses
        // them from text.
        data.avatardata.emplace();
        data.avatardata->gender = Gender::GIRL;
        data.avatardata->faceID = "5";
        data.avatardata->hairID = "2";
        data.avatardata->hairColorID = "4";
    }
    AvatarController* Avatar() { return viewer->avatarController.Get(); }
    // Gives the name of the first object in a hand, or an empty string for a missing or empty
    // hand, so "nothing held" can be compared like a name.
    static std::string Held(platform::Transform* hand) {
        return hand && hand->ChildCount() ? hand->GetChild(0)->Object().Name() : "";
    }

    // Owns the run whose scenes hold the objects behind the pointers below, so those pointers are
    // valid only as long as this is.
    FighterPacks packs;
    ModelViewer* viewer = nullptr;
    platform::Camera* uiCamera = nullptr;
    platform::TextureImage* frame = nullptr;
};

TEST_F(PreviewTest, EverySetUpTakesTheNextAnchorSlot) {
    // Starting from 0 makes the expected positions independent of slots used earlier.
    ModelViewer::count() = 0;
    const Vector3 expected[] = {{-100000, 100000, 100000}, {-99000, 100000, 100000}, {-98000, 100000, 100000}};
    for (const Vector3& at : expected) {
        // The cast picks the widget overload; without it the pointer's own type would select the
        // texture one.
        viewer->SetupCamera(uiCamera, static_cast<platform::WidgetBase*>(frame));
        EXPECT_EQ(viewer->anchorTrans->GetTransform().LocalPosition(), at);
    }
    // Either missing argument must return before SetAnchor, in both overloads. The cast on the
    // null also tells the overloads apart.
    viewer->SetupCamera(nullptr, static_cast<platform::WidgetBase*>(frame));
    viewer->SetupCamera(uiCamera, static_cast<platform::TextureImage*>(nullptr));
    EXPECT_EQ(ModelViewer::count(), 3) << "a set-up without its arguments does nothing";
    // Slot 200 is the first of the second row: column 0 gives x -100000, and row 1 gives y 100000
    // - 1000 = 99000.
    EXPECT_EQ(ModelViewer::AnchorOf(200), (Vector3{-100000, 99000, 100000}));

    // The last slot, 40000, is column 0 of row 200, so y is 100000 - 200000 = -100000. It is still
    // used before the counter wraps to 0.
    ModelViewer::count() = ModelViewer::kLastSlot;
    viewer->SetAnchor();
    EXPECT_EQ(viewer->anchorTrans->GetTransform().LocalPosition(), (Vector3{-100000, -100000, 100000}));
    EXPECT_EQ(ModelViewer::count(), 0);
    // A viewer without a rig still uses up its slot.
    viewer->anchorTrans = {};
    viewer->SetAnchor();
    EXPECT_EQ(ModelViewer::count(), 1);
}

// The expected corner is computed through the same UI camera, so the test holds whatever that
// camera's own settings are. A null target texture shows that this form draws straight to the
// screen.
TEST_F(PreviewTest, TheWidgetFormKeepsToTheWidgetsRectangle) {
    viewer->SetupCamera(uiCamera, static_cast<platform::WidgetBase*>(frame));
    platform::Camera& own = *viewer->camera;
    EXPECT_FLOAT_EQ(own.Aspect(), 0.75f);
    const auto corners = frame->WorldCorners();
    const Vector3 low = uiCamera->WorldToViewportPoint(corners[0]);
    EXPECT_FLOAT_EQ(own.rect.x, low.x);
    EXPECT_FLOAT_EQ(own.rect.y, low.y);
    EXPECT_GT(own.rect.width, 0);
    EXPECT_EQ(own.targetTexture, nullptr);
}

TEST_F(PreviewTest, EachTextureSetUpReleasesThePreviousImage) {
    viewer->SetupCamera(uiCamera, frame);
    // A weak pointer lets the test watch the image without keeping it alive; each lock below holds
    // it only for that statement.
    std::weak_ptr<platform::RenderTexture> first = viewer->RenderImage();
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(first.lock()->Width(), 300);
    EXPECT_EQ(first.lock()->Height(), 400);
    EXPECT_EQ(first.lock()->DepthBits(), 24);
    EXPECT_EQ(frame->RenderImage(), first.lock());
    EXPECT_EQ(viewer->camera->targetTexture, first.lock());
    EXPECT_EQ(viewer->camera->clearFlags, platform::CameraClear::SolidColor);

    // Setting up the same frame again must detach the first image from both the camera and the
    // frame, or one of them would still hold it.
    viewer->SetupCamera(uiCamera, frame);
    EXPECT_TRUE(first.expired()) << "nothing holds the first image any more";
    std::weak_ptr<platform::RenderTexture> second = viewer->RenderImage();
    EXPECT_EQ(frame->RenderImage(), second.lock());

    packs.run->Scenes().Destroy(&viewer->Object());
    // The frame lets the destruction take effect, and with it WhenDestroyed, which also clears the
    // image from the surviving frame widget.
    packs.Frames(1);
    EXPECT_TRUE(second.expired()) << "the last goes with its viewer";
    EXPECT_EQ(frame->RenderImage(), nullptr);
}

// Follows one viewer through replacement and dressing. The handle to the first avatar is kept on
// purpose, because it empties when that avatar is destroyed.
TEST_F(PreviewTest, AvatarsAreReplacedInPlaceAndDressed) {
    viewer->CreateAvatar(Gender::BOY, 5, 2, 4);
    ASSERT_NE(Avatar(), nullptr);
    EXPECT_EQ(Avatar()->Gender, 1);
    EXPECT_EQ(Avatar()->GetTransform().Parent(), &viewer->avatarObject->GetTransform());
    platform::Handle<AvatarController> old = viewer->avatarController;
    // Values unlike the defaults prove that position and scale are copied to the replacement.
    old->GetTransform().SetLocalPosition({1, 2, 3});
    old->GetTransform().SetLocalScale({2, 2, 2});

    viewer->CreateAvatar(Gender::GIRL, "0", "0", "0", "0", "0", 5, 2, 4, true, 9);
    packs.Frames(1);
    EXPECT_EQ(old.Get(), nullptr) << "the old avatar is gone";
    ASSERT_NE(Avatar(), nullptr);
    EXPECT_EQ(Avatar()->GetTransform().LocalPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(Avatar()->GetTransform().LocalScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(Avatar()->Object().Layer(), 9);
    // The hand lies deeper in the hierarchy, so layer 9 here shows that the change reached the
    // descendants and not just the root.
    EXPECT_EQ(Avatar()->rightHandDummy()->Object().Layer(), 9);
    EXPECT_FALSE(Avatar()->isBlink);

    struct Case {
        const char* weapon;
        const char* right;
        const char* left;
    };
    // A dagger is held in both hands, a lance is paired with the shield of the same number, and
    // any other weapon leaves the left hand empty.
    const Case cases[] = {{"DAGGER_002", "DAGGER_002(Clone)", "DAGGER_002(Clone)"},
                          {"LANCE_003", "LANCE_003(Clone)", "SHIELD_003(Clone)"},
                          {"BLADE_001", "BLADE_001(Clone)", ""}};
    for (const Case& c : cases) {
        // A new avatar for each case starts with empty hands, so the shield from the lance case
        // cannot show up in the blade case.
        viewer->CreateAvatar(Gender::GIRL, 5, 2, 4);
        viewer->SetupAvatar(0, 2000101, 0, 0, 0, c.weapon, 5, 2, 4);
        packs.Frames(1);
        EXPECT_EQ(Held(Avatar()->rightHandDummy()), c.right) << c.weapon;
        EXPECT_EQ(Held(Avatar()->leftHandDummy()), c.left) << c.weapon;
    }
    EXPECT_EQ(Avatar()->GetSkinnedMeshRenderer("CLOTH")->sharedMesh, "cloth_101");
    viewer->CreateAvatar(Gender::GIRL, 5, 2, 4);
    viewer->SetupAvatar(0, 0, 0, 0, 0, "DAGGER_002", 5, 2, 4);
    // The rotation is compared as a quaternion because different Euler angles can describe the
    // same turn. A quaternion and its negative are also the same rotation, hence the absolute
    // value of the dot product, which is 1 for equal rotations.
    const platform::Quaternion turned = Avatar()->leftHandDummy()->GetChild(0)->LocalRotation();
    const platform::Quaternion wanted = platform::Quaternion::Euler(0, 180, -90);
    const float dot = turned.x * wanted.x + turned.y * wanted.y + turned.z * wanted.z + turned.w * wanted.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4);
}

// Covers the three kinds of name: empty, known and unknown. The first call must leave the avatar
// active, which is why it is checked before a real weapon hides it.
TEST_F(PreviewTest, AWeaponAloneHidesTheAvatar) {
    viewer->CreateAvatar(Gender::GIRL, 5, 2, 4);
    viewer->SetupWeapon("");
    EXPECT_TRUE(Avatar()->Object().ActiveSelf());

    viewer->SetupWeapon("LANCE_003");
    ASSERT_EQ(viewer->weaponObject->Children().size(), 2u);
    // The lance is cloned first, so it is child 0 and the shield child 1.
    const auto& lance = viewer->weaponObject->Children()[0]->GetTransform();
    const auto& shield = viewer->weaponObject->Children()[1]->GetTransform();
    EXPECT_NEAR(lance.LocalPosition().x, 0.35f, 1e-5);
    EXPECT_NEAR(shield.LocalPosition().x, -0.35f, 1e-5);
    // Only x is shifted for the pair; the template's height of 0.1 and its 30 degree tilt must
    // come through unchanged.
    EXPECT_NEAR(lance.LocalPosition().y, 0.1f, 1e-5) << "the template's own placement";
    EXPECT_NEAR(lance.LocalEulerAngles().z, 30, 1e-3);
    EXPECT_FALSE(Avatar()->Object().ActiveSelf());

    // The old pair is removed even though nothing can be loaded to replace it.
    viewer->SetupWeapon("NO_SUCH_WEAPON");
    packs.Frames(1);
    EXPECT_TRUE(viewer->weaponObject->Children().empty());
}

TEST_F(PreviewTest, AnArmourPieceOfTheOtherGenderIsShownOnABareAvatar) {
    // The player is a girl, so asking for a boy skips the player's looks. Armour ID 0 puts nothing
    // on, and the -1 is not used because only HAIR reads that argument.
    viewer->SetupArmor(Gender::BOY, AvatarController::HAT, 0, -1);
    ASSERT_NE(Avatar(), nullptr);
    EXPECT_EQ(Avatar()->Gender, 1);
    EXPECT_EQ(Avatar()->GetTransform().Parent(), &viewer->armorObject->GetTransform());

    // BOTH resolves to the player, which gives gender 0 and hair 2, seen in the active
    // "PF_HAIR_002" mesh.
    viewer->SetupArmor(Gender::BOTH, AvatarController::CLOTH, 2000101, -1);
    EXPECT_EQ(Avatar()->Gender, 0) << "the player's own gender";
    EXPECT_EQ(Avatar()->GetSkinnedMeshRenderer("CLOTH")->sharedMesh, "cloth_101");
    EXPECT_TRUE(Avatar()->GetSkinnedMeshByFullName("PF_HAIR_002")->Object().ActiveSelf()) << "the player's hair";
}

TEST_F(PreviewTest, DefaultClipsByGenderWeaponAndReadiness) {
    viewer->CreateAvatar(Gender::BOY, 5, 2, 4);
    struct Case {
        int gender, weaponType;
        bool ready;
        const char* clip;
    };
    // The order matters: types 0 and 6 are out of range, so the last two cases expect the clip
    // left playing by the second one.
    const Case cases[] = {{1, 3, true, "PM_3_ready"}, {0, 1, false, "PF_1_idle"}, {1, 0, true, "PF_1_idle"},
                          {0, 6, false, "PF_1_idle"}};
    for (const Case& c : cases) {
        viewer->SetupDefaultAnimation(c.gender, c.weaponType, c.ready);
        EXPECT_EQ(Avatar()->GetLastAnimationName(), c.clip) << c.gender << "/" << c.weaponType;
    }
}

TEST_F(PreviewTest, DragsZoomWithinBoundsAndTurnTheBasicAvatar) {
    SceneObject* target = packs.run->Scenes().CreateObject("Target");
    target->GetTransform().SetLocalPosition({0.5f, 0, -4});
    auto* zoom = target->AddComponent<OnDragMoveGameObject>();
    zoom->TargetGameObject = target->GetHandle();
    // z would become -4 + 10 = 6 and is held at -2.5, where the height is exactly 0.9. The next
    // drag aims for -102.5 and is held at -5, where the height is 0.66.
    zoom->OnDrag({0, -10});
    EXPECT_EQ(target->GetTransform().LocalPosition(), (Vector3{0.5f, 0.9f, -2.5f}));
    zoom->OnDrag({0, 100});
    EXPECT_NEAR(target->GetTransform().LocalPosition().y, 0.66f, 1e-5);
    EXPECT_EQ(target->GetTransform().LocalPosition().z, -5);

    auto* turn = target->AddComponent<OnDragRotateGameObject>();
    turn->scale = 2;
    // No avatar exists yet, so the lookup fails and the drag is ignored without storing a target.
    turn->OnDrag({10, 0});
    EXPECT_FALSE(turn->TargetGameObject);
    viewer->CreateAvatar(Gender::BOY, 5, 2, 4);
    const float before = Avatar()->GetTransform().LocalEulerAngles().y;
    // Now the search falls through to the boy's body. A drag of 10 at scale 2 turns it by 20
    // degrees.
    turn->OnDrag({10, 0});
    EXPECT_EQ(turn->TargetGameObject.Get(), &Avatar()->Object());
    EXPECT_NEAR(Avatar()->GetTransform().LocalEulerAngles().y - before, 20, 1e-3);
}

}  // namespace
