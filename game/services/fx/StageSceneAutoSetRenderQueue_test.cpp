/*
 * Checks the render queue numbers, materials, textures and callback that the stage set-up
 * produces, on small stages built from mesh names. Stages are created inactive, so a test can fill
 * in the component's fields and then either activate the object and step the engine, or call
 * StartSetUp directly. All but the last two tests preset the main texture; of those two, one lets
 * the lookup find nothing and the other loads real textures from a served content pack.
 */
#include "game/services/fx/StageSceneAutoSetRenderQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/services/CoroutineHub.h"
#include "game/startup/AssetBundleManager.h"
#include "game/testing/PackContent.h"
#include "platform/core/Files.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Shader.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// A stage of meshes named as given, in that order; the textures are preset so that nothing is loaded.
SceneObject* Stage(const std::vector<std::string>& meshes, const std::string& name = "SCENE_01(Clone)") {
    SceneObject* stage = CreateObject(name);
    // Inactive until the test says otherwise, so that the component's own start cannot run before
    // its fields are set.
    stage->SetActive(false);
    for (const std::string& mesh : meshes)
        CreateObject(mesh, stage)->AddComponent<MeshDrawer>();
    return stage;
}

// Collects the queue of each child that has a mesh, keyed by name; children of the same name would
// overwrite one another, so the tests use distinct names.
std::map<std::string, int> Queues(SceneObject& stage) {
    std::map<std::string, int> out;
    for (auto& child : stage.Children())
        if (auto* mesh = child->GetComponent<MeshDrawer>())
            out[child->Name()] = mesh->SharedMaterial()->renderQueue;
    return out;
}

}  // namespace

TEST(StageSceneAutoSetRenderQueue, OrdersSkyCloudsOthersAndObjects) {
    TestEngine engine;
    SceneObject* stage = Stage({"SKY", "CLOUD_1", "CLOUD_2", "1", "2", "3", "OBJECT_tree"});
    // The tag, not the name, makes a mesh the ground: "2" is still numbered among the other
    // meshes.
    stage->GetTransform().Find("2")->Object().SetTag("SceneGround");
    auto* setup = stage->AddComponent<StageSceneAutoSetRenderQueue>();
    setup->mainTexture = std::make_shared<PixelTexture>();
    setup->mainTexture->name = "SCENE_01_000";
    setup->skyTexture = std::make_shared<PixelTexture>();
    int ready = 0;
    // Set on the field rather than passed to StartSetUp, so this test goes through the component's
    // own start.
    setup->OnSceneSetRenderQueueReady = [&] { ++ready; };
    stage->SetActive(true);
    engine->Step();

    EXPECT_EQ(ready, 1);
    EXPECT_EQ(setup->sceneName, "SCENE_01");
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_CutInFadeValue"), 1);
    // The sky takes 2000 and the counter moves to 2001. Two clouds give 2001 + 2 + 2 - n, and the
    // counter moves to 2003. Three other meshes give 2003 + 3 + 2 - n, so "1" lands on 2007 and
    // "3" on 2005. The counter ends at 2006, which the object mesh takes unchanged.
    EXPECT_EQ(Queues(*stage), (std::map<std::string, int>{{"SKY", 2000},
                                                          {"CLOUD_1", 2004},
                                                          {"CLOUD_2", 2003},
                                                          {"1", 2007},
                                                          {"2", 2006},
                                                          {"3", 2005},
                                                          {"OBJECT_tree", 2006}}));
    EXPECT_EQ(setup->baseRenderQueue, 2006);

    auto mesh = [&](const char* name) {
        return stage->GetTransform().Find(name)->Object().GetComponent<MeshDrawer>();
    };
    EXPECT_TRUE(mesh("1")->Object().IsStatic());
    EXPECT_FALSE(mesh("1")->CastsShadows() || mesh("1")->receiveShadows);
    EXPECT_TRUE(mesh("2")->receiveShadows);  // the ground takes shadows again
    EXPECT_EQ(mesh("2")->SharedMaterial()->shader, "Custom/Vertex Lit Scene Shadow");
    EXPECT_EQ(mesh("1")->SharedMaterial()->shader, "Custom/Vertex Lit Scene");
    EXPECT_EQ(mesh("SKY")->SharedMaterial()->mainTexture(), setup->skyTexture);
    EXPECT_EQ(mesh("CLOUD_1")->SharedMaterial()->mainTexture(), setup->mainTexture);
}

