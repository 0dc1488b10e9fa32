// The stage script on one client (offline, so it is its own master): scripts in virtual time, frames of
// 0.5 s, every effect written down by the probe with the game clock.
#include "game/arena/ArenaEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "game/arena/ArenaReferee.h"
#include "game/data/tables/NPCData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/services/PoolManager.h"
#include "game/testing/FighterPacks.h"
#include "game/testing/StageScriptProbe.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/TestEngine.h"

namespace {

// Half a second is exact in binary floating point, so summed frame times hit whole and half
// seconds without drift and can be compared as text.
platform::EngineOptions HalfSecondFrames() {
    platform::EngineOptions options;
    options.fixedStep = 0.5;
    return options;
}

// A running battle with one script component and a probe that records its effects. It does not
// derive from a gtest class, so the table tests can build a new one for each case inside a loop.
class ScriptBattle {
public:
    // The order matters: offline mode comes before the room, and the room before the battle
    // object. The one step is taken while no ArenaEvent exists, so it adds nothing to the script's
    // clock and a later "wait 2" ends at game time 2.
    ScriptBattle() : engine(HalfSecondFrames()) {
        auto& client = platform::net::MultiplayerClient::Get();
        EXPECT_TRUE(client.SetOfflineMode(true));
        client.CreateRoom("Solo", {}, nullptr);
        engine->Step();
        platform::SceneObject* battle = platform::CreateObject("ArenaMain");
        auto* view = battle->AddComponent<platform::net::SyncedView>();
        view->SetViewID(1);
        ArenaCalls::ConfigureView(*view);
        referee = battle->AddComponent<ArenaReferee>();
        // Set to GameStart because the script's clock stands still in other match states; without
        // it a "wait" would pass no game time.
        referee->GameState = ArenaGameState::GameStart;
        script = battle->AddComponent<ArenaEvent>();
        probe = battle->AddComponent<StageScriptProbe>();
        // An enemy (team 1) and an ally (team 0) standing.
        enemy = Fighter("NPC5", 1);
        // No action lowers this ally's HP, so after a "wipe" one fighter still stands and the
        // no-enemy case proves that only the enemy's side counts.
        Fighter("NPC6", 0);
    }

    // Builds an NPC with just what the script's checks need: a team on the actor, HP on the
    // network component, a handle joining the two, and an entry in the referee's register under
    // the object's name.
    ArenaNetwork* Fighter(const std::string& name, int team) {
        platform::SceneObject* o = platform::CreateObject(name);
        auto* actor = o->AddComponent<ActionActor>();
        actor->isNPC = true;
        actor->myTeam = team;
        auto* net = o->AddComponent<ArenaNPCNetwork>();
        net->actionActorScript = actor->HandleOf<ActionActor>();
        net->actorStatus = {{"HP", 100}, {"MaxHP", 100}};
        referee->RegisterActor(name, net);
        return net;
    }

    // The text must be served before Init, which looks it up by the same name "case".
    void Load(const std::string& text) {
        StageScriptProbe::Serve("case", text);
        script->Init("case");
    }

    // "wait S" steps S seconds; "kill N" reports a death of NPC id N; "wipe" also drops the enemy's HP to 0
    // first; "state N" sets the match state.
    void Play(const std::string& actions) {
        // Actions run strictly from left to right, so a "kill" after "wait 1" is reported at game
        // time 1, between two frames.
        std::istringstream in(actions);
        std::string word;
        while (in >> word) {
            double value = 0;
            // "wipe" is the one word without a number. Reading one after it would fail on the next
            // word and end the loop early.
            if (word != "wipe") in >> value;
            if (word == "wait")
                engine->StepFrames(static_cast<int>(value * 2));
            else if (word == "kill")
                script->NPCDead(static_cast<int>(value));
            else if (word == "wipe") {
                // The HP drops before the death is reported, so the check made on the report finds
                // no enemy standing. A plain "kill 9" reports the same id with the HP still at
                // 100, and the no-enemy event must not answer it.
                enemy->actorStatus["HP"] = 0;
                script->NPCDead(9);
            } else if (word == "state")
                referee->GameState = static_cast<ArenaGameState>(static_cast<int>(value));
            else
                ADD_FAILURE() << "unknown action " << word;
        }
    }

