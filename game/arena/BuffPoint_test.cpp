/*
 * Checks the capture rules by handing colliders to the trigger handlers and letting the fixture
 * run frames, so that the point's own Update does the counting. The first test follows one capture
 * from entry to re-enabling, and the second compares two ways for an enemy to stop contesting.
 * Expected values come from the point's constants, with tolerances for the length of a frame.
 */
#include "game/arena/BuffPoint.h"

#include <gtest/gtest.h>

#include "game/fighters/ActionActor.h"
#include "game/testing/FighterFixture.h"
#include "platform/engine/Collider.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

// A point with its ring, on a master client, and fighters spawned from the fixture: "A1" and "A2" of team
// 0, "B1" of team 1, "N1" computer-controlled. Entries and exits are handed to the point directly.
class CapturePoint : public ::testing::Test {
protected:
    CapturePoint() : packs(FighterFixture::Packs()) {
        EXPECT_EQ(packs.error, "");
        auto& client = platform::net::MultiplayerClient::Get();
        // The offline room makes this client its host, without which Update would never clear
        // isEnable.
        EXPECT_TRUE(client.SetOfflineMode(true));
        client.CreateRoom("Solo", {}, nullptr);
        point = platform::CreateObject("BuffPoint")->AddComponent<BuffPoint>();
        point->tipTransform = platform::CreateObject("Ring", &point->Object())->GetHandle();
        for (auto [name, team, npc] : {std::tuple{"A1", 0, false}, std::tuple{"A2", 0, false},
                                       std::tuple{"B1", 1, false}, std::tuple{"N1", 1, true}}) {
            platform::SceneObject* made = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
            // All four come from the same avatar, and the point tells fighters apart by object
            // name, so each needs its own.
            made->SetName(name);
            fighters[name] = made->GetComponent<ActionActor>();
            fighters[name]->myTeam = team;
            fighters[name]->isNPC = npc;
        }
        // Lets pending starts run first; the point's Start clears the list and would wipe out an
        // early Enter.
        packs.Frames(2);
    }
    void Enter(const char* name) { point->WhenTriggerEntered(fighters[name]->Object().GetComponent<platform::Collider>()); }
    void Leave(const char* name) { point->WhenTriggerLeft(fighters[name]->Object().GetComponent<platform::Collider>()); }
    platform::Vector3 Ring() { return point->tipTransform->GetTransform().LocalScale(); }

    FighterPacks packs;
    BuffPoint* point = nullptr;
    std::map<std::string, ActionActor*> fighters;
};

TEST_F(CapturePoint, OnePlayerAloneForFourSecondsTakesIt) {
    Enter("N1");  // computer-controlled fighters never count
    EXPECT_TRUE(point->innerList.empty());
    Enter("A1");
    Enter("A1");  // counted once
    packs.Seconds(2);
    // 1.25 of width per second for 2 s.
    EXPECT_NEAR(Ring().x, 2.5f, 0.1f);
    Enter("A2");  // a team-mate changes nothing
    EXPECT_TRUE(point->IsConquesting());
    // 2 + 1.9 = 3.9 s stays short of the limit, and the next 0.2 s passes it.
    packs.Seconds(1.9);
    EXPECT_TRUE(point->isEnable);
    packs.Seconds(0.2);
    EXPECT_FALSE(point->isEnable) << "taken on the master";
    // Exact equality holds because Update sets the count to the limit instead of leaving the
    // overshoot.
    EXPECT_EQ(point->conquestTime, BuffPoint::kConquestSeconds);
    EXPECT_EQ(point->innerList.front()->Object().Name(), "A1") << "the first to enter is credited";
    // The capturing frame still draws the full ring; only the next Update takes the retired branch
    // that shrinks it to nothing.
    packs.Frames(1);
    EXPECT_EQ(Ring(), (platform::Vector3{0, 0, 0}));

    // Enabled anew (placed again), it starts from nothing.
    point->Object().SetActive(false);
    point->Object().SetActive(true);
    EXPECT_TRUE(point->isEnable);
    EXPECT_EQ(point->conquestTime, 0);
    EXPECT_TRUE(point->innerList.empty());
}

TEST_F(CapturePoint, AContestedPointFreezesUntilTheEnemyLeavesOrGoesDown) {
    struct Case {
        const char* how;
        bool walksOut;
        float after;  // progress once the enemy is gone, at 1 s later
    };
    // Walking out resets the 2 s to 0, so one more second gives 1. Going down keeps them, so it
    // gives 3.
    for (const Case& c : {Case{"walks out", true, 1}, Case{"goes down", false, 3}}) {
        // The previous case leaves A1 listed with progress, and re-enabling clears both.
        point->Object().SetActive(false);
        point->Object().SetActive(true);
        // B1 must not be down when it enters, or the next Update would drop it and nothing would
        // be contested.
        fighters["B1"]->CurrentActionState(ActionActor::Idle);
        Enter("A1");
        packs.Seconds(2);
        Enter("B1");
        EXPECT_FALSE(point->IsConquesting()) << c.how;
        // Would bring the count to 3.5 if contested time were added.
        packs.Seconds(1.5);
        EXPECT_NEAR(point->conquestTime, 2, 0.05f) << c.how;
        EXPECT_NEAR(Ring().x, 2.5f, 0.1f) << "frozen ring, " << c.how;
        if (c.walksOut)
            Leave("B1");
        else
            fighters["B1"]->CurrentActionState(ActionActor::Down);
        packs.Seconds(1);
        EXPECT_NEAR(point->conquestTime, c.after, 0.1f) << c.how;
        EXPECT_EQ(point->innerList.size(), 1u) << c.how;
    }
    // A1 is the last one inside after both cases, so its exit empties the list and resets the
    // count.
    Leave("A1");
    EXPECT_EQ(point->conquestTime, 0) << "empty again";
    Leave("N1");  // never counted: ignored
    EXPECT_TRUE(point->innerList.empty());
}

}  // namespace
