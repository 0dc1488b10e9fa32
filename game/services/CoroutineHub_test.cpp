/*
 * Steps a test engine to check two ways of running tasks: CoroutineHub components across a scene
 * load, and CoroutinePipeline passes that interleave several tasks. The coroutines count their
 * steps through a pointer, so the expected numbers show how often each one was resumed. The
 * counters have to stay alive for as long as the engine is stepped.
 */
#include <gtest/gtest.h>

#include "game/services/CoroutineHub.h"
#include "game/services/CoroutinePipeline.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

Task EveryFrame(int* steps) {
    while (true) {
        ++*steps;
        co_await NextFrame{};
    }
}

Task EverySecond(int* steps) {
    while (true) {
        ++*steps;
        co_await DelaySeconds{1.0};
    }
}

Task Once(int* steps) {
    ++*steps;
    co_return;
}

int CountObjectsNamed(const std::string& name) {
    int n = 0;
    Scenes().ForEachObject([&](SceneObject& o) { n += o.Name() == name; });
    return n;
}

}  // namespace

TEST(CoroutineHub, OneHostSurvivesSceneChangesAndKeepsItsTasks) {
    TestEngine engine;
    Scenes().RegisterScene("0_Startup", [](Scene&) {});
    Scenes().RegisterScene("0_Title", [](Scene&) {});
    Scenes().LoadScene("0_Startup");
    engine->Step();
    CoroutineHub* hub = CoroutineHub::GetInstance();
    EXPECT_TRUE(hub->IsRunning());
    int hostSteps = 0, sceneSteps = 0;
    hub->RunTask(EveryFrame(&hostSteps));
    // A hub on an ordinary object of the startup scene, which goes away when the title scene
    // loads.
    CreateObject("Runner")->AddComponent<CoroutineHub>()->RunTask(EveryFrame(&sceneSteps));

    Scenes().LoadScene("0_Title");
    engine->StepFrames(3);
    EXPECT_EQ(CoroutineHub::GetInstance(), hub);
    EXPECT_EQ(CountObjectsNamed("CoroutineHub"), 1);
    // RunTask takes the first step at once and three frames add one each: 1 + 3 = 4.
    EXPECT_EQ(hostSteps, 4);
    EXPECT_EQ(sceneSteps, 2);  // its first step and the frame of the load

    Scenes().Destroy(&hub->Object());
    // The frame lets the destruction take effect, so the count below finds only the new host.
    engine->Step();
    CoroutineHub* again = CoroutineHub::GetInstance();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(CountObjectsNamed("CoroutineHub"), 1);
}

TEST(CoroutinePipeline, TheLastRunningTasksWaitPacesThePass) {
    struct Case {
        bool waitingTaskLast;
        int stepsAfterTwoSeconds;
    };
    // With EverySecond last, passes run at 0, 1 and 2 seconds, which makes 3. With EveryFrame
    // last, there is one pass at the start and one for each of 120 frames, which makes 121;
    // EverySecond is then stepped in each pass as well, whatever delay it asked for.
    for (Case c : {Case{true, 3}, Case{false, 121}}) {
        TestEngine engine;
        int frameSteps = 0, secondSteps = 0;
        CoroutinePipeline pipeline;
        if (c.waitingTaskLast) {
            pipeline.AddCoroutine(EveryFrame(&frameSteps));
            pipeline.AddCoroutine(EverySecond(&secondSteps));
        } else {
            pipeline.AddCoroutine(EverySecond(&secondSteps));
            pipeline.AddCoroutine(EveryFrame(&frameSteps));
        }
        engine->Tasks().Start(pipeline.Run());
        engine->StepSeconds(2.0);
        EXPECT_EQ(frameSteps, c.stepsAfterTwoSeconds) << c.waitingTaskLast;
        EXPECT_EQ(secondSteps, c.stepsAfterTwoSeconds) << c.waitingTaskLast;
    }
}

TEST(CoroutinePipeline, EndsOnePassAfterItsLastTaskAndResets) {
    TestEngine engine;
    CoroutinePipeline empty;
    // With nothing added the count is 0 at the first check, so the task ends inside Start without
    // yielding.
    TaskHandle h = engine->Tasks().Start(empty.Run());
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(empty.coroutines->size(), 0u);

    CoroutinePipeline pipeline;
    int steps = 0;
    pipeline.AddCoroutine(Once(&steps));
    // The count falls to 0 during this pass, but it is checked only at the top of the next one,
    // where the reset happens.
    h = engine->Tasks().Start(pipeline.Run());
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(h.IsRunning());  // the pass in which the task finished still yields
    engine->Step();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(pipeline.coroutines->empty());
    EXPECT_EQ(pipeline.activeCoroutineCount, 0);
}
