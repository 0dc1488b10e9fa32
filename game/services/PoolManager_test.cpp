/*
 * Follows pooled copies through their whole life: made or preloaded from a template, aged by
 * PoolingObject, given back and handed out again, purged, or destroyed from outside. The Pool
 * fixture brings up an engine and a Battle scene whose builder adds the PoolManager; the tests
 * then ask it for copies and step the engine to let time pass. The CreatePrefab test at the end
 * needs no pool and checks when and where a marker object makes its copies.
 */
#include "game/services/PoolManager.h"

#include <gtest/gtest.h>

#include "game/services/CreatePrefab.h"
#include "game/services/fx/SelfDestruct.h"
#include "platform/engine/Effects.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// A fixed step turns lifetimes into frame counts: a lifetime of 1.5 seconds is about 15 frames.
EngineOptions TenthSecondFrames() {
    EngineOptions options;
    options.fixedStep = 0.1;
    return options;
}

// The engine is a member, so it exists before the constructor body registers scenes. The step
// after LoadScene comes before the lookup, so that GetInstance is asked only once the Battle scene
// is up.
struct Pool {
    Pool() {
        Scenes().RegisterScene("Battle", [](Scene&) { CreateObject("Pool")->AddComponent<PoolManager>(); });
        Scenes().RegisterScene("Title", [](Scene&) {});
        Scenes().LoadScene("Battle");
        engine->Step();
        pool = PoolManager::GetInstance();
    }
    // A template "Hit" that destroys itself after `seconds` by a SelfDestruct.
    std::shared_ptr<SceneObject> Hit(float seconds = 1.5f) {
        // The test holds the returned shared pointer for as long as it passes the raw template to
        // the pool.
        auto hit = Scenes().CreateTemplate("Hit");
        hit->AddComponent<SelfDestruct>()->selfdestruct_in = seconds;
        return hit;
    }

    TestEngine engine{TenthSecondFrames()};
    PoolManager* pool = nullptr;
};

}  // namespace

// The outer engine has no pool, so the first lookup gives null. Pool then brings an engine of its
// own, and its pool goes away with Battle when Title replaces it.
TEST(PoolManager, AScenesPoolIsTheInstanceWhileItsSceneLives) {
    TestEngine engine;
    EXPECT_EQ(PoolManager::GetInstance(), nullptr);
    Pool p;
    ASSERT_NE(p.pool, nullptr);
    Scenes().LoadScene("Title");
    p.engine->Step();
    EXPECT_EQ(PoolManager::GetInstance(), nullptr);
}

TEST(PoolManager, ACopyAndItsTemplateShareOneList) {
    Pool p;
    auto hit = p.Hit();
    PoolingObject* first = p.pool->GetObject(hit.get());
    EXPECT_EQ(first->Object().Name(), "Hit");
    SceneObject* clone = Scenes().CloneObject(*hit);  // "Hit(Clone)"
    // The clone's name is cut back to "Hit", which leads to the list that `first` is in. That copy
    // is still in use, so a second one is made: one list, two copies.
    PoolingObject* second = p.pool->GetObject(clone);
    EXPECT_EQ(p.pool->PoolingObjects.size(), 1u);
    EXPECT_EQ(p.pool->PoolingObjects.at("Hit").size(), 2u);
    EXPECT_NE(first, second);
    // Adjacent marks and marks inside the name are removed too, while the space before B stays.
    EXPECT_EQ(PoolManager::TemplateName("A(Clone)(Clone) B(Clone)"), "A B");
    EXPECT_EQ(p.pool->GetObject(nullptr), nullptr);
}

