// The battle and matchmaking operations: a stage battle's start, end and paid revive, and for ranked
// matches the sign-up, its cancellation, the question for the match found and the match's end. Only the
// sign-up reads its reply: the battle needs the team id it names.
#include <utility>

#include "game/arena/ArenaMain.h"
#include "game/data/player/ClientData.h"
#include "game/server/ReplyLog.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/BattleRecords.h"
#include "game/services/Caption.h"
#include "game/services/ui/MsgBoxPanel.h"

namespace {

// A notice the player closes, over the battle.
void ShowBattleError(const std::string& text) {
    // Without a loaded battle or its message box the text is dropped silently, so callers must not
    // count on the player having seen it.
    ArenaMain* arena = ArenaMain::Instance();
    if (MsgBoxPanel* box = arena ? arena->msgBoxPanel.Get() : nullptr)
        box->Show(Caption::Get("Error"), text, nullptr, nullptr, [](platform::SceneObject&) {});
}

}  // namespace

// The callback is tested before it is moved into the task, since a moved-from std::function may no
// longer tell whether it was set. The later entries that require a callback keep the same order.
void ServerAPI::EnterBattle(std::string roomID, std::vector<std::string> teammateUID, int areaID, int stageID,
                            callback_sro cb) {
    RequireCallback("EnterBattle", static_cast<bool>(cb));
    Start(_EnterBattle(std::move(roomID), std::move(teammateUID), areaID, stageID, std::move(cb)));
}

// The task owns copies of its arguments, so the caller's strings and lists may go away while the
// request is in flight.
platform::Task ServerAPI::_EnterBattle(std::string roomID, std::vector<std::string> teammateUID, int areaID,
                                       int stageID, callback_sro cb) {
    auto param = NewParam();
    (*param)["roomID"] = roomID;
    (*param)["teammateUID"] = teammateUID;
    (*param)["areaID"] = areaID;
    (*param)["stageID"] = stageID;
    // The callback receives failures as well as replies, unjudged; it has to call Judge or test
    // the flags itself.
    co_await Send("EnterBattle", std::move(param), std::move(cb));
}

void ServerAPI::ExitBattle(std::string roomID, std::vector<int> starCondition, std::string battleLog,
                           callback_sro cb) {
    RequireCallback("ExitBattle", static_cast<bool>(cb));
    Start(_ExitBattle(std::move(roomID), std::move(starCondition), std::move(battleLog), std::move(cb)));
}

// The star conditions go out as a list in the order given, and an empty list is still sent.
platform::Task ServerAPI::_ExitBattle(std::string roomID, std::vector<int> starCondition,
                                      std::string battleLog, callback_sro cb) {
    auto param = NewParam();
    (*param)["roomID"] = roomID;
    (*param)["starCondition"] = starCondition;
    (*param)["battleLog"] = battleLog;
    co_await Send("ExitBattle", std::move(param), std::move(cb));
}

void ServerAPI::ReviveInBattle(std::string roomID, callback_sro cb) {
    RequireCallback("ReviveInBattle", static_cast<bool>(cb));
    Start(_ReviveInBattle(std::move(roomID), std::move(cb)));
}

// Sends the room alone; any effect of the revive is left to the callback, which must first judge
// the outcome.
platform::Task ServerAPI::_ReviveInBattle(std::string roomID, callback_sro cb) {
    auto param = NewParam();
    (*param)["roomID"] = roomID;
    co_await Send("ReviveInBattle", std::move(param), std::move(cb));
}

// No warning for a missing callback here: the answer is stored in ClientData either way, so a
// caller may read it from there.
void ServerAPI::SignUpPvP(int pvpType, std::vector<std::string> teammateUID, callback cb) {
    Start(_SignUpPvP(pvpType, std::move(teammateUID), std::move(cb)));
}

// Awaits Request instead of Send because the reply must be judged and stored before the callback
// runs. The callback takes no argument and hears only of success.
platform::Task ServerAPI::_SignUpPvP(int pvpType, std::vector<std::string> teammateUID, callback cb) {
    auto param = NewParam();
    (*param)["pvpType"] = pvpType;
    (*param)["teammateUID"] = teammateUID;
    std::shared_ptr<ServerResponseObject> output = co_await Request("SignUpPvP", std::move(param));

    // Catches the failed, disconnected and empty outcomes before the reply is logged, so Judge
    // below can give only Refused or Success.
    if (output->IsFailed || output->IsDisconnect || output->Result.empty()) {
        ShowBattleError(Caption::Get("error_sign_up_pvp"));
        co_return;
    }
    // Logged before judging, so refused and unreadable replies are recorded too, with their
    // secrets masked.
    ReplyLog::Warning(output->Result);
    Judged<APIData::SignUpPvPResponse> judged = Judge<APIData::SignUpPvPResponse>(*output);
    if (judged.verdict != Verdict::Success) {
        // A reply that is no record has no server text to show.
        ShowBattleError(judged.record ? judged.record->result : Caption::Get("error_sign_up_pvp"));
        co_return;
    }
    // Stored before the callback, which can then read the new answer. Every failure path above
    // returns earlier and leaves the previous answer in place.
    ClientData::instance().signUpPVPRes = std::move(judged.record);
    if (cb) cb();
}

void ServerAPI::CancelSignUpPvP(std::string pvpTeamUID, callback_sro cb) {
    Start(_CancelSignUpPvP(std::move(pvpTeamUID), std::move(cb)));
}

// A missing callback is allowed: Send still waits for the request to end, then discards the
// outcome.
platform::Task ServerAPI::_CancelSignUpPvP(std::string pvpTeamUID, callback_sro cb) {
    auto param = NewParam();
    (*param)["pvpTeamUID"] = pvpTeamUID;
    co_await Send("CancelSignUpPvP", std::move(param), std::move(cb));
}

void ServerAPI::GetSignUpResultPvP(std::string pvpTeamUID, int counter, callback_sro cb) {
    Start(_GetSignUpResultPvP(std::move(pvpTeamUID), counter, std::move(cb)));
}

// Asks once per call and does not repeat by itself; the caller raises the counter and calls again,
// for example with 1, then 2.
platform::Task ServerAPI::_GetSignUpResultPvP(std::string pvpTeamUID, int counter, callback_sro cb) {
    auto param = NewParam();
    (*param)["pvpTeamUID"] = pvpTeamUID;
    (*param)["counter"] = counter;
    co_await Send("GetSignUpResultPvP", std::move(param), std::move(cb));
}

void ServerAPI::ExitPvP(std::string roomID, int result, callback_sro cb) {
    Start(_ExitPvP(std::move(roomID), result, std::move(cb)));
}

// Unlike the other tasks here, this one also sends the cached account id, read when the map is
// built. The result goes out unchecked, so a defeat is sent as -1 just as the caller gave it.
platform::Task ServerAPI::_ExitPvP(std::string roomID, int result, callback_sro cb) {
    auto param = NewParamWithUID();
    (*param)["roomID"] = roomID;
    (*param)["result"] = result;
    co_await Send("ExitPvP", std::move(param), std::move(cb));
}
