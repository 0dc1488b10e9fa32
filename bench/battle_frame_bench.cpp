// One frame of a battle, without drawing: three players' fighters on automatic play against six
// computer-controlled fighters, all driven by their AI on this client (the master, in an offline room):
// thinking, walking with the separation from team-mates, casting their slots with skill points and
// cooldowns, the attack clips making hit volumes, a speed buff and a healing tick on every fighter. The
// fighters' HP is set far beyond what the benchmark's hits take. Every 2.5 s of the battle the
// computer-controlled side is moved to the other end of the field, so that both sides walk again
// (players close in, the others take up their range) and movement, separation and the blend are measured
// with the casting. Reports the cost of a frame and the heap allocations of the client's thread (malloc
// and operator new alike) once the battle has run for ten minutes and then a whole minute without one:
// per frame on average, and the share of frames that allocated nothing (the content server that served
// the packs runs on threads of its own and is idle by then), and how many fighters walk per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/tables/BasicAdditionData.h"
#include "game/data/tables/BuffData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/DamageVolumeData.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ai/AIData.h"
#include "game/fighters/ai/ActionAI.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"
#include "game/services/PoolManager.h"
#include "game/testing/FighterFixture.h"
#include "platform/engine/Collider.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"

namespace {

using platform::Vector3;

// A close slash (from 0 to 3) that makes a hit volume, a longer thrust (1 to 5); both cost skill points.
// Players' slot T is the step 999999.
constexpr const char* kSteps = R"([
    {"id": 100, "animationName": "Bench_Slash", "useSP": 5, "cdTimeMs": 2500, "damageVolumeID": 7,
     "distance": {"x": 0, "y": 3}, "power": 10},
    {"id": 200, "animationName": "Bench_Thrust", "useSP": 10, "cdTimeMs": 4000, "damageVolumeID": 7,
     "distance": {"x": 1, "y": 5}, "power": 20},
    {"id": 999999}])";
constexpr const char* kVolumes = R"([{"id": 7, "prefabName": "DV_Slash", "isAttachPlayer": true,
    "isDetectActorState": true, "targetTeam": 0}])";
constexpr const char* kBuffs = R"([
    {"id": 101, "type": 7, "parameter1": 1, "parameter2": 1, "duration": 100000, "maxStackCount": 1},
    {"id": 102, "type": 1, "parameter1": 1, "duration": 100000, "maxStackCount": 1}])";
// Players close in with either slot; the computer-controlled fighters keep to the thrust's farthest range
// (4 to 5), so the two sides keep walking. A decision every 0.5 to 2 s.
constexpr const char* kBehaviours = R"([
    {"id": 1, "content": [{"hp": 100, "move": 1, "apmMin": 30, "apmMax": 120, "skills": [
        {"id": 0, "target": 5, "team": 1}, {"id": 1, "target": 5, "team": 1}]}]},
    {"id": 2, "content": [{"hp": 100, "move": 2, "apmMin": 30, "apmMax": 120, "skills": [
        {"id": 1, "target": 5, "team": 1}]}]}])";
// The skill levels' additions the hit rules read (every slot is at level 1).
constexpr const char* kAdditions = R"([{"level": 1, "enhanceAddition": 0, "qualityAddition": 0,
    "skillAddition0": 1, "skillAddition1": 1, "skillAddition2": 1, "cardAddition": 0}])";
constexpr const char* kConfig = R"([{"key": "defenseConstant", "content": 100},
    {"key": "resisatantConstant", "content": 100}])";
constexpr int kHP = 2000000000;