    // Declared first, so it exists before the constructor body creates objects and outlives the
    // plain pointers below, which own nothing.
    platform::testing::TestEngine engine;
    ArenaReferee* referee = nullptr;
    ArenaEvent* script = nullptr;
    StageScriptProbe* probe = nullptr;
    ArenaNetwork* enemy = nullptr;
};

// Gives each TEST_F its own battle, since gtest constructs a new fixture object for every test.
class StageScript : public ::testing::Test, public ScriptBattle {};

// One row of a table test: the script's JSON, the actions for Play, and the probe's lines in
// order. A line starts with the game time and then names the effect, as in "540 Tip+ TipC_13
// TipS_13".
struct ScriptCase {
    const char* name;
    const char* script;
    const char* actions;
    std::vector<std::string> expected;
};

// Compares the whole list of effects, so a missing, extra, late or reordered effect fails the
// case. An empty expected list states that nothing at all may happen.
TEST(StageScriptCases, ScriptsRunTheirEventsAtTheRightGameTimes) {
    // Some of the times, worked out: a clear at 600 is announced at 600 - 60 = 540. With 19 s
    // played, of which only 2 + 2 fall in state 2, the events at 2 and 4 both run and the last one
    // lands on the final frame. Two loops 10 s apart make three runs, at 1, 11 and 21, and the
    // chain follows the last. An endless loop closed at 25 loses the run due at 31. In the
    // counting case a loop number of 4 takes five kills, at 1 to 5; the first shows no tip and the
    // sixth does nothing.
    const ScriptCase cases[] = {
        {"a timed clear gets a warning 60 s before it",
         R"([{"eventID": 1, "timeType": 1, "timeValue": 600, "eventType": 6}])",
         "wait 601",
         {"540 Tip+ TipC_13 TipS_13", "600 Victory"}},
        {"a timed failure at 60 s gets none",
         R"([{"eventID": 1, "timeType": 1, "timeValue": 60, "eventType": 7}])",
         "wait 61",
         {"60 Defeat"}},
        {"an absolute event at 0 runs at loading and never again",
         R"([{"eventID": 1, "timeType": 1, "eventType": 9, "eventParam1": 1, "eventParam2": 2}])",
         "wait 5",
         {"0 Tip+ TipC_1 TipS_2"}},
        {"the clock stands still outside GameStart and through the boss camera",
         R"([{"eventID": 1, "timeType": 1, "timeValue": 2, "eventType": 8, "eventStringParam1": "A"},
             {"eventID": 2, "timeType": 1, "timeValue": 4, "eventType": 8, "eventStringParam1": "B"}])",
         "state 0 wait 5 state 2 wait 2 state 3 wait 10 state 2 wait 2",
         {"2 Scene A", "4 Scene B"}},
        {"an activated relative event waits its own time; one of time 0 runs at once",
         R"([{"eventID": 9, "timeType": 1, "timeValue": 2, "eventType": 3, "eventParam1": 2, "eventParam2": 3},
             {"eventID": 2, "timeValue": 5, "eventType": 9, "eventParam1": 2, "eventParam2": 2},
             {"eventID": 3, "eventType": 10, "eventParam1": 3, "eventParam2": 3}])",
         "wait 10",
         {"2 Tip- TipC_3 TipS_3", "7 Tip+ TipC_2 TipS_2"}},
        {"two loops 10 s apart, then the chain",
         R"([{"eventID": 9, "timeType": 1, "timeValue": 1, "eventType": 3, "eventParam1": 1},
             {"eventID": 1, "eventType": 8, "eventStringParam1": "Gate", "eventLoopNum": 2,
              "eventLoopDelay": 10, "nextEventID": 2},
             {"eventID": 2, "eventType": 9, "eventParam1": 5, "eventParam2": 5}])",
         "wait 40",
         {"1 Scene Gate", "11 Scene Gate", "21 Scene Gate", "21 Tip+ TipC_5 TipS_5"}},
        {"closing an endless loop stops it and it never chains",
         R"([{"eventID": 9, "timeType": 1, "timeValue": 1, "eventType": 3, "eventParam1": 1},
             {"eventID": 1, "eventType": 12, "eventParam2": 8, "eventLoopNum": 255, "eventLoopDelay": 10,
              "nextEventID": 2},
             {"eventID": 4, "timeType": 1, "timeValue": 25, "eventType": 5, "eventParam1": 1},
             {"eventID": 2, "eventType": 9}])",
         "wait 60",
         {"1 Buff 0 8 0", "11 Buff 0 8 0", "21 Buff 0 8 0"}},
        {"kills count up to the loop number; the second parameter acts from the second kill on",
         R"([{"eventID": 1, "eventType": 2, "eventParam1": 7, "eventParam2": 3, "eventLoopNum": 4,
              "isAvailability": true, "nextEventID": 2},
             {"eventID": 3, "eventType": 9, "eventParam1": 3, "eventParam2": 3, "eventLoopNum": 255},
             {"eventID": 2, "eventType": 10, "eventParam1": 2, "eventParam2": 2}])",
         "wait 1 kill 8 kill 7 wait 1 kill 7 wait 1 kill 7 wait 1 kill 7 wait 1 kill 7 wait 1 kill 7",
         {"2 Tip+ TipC_3 TipS_3", "3 Tip+ TipC_3 TipS_3", "4 Tip+ TipC_3 TipS_3", "5 Tip+ TipC_3 TipS_3",
          "5 Tip- TipC_2 TipS_2"}},
        {"a kill event without loops finishes on the first kill and never uses its second parameter",
         R"([{"eventID": 1, "eventType": 2, "eventParam1": 7, "eventParam2": 3, "isAvailability": true,
              "nextEventID": 2},
             {"eventID": 3, "eventType": 9},
             {"eventID": 2, "eventType": 10, "eventParam1": 2, "eventParam2": 2}])",
         "wait 1 kill 7 kill 7",
         {"1 Tip- TipC_2 TipS_2"}},
        {"a kill event that does not listen ignores kills",
         R"([{"eventID": 1, "eventType": 2, "eventParam1": 7, "nextEventID": 2},
             {"eventID": 2, "eventType": 9}])",
         "wait 1 kill 7",
         {}},
        {"no enemy: only once the last enemy is down, whatever allies stand",
         R"([{"eventID": 1, "eventType": 11, "isAvailability": true, "nextEventID": 2},
             {"eventID": 2, "eventType": 6}])",
         "wait 1 kill 9 wait 1 wipe",
         {"2 Victory"}},
        {"a chain with a delay makes the next event wait that delay, not its own time",
         R"([{"eventID": 9, "timeType": 1, "timeValue": 1, "eventType": 8, "eventStringParam1": "A",
              "nextEventID": 2, "nextEventDelay": 3},
             {"eventID": 2, "timeValue": 10, "eventType": 8, "eventStringParam1": "B"}])",
         "wait 20",
         {"1 Scene A", "4 Scene B"}},
        {"a chain without a delay runs the next event after its own time",
         R"([{"eventID": 9, "timeType": 1, "timeValue": 1, "eventType": 8, "eventStringParam1": "A",
              "nextEventID": 2},
             {"eventID": 2, "timeValue": 10, "eventType": 8, "eventStringParam1": "B"}])",
         "wait 20",
         {"1 Scene A", "11 Scene B"}},
        {"a disabled absolute event runs in the first frame after it is opened",
         R"([{"eventID": 1, "timeType": 1, "timeValue": 2, "eventType": 8, "eventStringParam1": "A",
              "isEnable": false},
             {"eventID": 2, "timeType": 1, "timeValue": 5, "eventType": 4, "eventParam1": 1}])",
         "wait 10",
         {"5.5 Scene A"}},
        {"an event of another time type is never scheduled and never delayed",
         R"([{"eventID": 9, "timeType": 1, "timeValue": 1, "eventType": 3, "eventParam1": 1},
             {"eventID": 1, "timeType": 2, "timeValue": 30, "eventType": 8, "eventStringParam1": "A"}])",
         "wait 40",
         {"1 Scene A"}},
        {"spawns at one point, as many as counted; a count of 0 spawns nothing",
         R"([{"eventID": 1, "timeType": 1, "timeValue": 1, "eventType": 1, "eventParam1": 9000001,
              "eventParam2": 2, "eventParam3": 4},
             {"eventID": 2, "timeType": 1, "timeValue": 1, "eventType": 1, "eventParam1": 9000002}])",
         "wait 2",
         {"1 Spawn 9000001@4", "1 Spawn 9000001@4"}},
    };
    for (const ScriptCase& c : cases) {
        // Names the row in a failure message, as all rows share the same assertion.
        SCOPED_TRACE(c.name);
        // A new battle for each row starts the clock at 0 with an empty probe, so rows do not
        // depend on their order.
        ScriptBattle fresh;
        fresh.Load(c.script);
        fresh.Play(c.actions);
        EXPECT_EQ(fresh.probe->seen, c.expected);
    }
}

