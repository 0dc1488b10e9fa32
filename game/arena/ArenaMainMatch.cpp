// The battle controller's start request: a member toggles its readiness, the master client checks the
// room and starts the match by the room's kind; and the ranked sign-up with its room change.
#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/ArenaRoomQueries.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/realtime/RelayManager.h"
#include "game/server/ServerAPI.h"
#include "game/services/Caption.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/Log.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

using namespace arena_room;

using platform::net::MultiplayerClient;
using StageType = RelayManager::StageType;

// The server's answer to a poll whose sign-up is over (cancelled or withdrawn).
constexpr int kSignUpOver = -638;

// pvpType of a ranked area; 0 for any other.
int RankedPvpType(const std::string& area) {
    // An area outside the three ranked ones gives 0, which makes SignUpMatch return before it
    // contacts the server.
    return area == "1v1Rank" ? 1 : area == "2v2Rank" ? 2 : area == "3v3Rank" ? 3 : 0;
}

// Members a ranked match room holds when both teams come.
int ChangingRoomPeople(const std::string& area) {
    // The last branch takes "3v3Rank" and every other area alike. The result is for two full
    // teams; Arena_SignUpMatchResult halves it when the second team's list is empty.
    return area == "1v1Rank" ? 2 : area == "2v2Rank" ? 4 : 6;
}

// Shows the line on this client only, and drops it when no room window exists.
void RoomChat(const std::string& line) {
    if (UIGameRoom* room = UIGameRoom::GetInstance()) room->AddChat(line);
}

// The first failing room check's chat line, or "" when the room may start.
std::string RoomCheck(const platform::net::Room& room) {
    // The checks run in a fixed order: both teams present, then singers, then readiness. The first
    // one that fails decides the line the host sees.
    const auto& members = room.Players();
    // Only a custom room demands a member on each of teams 0 and 1; other stage types go straight
    // on to the next checks.
    if (RelayManager::stageType() == StageType::PVPCustom) {
        bool team0 = false, team1 = false;
        for (const auto& member : members) {
            team0 = team0 || MemberInt(*member, "Team") == 0;
            team1 = team1 || MemberInt(*member, "Team") == 1;
        }
        if (!team0 || !team1) return Caption::Get("ArenaTeamHasNoOne");
    }
    // This area skips both the singer and the readiness checks, but a custom room has already had
    // to pass the team check above.
    if (RelayManager::stageArea() == "5566") return "";
    int singers[2] = {0, 0};
    for (const auto& member : members) {
        const int team = MemberInt(*member, "Team");
        // The team test comes first because the team is also the index into the two counters. Only
        // a member of Class 4 raises its team's counter: with two of them on team 0 it goes to 1,
        // then 2, and the second one triggers the refusal.
        if ((team == 0 || team == 1) && MemberInt(*member, "Class") == 4 && ++singers[team] > 1)
            return Caption::Get("ArenaOnlyOneSinger");
    }
    // As the loop has already refused a second singer per team, passing here means exactly one on
    // each side.
    if (RelayManager::stageArea() == "VIPSinger" && (singers[0] == 0 || singers[1] == 0))
        return Caption::Get("ArenaNeedOneSinger");
    // The local member is left out of the readiness check: RequestGameStart calls this only on the
    // host, whose own press starts the match and doesn't toggle "Ready".
    const int me = MultiplayerClient::Get().LocalPlayer().ActorNumber();
    for (const auto& member : members) {
        if (member->ActorNumber() == me) continue;
        // Starts as false, so a member that has never set the property counts as not ready.
        bool ready = false;
        member->TryGetProperty("Ready", ready);
        if (!ready) return member->NickName() + Caption::Get("ArenaNotAllReady");
    }
    return "";
}

}  // namespace