std::vector<platform::AssetPackContents> Packs() {
    using P = FighterPacks;
    auto packs = FighterFixture::Packs();
    // Attack clips as the real ones run: the hit volume, then the follow-up window, then back to Idle.
    const char* attack = R"({"length": 1, "events": [
        {"time": 0.2, "functionName": "CreateDamageVolume", "intParameter": 7},
        {"time": 0.5, "functionName": "CB_PostAttack"}, {"time": 0.95, "functionName": "CB_Idle"}]})";
    for (auto& pack : packs)
        if (pack.name == "animation") {
            pack.assets.push_back(P::Clip("Bench_Slash", attack));
            pack.assets.push_back(P::Clip("Bench_Thrust", attack));
        }
    packs.push_back(P::Pack("damagevolume", {}, {P::Template("DV_Slash", R"({"components": [
                                {"type": "SphereCollider", "isTrigger": true, "radius": 1.5},
                                {"type": "DamageVolume"}]})")}));
    packs.push_back(P::Pack("slash", {}, {P::Template("slash_a", "{}"), P::Template("stab_a", "{}")}));
    return packs;
}

ActionActor* Fighter(FighterPacks& packs, int view, const std::string& name, bool npc, int team, Vector3 at) {
    platform::SceneObject* o = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
    if (!o) return nullptr;
    o->SetName(name);
    o->GetTransform().SetLocalPosition(at);
    auto* views = o->AddComponent<platform::net::SyncedView>();
    ArenaNetwork* net = npc ? static_cast<ArenaNetwork*>(o->AddComponent<ArenaNPCNetwork>())
                            : static_cast<ArenaNetwork*>(o->AddComponent<ArenaPlayerNetwork>());
    views->AddObserved(net);
    views->SetViewID(view);
    net->actorStatus = {{"HP", kHP}, {"MaxHP", kHP}, {"SP", 1000000}, {"MaxSP", 1000000}};
    // On the referee's roster, as the warm-up puts them: the clock, the HUD and the script's buffs reach
    // them by name.
    net->actorName = name;
    if (ArenaReferee* referee = ArenaReferee::Instance()) referee->RegisterActor(name, net);
    auto* fighter = o->GetComponent<ActionActor>();
    fighter->isControllable = false;
    fighter->isNPC = npc;
    fighter->myTeam = team;
    // Before the fighter starts, which sets its slots up from these.
    fighter->SkillID_Q = 100;
    fighter->SkillID_W = 200;
    return fighter;
}

// The battle rules that run on time: the referee's clock (regeneration, the healing ticks, passives) and
// a running stage script (a buff for every player each second, a far-off timed clear the clock offers
// every frame), each timed and its allocations counted around its own frame step.
struct RuleCost {
    double seconds = 0;
    long allocations = 0;
    template <typename Step>
    void Measure(Step&& step) {
        const long before = AllocationCounter::ThisThreadCount();
        const auto start = std::chrono::steady_clock::now();
        step();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += AllocationCounter::ThisThreadCount() - before;
    }
};
RuleCost clockCost, scriptCost;
class TimedReferee : public ArenaReferee {
protected:
    void Update() override {
        clockCost.Measure([this] { ArenaReferee::Update(); });
    }
};
class TimedEvent : public ArenaEvent {
protected:
    void Update() override {
        scriptCost.Measure([this] { ArenaEvent::Update(); });
    }
};
constexpr const char* kScript = R"([
    {"eventID": 1, "timeType": 1, "timeValue": 0.5, "eventType": 3, "eventParam1": 2},
    {"eventID": 2, "eventType": 12, "eventParam1": 0, "eventParam2": 102, "eventLoopNum": 255, "eventLoopDelay": 1},
    {"eventID": 3, "timeType": 1, "timeValue": 100000, "eventType": 6}])";