TEST(PoolManager, ASelfDestructTimeBecomesTheLifetimeAndTheCopyIsReused) {
    Pool p;
    auto hit = p.Hit(1.5f);
    PoolingObject* copy = p.pool->GetObject(hit.get());
    EXPECT_FLOAT_EQ(copy->Lifetime, 1.5f);
    EXPECT_FALSE(copy->GetComponent<SelfDestruct>()->Enabled());
    auto handle = copy->Object().GetHandle();
    // 14 frames make 1.4 seconds, short of 1.5; two more make 1.6, past it. Frame 15 is not tested
    // by itself, because the summed floats may land on either side of 1.5 there.
    p.engine->StepFrames(14);
    EXPECT_TRUE(copy->Object().ActiveSelf());
    p.engine->StepFrames(2);
    EXPECT_FALSE(copy->Object().ActiveSelf());
    EXPECT_TRUE(copy->IsDead);
    EXPECT_FLOAT_EQ(copy->Activetime, 0);
    p.engine->StepSeconds(5);
    EXPECT_TRUE(handle);  // never destroyed by its template's timer

    EXPECT_EQ(p.pool->GetObject(hit.get()), copy);
    EXPECT_TRUE(copy->Object().ActiveSelf());
    EXPECT_FALSE(copy->IsDead);
    EXPECT_FLOAT_EQ(copy->Activetime, 0);
}

// With all three kinds on one template, the 3 seconds of DestroyAfterTime win over the 1 of
// AutoDestruct and the 2 of SelfDestruct.
TEST(PoolManager, TheLastSelfDestructionKindSetsTheLifetime) {
    Pool p;
    auto effect = Scenes().CreateTemplate("Fx");
    effect->AddComponent<AutoDestruct>()->lifetime = 1;
    EXPECT_FLOAT_EQ(p.pool->GetObject(effect.get())->Lifetime, 1);
    effect->AddComponent<SelfDestruct>()->selfdestruct_in = 2;
    effect->AddComponent<DestroyAfterTime>()->time = 3;
    // A new name means a new, empty list, so the next copy is made from the template as it now
    // stands.
    effect->SetName("Fx2");
    PoolingObject* copy = p.pool->GetObject(effect.get());
    EXPECT_FLOAT_EQ(copy->Lifetime, 3);
    EXPECT_FALSE(copy->GetComponent<AutoDestruct>()->Enabled());
    EXPECT_FALSE(copy->GetComponent<DestroyAfterTime>()->Enabled());
    // With nothing on the template to end it, the copy keeps the default lifetime and stays on
    // until given back.
    auto plain = Scenes().CreateTemplate("Board");
    EXPECT_FLOAT_EQ(p.pool->GetObject(plain.get())->Lifetime, PoolingObject::kUntilGivenBack);
}

TEST(PoolManager, WithoutAFreeCopyItMakesOneAndLogsIt) {
    Pool p;
    auto hit = p.Hit();
    p.pool->GetObject(hit.get());
    p.pool->GetObject(hit.get());
    p.pool->GetObject(hit.get());
    EXPECT_EQ(p.pool->PoolingObjects.at("Hit").size(), 3u);
    // The first request opens the list and logs nothing. The second and third find 1 and then 2
    // copies, all in use, and the logged count is the number held before the new one is added.
    EXPECT_TRUE(p.engine.Log().Contains(LogLevel::Info, "[NoFree] Hit count:1"));
    EXPECT_TRUE(p.engine.Log().Contains(LogLevel::Info, "[NoFree] Hit count:2"));
    EXPECT_EQ(p.engine.Log().Lines().size(), 2u);
}

TEST(PoolManager, GivenBackCopiesAreHandedOutFirstInCreationOrder) {
    Pool p;
    auto board = Scenes().CreateTemplate("Board");
    PoolingObject* a = p.pool->GetObject(board.get());
    PoolingObject* b = p.pool->GetObject(board.get());
    // Given back in the order b, a but handed out as a, b: the position in the list decides, not
    // the time of return.
    for (PoolingObject* given : {b, a}) {
        given->IsDead = true;
        given->Object().SetActive(false);
    }
    EXPECT_EQ(p.pool->GetObject(board.get()), a);
    EXPECT_EQ(p.pool->GetObject(board.get()), b);
}

