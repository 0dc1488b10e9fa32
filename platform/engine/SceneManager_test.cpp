/*
 * Exercises scene loading by stepping a test engine one frame at a time: single loads, additive
 * loads with a later unload, and a load held back from activation. Each test makes its own engine
 * and registers the same three scenes, then compares the state before and after Step, because a
 * request takes effect only when a frame runs.
 */
#include <gtest/gtest.h>

#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

class Marker : public Component {};

// Order matters: indices are handed out from 0, so 0_Startup is 0, 0_Title is 1 and 15_Status is
// 2. LoadScene(0) and the BuildIndexOf check rely on it.
void RegisterScenes(SceneManager& m) {
    m.RegisterScene("0_Startup", [](Scene&) { CreateObject("StartupRoot"); });
    m.RegisterScene("0_Title", [](Scene&) { CreateObject("TitleRoot")->AddComponent<Marker>(); });
    m.RegisterScene("15_Status", [](Scene&) { CreateObject("StatusRoot"); });
}

}  // namespace

TEST(SceneManager, SingleLoadsReplaceEverythingButKeptObjectsAfterTheFrame) {
    TestEngine engine;
    auto& m = engine->Scenes();
    RegisterScenes(m);
    EXPECT_EQ(m.BuildIndexOf("0_Title"), 1);
    ASSERT_TRUE(m.LoadScene(0));
    // The request alone builds nothing; the root exists only once Step has run the frame to its
    // end.
    EXPECT_EQ(m.Find("StartupRoot"), nullptr);
    engine->Step();
    EXPECT_EQ(m.ActiveSceneName(), "0_Startup");
    ASSERT_NE(m.Find("StartupRoot"), nullptr);
    SceneObject* kept = CreateObject("CoroutineHub");
    m.KeepAcrossScenes(kept);
    // A handle turns false when its object is gone, which a raw pointer could not show after the
    // load.
    Handle<SceneObject> startupRoot = m.Find("StartupRoot")->GetHandle();

    ASSERT_TRUE(m.LoadScene("0_Title"));
    EXPECT_TRUE(startupRoot);
    engine->Step();
    EXPECT_FALSE(startupRoot);
    EXPECT_EQ(m.ActiveSceneName(), "0_Title");
    EXPECT_EQ(m.SceneCount(), 1);
    EXPECT_EQ(m.Find("CoroutineHub"), kept);
    EXPECT_NE(m.FindAnyOfType<Marker>(), nullptr);
    EXPECT_FALSE(m.LoadScene("NoSuchScene"));
}

TEST(SceneManager, AdditiveLoadsKeepTheActiveSceneAndCanBeUnloaded) {
    TestEngine engine;
    auto& m = engine->Scenes();
    RegisterScenes(m);
    m.LoadScene("0_Title");
    engine->Step();
    auto op = m.LoadSceneAsync("15_Status", LoadSceneMode::Additive);
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->IsDone());
    engine->Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(m.SceneCount(), 2);
    EXPECT_EQ(m.ActiveSceneName(), "0_Title");
    Scene* status = m.GetSceneByName("15_Status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(m.Find("StatusRoot")->GetScene(), status);
    SceneRef ref = m.RefOf(*status);
    ASSERT_TRUE(m.SetActiveScene(ref));
    // New objects go to the active scene, so this one lands in 15_Status and disappears with it
    // below.
    EXPECT_EQ(CreateObject("New")->GetScene(), status);
    auto unload = m.UnloadSceneAsync(ref);
    engine->Step();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(m.Resolve(ref), nullptr);
    EXPECT_EQ(m.Find("New"), nullptr);
    EXPECT_EQ(m.ActiveSceneName(), "0_Title");
}

TEST(SceneManager, AHeldLoadStaysUnfinishedUntilActivationIsAllowed) {
    TestEngine engine;
    auto& m = engine->Scenes();
    RegisterScenes(m);
    m.LoadScene("0_Title");
    engine->Step();
    auto op = m.LoadSceneAsync("15_Status", LoadSceneMode::Additive);
    op->SetAllowSceneActivation(false);
    engine->StepFrames(5);
    EXPECT_FALSE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_EQ(m.GetSceneByName("15_Status"), nullptr);

    long doneAt = -1;
    // The operation, result address and clock are passed as parameters, not captured: a coroutine
    // copies its parameters into its frame, while captures would die with this temporary lambda at
    // the first suspension.
    engine->Tasks().Start([](SceneLoadOperationPtr o, long* at, const Time* t) -> Task {
        co_await o;
        *at = t->FrameCount();
    }(op, &doneAt, &engine->GetTime()));
    op->SetAllowSceneActivation(true);
    engine->Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_NE(m.GetSceneByName("15_Status"), nullptr);
    EXPECT_EQ(doneAt, -1);  // a task sees the finished load on the next frame
    engine->Step();
    EXPECT_EQ(doneAt, engine->GetTime().FrameCount());
}
