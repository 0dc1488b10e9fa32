/*
 * Runs three networked clients in one process and checks which of them reports a hit when the same
 * volume touches the same fighter on each. The fixture builds an identical arena and cast per
 * client, Volume places an armed trigger over a fighter, and Heard steps the rig and collects what
 * the probes received. Heard also empties the probes, so each call covers only the reports since
 * the one before. The tests vary source, target code, match state and movement around that cycle.
 */
#include "game/fighters/DamageVolume.h"

#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/fighters/ActionActor.h"
#include "platform/engine/CharacterMover.h"
#include "platform/engine/Collider.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/MultiplayerRig.h"

namespace {

using platform::Vector3;
using platform::testing::MultiplayerRig;

struct Report {
    int sender;
    std::string source, target;
    int skill;
    bool operator==(const Report&) const = default;
};

// GoogleTest uses this operator to print reports when a comparison fails, so a mismatch shows
// sender, source, target and skill.
std::ostream& operator<<(std::ostream& out, const Report& r) {
    return out << "{client of actor " << r.sender << ": " << r.source << " -> " << r.target << " #" << r.skill
               << "}";
}

// Hears the battle's hit reports on the arena object.
class HitProbe : public platform::Component {
public:
    std::vector<Report> heard;
    static void DeclareOperations(platform::OperationTable& ops) {
        ops.Add("Arena_BeHitted", &HitProbe::Arena_BeHitted);
    }
    void Arena_BeHitted(const platform::net::RemoteCall& call) {
        std::string source, target;
        Vector3 position;
        int32_t skill = 0, power = -1;
        // A call counts only if all five arguments can be read in this order and power is 0.
        // Starting power at -1 keeps an unread value from passing, and a changed argument layout
        // shows up as missing reports.
        if (call.Read(source, target, position, skill, power) && power == 0)
            heard.push_back({call.Sender()->ActorNumber(), source, target, skill});
    }
};

// Team and place of each fighter; far enough apart that a volume touches one of them.
struct Member {
    const char* name;
    int team;
    Vector3 at;
};
// Team 0 holds User1, User3 and NPC6, and team 1 holds User2 and NPC5, so both sides have players
// and NPCs. A radius 1 volume over User2 at x = 10 spans 9 to 11, well away from the neighbours at
// 0 and 20.
constexpr Member kMembers[] = {
    {"User1", 0, {0, 0, 0}}, {"User2", 1, {10, 0, 0}}, {"User3", 0, {20, 0, 0}},
    {"NPC5", 1, {30, 0, 0}}, {"NPC6", 0, {40, 0, 0}},
};

const Member& MemberNamed(const std::string& name) {
    for (const Member& m : kMembers)
        if (name == m.name) return m;
    // A misspelt name in a test throws here instead of quietly testing some other fighter.
    throw std::out_of_range(name);
}

// Three clients in one room (client 0 the master, actor numbers 1 to 3), each with the battle object and
// the same five fighters in GameStart.
class HitReports : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<MultiplayerRig>(3);
        ASSERT_TRUE(rig->ConnectAll());
        // Client 0 has to be in the room before the others join, which makes it actor 1 and the
        // host that the NPC cases expect.
        rig->Client(0).CreateRoom("R", {}, nullptr);
        ASSERT_TRUE(rig->StepUntil([&] { return rig->Client(0).InRoom(); }));
        for (int i = 1; i < 3; ++i)
            rig->Client(i).JoinRoom("R");
        // Each client learns of the others in its own time, so all three must see a full room
        // before anything is built.
        ASSERT_TRUE(rig->StepUntil([&] {
            for (int i = 0; i < 3; ++i)
                if (!rig->Client(i).InRoom() || rig->Client(i).CurrentRoom()->PlayerCount() != 3)
                    return false;
            return true;
        }));
        for (int i = 0; i < 3; ++i) {
            // The reporting rule compares names with "User" plus the actor number, so client i
            // must be actor i + 1 for the expected senders to hold.
            ASSERT_EQ(rig->Client(i).LocalPlayer().ActorNumber(), i + 1);
            rig->With(i, [&] {
                platform::SceneObject* arena = platform::CreateObject("Arena");
                auto* view = arena->AddComponent<platform::net::SyncedView>();
                // Reports come from whichever client the rule picks, not just from the host, so
                // the view has to take calls from any member.
                view->SetCallSenders(platform::net::RpcSenders::AnyMember);
                arena->AddComponent<ArenaMain>();
                arena->AddComponent<ArenaReferee>()->GameState = ArenaGameState::GameStart;
                probes[i] = arena->AddComponent<HitProbe>();
                // The same id on all three clients ties their arena objects together, so a call
                // sent from one is heard on the others.
                view->SetViewID(1);
                for (const Member& m : kMembers) {
                    platform::SceneObject* body = platform::CreateObject(m.name);
                    body->GetTransform().SetPosition(m.at);
                    body->AddComponent<platform::CharacterMover>();
                    auto* fighter = body->AddComponent<ActionActor>();
                    fighter->myTeam = m.team;
                    fighter->isNPC = std::string_view(m.name).starts_with("NPC");
                    // Each client controls just its own player: client 0 controls User1, client 1
                    // User2 and client 2 User3.
                    fighter->isControllable = std::string(m.name) == "User" + std::to_string(i + 1);
                }
            });
        }
        // Gives the new components frames to start in before a test arms a volume.
        rig->StepFrames(2);
    }

    // The same armed volume on every client, over the target's place.
    void Volume(const std::string& source, int targetTeam, const std::string& over, int skill,
                bool penetrate = true) {
        // No frame is stepped in here, so every field is set before the first touch, and a caller
        // can still change the volume before it acts.
        for (int i = 0; i < 3; ++i)
            rig->With(i, [&] {
                platform::SceneObject* o = platform::CreateObject("Volume");
                o->GetTransform().SetPosition(MemberNamed(over).at);
                auto* shape = o->AddComponent<platform::SphereCollider>();
                shape->isTrigger = true;
                shape->radius = 1;
                auto* v = o->AddComponent<DamageVolume>();
                v->isEnable = true;
                v->sourcePlayerName = source;
                v->sourceTeam = MemberNamed(source).team;
                v->targetTeam = targetTeam;
                v->skillID = skill;
                v->isPenetrate = penetrate;
                // Kept as a handle because a volume may destroy itself on a hit; the handle then
                // tests false where a raw pointer would dangle.
                volumes[i] = v->HandleOf<DamageVolume>();
            });
    }

    // What every client heard since the last call; each must have heard the same.
    std::vector<Report> Heard() {
        // Leaves time for the touch to be noticed and for the report to travel to all clients.
        rig->StepFrames(6);
        std::vector<Report> first = probes[0]->heard;
        // Client 0 serves as the reference, and a report that reached only some clients fails
        // here.
        for (int i = 1; i < 3; ++i)
            EXPECT_EQ(probes[i]->heard, first) << "client " << i;
        for (HitProbe* p : probes)
            p->heard.clear();
        return first;
    }

    std::unique_ptr<MultiplayerRig> rig;
    HitProbe* probes[3] = {};
    platform::Handle<DamageVolume> volumes[3];
};

