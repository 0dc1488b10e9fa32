#pragma once
// Seeded battles of several client engines in one room, played to their verdict by the fighters' own AI,
// and whether every client ended with the same referee totals: per fighter the damage dealt, the healing
// given, the damage taken and the deaths, plus the stars each client earned and the verdict. A stage battle
// has three players against computer-controlled enemies that the stage script sends; a ranked battle is
// one player against another. The realtime service runs in process behind the simulating transport (loss,
// delay and jitter drawn from the seed), or elsewhere over ENet; the stand-in game server answers the
// battle's start and exit reports on loopback, and what it recorded is checked against the clients too.
// Each frame waits for the stand-ins' replies, so with the in-process service a seed plays the same battle
// frame for frame on every run, to be replayed and traced.
//
//   battle_agreement::BattleOptions options;
//   options.fixtures = "tests/fixtures";
//   options.seed = 7;
//   battle_agreement::BattleResult result = battle_agreement::PlayBattle(options);
//   std::cout << battle_agreement::Describe(options, result) << "\n";
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaEventScript.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/tables/BasicAdditionData.h"
#include "game/data/tables/DamageVolumeData.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/data/tables/NPCData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ai/AIData.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"
#include "game/testing/ArenaRoomRig.h"
#include "game/testing/FighterFixture.h"
#include "game/testing/PackContent.h"
#include "game/testing/StandInPlayers.h"
#include "platform/core/Json.h"
#include "platform/engine/Collider.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "tools/game_server/AccountFunctions.h"
#include "tools/game_server/BattleFunctions.h"
#include "tools/game_server/GameFunctions.h"
#include "tools/game_server/GameServer.h"
#include "tools/game_server/PlayerDataFunctions.h"
#include "tools/game_server/TestInterface.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

namespace battle_agreement {

enum class BattleKind { Stage, Ranked };

// One client's totals by name ("damage User1", "deaths NPC1001", "stars", "verdict"), and the frame in
// which each last changed.
struct ClientTotals {
    std::map<std::string, int64_t> values;
    std::map<std::string, long> changedAt;
};

struct BattleOptions {
    BattleKind kind = BattleKind::Stage;
    // The fixture folder (its masterdata/ holds the stand-in's tables and the stage's area).
    std::filesystem::path fixtures;
    uint32_t seed = 1;
    double loss = 0.05;
    double delay = 0.150;
    double jitter = 0.050;
    // ENet "host:port" of a realtime service elsewhere; empty: the in-process one behind the simulating
    // transport. A game server elsewhere ("host", port) replaces the in-process stand-in.
    std::string realtimeAddress;
    GameServer* gameServer = nullptr;
    // Virtual seconds the fight may take before the run gives up.
    double fightSeconds = 240;
    // Every step of the run, as it is reached.
    std::function<void(const std::string&)> log;
    // After every frame of the fight, per client with its engine current (a test's way in).
    std::function<void(int client, long frame)> onFrame;
    // The in-process realtime service is stopped and a fresh one started after the first frame of the fight
    // for which this holds, given the frame and the first client's totals; empty: never.
    std::function<bool(long frame, const ClientTotals& first)> restartService;
};

struct BattleResult {
    // The step the run stopped at, empty once it ran to its reports.
    std::string failure;
    std::vector<ClientTotals> clients;
    bool agreed = false;
    // When the clients did not agree: the first differing value, per client with its last frame.
    std::string difference;
    // Where the stand-in's records differ from the clients' (empty when they match).
    std::string recordDifference;
    long frames = 0;
    double virtualSeconds = 0;
    double wallSeconds = 0;
    // What crossed the simulating transport.
    uint64_t datagrams = 0, lost = 0, resent = 0;
    // The room the fight began in, and how each client's battle ended, in the order reached: "result"
    // (its result sequence), "left" (back to the player's room without one).
    std::string battleRoom;
    std::vector<std::vector<std::string>> ends;
};

namespace detail {

// The first verdict call a client's battle object receives.
class VerdictProbe : public platform::Component {
public:
    std::string verdict;
    static void DeclareOperations(platform::OperationTable& ops) {
        ops.Add("Arena_Victory", &VerdictProbe::Victory);
        ops.Add("Arena_Defeat", &VerdictProbe::Defeat);
        ops.Add("Arena_PVPLose", &VerdictProbe::Lose);
    }
    void Victory(const platform::net::RemoteCall&) { Note("victory"); }
    void Defeat(const platform::net::RemoteCall&) { Note("defeat"); }
    void Lose(const platform::net::RemoteCall& call) {
        int32_t team = -1;
        if (call.Read(team)) Note("team " + std::to_string(team) + " lost");
    }

private:
    void Note(const std::string& v) {
        if (verdict.empty()) verdict = v;
    }
};

// A slash (range 0 to 3) and a thrust (1 to 5) that make a hit volume, free of skill points (the battle
// starts with none); players' slot T is the step.
constexpr const char* kSteps = R"([
    {"id": 100, "animationName": "Agree_Slash", "useSP": 0, "cdTimeMs": 2500, "damageVolumeID": 7,
     "distance": {"x": 0, "y": 3}, "power": 1},
    {"id": 200, "animationName": "Agree_Thrust", "useSP": 0, "cdTimeMs": 4000, "damageVolumeID": 7,
     "distance": {"x": 1, "y": 5}, "power": 2},
    {"id": 999999, "animationName": "Idle"}])";