TEST(StageSceneAutoSetRenderQueue, StartSetUpRunsOnceAndCallsBack) {
    TestEngine engine;
    SceneObject* stage = Stage({"1", "OBJECT_a"});
    auto* setup = stage->AddComponent<StageSceneAutoSetRenderQueue>();
    setup->mainTexture = std::make_shared<PixelTexture>();
    int calls = 0;
    setup->StartSetUp([&] { ++calls; });  // before the object starts: the whole set-up at once
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(setup->isStartSetup);
    EXPECT_EQ(setup->sceneName, "SCENE_01");
    stage->SetActive(true);
    engine->Step();
    EXPECT_EQ(calls, 1);  // the start does not run it again
    // 2000, plus one for the sky's slot, plus none for clouds, plus one for mesh "1". A second
    // pass would have raised it to 2004.
    EXPECT_EQ(setup->baseRenderQueue, 2002);
    // The new callback replaces the first, so the count grows by exactly 10 and not by 11.
    setup->StartSetUp([&] { calls += 10; });  // already done: at once
    EXPECT_EQ(calls, 11);
}

TEST(StageSceneAutoSetRenderQueue, ANameThatIsNoNumberIsLeftUnorderedButTheSetUpFinishes) {
    TestEngine engine;
    // One name without digits, one cloud whose rest is no number, one number too large for the
    // parser, and one good name to show that the loop carries on.
    SceneObject* stage = Stage({"rock", "CLOUD_x", "70000", "1"});
    auto* setup = stage->AddComponent<StageSceneAutoSetRenderQueue>();
    setup->mainTexture = std::make_shared<PixelTexture>();
    bool ready = false;
    setup->StartSetUp([&] { ready = true; });
    EXPECT_TRUE(ready);
    auto queues = Queues(*stage);
    // -1 is what a new material holds while no queue has been assigned to it.
    EXPECT_EQ(queues["rock"], -1);
    EXPECT_EQ(queues["CLOUD_x"], -1);
    EXPECT_EQ(queues["70000"], -1);  // beyond 16 bits
    // The counter stands at 2002 after the sky's slot and the one cloud. The group size is 3
    // because meshes that cannot be numbered still count.
    EXPECT_EQ(queues["1"], 2002 + 3 + 2 - 1);
    EXPECT_TRUE(engine.Log().AnyContains("cannot order rock"));
}

TEST(StageSceneAutoSetRenderQueue, MissingTexturesLeaveTheMaterialsBare) {
    TestEngine engine;
    // "SKY_BOX" shows that containing "SKY" is enough to count as sky. Neither texture is preset,
    // so the set-up has to look for both, and here it finds none.
    SceneObject* stage = Stage({"SKY_BOX", "1"});
    auto* setup = stage->AddComponent<StageSceneAutoSetRenderQueue>();
    EXPECT_TRUE(setup->SceneHasSky());
    bool ready = false;
    setup->StartSetUp([&] { ready = true; });
    EXPECT_TRUE(ready);
    EXPECT_EQ(setup->mainTexture, nullptr);
    EXPECT_EQ(stage->GetTransform()
                  .Find("1")
                  ->Object()
                  .GetComponent<MeshDrawer>()
                  ->SharedMaterial()
                  ->mainTexture(),
              nullptr);
}

TEST(StageSceneAutoSetRenderQueue, LoadsTheStagesSceneAndSkyTexturesByItsName) {
    auto png = files::ReadBytes(PackContent::FixtureFolder() / "texture3d_face/F_01_002_000.png");
    ASSERT_TRUE(png.ok());
    // The same picture is stored under both names, so only the texture names can tell the scene's
    // from the sky's at the end.
    PackContent content(
        {{"texture3d_scene",
          {},
          {{"SCENE_01_000", AssetKind::Texture, *png}, {"SKY_01_000", AssetKind::Texture, *png}}}},
        false);
    ASSERT_EQ(content.error, "");
    platform::testing::TempFolder device{"device"};
    PackContent::Run run(device.Path());
    AssetBundles::AssetBundleManager::SetSourceAssetBundleURL(content.CdnUrl());
    auto manifest = AssetBundles::AssetBundleManager::Initialize();
    // The manifest has to be complete before the bundles are prepared, and those before the stage
    // asks for its textures, because StartSetUp does not wait for a load.
    ASSERT_TRUE(run.StepUntil([&] { return manifest->IsDone(); }));
    TaskHandle prepare = CoroutineHub::GetInstance()->RunTask(
        AssetBundles::AssetBundleManager::PrepareAllAssetBundle());
    ASSERT_TRUE(run.StepUntil([&] { return !prepare.IsRunning(); }));

    SceneObject* stage = Stage({"SKY", "1"});
    auto* setup = stage->AddComponent<StageSceneAutoSetRenderQueue>();
    // An empty callback is allowed: it is tested before being called.
    setup->StartSetUp({});
    ASSERT_NE(setup->mainTexture, nullptr);
    ASSERT_NE(setup->skyTexture, nullptr);
    // The stage is called "SCENE_01(Clone)", so this also shows that the clone mark is removed
    // before the lookup.
    EXPECT_EQ(setup->mainTexture->name, "SCENE_01_000");
    EXPECT_EQ(setup->skyTexture->name, "SKY_01_000");
}
