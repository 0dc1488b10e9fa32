/*
 * Checks the order of component callbacks and the life of component tasks. Recorders write each
 * callback as a line into a shared Trace, so a test can compare the order across several
 * components; Pulse and CountFrames count the steps of tasks that never end by themselves. The
 * trace is cleared after the setup, because adding a component already writes lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

struct Trace {
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
};

class Recorder : public Component {
public:
    Recorder() = default;
    Recorder(Trace* trace, std::string tag) : trace(trace), tag(std::move(tag)) {}
    // May stay null: the recorder then writes nothing and just serves as a host for tasks.
    Trace* trace = nullptr;
    std::string tag;
    // Adds this component to `spawnOn` in its first Update.
    SceneObject* spawnOn = nullptr;

protected:
    void WhenWoken() override { Add("WhenWoken"); }
    void WhenEnabled() override { Add("WhenEnabled"); }
    void Start() override { Add("Start"); }
    void Update() override {
        Add("Update");
        if (spawnOn) {
            spawnOn->AddComponent<Recorder>(trace, "spawned");
            // Without this, each later Update would add one more component.
            spawnOn = nullptr;
        }
    }
    void AfterUpdate() override { Add("AfterUpdate"); }
    void WhenAppQuits() override { Add("WhenAppQuits"); }

private:
    void Add(const std::string& what) {
        if (trace) trace->Add(tag + "." + what);
    }
};

// Start is a task: it runs one step at start, then once a frame.
class Pulse : public Component {
public:
    int steps = 0;
    bool startRan = false;

protected:
    void Start() override { startRan = true; }
    Task StartTask() override {
        // The component is passed as a parameter, which the coroutine frame keeps. A capture would
        // live in the temporary lambda, which is gone once StartTask returns, while the task runs
        // on.
        return [](Pulse* self) -> Task {
            EXPECT_TRUE(self->startRan);  // Start() comes first
            while (true) {
                ++self->steps;
                co_await NextFrame{};
            }
        }(this);
    }
};

Task CountFrames(int* n) {
    while (true) {
        ++*n;
        co_await NextFrame{};
    }
}

}  // namespace

TEST(Component, OneAddedDuringAFrameStartsBeforeItsFirstUpdate) {
    TestEngine engine;
    Trace trace;
    SceneObject* o = CreateObject("A");
    o->AddComponent<Recorder>(&trace, "first")->spawnOn = CreateObject("B");
    trace.lines.clear();
    engine->Step();
    // The spawned component is woken and enabled inside the first one's Update, but it is not
    // started or updated in this frame.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"first.Start", "first.Update", "spawned.WhenWoken",
                                                     "spawned.WhenEnabled", "first.AfterUpdate"}));
    trace.lines.clear();
    engine->Step();
    // Starts run ahead of the updates, and in both passes the first component made goes first.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"spawned.Start", "first.Update", "spawned.Update",
                                                     "first.AfterUpdate", "spawned.AfterUpdate"}));
}

TEST(Component, AStartTaskRunsAfterStartAndStopsWithItsObject) {
    TestEngine engine;
    SceneObject* o = CreateObject("A");
    auto* pulse = o->AddComponent<Pulse>();
    // Adding the component does not start it: Start, and with it the task, waits for the first
    // frame.
    EXPECT_EQ(pulse->steps, 0);
    engine->StepFrames(3);
    // The first frame runs Start and the task's first step, and the next two frames add one step
    // each.
    EXPECT_EQ(pulse->steps, 3);
    o->SetActive(false);
    engine->StepFrames(2);
    o->SetActive(true);
    engine->StepFrames(2);
    EXPECT_EQ(pulse->steps, 3);  // Start, and so its task, runs once in a component's life
}

TEST(Component, StoppingOneTaskLeavesTheOthersRunning) {
    TestEngine engine;
    auto* c = CreateObject("A")->AddComponent<Recorder>();
    int a = 0;
    int b = 0;
    int d = 0;
    TaskHandle ha = c->RunTask(CountFrames(&a));
    TaskHandle hb = c->RunTask(CountFrames(&b));
    c->RunTask(CountFrames(&d));
    c->StopTask(ha);
    engine->StepFrames(2);
    // RunTask had already run the first step, so each counter stood at 1. The stopped task stays
    // there, and two frames take the others to 3.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    EXPECT_FALSE(ha.IsRunning());
    EXPECT_TRUE(hb.IsRunning());
    c->StopAllTasks();
    engine->StepFrames(2);
    EXPECT_EQ(b, 3);
    // The test kept no handle to this task, but the component did, so StopAllTasks reaches it.
    EXPECT_EQ(d, 3);
    EXPECT_FALSE(hb.IsRunning());
}

TEST(Component, ApplicationQuitReachesWokenComponentsOnly) {
    TestEngine engine;
    Trace trace;
    auto make = [&](SceneObject* o, const std::string& tag) { o->AddComponent<Recorder>(&trace, tag); };
    make(CreateObject("Scene"), "scene");
    SceneObject* kept = CreateObject("Kept");
    Scenes().KeepAcrossScenes(kept);
    make(kept, "kept");
    SceneObject* sleeping = CreateObject("Sleeping");
    // Deactivated before the component is added, so that it is never woken. The object below is
    // deactivated after waking, and still hears of the quit.
    sleeping->SetActive(false);
    make(sleeping, "never woken");
    SceneObject* later = CreateObject("Later");
    make(later, "deactivated");
    later->SetActive(false);
    make(Scenes().CreateTemplate("Template").get(), "template");
    trace.lines.clear();

    Scenes().SendApplicationQuit();
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"scene.WhenAppQuits", "kept.WhenAppQuits",
                                                     "deactivated.WhenAppQuits"}));
}