// One entry point for two roles: a plain member flips its own "Ready" property, while the host
// validates the room and starts the match. Without a current room neither happens.
void ArenaMain::RequestGameStart() {
    if (SystemSFX* sfx = SystemSFX::GetInstance()) sfx->Play("SFX/se_click");
    MultiplayerClient& client = MultiplayerClient::Get();
    const platform::net::Room* room = client.CurrentRoom();
    if (!room) return;
    if (!client.IsRoomHost()) {
        // With no property yet the value stays false, so the first press makes the member ready
        // and the next one takes it back.
        bool ready = false;
        client.LocalPlayer().TryGetProperty("Ready", ready);
        client.SetLocalPlayerProperties(platform::Json{{"Ready", !ready}});
        ArenaReferee* referee = ArenaReferee::Instance();
        // The event carries no data, so the new readiness is found in the player property set just
        // before. Without a referee the event goes to All.
        client.SendRoomEvent(kEventReady, platform::Json(),
                          referee ? referee->ToAllPlayerOption : platform::net::EventTarget::All, true);
        return;
    }
    // The host can start only from Waiting. During MatchMaking, for example, another press does
    // nothing.
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee || referee->GameState != ArenaGameState::Waiting) return;
    // A refusal returns before the room is hidden or closed, so members can still join and the
    // host can try again.
    if (std::string refusal = RoomCheck(*room); !refusal.empty()) {
        RoomChat(refusal);
        return;
    }
    platform::Log::Info("Referee : Game Warm Up!!!");
    // The room is hidden and closed before the start goes out, so that nobody joins after the
    // checks above have passed.
    client.SetRoomVisible(false);
    client.SetRoomOpen(false);
    switch (RelayManager::stageType()) {
        case StageType::Stage:
            SendEnterBattle();
            break;
        case StageType::WaitingRoom:
            SignUpMatch();
            break;
        default:
            ArenaCalls::Send<"Arena_GameWarmUp">(*this);
            break;
    }
}

// ---- The ranked sign-up

void ArenaMain::SignUpMatch() {
    const int pvpType = RankedPvpType(RelayManager::stageArea());
    if (pvpType == 0) return;
    const platform::net::Room* room = MultiplayerClient::Get().CurrentRoom();
    if (!room) return;
    // Collects the UID of every member in the room, the local one included, as one team for the
    // sign-up.
    std::vector<std::string> teammates;
    for (const auto& member : room->Players()) {
        std::string uid;
        member->TryGetProperty("UID", uid);
        teammates.push_back(uid);
    }
    // The reply may come after this object is gone, so the callback holds a handle and looks the
    // object up again instead of keeping a raw pointer.
    platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
    ServerAPI::SignUpPvP(pvpType, teammates, [self] {
        if (ArenaMain* arena = self.Get()) arena->OnSignUpMatch();
    });
}

// Runs when the sign-up call reports back. It gets no reply argument and reads the team's UID from
// ClientData, falling back to an empty string if nothing is stored there.
void ArenaMain::OnSignUpMatch() {
    const auto& signUp = ClientData::instance().signUpPVPRes;
    ArenaCalls::Send<"Arena_SignUpMatchStart">(*this, signUp ? signUp->pvpTeamUID : std::string());
    isReadyQueryMatchResult = true;
    // An earlier poll is stopped first, so that two loops never share the ready flag and the task
    // field.
    StopTask(queryMatchResult_);
    queryMatchResult_ = RunTask(QueryMatchResult());
}

// Sends one request at a time: ask, wait until the answer is handled, pause a second, ask again
// with the counter one higher (1, 2, 3 and so on). The loop has no exit of its own; it ends when
// OnQueryMatchResult or Arena_SignUpMatchCancel stops the task.
platform::Task ArenaMain::QueryMatchResult() {
    int counter = 1;
    while (true) {
        // Cleared before the request goes out. Clearing it afterwards could wipe out the signal of
        // a reply that had already arrived, and the wait below would not end.
        isReadyQueryMatchResult = false;
        const auto& signUp = ClientData::instance().signUpPVPRes;
        platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
        ServerAPI::GetSignUpResultPvP(signUp ? signUp->pvpTeamUID : std::string(), counter,
                                      [self](std::shared_ptr<ServerResponseObject> reply) {
                                          if (ArenaMain* arena = self.Get()) arena->OnQueryMatchResult(reply);
                                      });
        counter += 1;
        co_await platform::WaitUntil{[this] { return isReadyQueryMatchResult; }};
        co_await platform::DelaySeconds{1};
    }
}