constexpr const char* kVolumes = R"([{"id": 7, "prefabName": "DV_Agree", "isAttachPlayer": true,
    "isDetectActorState": true, "targetTeam": 0}])";
// Players close in with either slot; the enemies keep to the thrust's range. A decision every 0.5 to 2 s.
constexpr const char* kBehaviours = R"([
    {"id": 1, "content": [{"hp": 100, "move": 1, "apmMin": 30, "apmMax": 120, "skills": [
        {"id": 0, "target": 5, "team": 1}, {"id": 1, "target": 5, "team": 1}]}]},
    {"id": 2, "content": [{"hp": 100, "move": 2, "apmMin": 30, "apmMax": 120, "skills": [
        {"id": 0, "target": 5, "team": 1}, {"id": 1, "target": 5, "team": 1}]}]}])";
constexpr int kEnemy = 77;
constexpr const char* kEnemies = R"([{"id": 77, "team": 1, "prefabName": "NPC_Agree", "maxHP": 2000,
    "maxSP": 100, "atk": 40, "atkAlpha": 20, "skillID_Q": 100, "skillID_W": 200, "aiID": 2,
    "def": 0, "defAlpha": 0, "defBeta": 0, "defGamma": 0}])";
// Three enemies half a second in; the stage is cleared once none stands, and lost at its time limit
// (a stage ends only by its script: players that all fell for good would wait for ever without it).
constexpr const char* kScript = R"([
    {"eventID": 1, "timeType": 1, "timeValue": 0.5, "eventType": 1, "eventParam1": 77, "eventParam2": 3,
     "eventParam3": 2},
    {"eventID": 2, "timeType": 2, "eventType": 11, "isAvailability": true, "nextEventID": 3},
    {"eventID": 3, "timeType": 2, "eventType": 6},
    {"eventID": 4, "timeType": 1, "timeValue": 150, "eventType": 7}])";
constexpr const char* kScriptName = "agreement";
constexpr const char* kSettings =
    R"([{"key":"lobbyMaxPlayer","content":20},{"key":"lobbyRoomMaxCount","content":5},)"
    R"({"key":"lobbyJoinThreshold","content":2},{"key":"relayManagerTimeOut","content":3},)"
    R"({"key":"arenaChangingRoomTimeOut","content":600},)"
    R"({"key":"defenseConstant","content":100},{"key":"resisatantConstant","content":100}])";

inline std::vector<platform::AssetPackContents> Packs() {
    using P = FighterPacks;
    auto packs = FighterFixture::AssemblyPacks();
    // Attack clips as the real ones run: the hit volume, the follow-up window, then back to Idle; the
    // enemies' entrance ends in Idle.
    const char* attack = R"({"length": 1, "events": [
        {"time": 0.2, "functionName": "CreateDamageVolume", "intParameter": 7},
        {"time": 0.5, "functionName": "CB_PostAttack"}, {"time": 0.95, "functionName": "CB_Idle"}]})";
    for (auto& pack : packs)
        if (pack.name == "animation") {
            pack.assets.push_back(P::Clip("Agree_Slash", attack));
            pack.assets.push_back(P::Clip("Agree_Thrust", attack));
            pack.assets.push_back(P::Clip("Agree_Appear", R"({"length": 0.5, "events": [
                {"time": 0.45, "functionName": "CB_Idle"}]})"));
        }
    packs.push_back(P::Pack("npc", {"animation"}, {P::Template("NPC_Agree", R"({"components": [
        {"type": "AvatarController"}, {"type": "ActionActor", "IdleAnimationName": "Idle", "RunAnimationName": "Idle",
         "AppearAnimationName": "Agree_Appear"},
        {"type": "CharacterMover", "radius": 0.5}, {"type": "SyncedView"}, {"type": "ArenaNPCNetwork"},
        {"type": "ActionAI"}],
        "animations": {"clips": ["Idle"], "defaultClip": "Idle"}})")}));
    packs.push_back(P::Pack("damagevolume", {}, {P::Template("DV_Agree", R"({"components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 5.5}, {"type": "DamageVolume"}]})")}));
    return packs;
}

