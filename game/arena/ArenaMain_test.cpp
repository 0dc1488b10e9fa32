/*
 * Checks that ArenaMain::Instance() is null before the component is added, returns it afterwards,
 * and is null again once its object is destroyed and the engine has stepped.
 */
#include "game/arena/ArenaMain.h"

#include <gtest/gtest.h>

#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

namespace {

TEST(ArenaMainTest, TheInstanceLivesWithTheBattleControllersObject) {
    platform::testing::TestEngine engine;
    EXPECT_EQ(ArenaMain::Instance(), nullptr);
    platform::SceneObject* object = platform::CreateObject("ArenaMain");
    auto* arena = object->AddComponent<ArenaMain>();
    EXPECT_EQ(ArenaMain::Instance(), arena);
    EXPECT_EQ(arena->pvpResult, 1);
    platform::Scenes().Destroy(object);
    engine->Step();
    EXPECT_EQ(ArenaMain::Instance(), nullptr);
}

}  // namespace
