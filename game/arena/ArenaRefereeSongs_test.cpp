// The local singer's power on one client: the song reset with its opening steps, the note rule in
// integers with the gauge drain, the steps crossed in array order, the cap, and singing without a song.
#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/tables/BuffData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/data/tables/SongData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/TestEngine.h"

namespace {

using platform::net::RemoteCall;

// Skill 400 sings song 7 (power 7.9), 401 names song 99 that does not exist. Song 7 is a beta song with
// steps at 0, 100, 200 and 150 (out of order on purpose).
constexpr const char* kSteps = R"([
  {"id": 400, "animationName": "SongCast", "isSong": true, "power": 7.9},
  {"id": 401, "animationName": "SongCast", "isSong": true, "power": 99}])";
constexpr const char* kSongs = R"([{"id": 7, "type": 1, "songSkill": [
  {"threshold": 0, "chargePrefabName": "c0"}, {"threshold": 100, "chargePrefabName": "c100"},
  {"threshold": 200, "chargePrefabName": "c200"}, {"threshold": 150, "chargePrefabName": "c150"}]}])";
// 17: +50 note power and +100 drain a stack; 18: +50 on the song's own gauge; 19: a drain of +2000.
constexpr const char* kBuffs = R"([
  {"id": 17, "type": 17, "parameter1": 50, "parameter2": 100, "maxStackCount": 5},
  {"id": 18, "type": 18, "parameter1": 50, "maxStackCount": 5},
  {"id": 19, "type": 17, "parameter1": 0, "parameter2": 2000, "maxStackCount": 5}])";

// Listens on the battle object for the charge effect the referee sends out and keeps it as "target
// charge", in order of arrival. It declares its handler under the call's own name, so it must sit
// on the object whose view carries the call. A call whose two strings cannot be read leaves no
// entry.
class ChargeProbe : public platform::Component {
public:
    std::vector<std::string> charges;
    static void DeclareOperations(platform::OperationTable& ops) { ops.Add("Arena_SingFX", &ChargeProbe::Arena_SingFX); }
    void Arena_SingFX(const RemoteCall& call) {
        std::string target, charge;
        if (call.Read(target, charge)) charges.push_back(target + " " + charge);
    }
};

// One offline room with one registered singer. Power, gauges and the probe's list belong to the
// instance, so a test that needs a clean start builds another one. The members are initialized
// before the constructor body runs, which is why the body can already use engine.
struct SongBattle {
    SongBattle() {
        EXPECT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(kSteps));
        EXPECT_TRUE(SongData::GetInstance().SetSongDataInfo(kSongs));
        EXPECT_TRUE(BuffData::GetInstance().SetBuffInfo(kBuffs));
        auto& client = platform::net::MultiplayerClient::Get();
        EXPECT_TRUE(client.SetOfflineMode(true));
        client.CreateRoom("Solo", {}, nullptr);
        engine->Step();
        platform::SceneObject* battle = platform::CreateObject("Arena");
        auto* view = battle->AddComponent<platform::net::SyncedView>();
        view->SetCallSenders(platform::net::RpcSenders::AnyMember);
        referee = battle->AddComponent<ArenaReferee>();
        probe = battle->AddComponent<ChargeProbe>();
        view->SetViewID(ArenaMain::kSceneViewID);
        platform::SceneObject* o = platform::CreateObject("User1");
        fighter = o->AddComponent<ActionActor>();
        singer = o->AddComponent<ArenaPlayerNetwork>();
        // The roster holds the network component with the gauges, while Give fills the fighter's
        // buffPool. This handle ties the two together.
        singer->actionActorScript = fighter->HandleOf<ActionActor>();
        singer->actorStatus = {{"Alpha", 100}, {"Beta", 100}, {"Gamma", 100}};
        referee->RegisterActor("User1", singer);
        engine->Step();
    }
    void Give(int buff, int stack) {
        BuffRecord record;
        record.ID = buff;
        // Buffs 17 and 19 share type 17 and differ in their parameters. The record carries its own
        // copy of the type, so it has to agree with the row in kBuffs. The record goes straight
        // into the pool, with its stack set outright instead of built up by repeated adding.
        record.Type = buff == 18 ? 18 : 17;
        record.Time = 999;
        record.Stack = stack;
        fighter->buffPool.push_back(record);
    }

    platform::testing::TestEngine engine;
    ArenaReferee* referee = nullptr;
    ChargeProbe* probe = nullptr;
    ActionActor* fighter = nullptr;
    ArenaNetwork* singer = nullptr;
};