TEST(PoolManager, PreloadedCopiesAreFreeAndAlwaysAdded) {
    Pool p;
    auto hit = p.Hit();
    p.pool->PreLoadObject(hit.get(), 2, false);
    // This refers to the vector inside the map, not to its elements, so it stays valid when the
    // later preload makes the vector grow.
    auto& list = p.pool->PoolingObjects.at("Hit");
    ASSERT_EQ(list.size(), 2u);
    for (auto& copy : list) {
        EXPECT_TRUE(copy->IsDead);
        EXPECT_TRUE(copy->Object().ActiveSelf());
        EXPECT_EQ(copy->GetTransform().LocalPosition(), (Vector3{100, 100, 100}));
    }
    // Twice the 1.5 second lifetime. PoolingObject::Update returns early for a dead copy, so even
    // one left switched on neither ages nor switches off.
    p.engine->StepSeconds(3);
    EXPECT_FLOAT_EQ(list[0]->Activetime, 0);  // free copies do not age
    EXPECT_TRUE(list[0]->Object().ActiveSelf());

    p.pool->PreLoadObject(hit.get(), 3, true);  // the list already holds copies: still added
    ASSERT_EQ(list.size(), 5u);
    EXPECT_FALSE(list[4]->Object().ActiveSelf());
    // The search starts at the front, so the first parked copy comes out before the switched-off
    // ones. As a free copy was found, no "[NoFree]" line is logged.
    EXPECT_EQ(p.pool->GetObject(hit.get()), list[0].Get());
    EXPECT_TRUE(p.engine.Log().Lines().empty());
}

TEST(PoolManager, PurgeDestroysEverythingOnlyWhenForcedAndGoneCopiesAreSkipped) {
    Pool p;
    auto hit = p.Hit();
    PoolingObject* copy = p.pool->GetObject(hit.get());
    p.pool->Purge(false);
    EXPECT_EQ(p.pool->PoolingObjects.size(), 1u);
    p.pool->Purge(true);
    EXPECT_TRUE(p.pool->PoolingObjects.empty());
    // The purged object is still there until the engine steps, so its handle can be taken here and
    // is seen to go empty after the step.
    auto handle = copy->Object().GetHandle();
    p.engine->Step();
    EXPECT_FALSE(handle);

    // A copy destroyed from outside is never handed out.
    PoolingObject* lost = p.pool->GetObject(hit.get());
    // Marked free, this copy would be next in line if its object still existed.
    lost->IsDead = true;
    Scenes().Destroy(&lost->Object());
    p.engine->Step();
    PoolingObject* fresh = p.pool->GetObject(hit.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->Object().ActiveSelf());
    // The entry of the lost copy has left the list; had it stayed, the size would be 2.
    EXPECT_EQ(p.pool->PoolingObjects.at("Hit").size(), 1u);
}

TEST(CreatePrefab, MakesOneCopyATimeAfterEachEnabling) {
    TestEngine engine(TenthSecondFrames());
    auto dust = Scenes().CreateTemplate("Dust");
    SceneObject* marker = CreateObject("Marker");
    marker->GetTransform().SetPosition({1, 2, 3});
    marker->GetTransform().SetLocalScale({2, 2, 2});
    auto* spawner = marker->AddComponent<CreatePrefab>();
    spawner->PrefabObject = dust->GetHandle();
    // Counts by the exact clone name, so the template "Dust" itself is left out.
    auto count = [] {
        int n = 0;
        Scenes().ForEachObject([&](SceneObject& o) { n += o.Name() == "Dust(Clone)"; });
        return n;
    };
    // No copy after 0.9 seconds, one after 1.2: the delay ends between the two.
    engine->StepFrames(9);
    EXPECT_EQ(count(), 0);
    engine->StepFrames(3);
    EXPECT_EQ(count(), 1);
    SceneObject* copy = Scenes().Find("Dust(Clone)");
    EXPECT_EQ(copy->GetTransform().Position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(copy->GetTransform().LocalScale(), (Vector3{2, 2, 2}));
    engine->StepSeconds(5);
    EXPECT_EQ(count(), 1);
    // Switching off and on starts the wait anew, and 12 more frames bring the second copy.
    marker->SetActive(false);
    marker->SetActive(true);
    engine->StepFrames(12);
    EXPECT_EQ(count(), 2);
}
