/*
 * Runs Exec on a small model, once with the named bones and once without, and checks the
 * components, their links and their settings through the same expectations.
 */
#include "game/fighters/NPCHelper.h"

#include <gtest/gtest.h>

#include "game/fighters/ActionActor.h"
#include "game/fighters/ai/ActionAI.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "platform/engine/Animation.h"
#include "platform/engine/RigidBody.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/TestEngine.h"

namespace {

TEST(NPCHelperTest, ExecAssemblesAComputerControlledFighterFromABareModel) {
    // One engine serves both rounds, so the checks go through the pointers taken in the current
    // round and not through a search by name.
    platform::testing::TestEngine engine;
    for (bool withBones : {true, false}) {
        platform::SceneObject* model = platform::CreateObject("Slime");
        auto* animation = model->AddComponent<platform::Animation>();
        // Both stay null in the round without bones, so the comparisons at the end then demand
        // empty handles.
        platform::SceneObject* chest = nullptr;
        platform::SceneObject* root = nullptr;
        if (withBones) {
            root = platform::CreateObject("Dummy_Bip", model);
            platform::SceneObject* spine = platform::CreateObject("Bip001 Spine", root);
            // A decoy: its name begins with the wanted one and it is created first, so a search by
            // prefix would return it instead of the chest.
            platform::CreateObject("Bip001 Chest Armour", spine);
            // Three levels below the model, which a search of direct children alone would miss.
            chest = platform::CreateObject("Bip001 Chest", spine);
        }
        auto* helper = model->AddComponent<NPCHelper>();
        helper->Exec();

        auto* fighter = model->GetComponent<ActionActor>();
        auto* network = model->GetComponent<ArenaNPCNetwork>();
        auto* controller = model->GetComponent<AvatarController>();
        auto* body = model->GetComponent<platform::RigidBody>();
        auto* mover = model->GetComponent<platform::CharacterMover>();
        auto* view = model->GetComponent<platform::net::SyncedView>();
        // Stops the test here if a component is missing, since the lines below dereference these
        // pointers.
        ASSERT_TRUE(fighter && network && controller && body && mover && view);
        EXPECT_NE(model->GetComponent<ActionAI>(), nullptr);

        EXPECT_EQ(controller->animationComponent, animation);
        // Compares addresses, so the handle must lead to the very component on this model.
        EXPECT_EQ(fighter->AC.Get(), controller);
        EXPECT_FALSE(body->useGravity);
        EXPECT_TRUE(body->isKinematic);
        EXPECT_EQ(network->actionActorScript.Get(), fighter);
        EXPECT_TRUE(fighter->isNPC);
        EXPECT_EQ(mover->center, platform::Vector3(0, 0.75f, 0));
        EXPECT_EQ(mover->radius, 0.5f);
        EXPECT_EQ(mover->height, 1.37f);
        EXPECT_EQ(mover->slopeLimit, 45);
        EXPECT_EQ(mover->stepOffset, 0);
        EXPECT_TRUE(view->ObservedComponents().empty());

        // The exact names, at any depth; without them the model is still assembled.
        EXPECT_EQ(helper->ChestTarget.Get(), chest);
        EXPECT_EQ(helper->BoneRoot.Get(), root);
        // The bones must reach the components that use them, not just the helper's own fields.
        EXPECT_EQ(fighter->ChestTarget.Get(), chest);
        EXPECT_EQ(controller->rootBoneDummy.Get(), root);
    }
}

}  // namespace