// Looks at the script component's own state where the table tests see only its effects: the
// generated warnings, the index of absolute events, the run counters and the repeat queue.
TEST_F(StageScript, RunCountersTimersAndWarningIdsFollowTheScript) {
    // A failure at 100 s after a record numbered in the warnings' range takes the next id.
    Load(R"([{"eventID": 1, "timeType": 1, "timeValue": 100, "eventType": 7},
             {"eventID": 90000005, "timeType": 1, "timeValue": 700, "eventType": 6},
             {"eventID": 3, "eventType": 8, "eventLoopNum": 3, "eventLoopDelay": 4}])");
    // Three records plus one warning for each of the two timed endings; the warnings are appended,
    // so the records keep their indices 0 to 2.
    ASSERT_EQ(script->eventList.size(), 5u);
    const ArenaEventData& first = script->eventList[3];
    // Numbering starts at 90000000 although a record already uses 90000005.
    EXPECT_EQ(first.eventID, 90000000);
    EXPECT_EQ(first.eventType, ArenaEventCode::NEGATIVE_TIP);
    // The failure at 100 s less the 60 s of notice.
    EXPECT_EQ(first.timeValue, 40);
    EXPECT_EQ(script->eventList[4].eventID, 90000001);
    EXPECT_EQ(script->eventList[4].eventType, ArenaEventCode::POSITIVE_TIP);
    // These are positions in eventList, not ids. Index 2 is left out because that record is
    // relative, and the order is the list's and not by time: index 3 is due at 40, before index 0
    // at 100.
    EXPECT_EQ(script->absoluteEventIndex, (std::vector<size_t>{0, 1, 3, 4}));
    EXPECT_TRUE(script->eventList[4].isAvailability);

    Play("wait 1");
    script->ActiveEvent(3, true);
    // Comparing the whole map also shows that no other event has been counted.
    EXPECT_EQ(script->eventNumberSaved, (std::map<int32_t, int>{{3, 1}}));
    // Run at 1 with a loop delay of 4, so the repeat is due at 5.
    EXPECT_EQ(script->eventQueueTime, (std::vector<float>{5}));
    EXPECT_EQ(script->eventQueueEventID, (std::vector<int32_t>{3}));
    // Brings the clock to 5, where the queued repeat runs as the second run and queues the third
    // at 5 + 4 = 9. One entry remains, so the used one has left the queue.
    Play("wait 4");
    EXPECT_EQ(script->eventNumberSaved[3], 2);
    EXPECT_EQ(script->eventQueueTime, (std::vector<float>{9}));
}