// Whole lists are compared, so a second client reporting the same hit fails a case just as a
// missing report does. The sender in each expected entry names the one client that should speak.
TEST_F(HitReports, EachHitIsReportedByExactlyOneClient) {
    struct Case {
        const char* what;
        const char* source;
        int code;
        const char* over;
        std::vector<Report> expected;
    };
    const Case cases[] = {
        {"player on player: the touched player's client", "User1", 0, "User2", {{2, "User1", "User2", 11}}},
        {"player on computer-controlled: the attacker's client",
         "User3",
         0,
         "NPC5",
         {{3, "User3", "NPC5", 12}}},
        {"computer-controlled on computer-controlled: the master",
         "NPC6",
         0,
         "NPC5",
         {{1, "NPC6", "NPC5", 13}}},
        {"computer-controlled on player: the touched player's client",
         "NPC5",
         0,
         "User3",
         {{3, "NPC5", "User3", 14}}},
        {"an enemy volume on an ally: nobody", "User1", 0, "User3", {}},
        {"allies but the source, on an ally", "User1", 1, "User3", {{3, "User1", "User3", 15}}},
        {"allies but the source, on the source: nobody", "User1", 1, "User1", {}},
        {"allies and the source, on the source", "User3", 2, "User3", {{3, "User3", "User3", 16}}},
        {"allies and the source, computer-controlled source", "NPC6", 2, "NPC6", {{1, "NPC6", "NPC6", 17}}},
        {"allies and the source, on an enemy: nobody", "User2", 2, "User1", {}},
        {"the source only, a player", "User2", 3, "User2", {{2, "User2", "User2", 18}}},
        {"the source only, computer-controlled", "NPC5", 3, "NPC5", {{1, "NPC5", "NPC5", 19}}},
        {"the source only, someone else: nobody", "User2", 3, "User1", {}},
        {"an unknown code: nobody", "User1", 7, "User2", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Expected hits carry their own skill numbers, 11 to 19, so a report left over from an
        // earlier case cannot pass for the current one. Cases that expect silence use 99.
        int skill = c.expected.empty() ? 99 : c.expected[0].skill;
        Volume(c.source, c.code, c.over, skill);
        EXPECT_EQ(Heard(), c.expected);
        // Only code 1 placed over its own source expects an empty list, because that touch is
        // refused before it is recorded. All other cases expect one name, even where nobody
        // reports.
        for (auto& v : volumes)
            EXPECT_EQ(v->hitsPlayers->size(), c.code == 1 && std::string(c.over) == c.source ? 0u : 1u)
                << "every client records the touch, reported or not";
        // Removed on every client so that it cannot touch anything during the next case.
        for (int i = 0; i < 3; ++i)
            rig->With(i, [&] { platform::Scenes().Destroy(&volumes[i]->Object()); });
    }
}

TEST_F(HitReports, NothingIsReportedOutsideTheMatchOrByADisabledVolume) {
    for (int i = 0; i < 3; ++i)
        rig->With(i, [] { ArenaReferee::Instance()->GameState = ArenaGameState::Ready; });
    Volume("User1", 0, "User2", 1);
    EXPECT_TRUE(Heard().empty());
    // The list exists but is empty: Start made it, and the match check returned before the name
    // was added.
    EXPECT_TRUE(volumes[1]->hitsPlayers->empty()) << "an untimely touch is not recorded";

    for (int i = 0; i < 3; ++i)
        rig->With(i, [] { ArenaReferee::Instance()->GameState = ArenaGameState::GameStart; });
    Volume("User1", 0, "NPC5", 2);
    // Disarmed before any frame has run, so the first touch already meets a disabled volume. The
    // earlier volume still lies over User2 now that the match runs, and it must stay silent too.
    for (auto& v : volumes)
        v->isEnable = false;
    EXPECT_TRUE(Heard().empty());
}

// DamageVolume does not look at the action state, so the silence expected here has to come from
// outside its reporting rule.
TEST_F(HitReports, ADownOrKnockedTargetIsNotReported) {
    for (int i = 0; i < 3; ++i)
        rig->With(i, [] {
            platform::Scenes().Find("User2")->GetComponent<ActionActor>()->CurrentActionState(
                ActionActor::Knocking);
        });
    Volume("User1", 0, "User2", 1);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(HitReports, ANonPenetratingVolumeEndsOnTheFirstEnemyOnEveryClient) {
    Volume("User1", 0, "User3", 1, false);
    // Heard is not called after these frames, so the probes keep whatever the ally phase produced.
    // The single-entry list expected further down therefore also proves that User3 was not
    // reported.
    rig->StepFrames(6);
    for (auto& v : volumes) {
        EXPECT_TRUE(v->isEnable) << "an ally does not end it";
        EXPECT_TRUE(v->Object().ActiveSelf());
    }
    for (int i = 0; i < 3; ++i)
        rig->With(i, [&] { volumes[i]->GetTransform().SetPosition(MemberNamed("NPC5").at); });
    // User1 attacks an NPC, so actor 1 reports it. NPC5 is on the other team, which also ends the
    // volume.
    EXPECT_EQ(Heard(), (std::vector<Report>{{1, "User1", "NPC5", 1}}));
    for (auto& v : volumes)
        EXPECT_FALSE(v) << "not pooled: destroyed";
}

TEST_F(HitReports, AFighterIsTouchedOncePerActivation) {
    Volume("User2", 0, "User1", 4);
    EXPECT_EQ(Heard().size(), 1u);
    // Out and back in: no second hit.
    for (int i = 0; i < 3; ++i)
        rig->With(i, [&] { volumes[i]->GetTransform().SetPosition({0, 0, 50}); });
    // The volume needs frames away from User1 so that coming back counts as a new entry; only the
    // recorded name then stops a second hit.
    rig->StepFrames(3);
    for (int i = 0; i < 3; ++i)
        rig->With(i, [&] { volumes[i]->GetTransform().SetPosition(MemberNamed("User1").at); });
    EXPECT_TRUE(Heard().empty());
    // Taken again (switched off and on), it hits anew.
    for (int i = 0; i < 3; ++i)
        rig->With(i, [&] {
            // Switching the object on again runs WhenEnabled, which clears the touched names while
            // the volume still lies over User1.
            volumes[i]->Object().SetActive(false);
            volumes[i]->Object().SetActive(true);
        });
    EXPECT_EQ(Heard().size(), 1u);
}

}  // namespace
