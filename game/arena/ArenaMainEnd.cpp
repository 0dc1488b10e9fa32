// The end of a battle: the master client's verdict calls, their handlers on every client, and each
// client's own report to the game server ("ExitBattle" for a stage, "ExitPvP" for a ranked room) with
// the windows that follow the reply.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/ArenaRoomQueries.h"
#include "game/data/player/ClientData.h"
#include "game/realtime/RelayManager.h"
#include "game/screens/quest/StageRewardPanel.h"
#include "game/screens/result/PVPResultPanel.h"
#include "game/screens/result/StageAnalyticsPanel.h"
#include "game/server/ServerAPI.h"
#include "game/services/Caption.h"
#include "game/services/MiscUtilities.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/Log.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

using namespace arena_room;
using platform::net::MultiplayerClient;
using StageType = RelayManager::StageType;
using StarType = StageInfoData::StarConditionType;

// Ends a battle in two steps, a verdict and then a report. The room host sends victory or defeat,
// and each verdict handler moves the game state to Result and starts a result sequence; that state
// is also what turns a second verdict away. The report carries the stars or the ranked result to
// the server, and its reply handler offers a retry, offers to quit, or stores the result and opens
// the windows that follow. Replies and buttons reach the controller through a handle, so they do
// nothing once it is gone.
std::string RoomName() {
    const platform::net::Room* room = MultiplayerClient::Get().CurrentRoom();
    return room ? room->Name() : "";
}

// Both states count, so a verdict that arrives in ReturnLobby is dropped just as it is in Result.
bool Ended(ArenaGameState state) {
    return state == ArenaGameState::Result || state == ArenaGameState::ReturnLobby;
}

// How many entries of its parameter list a condition reads.
size_t ParametersRead(StarType type) {
    // SendExitBattle compares this number with the list's size before it calls IsGotStar. A
    // PassOccupation row with two parameters is therefore refused, while a type that falls to the
    // default passes even with an empty list.
    switch (type) {
        case StarType::TotalHurt:
        case StarType::ClearanceMinutes:
        case StarType::KillMonster:
        case StarType::TotalDeaths: return 1;
        case StarType::PassOccupation: return 3;
        default: return 0;
    }
}

void AppendUpdateList(const std::optional<std::vector<std::string>>& updateList) {
    if (!updateList) return;
    // This is a reference to a shared list, so entries already waiting there are kept and the
    // reply's are added behind them.
    std::vector<std::string>& pending = MiscUtilities::UserDataAdditionUpdateList();
    pending.insert(pending.end(), updateList->begin(), updateList->end());
}

}  // namespace

void ArenaMain::DeclareEndOperations(platform::OperationTable& ops) {
    using ArenaCalls::Bind;
    Bind<"Arena_Victory">(ops, &ArenaMain::Arena_Victory);
    Bind<"Arena_Defeat">(ops, &ArenaMain::Arena_Defeat);
    Bind<"Arena_PVPLose">(ops, &ArenaMain::Arena_PVPLose);
    Bind<"Arena_ReportsClosed">(ops, &ArenaMain::Arena_ReportsClosed);
    // SendExitBattle is overloaded, and the cast picks the version that takes the pressed object.
    ops.Add("SendExitBattle",
            static_cast<void (ArenaMain::*)(platform::SceneObject*)>(&ArenaMain::SendExitBattle));
    ops.Add("SendExitPVP", static_cast<void (ArenaMain::*)(platform::SceneObject*)>(&ArenaMain::SendExitPVP));
}

// ---- The verdicts

void ArenaMain::Victory() {
    // When several clients reach this call, all but the host stay silent.
    if (MultiplayerClient::Get().IsRoomHost()) ArenaCalls::Send<"Arena_Victory">(*this);
}

void ArenaMain::DefeatForce() {
    if (MultiplayerClient::Get().IsRoomHost()) ArenaCalls::Send<"Arena_Defeat">(*this);
}

void ArenaMain::Arena_Victory(const platform::net::MessageInfo&) {
    // A second result would run a second sequence and report twice.
    if (Ended(GameState())) {
        platform::Log::Warning("Arena_Victory after the match ended; ignored");
        return;
    }
    // Set before the sequence starts, so that a repeated verdict already meets the check above.
    SetGameState(ArenaGameState::Result);
    switch (RelayManager::stageType()) {
        case StageType::Stage:
            // Hits are reported only in GameStart: whatever this client reported is on its way before this.
            ArenaCalls::Send<"Arena_ReportsClosed">(*this);
            RunTask(ShowReward());
            break;
        case StageType::PVP:
        case StageType::PVPCustom: RunTask(ShowPVPVictory()); break;
        // Other stage types get the Result state but no sequence from here.
        default: break;
    }
}