// Of the three ids named by event 1, 77 is unknown and gives a warning, -3 is not positive and is
// passed over silently, and 2 must still run. A bad id therefore costs its own step and not the
// rest of the event.
TEST_F(StageScript, NamingAMissingEventWarnsAndSkipsTheStep) {
    platform::LogCapture log;
    Load(
        R"([{"eventID": 1, "timeType": 1, "timeValue": 1, "eventType": 3, "eventParam1": 77, "eventParam2": -3,
              "eventParam3": 2},
             {"eventID": 2, "eventType": 8, "eventStringParam1": "A"}])");
    Play("wait 2");
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "No EventID : 77"));
    EXPECT_FALSE(log.AnyContains("No EventID : -3"));
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"1 Scene A"}));
    // Opening and closing an unknown id warn in the same way when called directly, outside any
    // event's run.
    script->OpenEvent(55);
    script->CloseEvent(56);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "No EventID : 55"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "No EventID : 56"));
    // GoEvent of an unknown id says nothing.
    log.Clear();
    // The log was cleared just before, so an empty dump speaks for this call alone.
    script->GoEvent(4242, true);
    EXPECT_EQ(log.Dump(), "");
}

// Event 1 activates 2, and 2 names 1 again while 1 is still running. That inner lap is cut off
// with a log line, and event 2 goes on to its second parameter, 3, so Scene A appears exactly
// once.
TEST_F(StageScript, AnEventThatRunsItselfFromItsOwnEffectStopsOnce) {
    platform::LogCapture log;
    Load(R"([{"eventID": 1, "timeType": 1, "timeValue": 1, "eventType": 3, "eventParam1": 2},
             {"eventID": 2, "eventType": 3, "eventParam1": 1, "eventParam2": 3},
             {"eventID": 3, "eventType": 8, "eventStringParam1": "A"}])");
    Play("wait 2");
    EXPECT_TRUE(log.AnyContains("runs again inside its own run"));
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"1 Scene A"}));
}