void ArenaMain::OnQueryMatchResult(const std::shared_ptr<ServerResponseObject>& reply) {
    // A missing, failed, disconnected or empty reply skips the whole block and reaches the flag at
    // the end, so the poll simply asks again.
    if (reply && !reply->IsFailed && !reply->IsDisconnect && !reply->Result.empty()) {
        platform::Log::Warning(reply->Result);
        auto read = platform::FromJsonText<APIData::GetSignUpResultPvPResponse>(reply->Result);
        if (!read) {
            platform::Log::Error("GetSignUpResultPvP reply refused: " + read.error());
        } else if (read->errorCode == kSignUpOver) {
            // The handler of this call stops the poll and returns the state to Waiting.
            ArenaCalls::Send<"Arena_SignUpMatchCancel">(*this);
        } else if (read->errorCode == 0 && read->roomID.empty()) {
            platform::Log::Warning("GetSignUpResultPvP: a pairing without a match room; asked again");
        } else if (read->errorCode == 0) {
            // The pairing is complete, so polling ends here; the flag set at the end of this
            // method no longer wakes a loop.
            StopTask(queryMatchResult_);
            ClientData::instance().getSignUpResultPvPRes = *read;
            // A team list absent from the reply is sent as an empty one. For team 1, the receiver
            // takes that to mean that only half the people are coming.
            ArenaCalls::Send<"Arena_SignUpMatchResult">(*this, read->roomID,
                                                        read->team0UID.value_or(std::vector<std::string>{}),
                                                        read->team1UID.value_or(std::vector<std::string>{}));
        }
    }
    // Set on every path, errors included, because QueryMatchResult waits for it before it asks
    // again.
    isReadyQueryMatchResult = true;
}

// Only asks the server to withdraw the sign-up. The state leaves MatchMaking later, when
// Arena_SignUpMatchCancel arrives.
void ArenaMain::CancelMatch() {
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("ArenaCancelingMatch"));
    const auto& signUp = ClientData::instance().signUpPVPRes;
    platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
    ServerAPI::CancelSignUpPvP(signUp ? signUp->pvpTeamUID : std::string(),
                               [self](std::shared_ptr<ServerResponseObject> reply) {
                                   if (ArenaMain* arena = self.Get()) arena->OnCancelMatch(reply);
                               });
}

// Overload for the message box's button; the object passed in is not used.
void ArenaMain::CancelMatch(platform::SceneObject*) {
    CancelMatch();
}

void ArenaMain::OnCancelMatch(const std::shared_ptr<ServerResponseObject>& reply) {
    if (!reply || reply->IsFailed || reply->IsDisconnect || reply->Result.empty()) return;
    platform::Log::Warning(reply->Result);
    auto read = platform::FromJsonText<APIData::Response>(reply->Result);
    if (!read) {
        platform::Log::Error("CancelSignUpPvP reply refused: " + read.error());
        return;
    }
    // Zero and positive codes count as a successful withdrawal; a negative one sends nothing.
    if (read->errorCode >= 0) ArenaCalls::Send<"Arena_SignUpMatchCancel">(*this);
}

void ArenaMain::Arena_SignUpMatchStart(std::string pvpTeamUID, const platform::net::MessageInfo&) {
    platform::Log::Info("Sign Up Match Start !");
    ClientData& data = ClientData::instance();
    // A client that did not sign up itself may have no record yet. One is created so that
    // CancelMatch can name the team from this client too.
    if (!data.signUpPVPRes) data.signUpPVPRes.emplace();
    data.signUpPVPRes->pvpTeamUID = pvpTeamUID;
    platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
    if (MsgBoxPanel* box = msgBoxPanel.Get())
        box->Show("", Caption::Get("ArenaWaitingForMatch"), nullptr, nullptr,
                  [self](platform::SceneObject& b) {
                      // Passing the pointer picks the overload that takes a scene object.
                      if (ArenaMain* arena = self.Get()) arena->CancelMatch(&b);
                  });
    // Leaving Waiting also blocks RequestGameStart on the host while the search runs.
    SetGameState(ArenaGameState::MatchMaking);
}