void ArenaMain::Arena_Defeat(const platform::net::MessageInfo&) {
    if (Ended(GameState())) {
        platform::Log::Warning("Arena_Defeat after the match ended; ignored");
        return;
    }
    SetGameState(ArenaGameState::Result);
    // The choice follows the referee's flag, where Arena_Victory asks the stage type; without a
    // referee the plain time-out sequence runs.
    const ArenaReferee* referee = ArenaReferee::Instance();
    if (referee && referee->isPVP)
        RunTask(ShowPVPTimeOut());
    else
        RunTask(ShowTimeOut());
}

void ArenaMain::Arena_PVPLose(int32_t loseTeamID, const platform::net::MessageInfo&) {
    const StageType kind = RelayManager::stageType();
    if (kind != StageType::PVP && kind != StageType::PVPCustom) {
        platform::Log::Error("What's happen?");
        return;
    }
    // Stricter than the Ended check of the other two handlers: a loss that arrives before
    // GameStart is dropped too, and a second one finds Result and stops here.
    if (GameState() != ArenaGameState::GameStart) return;
    SetGameState(ArenaGameState::Result);
    // A spectator's team never loses, so spectators see the victory.
    if (loseTeamID == myTeam)
        RunTask(ShowPVPDefeat());
    else
        RunTask(ShowPVPVictory());
}

void ArenaMain::Arena_ReportsClosed(const platform::net::MessageInfo& info) {
    if (!info.sender) return;
    const int actor = info.sender->ActorNumber();
    // An actor number is added only once, so a repeated call from the same client does not raise
    // the count.
    if (std::find(reportsClosed.begin(), reportsClosed.end(), actor) == reportsClosed.end())
        reportsClosed.push_back(actor);
}

// ---- The stage's exit report

// A battle lost with the service still ends with its report, which names the room the battle began in;
// a room-change time-out (no warm-up yet) names the room the client is in.
std::string ArenaMain::ReportedRoom() const {
    return battleRoomName.empty() ? RoomName() : battleRoomName;
}

// Gathers the earned stars, adds the battle log on the host and posts the report. The retry button
// of OnExitBattle runs all of this again, so stars and log are worked out afresh for each attempt.
void ArenaMain::SendExitBattle() {
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("ArenaRequestGameFinish"));
    std::vector<int> stars;
    if (stageInfo) {
        const std::vector<int>* params[] = {&stageInfo->conditionParam1, &stageInfo->conditionParam2,
                                            &stageInfo->conditionParam3};
        const int counts[] = {StarConditionCount1, StarConditionCount2, StarConditionCount3};
        // A condition, its parameter list and its counter share an index: k = 1 pairs
        // starCondition[1] with conditionParam2 and StarConditionCount2. The row may hold fewer
        // than three conditions, hence the size check before the read.
        for (size_t k = 0; k < 3; ++k) {
            if (k >= stageInfo->starCondition.size()) {
                platform::Log::Warning("Stage " + std::to_string(stageInfo->id) + " has no star condition " +
                                       std::to_string(k + 1) + "; it earns nothing");
                continue;
            }
            const StarType type = stageInfo->starCondition[k];
            if (params[k]->size() < ParametersRead(type)) {
                platform::Log::Warning("Stage " + std::to_string(stageInfo->id) + ": star condition " +
                                       std::to_string(k + 1) + " lacks its parameters; it earns nothing");
                continue;
            }
            // The list carries the condition's type as a number, not its place among the three,
            // and a missed star leaves no gap.
            if (IsGotStar(type, *params[k], counts[k])) stars.push_back(static_cast<int>(type));
        }
    } else {
        platform::Log::Warning("ExitBattle without a stage row: no stars");
    }
    std::string battleLog;
    // Only the host attaches a log; from other clients, or without a referee, the text goes out
    // empty.
    if (MultiplayerClient::Get().IsRoomHost())
        if (const ArenaReferee* referee = ArenaReferee::Instance()) {
            battleLog = referee->ReturnBattleLog();
            platform::Log::Warning(battleLog);
        }
    // The reply can come after the controller is gone, so the callback keeps a handle and not a
    // raw pointer.
    platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
    ServerAPI::ExitBattle(ReportedRoom(), stars, battleLog, [self](std::shared_ptr<ServerResponseObject> reply) {
        if (ArenaMain* arena = self.Get()) arena->OnExitBattle(reply);
    });
}

void ArenaMain::SendExitBattle(platform::SceneObject*) {
    SendExitBattle();
}

namespace {

// An exit report's reply as its record; a failed, empty or unreadable one shows its box, whose button
// sends the report again, and gives nothing.
template <typename Record>
std::optional<Record> ReadExitReply(const char* function, const std::shared_ptr<ServerResponseObject>& reply,
                                    MsgBoxPanel* box, const MsgBoxPanel::Callback& retry) {
    // This caption serves two cases: a reply with no body, and a body that does not parse and
    // falls through to the box below. A missing, failed or disconnected reply switches to the
    // other one.
    const char* caption = "responseResultEmpty";
    if (!reply || reply->IsFailed || reply->IsDisconnect) {
        caption = "responseFailedAndRetry";
    } else if (!reply->Result.empty()) {
        platform::Log::Warning(reply->Result);
        auto read = platform::FromJsonText<Record>(reply->Result);
        if (read) return std::move(*read);
        // A reply that is no record: offered again like an empty one.
        platform::Log::Error(std::string(function) + " reply refused: " + read.error());
    }
    if (box) box->Show("", Caption::Get(caption), nullptr, nullptr, retry);
    return std::nullopt;
}

}  // namespace