// Each of these once ran without end: a chain cycle recursed until the stack gave out, and a repeat due at
// once (its delay lost in the clock's step) kept the frame's queue walk going.
TEST(StageScriptCases, CyclesAndRepeatsBelowTheClocksStepLetTheFrameEnd) {
    // The delays are chosen against the spacing of float values. Near 20 neighbouring floats lie
    // about 1.9e-6 apart, so 20 + 1e-7 is still 20; from 256 on they lie about 3.1e-5 apart, so
    // 257 + 1e-5 is still 257. Such a repeat is due again the moment it is queued. In the cycle
    // case events 9 and 8 both enter at 1, yet the tip shows once; event 7 enters at 3, a later
    // frame, and gets a new lap.
    const ScriptCase cases[] = {
        {"events that open and chain to each other run the cycle once a frame",
         R"([{"eventID": 9, "timeType": 1, "timeValue": 1, "eventType": 3, "eventParam1": 1},
             {"eventID": 8, "timeType": 1, "timeValue": 1, "eventType": 3, "eventParam1": 1},
             {"eventID": 7, "timeType": 1, "timeValue": 3, "eventType": 3, "eventParam1": 1},
             {"eventID": 1, "eventType": 4, "eventParam1": 2, "eventParam2": 3, "nextEventID": 3},
             {"eventID": 3, "eventType": 9, "eventParam1": 1, "eventParam2": 1, "nextEventID": 2},
             {"eventID": 2, "eventType": 4, "eventParam1": 1, "eventParam2": 3, "nextEventID": 1}])",
         "wait 5",
         {"1 Tip+ TipC_1 TipS_1", "3 Tip+ TipC_1 TipS_1"}},
        {"an endless loop whose delay is below the clock's step at 20 s runs once a frame",
         R"([{"eventID": 9, "timeType": 1, "timeValue": 20, "eventType": 3, "eventParam1": 1},
             {"eventID": 1, "eventType": 8, "eventStringParam1": "A", "eventLoopNum": 255,
              "eventLoopDelay": 1e-7}])",
         "wait 21",
         // The first repeat was queued before the frame's walk, which takes it; each later one waits.
         {"20 Scene A", "20 Scene A", "20.5 Scene A", "21 Scene A"}},
        {"a relative event below the clock's step past 256 s that runs itself again runs once a frame",
         R"([{"eventID": 9, "timeType": 1, "timeValue": 257, "eventType": 3, "eventParam1": 1},
             {"eventID": 1, "timeValue": 1e-5, "eventType": 3, "eventParam1": 1, "eventParam2": 2,
              "eventLoopNum": 255},
             {"eventID": 2, "eventType": 8, "eventStringParam1": "B", "eventLoopNum": 255}])",
         "wait 258",
         {"257 Scene B", "257.5 Scene B", "258 Scene B"}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures the messages of this row; they are not checked, only the effects are.
        platform::LogCapture log;
        ScriptBattle fresh;
        fresh.Load(c.script);
        fresh.Play(c.actions);
        EXPECT_EQ(fresh.probe->seen, c.expected);
    }
}

