// The stage script across a battle room of three client engines: the master decides, the others mirror.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaReferee.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/testing/StageScriptProbe.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/MultiplayerRig.h"

namespace {

using platform::testing::MultiplayerRig;

// Three members in one room, each with the battle object in GameStart and the script loaded.
class ScriptRoom {
public:
    explicit ScriptRoom(const std::string& scriptName) {
        ok = rig.GatherInRoom("Battle", true);
        const std::string text = StageScriptProbe::Fixture(scriptName + ".json");
        ok = ok && !text.empty();
        for (int i = 0; i < 3; ++i)
            rig.With(i, [&] {
                platform::SceneObject* battle = platform::CreateObject("ArenaMain");
                auto* view = battle->AddComponent<platform::net::SyncedView>();
                view->SetViewID(1);
                ArenaCalls::ConfigureView(*view);
                battle->AddComponent<ArenaReferee>()->GameState = ArenaGameState::GameStart;
                battle->AddComponent<ArenaEvent>();
                probes[i] = battle->AddComponent<StageScriptProbe>();
            });
        // The warm-up loads the script on every client, the master first.
        for (int i = 0; i < 3; ++i)
            rig.With(i, [&] {
                StageScriptProbe::Serve(scriptName, text);
                ArenaEvent::Instance()->Init(scriptName);
            });
    }

    ArenaEvent& Script(int i) {
        ArenaEvent* script = nullptr;
        rig.With(i, [&] { script = ArenaEvent::Instance(); });
        return *script;
    }
    // What client i saw, without the clock.
    std::vector<std::string> Seen(int i) const {
        std::vector<std::string> seen;
        for (const std::string& s : probes[i]->seen)
            seen.push_back(s.substr(s.find(' ') + 1));
        return seen;
    }
    bool AllSaw(size_t count) {
        return rig.StepUntil([&] {
            for (int i = 0; i < 3; ++i)
                if (probes[i]->seen.size() < count) return false;
            return true;
        });
    }
    // Every spawn so far stands as an enemy fighter on every client.
    void StandSpawned() {
        for (int i = 0; i < 3; ++i)
            rig.With(i, [&] {
                for (int32_t view : probes[i]->lastViewIDs) {
                    // A fallen enemy is put away by its fighter, so the names stood up are kept here.
                    if (!stood[i].insert(view).second) continue;
                    const std::string name = "NPC" + std::to_string(view);
                    platform::SceneObject* o = platform::CreateObject(name);
                    auto* actor = o->AddComponent<ActionActor>();
                    actor->isNPC = true;
                    actor->myTeam = 1;
                    auto* net = o->AddComponent<ArenaNPCNetwork>();
                    net->actionActorScript = actor->HandleOf<ActionActor>();
                    net->actorStatus = {{"HP", 100}, {"MaxHP", 100}};
                    ArenaReferee::Instance()->RegisterActor(name, net);
                }
            });
    }
    // The fighter dies on every client; each referee reports it (only the master's report counts).
    void Kill(int32_t view, int npcID) {
        for (int i = 0; i < 3; ++i)
            rig.With(i, [&] {
                ArenaReferee::Instance()->Find("NPC" + std::to_string(view))->actorStatus["HP"] = 0;
                ArenaEvent::Instance()->NPCDead(npcID);
            });
    }
    // The others' flags, counters and pending timers equal the master's.
    void ExpectMirrored(int master) {
        rig.StepFrames(5);
        const ArenaEvent& m = Script(master);
        for (int i = 0; i < 3; ++i) {
            if (i == master || !rig.Client(i).InRoom()) continue;
            SCOPED_TRACE("client " + std::to_string(i));
            const ArenaEvent& s = Script(i);
            ASSERT_EQ(s.eventList.size(), m.eventList.size());
            for (size_t k = 0; k < m.eventList.size(); ++k) {
                EXPECT_EQ(s.eventList[k].isEnable, m.eventList[k].isEnable)
                    << "event " << m.eventList[k].eventID;
                EXPECT_EQ(s.eventList[k].isAvailability, m.eventList[k].isAvailability)
                    << "event " << m.eventList[k].eventID;
            }
            EXPECT_EQ(s.eventNumberSaved, m.eventNumberSaved);
            EXPECT_EQ(s.eventQueueEventID, m.eventQueueEventID);
            EXPECT_EQ(s.eventQueueTime, m.eventQueueTime);
        }
    }