void ArenaMain::OnExitBattle(const std::shared_ptr<ServerResponseObject>& reply) {
    MsgBoxPanel* box = msgBoxPanel.Get();
    platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
    auto retry = [self](platform::SceneObject& pressed) {
        if (ArenaMain* arena = self.Get()) arena->SendExitBattle(&pressed);
    };
    // Used by both the error box and the reward window, so either way out ends in QuitGame.
    auto quit = [self](platform::SceneObject& pressed) {
        if (ArenaMain* arena = self.Get()) arena->QuitGame(&pressed);
    };
    auto read = ReadExitReply<APIData::ExitBattleResult>("ExitBattle", reply, box, retry);
    if (!read) return;
    // Stored ahead of the error check, so ClientData also holds a result that carries an error.
    ClientData::instance().exitBattleResult = *read;
    if (read->errorCode != 0) {
        // The server has answered, so sending again is not offered: the button quits, and the
        // reply's result text serves as the caption key.
        if (box) box->Show("", Caption::Get(read->result), nullptr, nullptr, quit);
        return;
    }
    if (box) box->Close();
    if (MsgBoxPanel* second = msgBox2Panel.Get()) second->Close();
    AppendUpdateList(read->updateList);
    StageRewardPanel* panel = stageRewardPanel.Get();
    // Without the window the player would have no button to leave by, so the controller quits by
    // itself.
    if (!panel) {
        platform::Log::Error("No stage reward window; leaving the battle");
        QuitGame();
        return;
    }
    // The window is given two ways on: quitting the battle, or opening the analytics.
    RunTask(panel->ShowReward(quit, [self](platform::SceneObject& button) {
        if (ArenaMain* arena = self.Get()) arena->OpenStageAnalyticsPanel(&button);
    }));
}

// ---- The ranked exit report

void ArenaMain::SendExitPVP() {
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("ArenaRequestGameFinish"));
    platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
    // pvpResult goes out as it stands, and OnExitPVP reads it again to choose the windows.
    ServerAPI::ExitPvP(ReportedRoom(), pvpResult, [self](std::shared_ptr<ServerResponseObject> reply) {
        if (ArenaMain* arena = self.Get()) arena->OnExitPVP(reply);
    });
}

void ArenaMain::SendExitPVP(platform::SceneObject*) {
    SendExitPVP();
}

void ArenaMain::OnExitPVP(const std::shared_ptr<ServerResponseObject>& reply) {
    MsgBoxPanel* box = msgBoxPanel.Get();
    platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
    auto retry = [self](platform::SceneObject& pressed) {
        if (ArenaMain* arena = self.Get()) arena->SendExitPVP(&pressed);
    };
    auto read = ReadExitReply<APIData::ExitPVPResult>("ExitPvP", reply, box, retry);
    if (!read) return;
    ClientData::instance().exitPVPResult = *read;
    // As in the stage report, a server error can only be quit, not sent again.
    if (read->errorCode != 0) {
        if (box)
            box->Show("", Caption::Get(read->result), nullptr, nullptr, [self](platform::SceneObject& pressed) {
                if (ArenaMain* arena = self.Get()) arena->QuitGame(&pressed);
            });
        return;
    }
    if (box) box->Close();
    if (MsgBoxPanel* second = msgBox2Panel.Get()) second->Close();
    AppendUpdateList(read->updateList);
    PVPResultPanel* result = pvpResultPanel.Get();
    // Only 0 and 1 have a result window; with another value, or with no window at hand, the client
    // goes straight back to the waiting room.
    if ((pvpResult != 0 && pvpResult != 1) || !result) {
        BackToWaitingRoom();
        return;
    }
    // The windows are chained: the result window's callback opens the analytics, and the callback
    // of the analytics returns to the waiting room. Each step asks the handle again, because the
    // controller may have gone while a window was open.
    result->Open([self](PVPResultPanel&) {
        ArenaMain* arena = self.Get();
        if (!arena) return;
        StageAnalyticsPanel* analytics = arena->stageAnalyticsPanel.Get();
        // A missing analytics window is passed over, so the chain still ends in the waiting room.
        if (!analytics) {
            arena->BackToWaitingRoom();
            return;
        }
        analytics->Open(true, [self](platform::SceneObject&) {
            if (ArenaMain* a = self.Get()) a->BackToWaitingRoom();
        });
    });
}
