/*
 * Registers the whole build list in a fresh engine, checks the two fixed indices at the front, and
 * then loads every scene by index.
 */
#include <gtest/gtest.h>

#include "game/services/SceneList.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

TEST(SceneList, BootAndTitleComeFirstAndEverySceneLoads) {
    TestEngine engine;
    SceneManager& scenes = engine->Scenes();
    SceneList::RegisterScenes(scenes);
    EXPECT_EQ(scenes.SceneCountInBuildSettings(), static_cast<int>(SceneList::Names().size()));
    EXPECT_EQ(scenes.NameOfBuildIndex(0), "0_Startup");
    EXPECT_EQ(scenes.NameOfBuildIndex(1), "0_Title");
    for (const char* name : {"1_Download", "5_MyRoom", "8_Lobby", "15_Status", "18_Chat", "20_Arena",
                             "80_Gacha", "93_ArenaTest", "97_LobbyTest"})
        EXPECT_GE(scenes.BuildIndexOf(name), 2) << name;
    for (int i = 0; i < scenes.SceneCountInBuildSettings(); ++i) {
        // A scene that cannot be loaded ends the test here. The step comes before the name is
        // compared, so that the load has taken effect.
        ASSERT_TRUE(scenes.LoadScene(i));
        engine->Step();
        EXPECT_EQ(scenes.ActiveSceneName(), scenes.NameOfBuildIndex(i));
    }
}