void BattleFrame(benchmark::State& state) {
    FighterPacks packs(Packs());
    if (!packs.error.empty()) {
        state.SkipWithError(packs.error.c_str());
        return;
    }
    platform::Engine& engine = *packs.run;
    if (!SkillComponentData::GetInstance().SetSkillComponentDataInfo(kSteps) ||
        !DamageVolumeData::GetInstance().SetDamageVolumeDataInfo(kVolumes) ||
        !BuffData::GetInstance().SetBuffInfo(kBuffs) || !AIData::GetInstance().Setup(kBehaviours) ||
        !BasicAdditionData::GetInstance().SetBasicAdditionDataInfo(kAdditions) ||
        !ConfigIntData::GetInstance().SetConfigIntDataInfo(kConfig)) {
        state.SkipWithError("the battle's tables did not load");
        return;
    }
    auto& client = platform::net::MultiplayerClient::Get();
    client.SetOfflineMode(true);
    client.CreateRoom("Battle", {});
    packs.Frames(2);
    // The players' fighters all belong to this client; the hit rules read their stats from its properties.
    client.SetLocalPlayerProperties({{"Arena_Atk", 100}, {"Arena_AtkAlpha", 0}, {"Arena_AtkBeta", 0},
                                     {"Arena_AtkGamma", 0}, {"Arena_Def", 50}, {"Arena_DefAlpha", 0},
                                     {"Arena_DefBeta", 0}, {"Arena_DefGamma", 0}});
    if (!client.IsRoomHost()) {
        state.SkipWithError("the offline room did not make this client the master");
        return;
    }
    auto* battle = platform::CreateObject("Arena");
    battle->AddComponent<ArenaMain>();
    auto* view = battle->AddComponent<platform::net::SyncedView>();
    view->SetViewID(1);
    ArenaCalls::ConfigureView(*view);
    ArenaReferee* referee = battle->AddComponent<TimedReferee>();
    ArenaEvent* script = battle->AddComponent<TimedEvent>();
    const BuildSettings& settings = BuildSettings::Current();
    LocalDatabase::AddTable(
        ArenaEventScript::FileName("Bench"),
        DeEncode::EncryptString(kScript, settings.localDataKey, settings.localDataIV).value());
    script->Init("Bench");
    auto* pool = platform::CreateObject("Pool")->AddComponent<PoolManager>();
    // Hit volumes are given a life of 0.8 s: without the battle's hit reactions nothing would give back a
    // volume that missed.
    FileManager::TemplatePtr volume = FileManager::LoadDamageVolume("DV_Slash");
    if (!volume) {
        state.SkipWithError("the hit volume did not load");
        return;
    }
    pool->PreLoadObject(volume.get(), 48, true);
    auto* ground = platform::CreateObject("Ground")->AddComponent<platform::BoxCollider>();
    ground->size = {60, 1, 60};
    ground->GetTransform().SetPosition({0, -0.5f, 0});

    std::vector<ActionActor*> fighters;
    for (int i = 0; i < 9; ++i) {
        bool npc = i >= 3;
        int view = 1001 + i;
        std::string name = npc ? "NPC" + std::to_string(view) : "User" + std::to_string(i + 1);
        Vector3 at{(i % 3 - 1) * 6.0f, 0, npc ? (i / 3) * 4.0f : -4.0f};
        ActionActor* f = Fighter(packs, view, name, npc, npc ? 2 : 1, at);
        if (!f) {
            state.SkipWithError("the fighter template did not load");
            return;
        }
        fighters.push_back(f);
    }
    packs.Frames(1);
    // So are the hit effects, which have no clip of their own here to give them back (0.5 s).
    if (fighters.front()->SlashFX) pool->PreLoadObject(fighters.front()->SlashFX.get(), 24, true);
    for (auto& [name, copies] : pool->PoolingObjects)
        for (auto& copy : copies)
            if (PoolingObject* pooled = copy.Get()) pooled->Lifetime = name == "DV_Slash" ? 0.8f : 0.5f;
    for (ActionActor* f : fighters) {
        f->AddBuff(101, 1);
        f->AddBuff(102, 1);
        f->Object().AddComponent<ActionAI>()->Init(f->isNPC ? 2 : 1);
    }
    referee->GameState = ArenaGameState::GameStart;
    // Every 2.5 s of the battle the computer-controlled side moves to the other end of the field.
    long frame = 0;
    auto step = [&] {
        if (++frame % 150 == 0) {
            const float side = (frame / 150) % 2 ? -14.0f : 8.0f;
            for (size_t i = 3; i < fighters.size(); ++i)
                fighters[i]->GetTransform().SetLocalPosition(
                    {(static_cast<float>(i % 3) - 1) * 6.0f, 0, side + static_cast<float>(i / 3) * 2.0f});
        }
        engine.Step();
    };
    auto fight = [&](double seconds) {
        const double until = engine.GetTime().GameTime() + seconds;
        while (engine.GetTime().GameTime() < until - 1e-9) step();
    };
    // Ten minutes of fighting (BATTLE_WARMUP=<seconds> for another length), then on until a whole
    // minute has passed without an allocation: pools, lists, tables and the tasks' blocks have grown to
    // the battle's peaks, which the first minutes do not always reach.
    const char* warmUp = std::getenv("BATTLE_WARMUP");
    double warmedFor = warmUp ? std::atof(warmUp) : 600;
    fight(warmedFor);
    for (int minute = 0; minute < 20; ++minute) {
        const long before = AllocationCounter::ThisThreadCount();
        fight(60);
        warmedFor += 60;
        if (AllocationCounter::ThisThreadCount() == before) break;
    }

    // A log line is an allocation too, and a battle that logs every frame is set up wrongly.
    packs.run.Log().Clear();
    long allocations = AllocationCounter::ThisThreadCount();
    long clean = 0, moving = 0, attacking = 0, volumes = 0;
    const long firstMeasured = frame + 1;
    clockCost = scriptCost = {};
    const auto measuredFrom = std::chrono::steady_clock::now();
    // BATTLE_TRACE_ALLOCATIONS=1 prints where each measured frame's allocation came from (the dev build
    // names the functions; elsewhere the addresses are for addr2line).
    const bool trace = std::getenv("BATTLE_TRACE_ALLOCATIONS") != nullptr;
    if (trace) AllocationCounter::TraceThisThread(true);
    for (auto _ : state) {
        long before = AllocationCounter::ThisThreadCount();
        step();
        if (AllocationCounter::ThisThreadCount() == before)
            ++clean;
        else if (trace)
            std::fprintf(stderr, "measured frame %ld: %ld allocations above\n", frame - firstMeasured + 1,
                         AllocationCounter::ThisThreadCount() - before);
        for (ActionActor* f : fighters) {
            int32_t s = f->CurrentActionState();
            moving += s == ActionActor::Moving;
            attacking += s == ActionActor::PreAttack || s == ActionActor::PostAttack;
            volumes += f->myDamageVolumeList ? static_cast<long>(f->myDamageVolumeList->size()) : 0;
        }
    }
    if (trace) AllocationCounter::TraceThisThread(false);
    double frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] =
        static_cast<double>(AllocationCounter::ThisThreadCount() - allocations) / frames;
    state.counters["allocFreeFrames%"] = 100.0 * static_cast<double>(clean) / frames;
    // What the fighters were doing, on average per frame: a battle that stalled would show it here.
    state.counters["walking"] = static_cast<double>(moving) / frames;
    state.counters["attacking"] = static_cast<double>(attacking) / frames;
    state.counters["hitVolumes"] = static_cast<double>(volumes) / frames;
    // The clock and the script: their share of the frames' time and their allocations per frame.
    const double measured =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - measuredFrom).count();
    state.counters["clock%"] = 100.0 * clockCost.seconds / measured;
    state.counters["script%"] = 100.0 * scriptCost.seconds / measured;
    state.counters["clockAllocs/frame"] = static_cast<double>(clockCost.allocations) / frames;
    state.counters["scriptAllocs/frame"] = static_cast<double>(scriptCost.allocations) / frames;
    const auto& lines = packs.run.Log().Lines();
    state.counters["warmUpSeconds"] = warmedFor;
    state.counters["hitsLogged"] = static_cast<double>(referee->damageLog.size());
    state.counters["logLines"] = static_cast<double>(lines.size());
    if (!lines.empty()) std::fprintf(stderr, "first line logged while measured: %s\n", lines.front().text.c_str());
}
BENCHMARK(BattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