TEST(SingPower, ASongStartsAtZeroShowingItsOpeningStep) {
    SongBattle b;
    b.referee->SingPower = 500;
    // The step's power names the song: 7.9 is cut to 7, which is the id checked below. The 500
    // left from before must be gone, and the step at threshold 0 counts as reached at once, so
    // "c0" is sent without a single note.
    b.referee->SingReset("User1", 400);
    EXPECT_EQ(b.referee->SingPower, 0);
    EXPECT_EQ(b.referee->SingType, "Beta");
    ASSERT_NE(b.referee->ssDataInfo, nullptr);
    EXPECT_EQ(b.referee->ssDataInfo->id, 7);
    EXPECT_EQ(b.probe->charges, (std::vector<std::string>{"User1 c0"}));

    // One addition across several steps shows each, in the song's order.
    b.referee->SingAdd("User1", 60);
    // The first addition leaves the power at 60, short of 100, and shows nothing. This one goes
    // from 60 to 210 and crosses 100, 200 and 150 together, so "c200" comes before "c150" as in
    // the array.
    b.referee->SingAdd("User1", 150);
    EXPECT_EQ(b.probe->charges, (std::vector<std::string>{"User1 c0", "User1 c100", "User1 c200", "User1 c150"}));
    EXPECT_FLOAT_EQ(b.referee->SingPower, 210);
    b.referee->SingAdd("User1", 1e9f);
    EXPECT_FLOAT_EQ(b.referee->SingPower, 99999);
    b.referee->SingHit("User1", "Beta", 3);
    EXPECT_FLOAT_EQ(b.referee->SingPower, 99999) << "the cap holds for notes too";
}

TEST(SingPower, ASkillWithoutASongStillGathersPowerFromNotes) {
    for (int skill : {401, 12345}) {
        SCOPED_TRACE(skill);
        SongBattle b;
        // A real song comes first, so that the second reset has something to clear: a song left
        // over from skill 400 would still favour Beta and send its charges. Skill 401 has a row
        // but no song, 12345 has no row.
        b.referee->SingReset("User1", 400);
        b.probe->charges.clear();
        b.referee->SingReset("User1", skill);
        EXPECT_EQ(b.referee->ssDataInfo, nullptr);
        EXPECT_EQ(b.referee->SingType, "") << "no gauge is favoured";
        // With no favoured gauge the grade of 3 counts once, not twice, and the plain 500 on top
        // gives 503.
        b.referee->SingHit("User1", "Beta", 3);
        b.referee->SingAdd("User1", 500);
        EXPECT_FLOAT_EQ(b.referee->SingPower, 503);
        EXPECT_TRUE(b.probe->charges.empty());
    }
}

struct NoteCase {
    const char* name;
    const char* gauge;
    int before, grade;
    std::vector<std::pair<int, int>> buffs;
    float power;
    int after;
};

// A note gives its grade, or 1 on an empty gauge, and twice that on the song's gauge. The drain is
// 5 % of the gauge, cut to an integer: 30 loses 1, not 1.5. With two stacks of buff 17 the 3
// becomes 6, doubled 12, and buff 18 adds half for 18, while the drain of 5 triples to 15 and
// leaves 85. Buff 19 turns a drain of 5 into 105, more than the 100 there is.
TEST(SingPower, EachNoteAddsByGradeAndGaugeAndDrainsTheGauge) {
    const NoteCase cases[] = {
        {"Perfect on a full gauge of the song's kind: 3, doubled", "Beta", 100, 3, {}, 6, 95},
        {"Good on 30 of another kind: 1; 5 % rounded down", "Alpha", 30, 1, {}, 1, 29},
        {"an empty gauge still gives 1, doubled on the song's kind", "Beta", 0, 2, {}, 2, 0},
        {"an empty gauge of another kind", "Gamma", 0, 3, {}, 1, 0},
        {"power and drain buffs by their stacks, the own-gauge bonus", "Beta", 100, 3, {{17, 2}, {18, 1}}, 18, 85},
        {"a drain past the gauge leaves 0", "Alpha", 100, 1, {{19, 1}}, 1, 0},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        SongBattle b;
        b.referee->SingReset("User1", 400);
        for (auto [buff, stack] : c.buffs)
            b.Give(buff, stack);
        b.singer->SetStatus(c.gauge, c.before);
        b.referee->SingHit("User1", c.gauge, c.grade);
        EXPECT_FLOAT_EQ(b.referee->SingPower, c.power);
        EXPECT_EQ(b.singer->Status(c.gauge), c.after);
    }
    SongBattle b;
    b.referee->SingHit("User9", "Beta", 3);
    EXPECT_EQ(b.referee->SingPower, 0) << "not a registered fighter";
}

}  // namespace
