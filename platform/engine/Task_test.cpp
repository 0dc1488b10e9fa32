/*
 * Runs small coroutines under a test engine and compares the frames and steps they record with
 * exact counts. Starting a task runs it at once up to its first wait; later steps come from
 * stepping the engine, so a test changes its state before the step that should notice it. The
 * coroutines report through pointers to the test's locals, as their own frame is gone once they
 * end. The engine tests follow which engine is current as several come and go, and how hooks and
 * tasks share a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

Task WaitGame(double seconds, bool* done) {
    co_await DelaySeconds{seconds};
    *done = true;
}

Task Inner(std::vector<std::string>* trace, const Time* time) {
    trace->push_back("inner start " + std::to_string(time->FrameCount()));
    co_await NextFrame{};
    co_await NextFrame{};
    trace->push_back("inner end " + std::to_string(time->FrameCount()));
}

Task Outer(std::vector<std::string>* trace, const Time* time) {
    trace->push_back("outer start " + std::to_string(time->FrameCount()));
    co_await Inner(trace, time);
    trace->push_back("outer after " + std::to_string(time->FrameCount()));
}

// Counts the step made by starting it too, so n frames after the start leave n + 1 in steps.
Task Counter(int* steps) {
    while (true) {
        ++*steps;
        co_await NextFrame{};
    }
}

// Done before anyone awaits it, which singles out the cost of the wait itself.
struct DoneOp : PendingOperation {
    bool IsDone() const override { return true; }
};

Task AwaitOp(PendingOperationPtr op, long* resumedAt, const Time* time) {
    co_await op;
    *resumedAt = time->FrameCount();
}

Task Throws(int* after) {
    co_await NextFrame{};
    throw std::runtime_error("boom");
    // Never reached: the count staying at 0 shows that the throw ended the coroutine.
    ++*after;
}

}  // namespace

TEST(Task, GameSecondsFollowTheTimeScale) {
    TestEngine engine;
    engine->GetTime().SetTimeScale(0.5f);
    bool done = false;
    engine->Tasks().Start(WaitGame(0.5, &done));
    // At half speed 0.98 real seconds are 0.49 game seconds, just short of the 0.5 waited for; the
    // next 0.02 add the missing 0.01.
    engine->StepSeconds(0.98);
    EXPECT_FALSE(done);
    engine->StepSeconds(0.02);
    EXPECT_TRUE(done);
    EXPECT_NEAR(engine->GetTime().RealtimeSinceStartup(), 1.0, 0.02);
}

TEST(Task, RealtimeWaitIgnoresTheTimeScale) {
    TestEngine engine;
    // Game time stands still at scale 0, so a wait that followed it would never end.
    engine->GetTime().SetTimeScale(0.0f);
    bool done = false;
    // The lambda captures nothing and takes the pointer as a parameter: parameters are copied into
    // the coroutine's frame, while captures would live in the closure, which is gone after this
    // statement.
    engine->Tasks().Start([](bool* d) -> Task {
        co_await DelayRealSeconds{0.25};
        *d = true;
    }(&done));
    engine->StepSeconds(0.23);
    EXPECT_FALSE(done);
    engine->StepSeconds(0.02);
    EXPECT_TRUE(done);
}

TEST(Task, OuterGoesOnInTheFrameTheInnerEnds) {
    TestEngine engine;
    std::vector<std::string> trace;
    engine->Tasks().Start(Outer(&trace, &engine->GetTime()));
    // Inner starts in frame 0 and its two waits end in frames 1 and 2, where Outer goes on at
    // once. The third frame shows that nothing more is traced.
    engine->StepFrames(3);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"outer start 0", "inner start 0", "inner end 2", "outer after 2"}));
}

TaskOf<std::string> Named(int frames) {
    for (int i = 0; i < frames; ++i)
        co_await NextFrame{};
    co_return "after " + std::to_string(frames);
}

TaskOf<int> Sum(int frames) {
    std::string first = co_await Named(frames);
    // With no frames to wait, Named(0) reaches its co_return in its first step.
    std::string second = co_await Named(0);
    co_return static_cast<int>(first.size() + second.size());
}

TEST(Task, AValueTaskHandsItsValueToItsAwaiter) {
    TestEngine engine;
    std::vector<std::string> got;
    engine->Tasks().Start([](std::vector<std::string>* out, const Time* time) -> Task {
        out->push_back(co_await Named(2) + " at " + std::to_string(time->FrameCount()));
        // Sum(1) adds the lengths of "after 1" and "after 0", 7 + 7 = 14.
        out->push_back(std::to_string(co_await Sum(1)));
        // A move-only value travels too.
        auto owned = co_await []() -> TaskOf<std::unique_ptr<int>> { co_return std::make_unique<int>(5); }();
        out->push_back(std::to_string(*owned));
    }(&got, &engine->GetTime()));
    engine->StepFrames(4);
    EXPECT_EQ(got, (std::vector<std::string>{"after 2 at 2", "14", "5"}));

    // Started on its own, the value is kept for whoever holds the task.
    TaskOf<std::string> alone = Named(1);
    // The conversion to Task shares the state, so alone can still read the result after the
    // coroutine's frame has been destroyed.
    engine->Tasks().Start(alone);
    EXPECT_EQ(alone.Value(), nullptr);
    engine->StepFrames(2);
    ASSERT_NE(alone.Value(), nullptr);
    EXPECT_EQ(*alone.Value(), "after 1");
}

TEST(Task, AValueTaskStoppedElsewhereGivesItsAwaiterTheDefault) {
    TestEngine engine;
    int steps = 0;
    TaskOf<int> counted = [](int* steps) -> TaskOf<int> {
        // Counter never ends, so co_return 1 is not reached and the result stays empty.
        co_await Counter(steps);
        co_return 1;
    }(&steps);
    TaskHandle running = engine->Tasks().Start(counted);
    // Starts at -1 to tell "not resumed yet" from the default value 0.
    int got = -1;
    engine->Tasks().Start(
        [](TaskOf<int> awaited, int* out) -> Task { *out = co_await awaited; }(counted, &got));
    engine->Step();
    EXPECT_EQ(got, -1);
    // Stopping marks the shared state done without a result; the awaiter then resumes and
    // await_resume gives it int{}, which is 0.
    engine->Tasks().Stop(running);
    engine->Step();
    EXPECT_EQ(got, 0);
}

TEST(Task, StoppedTasksNeverResume) {
    TestEngine engine;
    int steps = 0;
    TaskHandle handle = engine->Tasks().Start(Counter(&steps));
    EXPECT_EQ(steps, 1);  // the first step runs when started
    engine->StepFrames(2);
    EXPECT_EQ(steps, 3);
    engine->Tasks().Stop(handle);
    EXPECT_FALSE(handle.IsRunning());
    engine->StepFrames(5);
    EXPECT_EQ(steps, 3);
}

TEST(Task, StopFromInsideItsOwnStepIsSafe) {
    TestEngine engine;
    int steps = 0;
    TaskHandle self;
    auto* scheduler = &engine->Tasks();
    self = scheduler->Start([](Scheduler* s, TaskHandle* h, int* n) -> Task {
        // This wait lets Start return and fill in self before the handle is read through h.
        co_await NextFrame{};
        ++*n;
        // The coroutine is running here, so its frame can't be destroyed yet: Abandon only notes
        // the request, and Step drops the frame at the next co_await. The second increment is
        // therefore never run.
        s->Stop(*h);
        co_await NextFrame{};
        ++*n;
    }(scheduler, &self, &steps));
    engine->StepFrames(4);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(self.IsRunning());
}

TEST(Task, OwnerGoneStopsTheTask) {
    TestEngine engine;
    int steps = 0;
    bool alive = true;
    engine->Tasks().Start(Counter(&steps), [&] { return alive; });
    engine->StepFrames(2);
    alive = false;
    engine->StepFrames(2);
    // One step at the start and two frames make 3; the owner is asked before the next step, so
    // there is no fourth.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(engine->Tasks().RunningCount(), 0u);
}

TEST(Task, AFinishedOperationStillCostsAFrame) {
    TestEngine engine;
    long resumedAt = -1;
    // await_ready answers false even for a finished operation, so the task suspends in frame 0 and
    // resumes in frame 1.
    engine->Tasks().Start(AwaitOp(std::make_shared<DoneOp>(), &resumedAt, &engine->GetTime()));
    EXPECT_EQ(resumedAt, -1);
    engine->Step();
    EXPECT_EQ(resumedAt, 1);
}

TEST(Task, ConditionIsCheckedEachFrame) {
    TestEngine engine;
    int flag = 0;
    bool done = false;
    engine->Tasks().Start([](int* f, bool* d) -> Task {
        co_await WaitUntil{[f] { return *f == 2; }};
        *d = true;
    }(&flag, &done));
    engine->Step();
    flag = 2;
    // Changing the flag resumes nothing by itself; the condition is asked again in the next step.
    EXPECT_FALSE(done);
    engine->Step();
    EXPECT_TRUE(done);
}

TEST(Task, AFailureEndsThatTaskOnlyAndIsLogged) {
    TestEngine engine;
    int after = 0, steps = 0;
    engine->Tasks().Start(Throws(&after));
    engine->Tasks().Start(Counter(&steps));
    engine->StepFrames(3);
    EXPECT_EQ(after, 0);
    // One step at the start and three frames make 4, so the other task's throw in the first frame
    // cost this one nothing.
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Error, "Task failed: boom"));
}

TEST(Task, HandSteppingExposesWhatWasYielded) {
    TestEngine engine;
    bool finished = false;
    Task t = [](bool* d) -> Task {
        co_await DelaySeconds{1.5};
        co_await NextFrame{};
        *d = true;
    }(&finished);
    // Without a scheduler nobody serves the waits: each Step resumes at once, whether or not the
    // 1.5 seconds have passed.
    ASSERT_TRUE(t.Step());
    ASSERT_TRUE(std::holds_alternative<DelaySeconds>(t.Current()));
    EXPECT_DOUBLE_EQ(std::get<DelaySeconds>(t.Current()).seconds, 1.5);
    ASSERT_TRUE(t.Step());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(t.Current()));
    EXPECT_FALSE(t.Step());
    EXPECT_TRUE(t.IsDone());
    EXPECT_TRUE(finished);
}

TEST(Engine, SingleInstancesBelongToTheirEngine) {
    // Hides the coroutine of the same name inside this test.
    struct Counter {
        int value = 0;
    };
    TestEngine a;
    a->Single<Counter>().value = 7;
    {
        TestEngine b;
        EXPECT_EQ(Engine::Current(), &b.Get());
        EXPECT_EQ(b->Single<Counter>().value, 0);
        b->Single<Counter>().value = 3;
        {
            Engine::Scope scope(*a);
            EXPECT_EQ(Engine::Current()->Single<Counter>().value, 7);
        }
        EXPECT_EQ(Engine::Current(), &b.Get());
    }
    // The engine current before b came back when b went.
    EXPECT_EQ(Engine::Current(), &a.Get());
    a->Reset<Counter>();
    // Find has to come before Single, which would make a new instance, with value 0 again.
    EXPECT_EQ(a->Find<Counter>(), nullptr);
    EXPECT_EQ(a->Single<Counter>().value, 0);
}

TEST(Engine, ADestroyedEngineHandsBackToTheOneBeforeIt) {
    TestEngine a;
    auto b = std::make_unique<TestEngine>();
    auto c = std::make_unique<TestEngine>();  // made while b was current
    {
        Engine::Scope scope(**b);
        b.reset();  // gone inside the scope: nothing to restore to but what was current before it
    }
    EXPECT_EQ(Engine::Current(), &c->Get());
    c.reset();
    // c's predecessor b is gone, so c hands back to b's own predecessor.
    EXPECT_EQ(Engine::Current(), &a.Get());
    Log::Info("still logged");
    EXPECT_TRUE(a.Log().AnyContains("still logged"));
}

// Found by fuzzing: an engine of static storage duration (a fuzz target's) is destroyed at exit after the
// thread's own storage; destroying it must not touch what is already gone.
TEST(Engine, AnEngineDestroyedAtExitEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the destructors of static objects, the engine's among them, so the exit code
    // covers its teardown. The threadsafe style runs this in a freshly started process.
    EXPECT_EXIT(
        {
            static Engine engine([] {
                EngineOptions options;
                options.logToStderr = false;
                return options;
            }());
            engine.MakeCurrent();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Engine, FramePhasesRunInOrder) {
    TestEngine engine;
    std::vector<std::string> order;
    // Added before the Update hook on purpose: the expected order comes from the phases, not from
    // the order of adding.
    engine->AddFrameHook(FramePhase::AfterUpdate, [&] { order.push_back("late"); });
    engine->AddFrameHook(FramePhase::Update, [&] { order.push_back("update"); });
    engine->Tasks().Start([](std::vector<std::string>* o) -> Task {
        while (true) {
            // Waiting first keeps the step made by Start out of the recorded order.
            co_await NextFrame{};
            o->push_back("task");
        }
    }(&order));
    engine->Step();
    EXPECT_EQ(order, (std::vector<std::string>{"update", "task", "late"}));
}

#include "platform/testing/LocalHttpServer.h"

TEST(Task, AwaitsAnHttpRequestPolledByTheEngine) {
    TestEngine engine;
    LocalHttpServer server;
    server.Handle("/echo",
                  [](const LocalHttpRequest& r) { return LocalHttpResponse::Text("got " + r.BodyText()); });
    std::string reply;
    bool done = false;
    // The url is taken by value because the coroutine outlives the temporary string passed to it.
    engine->Tasks().Start([](HttpClient* http, std::string url, std::string* out, bool* d) -> Task {
        std::string body = "ping";
        auto request = http->Post(url, {{"Content-Type", "text/plain"}}, {body.begin(), body.end()});
        co_await request;
        *out = request->Error().empty() ? request->Text() : request->Error();
        *d = true;
    }(&engine->Http(), server.Url("/echo"), &reply, &done));
    // The reply takes real time, so the engine is stepped until done is set, which happens after
    // the reply is written.
    ASSERT_TRUE(engine.StepUntilReal([&] { return done; }));
    EXPECT_EQ(reply, "got ping");
}

TEST(Engine, HooksChangedDuringAPhaseTakeEffectFromTheNextFrame) {
    TestEngine engine;
    std::vector<std::string> order;
    int selfId = 0;
    // selfId is captured by reference because the id is known only once AddFrameHook has returned,
    // before the hook first runs.
    selfId = engine->AddFrameHook(FramePhase::Update, [&] {
        order.push_back("once");
        engine->RemoveFrameHook(selfId);
        engine->AddFrameHook(FramePhase::Update, [&] { order.push_back("added"); });
    });
    engine->Step();
    EXPECT_EQ(order, (std::vector<std::string>{"once"}));
    // The first hook is gone by now and the added one runs for the first time, giving one new
    // entry.
    engine->Step();
    EXPECT_EQ(order, (std::vector<std::string>{"once", "added"}));
}