void ArenaMain::Arena_SignUpMatchCancel(const platform::net::MessageInfo& info) {
    platform::Log::Info("Sign Up Match Cancel !");
    StopTask(queryMatchResult_);
    // The sender may be absent, in which case the caption gets an empty name.
    const std::string text =
        Caption::Get("ArenaSomeoneCancelMatch", {info.sender ? info.sender->NickName() : std::string()});
    RoomChat(text);
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", text, nullptr, nullptr, nullptr);
    SetGameState(ArenaGameState::Waiting);
}

void ArenaMain::Arena_SignUpMatchResult(std::string roomUID, std::vector<std::string> team0UID,
                                        std::vector<std::string> team1UID,
                                        const platform::net::MessageInfo&) {
    ClientData& data = ClientData::instance();
    if (!data.getSignUpResultPvPRes) data.getSignUpResultPvPRes.emplace();
    data.getSignUpResultPvPRes->roomID = roomUID;
    data.getSignUpResultPvPRes->team0UID = team0UID;
    data.getSignUpResultPvPRes->team1UID = team1UID;
    MultiplayerClient& client = MultiplayerClient::Get();
    // Only members listed in team 1 change their "Team" property; the others keep the value they
    // had.
    if (std::find(team1UID.begin(), team1UID.end(), data.UID) != team1UID.end())
        client.SetLocalPlayerProperties(platform::Json{{"Team", 1}});
    changingRoomPeople = ChangingRoomPeople(RelayManager::stageArea());
    // With "3v3Rank" the count is 6, and it becomes 3 when no team 1 was sent.
    if (team1UID.empty()) changingRoomPeople /= 2;
    SetGameState(ArenaGameState::Waiting);
    const platform::net::Room* room = client.CurrentRoom();
    // The name is taken before ChangeRoom leaves this room, because BackToWaitingRoom needs it to
    // return. With no room it is empty, and BackToWaitingRoom then quits the game.
    changingRoomName = room ? room->Name() : "";
    // 1 marks the way to the match room and 3, set in BackToWaitingRoom, the way back. The
    // time-out acts only on 2.
    changingRoomState = 1;
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("ArenaChangeRoom"));
    RelayManager::ChangeRoom(roomUID, StageType::PVP);
}

// ---- The room change's time-out and the way back

void ArenaMain::RestartChangingTimeOut() {
    // Stopping the old task first restarts the full wait and keeps a single timer running.
    StopTask(waitiForChangingTimeOut_);
    waitiForChangingTimeOut_ = RunTask(WaitiForChangingTimeOut());
}

void ArenaMain::StopChangingTimeOut() {
    StopTask(waitiForChangingTimeOut_);
}

platform::Task ArenaMain::WaitiForChangingTimeOut() {
    // A configured value of zero or less skips the delay, but the state and host conditions below
    // still apply.
    const int seconds = ConfigIntData::GetInstance().GetConfig("arenaChangingRoomTimeOut");
    if (seconds > 0) co_await platform::DelayRealSeconds{static_cast<double>(seconds)};
    while (true) {
        // Checked every frame on each client that runs the task, so a client that becomes host
        // after the delay can still send the call. It is sent once, then the task ends.
        if (changingRoomState == 2 && MultiplayerClient::Get().IsRoomHost()) {
            ArenaCalls::Send<"Arena_WaitiForChangingTimeOut">(*this);
            co_return;
        }
        co_await platform::NextFrame{};
    }
}

void ArenaMain::Arena_WaitiForChangingTimeOut(const platform::net::MessageInfo&) {
    // Leaves by the same exit as a finished match, but with -2, a code that PVPResult's callers do
    // not use (they pass 0 and -1).
    pvpResult = -2;
    SendExitPVP();
}

void ArenaMain::BackToWaitingRoom() {
    // No remembered room means there is nowhere to return to.
    if (changingRoomName.empty()) {
        QuitGame();
        return;
    }
    changingRoomState = 3;
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("ArenaBackToWaitingRoom"));
    RelayManager::ChangeRoom(changingRoomName, StageType::WaitingRoom);
}