inline platform::Json Fighter(int team) {
    platform::Json props = {{"Team", team},     {"Class", 1},        {"Gender", 0},        {"CB_MaxHP", 6000},
                            {"CB_MaxSP", 100},  {"MoveSpeed", 5},    {"Voice", 1},         {"RankLevel", 3},
                            {"Arena_Atk", 60},  {"Arena_AtkAlpha", 20}, {"Arena_AtkBeta", 0}, {"Arena_AtkGamma", 0},
                            {"Arena_Def", 0},   {"Arena_DefAlpha", 0}, {"Arena_DefBeta", 0}, {"Arena_DefGamma", 0}};
    for (const char* slot : {"Q", "W", "E", "R", "T"}) {
        props[std::string("SkillID_") + slot] = -1;
        props[std::string("SkillLV_") + slot] = 1;
    }
    props["SkillID_Q"] = 100;
    props["SkillID_W"] = 200;
    props["SkillID_T"] = 999999;
    return props;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The values of one client now.
inline std::map<std::string, int64_t> Sample(const VerdictProbe* probe, std::map<std::string, bool>& alive,
                                             std::map<std::string, int64_t>& deaths) {
    std::map<std::string, int64_t> values;
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee) return values;
    for (const auto& [name, total] : referee->totalDamage)
        values["damage " + name] = total;
    for (const auto& [name, total] : referee->totalHeal)
        values["heal " + name] = total;
    for (const auto& [name, total] : referee->totalBeDamaged)
        values["taken " + name] = total;
    // A death: a fighter seen standing is Down (its owner's word, streamed) or, for an enemy, has left the
    // roster (a fallen enemy leaves it; a player leaves with its client). The HP a client shows may still
    // move back and forth meanwhile.
    auto down = [&](const std::string& name) {
        ArenaNetwork* net = referee->Find(name);
        if (!net) return name.starts_with("NPC");
        ActionActor* fighter = net->actionActorScript.Get();
        return fighter && fighter->CurrentActionState() == ActionActor::Down;
    };
    for (auto& [name, standing] : alive) {
        const bool up = !down(name);
        if (standing && !up) ++deaths[name];
        standing = up;
    }
    for (const auto& [name, network] : referee->actorNetwork)
        if (network.Get() && !alive.count(name) && !down(name)) alive[name] = true;
    for (const auto& [name, count] : deaths)
        values["deaths " + name] = count;
    if (probe && !probe->verdict.empty()) values["verdict: " + probe->verdict] = 1;
    return values;
}

}  // namespace detail