// Each text must leave the event list empty, log the reason, and let the clock run on as in a
// battle without a script.
TEST(StageScriptCases, AMissingEmptyOrMalformedScriptLeavesNoEventsAndTheBattleGoesOn) {
    // One bad record discards the whole list: the fifth text starts with a good record and still
    // yields no events. In the third, 300 does not fit timeType, whose largest value is 255.
    const char* texts[] = {
        "",                                       // missing or empty
        "{\"eventID\": 1}",                       // not a list
        "[{\"eventID\": 1, \"timeType\": 300}]",  // a byte out of range
        "[{\"eventID\": \"one\"}]",               // a value of the wrong kind
        "[{\"eventID\": 1}, 5]",                  // a record that is no object
        "[{\"eventID\": 1, ",                     // cut short
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ScriptBattle fresh;
        // Opened after the battle is built, so the messages searched below come from loading the
        // script and not from the setup.
        platform::LogCapture log;
        fresh.Load(text);
        EXPECT_TRUE(fresh.script->eventList.empty());
        EXPECT_TRUE(log.AnyContains("the battle runs without events")) << log.Dump();
        // Time, a kill and a wipe-out are the script's three inputs; with no events loaded each of
        // them must pass without effect.
        fresh.Play("wait 2 kill 7 wipe");
        EXPECT_FLOAT_EQ(fresh.script->gameTime, 2);
        EXPECT_TRUE(fresh.probe->seen.empty());
    }
}

// The first record holds nothing but a "comment", here a number where the other has text, so its
// fields show the defaults and the unused key shows that it may hold any kind of value.
TEST_F(StageScript, RecordsReadEveryKeyWithItsDefault) {
    auto events = ArenaEventScript::Parse(R"([{"comment": 5},
        {"eventID": -4, "timeType": 1, "timeValue": 2.5, "eventType": 1000, "eventParam1": 1, "eventParam2": 2,
         "eventParam3": 3, "eventParam4": 4, "eventParam5": 5, "eventStringParam1": "x", "eventLoopNum": 255,
         "eventLoopDelay": 0.5, "nextEventID": 6, "nextEventDelay": 1.5, "isEnable": false, "isAvailability": true,
         "comment": "note"}])");
    // Stops the test on a failed parse, because the lines below dereference the result.
    ASSERT_TRUE(events) << events.error();
    const ArenaEventData& d = (*events)[0];
    EXPECT_EQ(d.eventID, 0);
    EXPECT_EQ(d.timeType, 0);
    EXPECT_EQ(d.eventType, ArenaEventCode::NONE);
    EXPECT_TRUE(d.isEnable);
    EXPECT_FALSE(d.isAvailability);
    EXPECT_EQ(d.eventLoopNum, 0);
    const ArenaEventData& e = (*events)[1];
    // Negative ids are kept as read; parsing does not filter them.
    EXPECT_EQ(e.eventID, -4);
    EXPECT_EQ(e.eventType, ArenaEventCode::PRELOAD_NPC);
    // 2.5 and the 1.5 below are exact as float, so plain equality is enough.
    EXPECT_EQ(e.timeValue, 2.5f);
    EXPECT_EQ(e.eventParam5, 5);
    EXPECT_EQ(e.eventStringParam1, "x");
    EXPECT_EQ(e.eventLoopNum, 255);
    EXPECT_EQ(e.nextEventDelay, 1.5f);
    EXPECT_FALSE(e.isEnable);
    EXPECT_TRUE(e.isAvailability);
}

// The step after Destroy lets the removal take effect; from then on Instance must give null and
// not a pointer to the old component.
TEST_F(StageScript, TheInstanceGoesWithItsObject) {
    EXPECT_EQ(ArenaEvent::Instance(), script);
    platform::Scenes().Destroy(&script->Object());
    engine->Step();
    EXPECT_EQ(ArenaEvent::Instance(), nullptr);
}

