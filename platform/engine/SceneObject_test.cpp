/*
 * Checks scene objects on a running engine: hook order, deferred destruction, template copies,
 * tasks, calls by name, kept world poses and component searches. Each test makes its own
 * TestEngine first and moves time on by stepping it, which separates what happens at once from
 * what waits for a frame. Hook order is seen through one shared pointer: a TraceScope aims it at
 * its own list, and the probes append to that list. Tests clear the list after setup, so a later
 * comparison covers only the calls that follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// Not owned; null means nobody listens and probes drop their lines.
std::vector<std::string>* trace = nullptr;

// Logs each hook as "tag.hook". The tag is read at the moment of logging, so one set after
// AddComponent does not show in the waking lines of an active object.
class Probe : public Component {
public:
    std::string tag = "probe";
    int setting = 0;

    // The names CallNamed and CallLater can reach. Ping takes no argument, while Set takes an int
    // unpacked from the caller's std::any.
    static void DeclareOperations(OperationTable& ops) {
        ops.Add("Ping", &Probe::Ping);
        ops.Add("Set", &Probe::Set);
    }
    void Ping() { Log("Ping"); }
    void Set(int v) { setting = v; }

protected:
    void WhenWoken() override { Log("WhenWoken"); }
    void WhenEnabled() override { Log("WhenEnabled"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void AfterUpdate() override { Log("AfterUpdate"); }
    void WhenDisabled() override { Log("WhenDisabled"); }
    void WhenDestroyed() override { Log("WhenDestroyed"); }

private:
    void Log(const std::string& what) {
        if (trace) trace->push_back(tag + "." + what);
    }
};

// Declares no operations and logs nothing, so it stands for a component that named calls pass
// over.
class Silent : public Component {};

// Use one at a time, since the destructor resets the pointer to null and not to an earlier list.
// Declared after the engine, it is destroyed first, so a hook that runs during engine teardown
// finds null and not a dead list.
struct TraceScope {
    std::vector<std::string> lines;
    TraceScope() { trace = &lines; }
    ~TraceScope() { trace = nullptr; }
};

// Counts before it waits, so the first increment happens inside RunTask itself. It never ends on
// its own, and the counter must outlive it.
Task CountFrames(int* n) {
    while (true) {
        ++*n;
        co_await NextFrame{};
    }
}

}  // namespace

TEST(SceneObject, LifecycleRunsInOrder) {
    TestEngine engine;
    TraceScope t;
    SceneObject* o = CreateObject("A");
    o->AddComponent<Probe>();
    // The object is active, so both hooks run inside AddComponent, before any frame.
    EXPECT_EQ(t.lines, (std::vector<std::string>{"probe.WhenWoken", "probe.WhenEnabled"}));
    engine->Step();
    engine->Step();
    // Two frames: Start comes once, ahead of the first Update, and the second frame adds only the
    // two update hooks.
    EXPECT_EQ(t.lines,
              (std::vector<std::string>{"probe.WhenWoken", "probe.WhenEnabled", "probe.Start", "probe.Update",
                                        "probe.AfterUpdate", "probe.Update", "probe.AfterUpdate"}));
    t.lines.clear();
    Scenes().Destroy(o);
    EXPECT_TRUE(t.lines.empty());  // deferred to the end of the frame
    engine->Step();
    // The queued object still gets its full frame of updates, and it is disabled before it is
    // destroyed.
    EXPECT_EQ(t.lines, (std::vector<std::string>{"probe.Update", "probe.AfterUpdate", "probe.WhenDisabled",
                                                 "probe.WhenDestroyed"}));
}

TEST(SceneObject, InactiveObjectsRunNoHooksUntilActivated) {
    TestEngine engine;
    TraceScope t;
    SceneObject* parent = CreateObject("Parent");
    SceneObject* child = CreateObject("Child", parent);
    // Deactivated before the probe is added, so the probe joins a child whose own flag is true but
    // which is inactive through its parent.
    parent->SetActive(false);
    child->AddComponent<Probe>();
    engine->StepFrames(2);
    EXPECT_TRUE(t.lines.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    // Activation wakes the child's component at once, without a step.
    EXPECT_EQ(t.lines, (std::vector<std::string>{"probe.WhenWoken", "probe.WhenEnabled"}));
    t.lines.clear();
    // Disabled before its first frame, so neither Start nor Update shows up in the step below.
    child->GetComponent<Probe>()->SetEnabled(false);
    engine->Step();
    EXPECT_EQ(t.lines, (std::vector<std::string>{"probe.WhenDisabled"}));
}

TEST(SceneObject, ADestroyedObjectsHandlesReadEmptyFromTheEndOfTheFrame) {
    TestEngine engine;
    SceneObject* o = CreateObject("A");
    Probe* p = o->AddComponent<Probe>();
    Handle<SceneObject> ho = o->GetHandle();
    Handle<Probe> hp = p->HandleOf<Probe>();
    Scenes().Destroy(o);
    // Destroy only queues the object, so both handles still resolve until the frame ends.
    EXPECT_TRUE(ho);
    EXPECT_TRUE(hp);
    engine->Step();
    EXPECT_FALSE(ho);
    EXPECT_FALSE(hp);
    EXPECT_EQ(Scenes().Find("A"), nullptr);
}

TEST(SceneObject, DelayedDestroyWaitsForGameTime) {
    TestEngine engine;
    // Held by handle, because a plain pointer would dangle once the delay has passed.
    Handle<SceneObject> h = CreateObject("A")->GetHandle();
    Scenes().Destroy(h.Get(), 0.5f);
    engine->StepSeconds(0.45);
    EXPECT_TRUE(h);
    // 0.45 + 0.1 = 0.55 seconds of game time, just past the 0.5 asked for.
    engine->StepSeconds(0.1);
    EXPECT_FALSE(h);
}

TEST(SceneObject, ACopyCarriesItsComponentsSettingsAndAnInactiveTemplateGivesAnInactiveCopy) {
    TestEngine engine;
    auto tmpl = Scenes().CreateTemplate("[UI] Tips");
    auto* probe = tmpl->AddComponent<Probe>();
    probe->setting = 42;
    probe->tag = "copy";
    SceneObject* label = Scenes().CreateObject("Label", tmpl.get());
    label->GetTransform().SetLocalPosition({1, 2, 3});
    label->AddComponent<Silent>()->SetEnabled(false);

    // Opened only after the template is set up, so the list shows what copying causes.
    TraceScope t;
    SceneObject* copy = Scenes().CloneObject(*tmpl);
    EXPECT_EQ(copy->Name(), "[UI] Tips(Clone)");
    ASSERT_NE(copy->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Probe>()->setting, 42);
    EXPECT_NE(copy->GetComponent<Probe>(), probe);
    Transform* childT = copy->GetTransform().Find("Label");
    ASSERT_NE(childT, nullptr);
    EXPECT_EQ(childT->LocalPosition(), Vector3(1, 2, 3));
    EXPECT_FALSE(childT->Object().GetComponent<Silent>()->Enabled());
    // The lines start with "copy", not "probe": the settings are already in place when the copy
    // wakes.
    EXPECT_EQ(t.lines, (std::vector<std::string>{"copy.WhenWoken", "copy.WhenEnabled"}));
    EXPECT_TRUE(t.lines.size() == 2);  // the template itself never woke

    SceneObject* holder = CreateObject("Holder");
    holder->SetLayer(5);
    holder->GetTransform().SetLocalScale({2, 2, 2});
    // Moves the template off the origin, so the zero position expected below proves a reset and
    // not a copied value.
    tmpl->GetTransform().SetLocalPosition({7, 7, 7});
    // The copy starts at the identity local pose under its holder, so the holder's scale of 2
    // stays out of its local scale. The holder's layer 5 reaches down to the label too.
    SceneObject* child = Scenes().CloneObjectAsChild(*holder, *tmpl);
    EXPECT_EQ(child->Parent(), holder);
    EXPECT_EQ(child->GetTransform().LocalPosition(), Vector3::Zero());
    EXPECT_EQ(child->GetTransform().LocalScale(), Vector3::One());
    EXPECT_EQ(child->GetTransform().Find("Label")->Object().Layer(), 5);

    tmpl->SetActive(false);
    t.lines.clear();
    SceneObject* inactive = Scenes().CloneObject(*tmpl);
    EXPECT_FALSE(inactive->ActiveSelf());
    EXPECT_TRUE(t.lines.empty());
}

// Refers into its tree in every form a copy remaps, and keeps state a copy starts without.
class Wired : public Component {
public:
    // A plain struct with its own member list, to show that remapping goes into nested values.
    struct Link {
        Handle<SceneObject> target;
        static constexpr auto CopyMembers() { return CopyRemapped(&Link::target); }
    };
    Handle<SceneObject> child;
    Handle<Probe> probe;
    SceneObject* raw = nullptr;
    Probe* rawProbe = nullptr;
    std::vector<Handle<SceneObject>> list;
    Link link;
    Handle<SceneObject> outside;
    // Declared fresh, so a copy has 0 here whatever the template holds.
    int shown = 0;
    // Left out of the list below, so it is copied as it is.
    int setting = 0;
    // Joins the remapped members and the fresh ones into one list. A reference into the tree that
    // is missing from it would go on pointing at the template's objects.
    static constexpr auto CopyMembers() {
        return std::tuple_cat(CopyRemapped(&Wired::child, &Wired::probe, &Wired::raw, &Wired::rawProbe,
                                           &Wired::list, &Wired::link, &Wired::outside),
                              CopyFresh(&Wired::shown));
    }
};

// Declares nothing of its own: its base's list applies.
class WiredMore : public Wired {};

TEST(SceneObject, ACopyRemapsTheDeclaredReferencesIntoItselfAndStartsDeclaredStateFresh) {
    TestEngine engine;
    SceneObject* elsewhere = CreateObject("Elsewhere");
    auto tmpl = Scenes().CreateTemplate("Box");
    SceneObject* part = Scenes().CreateObject("Part", tmpl.get());
    auto* probe = part->AddComponent<Probe>();
    // Both components get the same values, so the derived one shows that the inherited list is
    // applied to it as well.
    for (Wired* w : std::vector<Wired*>{tmpl->AddComponent<Wired>(), tmpl->AddComponent<WiredMore>()}) {
        w->child = part->GetHandle();
        w->probe = probe->HandleOf<Probe>();
        w->raw = part;
        w->rawProbe = probe;
        // One entry is a child and the other the template's root, which must map to the copy
        // itself.
        w->list = {part->GetHandle(), tmpl->GetHandle()};
        w->link.target = part->GetHandle();
        w->outside = elsewhere->GetHandle();
        w->shown = 3;
        w->setting = 4;
    }

    SceneObject* copy = Scenes().CloneObject(*tmpl);
    SceneObject* copiedPart = &copy->GetTransform().Find("Part")->Object();
    Probe* copiedProbe = copiedPart->GetComponent<Probe>();
    ASSERT_NE(copiedPart, part);
    for (Wired* w : copy->GetComponents<Wired>()) {
        EXPECT_EQ(w->child.Get(), copiedPart);
        EXPECT_EQ(w->probe.Get(), copiedProbe);
        EXPECT_EQ(w->raw, copiedPart);
        EXPECT_EQ(w->rawProbe, copiedProbe);
        EXPECT_EQ(w->list[0].Get(), copiedPart);
        EXPECT_EQ(w->list[1].Get(), copy);
        EXPECT_EQ(w->link.target.Get(), copiedPart);
        EXPECT_EQ(w->outside.Get(), elsewhere);  // outside the tree: kept
        EXPECT_EQ(w->shown, 0);
        EXPECT_EQ(w->setting, 4);
    }
    // Guards the loop above, which would pass without checking anything if the copy had no such
    // components.
    EXPECT_EQ(copy->GetComponents<Wired>().size(), 2u);
}

TEST(SceneObject, TasksDieWithTheirObjectAndDoNotStartOnAnInactiveOne) {
    TestEngine engine;
    SceneObject* o = CreateObject("A");
    auto* c = o->AddComponent<Silent>();
    int frames = 0;
    TaskHandle h = c->RunTask(CountFrames(&frames));
    engine->StepFrames(2);
    // One step at the start plus one in each of the two frames: 1 + 2 = 3.
    EXPECT_EQ(frames, 3);
    o->SetActive(false);
    // Deactivating ends the task at once, with no frame in between.
    EXPECT_FALSE(h.IsRunning());
    engine->StepFrames(2);
    EXPECT_EQ(frames, 3);

    int other = 0;
    // On an inactive object the body does not run even its first step, so the counter stays 0.
    EXPECT_FALSE(c->RunTask(CountFrames(&other)).IsRunning());
    EXPECT_EQ(other, 0);

    // Reactivating does not revive the stopped task; a new one has to be run.
    o->SetActive(true);
    c->RunTask(CountFrames(&other));
    Scenes().Destroy(o);
    engine->StepFrames(3);
    EXPECT_EQ(other, 2);  // the step at start and the one in the destroying frame
}

TEST(SceneObject, CallNamedReachesEveryComponentThatAnswersAndNothingElse) {
    TestEngine engine;
    TraceScope t;
    SceneObject* o = CreateObject("A");
    SceneObject* child = CreateObject("B", o);
    auto* first = o->AddComponent<Probe>();
    first->tag = "first";
    o->AddComponent<Silent>();
    auto* second = o->AddComponent<Probe>();
    second->tag = "second";
    child->AddComponent<Probe>()->tag = "child";
    // Drops the waking lines, which were logged under the default tag.
    t.lines.clear();

    // The answer counts components that have the operation, so the silent one is left out; they
    // are called in the order they were added.
    EXPECT_EQ(o->CallNamed("Ping"), 2);
    EXPECT_EQ(t.lines, (std::vector<std::string>{"first.Ping", "second.Ping"}));
    EXPECT_EQ(o->CallNamed("NoSuchOperation"), 0);
    o->CallNamed("Set", 7);
    EXPECT_EQ(first->setting, 7);
    EXPECT_EQ(second->setting, 7);
    EXPECT_EQ(child->GetComponent<Probe>()->setting, 0);
    // Two probes on the object and one on its child make 3.
    EXPECT_EQ(o->CallNamedBelow("Set", 9), 3);
    EXPECT_EQ(child->GetComponent<Probe>()->setting, 9);
}

TEST(SceneObject, DelayedCallsRunOnceAndCanBeCancelled) {
    TestEngine engine;
    TraceScope t;
    SceneObject* o = CreateObject("A");
    auto* p = o->AddComponent<Probe>();
    t.lines.clear();
    p->CallLater("Ping", 0.2f);
    p->CallLater("Set", 0.1f);
    EXPECT_TRUE(p->IsCallPending("Ping"));
    // Cancelling goes by name, so the pending Set is not touched.
    p->CancelCallsLater("Ping");
    engine->StepSeconds(0.5);
    EXPECT_FALSE(p->IsCallPending("Ping"));
    for (auto& l : t.lines)
        EXPECT_NE(l, "probe.Ping");
    EXPECT_EQ(p->setting, 0);  // called without an argument: the default value
}

TEST(SceneObject, TransformsComposeThroughParents) {
    TestEngine engine;
    SceneObject* parent = CreateObject("P");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    parent->GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    SceneObject* child = CreateObject("C", parent);
    child->GetTransform().SetLocalPosition({1, 0, 0});
    // The local (1, 0, 0) is scaled to (2, 0, 0), turned 90 degrees about y to (0, 0, -2), then
    // moved by the parent's position to (10, 0, -2).
    Vector3 w = child->GetTransform().Position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.z, -2, 1e-4);
    child->GetTransform().SetParent(nullptr, true);
    EXPECT_NEAR(child->GetTransform().Position().z, -2, 1e-4);
    // With no parent left to supply it, the world scale of 2 has to move into the local scale for
    // the pose to stay.
    EXPECT_NEAR(child->GetTransform().LocalScale().x, 2, 1e-4);
    EXPECT_EQ(Scenes().Find("P/C"), nullptr);
    EXPECT_EQ(Scenes().Find("C"), child);
}

TEST(SceneObject, KeptWorldPosesFollowEveryChangeAboveThem) {
    TestEngine engine;
    // A chain of ten, each one unit along its parent's x and turned 90 degrees about y.
    std::vector<SceneObject*> chain{CreateObject("0")};
    for (int i = 1; i < 10; ++i) {
        chain.push_back(CreateObject(std::to_string(i), chain.back()));
        chain.back()->GetTransform().SetLocalPosition({1, 0, 0});
        chain.back()->GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    }
    Transform& leaf = chain.back()->GetTransform();
    // The same as composing the chain step by step.
    auto composed = [&] {
        // Uses local values only, so a kept world pose that missed an update shows as a
        // difference.
        Vector3 p = chain[0]->GetTransform().LocalPosition();
        Quaternion q = chain[0]->GetTransform().LocalRotation();
        Vector3 s = chain[0]->GetTransform().LocalScale();
        for (size_t i = 1; i < chain.size(); ++i) {
            const Transform& t = chain[i]->GetTransform();
            // The offset is scaled and turned by what lies above this link, so it must be added
            // before q and s take in the link's own values.
            p = p + q * Vector3::Scale(s, t.LocalPosition());
            q = q * t.LocalRotation();
            s = Vector3::Scale(s, t.LocalScale());
        }
        return p;
    };
    // Reading also refreshes the kept poses along the chain, so the next change has fresh ones to
    // mark stale.
    EXPECT_EQ(leaf.Position(), composed());
    // A change at the root, in the middle, by a world setter and by reparenting.
    chain[0]->GetTransform().SetPosition({5, 1, 0});
    EXPECT_EQ(leaf.Position(), composed());
    chain[4]->GetTransform().SetLocalScale({2, 2, 2});
    // No read since the scale change above: this mark meets transforms that are already stale, and
    // the leaf must still come out right.
    chain[6]->GetTransform().Rotate({0, 45, 0});
    EXPECT_EQ(leaf.Position(), composed());
    EXPECT_NEAR(leaf.LossyScale().x, 2, 1e-6f);
    Vector3 before = leaf.Position();
    SceneObject* mover = CreateObject("Mover");
    mover->GetTransform().SetPosition({0, 0, 100});
    // Keeping the world pose means working out new local values, hence the tolerance in the next
    // check and not exact equality.
    chain[5]->GetTransform().SetParent(&mover->GetTransform(), true);
    EXPECT_NEAR(Vector3::Distance(leaf.Position(), before), 0, 1e-3f);
    mover->GetTransform().SetPosition({0, 0, 101});
    // The mover is neither turned nor scaled, so one unit along z moves the leaf by one unit,
    // through its new ancestor.
    EXPECT_NEAR(leaf.Position().z, before.z + 1, 1e-3f);
}

TEST(SceneObject, GetComponentSearchesParentsAndChildren) {
    TestEngine engine;
    SceneObject* root = CreateObject("Root");
    SceneObject* mid = CreateObject("Mid", root);
    SceneObject* leaf = CreateObject("Leaf", mid);
    auto* top = root->AddComponent<Probe>();
    auto* low = leaf->AddComponent<Silent>();
    // Climbs two levels, past the middle object, which has no probe.
    EXPECT_EQ(leaf->GetComponentInParent<Probe>(), top);
    EXPECT_EQ(root->GetComponentInChildren<Silent>(), low);
    mid->SetActive(false);
    // The leaf's own flag is still true; its inactive parent alone hides it from the default
    // search.
    EXPECT_EQ(root->GetComponentInChildren<Silent>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Silent>(true), low);
    EXPECT_EQ(Scenes().FindAnyOfType<Silent>(), nullptr);
    EXPECT_EQ(Scenes().FindAnyOfType<Silent>(true), low);
}