// Plays one battle; never throws. The rig's engines run in virtual time, one frame per round.
inline BattleResult PlayBattle(const BattleOptions& options) {
    using namespace detail;
    using StageType = RelayManager::StageType;
    const auto wallStart = std::chrono::steady_clock::now();
    BattleResult result;
    auto say = [&](const std::string& line) {
        if (options.log) options.log(line);
    };
    auto stop = [&](const std::string& step) {
        result.failure = step;
        say("stopped: " + step);
        result.wallSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        return result;
    };
    const bool stage = options.kind == BattleKind::Stage;
    const int players = stage ? 3 : 2;

    std::unique_ptr<GameServer> ownServer;
    GameServer* server = options.gameServer;
    if (!server) {
        ownServer = std::make_unique<GameServer>();
        server = ownServer.get();
        if (auto registered = RegisterGameFunctions(*server, options.fixtures / "masterdata"); !registered)
            return stop("the stand-in game server: " + registered.error());
    }
    StandInTestInterface stand{*server};
    const size_t battleReportsBefore = stand.ExitBattleReports().size();
    const size_t pvpReportsBefore = stand.ExitPvPReports().size();
    PackContent content{Packs(), false};
    if (!content.error.empty()) return stop("the packs: " + content.error);

    platform::net::LinkConditions link{options.loss, options.delay, options.jitter, options.seed};
    game::testing::ArenaRoomRig rig(players, options.realtimeAddress, kSettings,
                                    options.realtimeAddress.empty() ? &link : nullptr);
    // A reply of the stand-ins (the game server, the content server) lands in the frame after its request,
    // so a seed plays the same battle frame for frame at any load.
    rig.Rig().AwaitHttpReplies(std::chrono::seconds(60));
    if (!rig.Connected()) return stop("connecting to the realtime service");
    say("connected");
    if (!rig.LoadPacks(content.CdnUrl())) return stop("loading the packs");

    const std::string area = ReadText(options.fixtures / "masterdata/QuestData/8000001.json");
    std::string areaForScript = area;
    const std::string named = "\"script\": \"testStage\"";
    if (auto at = areaForScript.find(named); at != std::string::npos)
        areaForScript.replace(at, named.size(), std::string("\"script\": \"") + kScriptName + "\"");
    if (area.empty()) return stop("reading the stage area");
    const BuildSettings& settings = BuildSettings::Current();
    const auto enciphered = MasterDataBuilder::EncipherTable(areaForScript, settings);
    const auto script = DeEncode::EncryptString(kScript, settings.localDataKey, settings.localDataIV);
    if (!enciphered.ok() || !script.ok()) return stop("enciphering the stage tables");

    std::vector<std::string> uids;
    bool tables = true;
    for (int i = 0; i < players; ++i) {
        const std::string device = "agree-" + std::to_string(options.seed) + "-" + std::to_string(i + 1) + "-" +
                                   std::to_string(battleReportsBefore + pvpReportsBefore);
        const StandInPlayers::Ids ids = StandInPlayers::Add(*server, device, "P" + std::to_string(i + 1));
        const std::string& uid = ids.uid;
        rig.With(i, [&] {
            platform::Engine::Current()->Random().Seed(options.seed * 31u + static_cast<uint32_t>(i));
            StandInPlayers::PlayAs(*server, ids, device);
            FighterFixture::Tables();
            ClientData::instance().avatardata = FighterFixture::PlayerLook();
            LocalDatabase::AddTable("QuestData/8000001.json", enciphered.value());
            LocalDatabase::AddTable(ArenaEventScript::FileName(kScriptName), script.value());
            tables = tables && SkillComponentData::GetInstance().SetSkillComponentDataInfo(kSteps) &&
                     DamageVolumeData::GetInstance().SetDamageVolumeDataInfo(kVolumes) &&
                     AIData::GetInstance().Setup(kBehaviours) &&
                     BasicAdditionData::GetInstance().SetBasicAdditionDataInfo(
                         R"([{"level": 1, "skillAddition0": 0.5}])") &&
                     NPCData::GetInstance().SetNPCDataInfo(kEnemies);
        });
        if (!stand.SetAccount(uid, 100, 0)) return stop("giving the players their action points");
        uids.push_back(uid);
    }
    if (!tables) return stop("loading the battle's tables");
    say("accounts and tables ready");

    // Waits on the stand-in's answers, which come on threads of their own.
    auto until = [&](const std::function<bool()>& f) { return rig.UntilReal(f, std::chrono::seconds(120)); };
    auto allIn = [&](ArenaGameState state) {
        for (int i = 0; i < players; ++i)
            if (rig.State(i) != static_cast<int>(state)) return false;
        return true;
    };
    auto prepare = [&](const std::vector<int>& teams) {
        for (int i = 0; i < players; ++i)
            rig.With(i, [&] {
                platform::net::MultiplayerClient::Get().SetLocalPlayerProperties(Fighter(teams[i]));
                const platform::Vector3 anchors[] = {{0, 0, -6}, {0, 0, 6}, {0, 0, -6}};
                for (int n = 1; n <= 3; ++n)
                    platform::Scenes().CreateObject("Respawn" + std::to_string(n))->GetTransform().SetLocalPosition(
                        anchors[n - 1]);
                auto* ground = platform::Scenes().CreateObject("Ground")->AddComponent<platform::BoxCollider>();
                ground->size = {60, 1, 60};
                ground->GetTransform().SetPosition({0, -0.5f, 0});
                platform::Scenes().Find("ArenaMain")->AddComponent<VerdictProbe>();
            });
        rig.Frames(20);
    };
    // Whether client i sees every member's property `key` (as true when it is a flag): the room's
    // properties cross the delayed link like everything else, so the run waits for them, not for frames.
    auto everyMemberHas = [&](int i, const char* key, bool flag) {
        const platform::net::Room* room = rig.Client(i).CurrentRoom();
        if (!room || room->PlayerCount() != players) return false;
        for (const auto& member : room->Players()) {
            if (flag && member->ActorNumber() == rig.Client(i).LocalPlayer().ActorNumber()) continue;
            bool ready = false;
            int32_t value = 0;
            if (flag ? !(member->TryGetProperty(key, ready) && ready) : !member->TryGetProperty(key, value))
                return false;
        }
        return true;
    };
    auto everyClientSeesTheFighters = [&] {
        for (int i = 0; i < players; ++i)
            if (!everyMemberHas(i, "Arena_Atk", false)) return false;
        return true;
    };

    if (stage) {
        if (!rig.OpenRoom(StageType::Stage, "8000001", 1)) return stop("opening the stage room");
        say("stage room " + rig.RoomName(0) + " with " + std::to_string(players) + " players");
        prepare({0, 0, 0});
        if (!rig.Until(everyClientSeesTheFighters)) return stop("the fighters' properties: not every client has them");
        for (int k = 1; k < players; ++k)
            rig.On(k, [](ArenaMain& a) { a.RequestGameStart(); });
        // The master starts once it sees everybody ready, as a player waits for the room screen to say so.
        if (!rig.Until([&] { return everyMemberHas(0, "Ready", true); }))
            return stop("readiness: the master does not see every member ready");
        rig.On(0, [](ArenaMain& a) { a.RequestGameStart(); });
    } else {
        if (!rig.OpenRoom(StageType::PVP, "1v1Rank", 0)) return stop("opening the ranked room");
        const std::string match = rig.RoomName(0);
        stand.OpenMatchRoom(match, uids);
        say("ranked room " + match);
        prepare({0, 1});
        if (!rig.Until(everyClientSeesTheFighters)) return stop("the fighters' properties: not every client has them");
        for (int i = 0; i < players; ++i)
            rig.On(i, [&](ArenaMain& a) {
                a.changingRoomName = "wait-" + std::to_string(i);
                APIData::GetSignUpResultPvPResponse pairing;
                pairing.roomID = match;
                pairing.team0UID = std::vector<std::string>{uids[0]};
                pairing.team1UID = std::vector<std::string>{uids[1]};
                ClientData::instance().getSignUpResultPvPRes = pairing;
            });
        rig.On(0, [](ArenaMain& a) { ArenaCalls::Send<"Arena_GameWarmUp">(a); });
    }
    if (!until([&] { return allIn(ArenaGameState::GameStart); })) {
        std::string states;
        for (int i = 0; i < players; ++i)
            states += " " + std::to_string(rig.State(i));
        std::string chat = rig.Chat(0);
        if (const size_t cut = chat.rfind('\n', chat.size() > 1 ? chat.size() - 2 : 0); cut != std::string::npos)
            chat = chat.substr(cut + 1);
        return stop("the warm-up: not every client started (match states" + states + "; the master's last chat line \"" +
                    chat + "\"; its box \"" + rig.Box(0) + "\")");
    }
    say("fight started");
    result.battleRoom = rig.RoomName(0);
    for (int i = 0; i < players; ++i)
        rig.On(i, [](ArenaMain& a) { a.AutoPlay(); });

    // The fight, sampled every frame on every client.
    std::vector<ClientTotals> totals(static_cast<size_t>(players));
    std::vector<std::map<std::string, bool>> alive(static_cast<size_t>(players));
    std::vector<std::map<std::string, int64_t>> deaths(static_cast<size_t>(players));
    long frame = 0;
    auto sampleAll = [&] {
        for (int i = 0; i < players; ++i)
            rig.With(i, [&] {
                ArenaMain* arena = ArenaMain::Instance();
                const VerdictProbe* probe = arena ? arena->Object().GetComponent<VerdictProbe>() : nullptr;
                auto now = Sample(probe, alive[i], deaths[i]);
                ClientTotals& mine = totals[static_cast<size_t>(i)];
                for (const auto& [key, value] : now) {
                    auto it = mine.values.find(key);
                    if (it == mine.values.end() || it->second != value) mine.changedAt[key] = frame;
                    mine.values[key] = value;
                }
            });
    };
    const double step = platform::EngineOptions{}.fixedStep;
    const long fightFrames = static_cast<long>(options.fightSeconds / step);
    // A stage lost sends no reports.
    auto defeated = [&] { return stage && totals[0].values.count("verdict: defeat") > 0; };
    // A loser of a ranked battle leaves for its waiting room once its report is answered, so each client's
    // reaching the result is kept; a client that lost the service goes back to the player's room.
    std::vector<std::vector<std::string>> ends(static_cast<size_t>(players));
    auto allEnded = [&] {
        bool all = true;
        for (int i = 0; i < players; ++i) {
            const int state = rig.State(i);
            const char* end = state == static_cast<int>(ArenaGameState::Result) ? "result"
                              : state == static_cast<int>(ArenaGameState::ReturnLobby) || rig.Scene(i) == "5_MyRoom"
                                  ? "left"
                                  : nullptr;
            auto& mine = ends[static_cast<size_t>(i)];
            if (end && (mine.empty() || mine.back() != end)) mine.push_back(end);
            all = all && !mine.empty();
        }
        return all;
    };
    // Every client that ended in its result reports it.
    auto reported = [&] {
        size_t results = 0;
        for (const auto& mine : ends)
            results += !mine.empty() && mine.back() == "result" ? 1 : 0;
        return stage ? defeated() || stand.ExitBattleReports().size() >= battleReportsBefore + results
                     : stand.ExitPvPReports().size() >= pvpReportsBefore + results;
    };
    bool restarted = false;
    while (!(allEnded() && reported())) {
        if (frame >= fightFrames) {
            std::string states;
            for (int i = 0; i < players; ++i)
                states += " " + std::to_string(rig.State(i));
            // What the first client saw by then, to tell a stalled fight from a lost report.
            std::string seen;
            for (const auto& [key, value] : totals[0].values)
                seen += "; " + key + " " + std::to_string(value);
            rig.With(0, [&] {
                if (ArenaReferee* referee = ArenaReferee::Instance())
                    for (const auto& [name, network] : referee->actorNetwork)
                        if (ArenaNetwork* net = network.Get()) {
                            ActionActor* fighter = net->actionActorScript.Get();
                            seen += "; " + name + " HP " + std::to_string(net->Status("HP")) + " state " +
                                    std::to_string(fighter ? fighter->CurrentActionState() : -1);
                        }
            });
            return stop("the fight: no verdict and reports after " + std::to_string(static_cast<int>(options.fightSeconds)) +
                        " s (match states" + states + seen + ")");
        }
        rig.Frames(1);
        ++frame;
        if (options.onFrame)
            for (int i = 0; i < players; ++i)
                rig.With(i, [&] { options.onFrame(i, frame); });
        sampleAll();
        if (options.restartService && !restarted && rig.Rig().Server() && options.restartService(frame, totals[0])) {
            rig.Rig().RestartServer();
            restarted = true;
            say("the realtime service restarted after frame " + std::to_string(frame));
        }
    }
    // Whatever was still on its way arrives.
    for (int k = 0; k < static_cast<int>(2 * (options.delay + options.jitter) / step) + 60; ++k) {
        rig.Frames(1);
        ++frame;
        sampleAll();
    }
    allEnded();
    result.ends = ends;
    say("verdict reached and reported after " + std::to_string(frame) + " frames");
    result.frames = frame;
    result.virtualSeconds = static_cast<double>(frame) * step;

    // Stars are each client's own report.
    if (stage) {
        const auto reports = stand.ExitBattleReports();
        for (int i = 0; i < players; ++i)
            for (size_t r = battleReportsBefore; r < reports.size(); ++r)
                if (reports[r].uid == uids[static_cast<size_t>(i)]) {
                    int64_t stars = 0;
                    for (int s : reports[r].starCondition)
                        stars = stars * 10 + s;
                    totals[static_cast<size_t>(i)].values["stars (slots as digits)"] = stars;
                }
    }
    result.clients = totals;

    // The first value (in name order) that some client does not share with the first client.
    std::set<std::string> keys;
    for (const auto& client : totals)
        for (const auto& entry : client.values)
            keys.insert(entry.first);
    result.agreed = true;
    for (const std::string& key : keys) {
        bool same = true;
        const auto first = totals[0].values.find(key);
        for (const auto& client : totals) {
            const auto it = client.values.find(key);
            if ((it == client.values.end()) != (first == totals[0].values.end()) ||
                (it != client.values.end() && it->second != first->second))
                same = false;
        }
        if (same) continue;
        result.agreed = false;
        std::ostringstream out;
        out << key << ":";
        for (size_t i = 0; i < totals.size(); ++i) {
            const auto it = totals[i].values.find(key);
            out << " client " << i << " = ";
            if (it == totals[i].values.end())
                out << "none";
            else
                out << it->second << " (frame " << totals[i].changedAt[key] << ")";
        }
        result.difference = out.str();
        break;
    }

    // The stand-in's records: in a stage, the master's battle log holds the master's totals; in a ranked
    // battle, one winner and one loser.
    std::ostringstream records;
    if (stage) {
        const auto reports = stand.ExitBattleReports();
        for (size_t r = battleReportsBefore; r < reports.size(); ++r) {
            if (reports[r].roomID != result.battleRoom) records << "a report names room \"" << reports[r].roomID << "\"; ";
            if (reports[r].battleLog.empty()) continue;
            auto log = platform::ParseJson(reports[r].battleLog);
            if (!log.ok()) {
                records << "the battle log does not parse; ";
                continue;
            }
            const platform::Json& json = log.value();
            for (const auto& [member, prefix] :
                 std::vector<std::pair<std::string, std::string>>{{"totalDamage", "damage "},
                                                                  {"totalHeal", "heal "},
                                                                  {"totalBeDamaged", "taken "}}) {
                if (!json.contains(member) || !json[member].is_object()) {
                    records << "the battle log has no " << member << "; ";
                    continue;
                }
                for (const auto& [name, value] : json[member].items()) {
                    const auto it = totals[0].values.find(prefix + name);
                    const int64_t mine = it == totals[0].values.end() ? 0 : it->second;
                    if (!value.is_number() || value.get<int64_t>() != mine)
                        records << prefix << name << ": recorded " << value.dump() << ", client 0 " << mine << "; ";
                }
            }
        }
    } else {
        const auto reports = stand.ExitPvPReports();
        int winners = 0, losers = 0;
        for (size_t r = pvpReportsBefore; r < reports.size(); ++r) {
            (reports[r].result == 0 ? winners : losers) += 1;
            if (reports[r].roomID != result.battleRoom) records << "a report names room \"" << reports[r].roomID << "\"; ";
        }
        if (winners != 1 || losers != 1)
            records << "recorded " << winners << " winners and " << losers << " losers";
    }
    result.recordDifference = records.str();

    if (auto* simulated = rig.Rig().Simulated()) {
        result.datagrams = simulated->GetStats().datagrams;
        result.lost = simulated->GetStats().lost;
        result.resent = simulated->GetStats().resent;
    }
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return result;
}

// One line for the battle: its kind and seed, whether the clients agreed, and else what differed first.
inline std::string Describe(const BattleOptions& options, const BattleResult& result) {
    std::ostringstream out;
    out << (options.kind == BattleKind::Stage ? "stage " : "ranked ") << "seed " << options.seed << ": ";
    if (!result.failure.empty()) {
        out << "STOPPED at " << result.failure;
        return out.str();
    }
    out << (result.agreed && result.recordDifference.empty() ? "agreed" : "DISAGREED");
    const auto& values = result.clients.empty() ? std::map<std::string, int64_t>{} : result.clients[0].values;
    for (const auto& [key, value] : values)
        if (key.rfind("verdict: ", 0) == 0) out << " (" << key.substr(9) << ")";
    out << ", " << values.size() << " values, " << result.frames << " frames";
    if (result.datagrams) out << ", " << result.lost << " of " << result.datagrams << " datagrams lost";
    out << ", " << static_cast<int>(result.wallSeconds + 0.5) << " s";
    if (!result.difference.empty()) out << "; first difference " << result.difference;
    if (!result.recordDifference.empty()) out << "; the stand-in " << result.recordDifference;
    return out.str();
}

}  // namespace battle_agreement