TEST_F(StageScript, TheNPCListNamesSpawnedIdsOnceInOrderOfFirstAppearance) {
    StageScriptProbe::Serve("list",
                            R"([{"eventType": 1, "eventParam1": 30}, {"eventType": 1000, "eventParam1": 10},
        {"eventType": 1, "eventParam1": 20}, {"eventType": 1, "eventParam1": 30}, {"eventType": 2, "eventParam1": 40}])");
    // Id 10 is only preloaded and 40 is only named by a kill event, so neither counts as spawned;
    // the second 30 is dropped.
    EXPECT_EQ(ArenaEvent::GetNPCList("list"), (std::vector<int>{30, 20}));
    // Nothing was served under this name, which reads as a script without events.
    EXPECT_TRUE(ArenaEvent::GetNPCList("absent").empty());
}

// Parameters 3, 4 and 5 name the points 4, 0 and 6. The unset fourth parameter counts as point 0
// here because the fifth is set; with only the third set, as in the table case, every spawn goes
// to that one point.
TEST_F(StageScript, ASpawnAmongThreePointsChoosesEachAlike) {
    Load(
        R"([{"eventID": 1, "timeType": 1, "timeValue": 1, "eventType": 1, "eventParam1": 5, "eventParam2": 300,
              "eventParam3": 4, "eventParam5": 6}])");
    Play("wait 1");
    std::map<std::string, int> counts;
    for (const std::string& s : probe->seen)
        ++counts[s];
    // Checked before the lookups below, since indexing a map with a missing key would insert it
    // with a count of 0.
    ASSERT_EQ(counts.size(), 3u);
    for (const char* point : {"1 Spawn 5@4", "1 Spawn 5@0", "1 Spawn 5@6"}) {
        // 300 spawns over three points average 100 each with a standard deviation of about 8.2, so
        // the limits of 70 and 130 lie more than three and a half deviations out and an even
        // choice rarely misses them.
        EXPECT_GT(counts[point], 70) << point;
        EXPECT_LT(counts[point], 130) << point;
    }
    // Every spawn takes its own scene view id.
    std::vector<int32_t> ids = probe->lastViewIDs;
    // adjacent_find only sees neighbouring duplicates, so the ids are sorted first.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

// Spawn and preload events add up by NPC: 9000002 gets 1 + 2 = 3 copies and 9000001 gets 2. The
// kill event's 5 is not a count of copies and adds nothing, and 4242 leaves no entry in the pool.
TEST(StageScriptPreload, EverySpawnableNPCIsPooledInactiveBySummedCounts) {
    FighterPacks packs({FighterPacks::Pack(
        "npc", {}, {FighterPacks::Template("MOB_Slime", "{}"), FighterPacks::Template("MOB_Dragon", "{}")})});
    // Without the packs or the NPC table the pool would stay empty for the wrong reason, so either
    // failure ends the test here.
    ASSERT_EQ(packs.error, "");
    ASSERT_TRUE(NPCData::GetInstance().SetNPCDataInfo(StageScriptProbe::Fixture("NPC.json")));
    // The pool must exist before Init, which fills it.
    auto* pool = platform::CreateObject("Pool")->AddComponent<PoolManager>();
    auto* script = platform::CreateObject("ArenaMain")->AddComponent<ArenaEvent>();
    StageScriptProbe::Serve("stage", R"([{"eventType": 1, "eventParam1": 9000001, "eventParam2": 2},
        {"eventType": 1000, "eventParam1": 9000002, "eventParam2": 1}, {"eventType": 1, "eventParam1": 9000002,
         "eventParam2": 2}, {"eventType": 1, "eventParam1": 4242, "eventParam2": 3},
        {"eventType": 2, "eventParam1": 9000001, "eventParam2": 5}])");
    script->Init("stage");
    // Counts only copies that are alive and inactive, so a copy left active in the scene shows up
    // as a shortfall.
    std::map<std::string, int> pooled;
    for (const auto& [name, copies] : pool->PoolingObjects)
        for (const auto& copy : copies)
            if (copy && !copy->Object().ActiveSelf()) ++pooled[name];
    EXPECT_EQ(pooled, (std::map<std::string, int>{{"MOB_Dragon", 3}, {"MOB_Slime", 2}}));
}

}  // namespace