    MultiplayerRig rig{3};
    bool ok = false;
    StageScriptProbe* probes[3] = {};
    std::set<int32_t> stood[3];
};

TEST(StageScriptRoom, AScriptedStagePlaysToTheSameClearOnEveryClient) {
    ScriptRoom room("scripted_stage");
    ASSERT_TRUE(room.ok);
    // The first wave came at the warm-up, from the master only.
    ASSERT_TRUE(room.AllSaw(2));
    const std::vector<int32_t> wave = room.probes[0]->lastViewIDs;
    ASSERT_EQ(wave.size(), 2u);
    room.StandSpawned();
    // The first of the warnings every 5 s, at 1 s, and the incoming tip at 2 s.
    ASSERT_TRUE(room.AllSaw(4));
    room.ExpectMirrored(0);

    room.Kill(wave[0], 9000001);
    room.ExpectMirrored(0);
    room.Kill(wave[1], 9000001);
    room.ExpectMirrored(0);
    // The boss 3 s after the wave is down.
    ASSERT_TRUE(room.rig.StepUntil([&] { return room.probes[2]->lastViewIDs.size() == 3; }, 600));
    room.StandSpawned();
    room.Kill(room.probes[0]->lastViewIDs[2], 9000002);
    ASSERT_TRUE(room.rig.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (room.Seen(i).empty() || room.Seen(i).back() != "Victory") return false;
        return true;
    })) << ::testing::PrintToString(room.probes[0]->seen);
    room.ExpectMirrored(0);

    const std::vector<std::string> master = room.Seen(0);
    EXPECT_EQ(std::count(master.begin(), master.end(), "Spawn 9000001@1"), 2);
    EXPECT_EQ(std::count(master.begin(), master.end(), "Spawn 9000002@2"), 1);
    EXPECT_EQ(std::count(master.begin(), master.end(), "Tip+ TipC_1 TipS_1"), 1);
    EXPECT_EQ(std::count(master.begin(), master.end(), "Tip- TipC_2 TipS_2"), 1);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(room.Seen(i), master) << "client " << i;
    EXPECT_FALSE(room.Script(1).FindEvent(5)->isEnable);
    EXPECT_FALSE(room.Script(2).FindEvent(6)->isEnable);
}

TEST(StageScriptRoom, ANewMasterOfAPlayerVersusPlayerRoomCarriesOnFromTheMirroredState) {
    ScriptRoom room("pvp_loop");
    ASSERT_TRUE(room.ok);
    // Buffs at 1, 6 and 11 s from the first master.
    ASSERT_TRUE(room.AllSaw(3));
    room.ExpectMirrored(0);
    room.rig.Client(0).LeaveRoom();
    ASSERT_TRUE(room.rig.StepUntil([&] { return room.rig.Client(1).IsRoomHost(); }));
    ASSERT_TRUE(room.rig.StepUntil([&] { return !room.Seen(2).empty() && room.Seen(2).back() == "Defeat"; },
                                   60 * 60));
    room.ExpectMirrored(1);

    // Every 5 s from 1 s to 26 s, once each, then the failure at 30 s; nothing ran twice at the hand-over.
    std::vector<std::string> expected(6, "Buff 0 8 0");
    expected.push_back("Defeat");
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(room.Seen(i), expected) << "client " << i;
        const std::vector<std::string>& stamped = room.probes[i]->seen;
        for (size_t k = 0; k + 1 < 6; ++k) {
            const float at = std::stof(stamped[k]), next = std::stof(stamped[k + 1]);
            EXPECT_NEAR(next - at, 5, 0.2) << "client " << i << " run " << k;
        }
    }
    EXPECT_EQ(room.Script(1).eventNumberSaved.at(2), 6);
}

}  // namespace
