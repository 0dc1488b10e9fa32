/*
 * Decides whether a received battle call may reach its handler, from the rules declared with the
 * call. Receive first reads the arguments, then asks SenderAllowed, then NotNow; that order
 * matters, because SenderAllowed indexes the raw arguments without checking their count. Both
 * judge by the room, match state and player properties as they stand on arrival, not as they were
 * on sending. ConfigureView carries the master-only rule to the network view from the same table.
 */
#include "game/arena/ArenaCalls.h"

#include "game/arena/ArenaReferee.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/realtime/RelayManager.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace arena_calls {

namespace {

// Without a known sender or a current room the answer is no.
bool FromMaster(const platform::net::RemoteCall& received) {
    const platform::net::NetPlayer* sender = received.Sender();
    const platform::net::Room* room = platform::net::MultiplayerClient::Get().CurrentRoom();
    return sender && room && room->RoomHostId() == sender->ActorNumber();
}

bool IsNPCName(const std::string& name) {
    return name.starts_with("NPC");
}

// The road of one hit: exactly one client reports it, and a song's power is the master's to give.
bool FromHitReporter(const platform::net::RemoteCall& received, int actor) {
    const platform::Json& args = received.Args();
    std::string source, target;
    int32_t skillID = 0, singPower = 0;
    if (!platform::net::FromValue(args[0], source) || !platform::net::FromValue(args[1], target) ||
        !platform::net::FromValue(args[3], skillID))
        return false;
    if (args.size() > 4 && !platform::net::FromValue(args[4], singPower)) return false;
    const bool master = FromMaster(received);
    const auto* skill = SkillComponentData::GetInstance().GetSkillComponentInfo(skillID);
    // An id missing from the skill table counts as no song, and a four-argument call leaves
    // singPower at 0.
    if (singPower != 0 || (skill && skill->isSong)) return master;
    // For actor 2, hits on User2 and User2's hits on NPC names pass, but User2 hitting User3 is
    // refused, since User3 reports that one.
    const std::string own = "User" + std::to_string(actor);
    return target == own || (source == own && IsNPCName(target)) ||
           (master && IsNPCName(source) && IsNPCName(target));
}

uint8_t StateBit(ArenaGameState state) {
    switch (state) {
        case ArenaGameState::Waiting: return InWaiting;
        case ArenaGameState::MatchMaking: return InMatchMaking;
        case ArenaGameState::Ready: return InReady;
        case ArenaGameState::GameStart: return InGameStart;
        case ArenaGameState::EventBossCamera: return InBossCamera;
        case ArenaGameState::Result: return InResult;
        case ArenaGameState::ReturnLobby: return InReturnLobby;
    }
    return 0;
}

}  // namespace

bool SenderAllowed(const Call& call, const platform::net::RemoteCall& received) {
    const platform::net::NetPlayer* sender = received.Sender();
    if (!sender) return false;
    switch (call.sender) {
        case AnyMember:
            return true;
        case RoomHost:
            return FromMaster(received);
        case OwnFighter: {
            std::string name;
            return platform::net::FromValue(received.Args()[0], name) &&
                   name == "User" + std::to_string(sender->ActorNumber());
        }
        case OwnTeamUnlessMaster: {
            if (FromMaster(received)) return true;
            // A member without a "Team" property plays for team 0.
            int32_t team = 0;
            sender->TryGetProperty("Team", team);
            int32_t named = 0;
            return platform::net::FromValue(received.Args()[0], named) && named == team;
        }
        case HitReporter:
            return FromHitReporter(received, sender->ActorNumber());
    }
    return false;
}

const char* NotNow(const Call& call) {
    if (call.rooms == StagesOnly && RelayManager::stageType() != RelayManager::StageType::Stage)
        return "not in this kind of room";
    if (call.states == InAnyState) return nullptr;
    const ArenaReferee* referee = ArenaReferee::Instance();
    // InFight | InResult is 8 + 16 + 32 = 56; in Ready the bit is 4, 4 & 56 is 0, and the call is
    // refused. Without a referee it is refused too.
    if (!referee || !(StateBit(referee->GameState) & call.states)) return "not in this match state";
    return nullptr;
}

void ConfigureView(platform::net::SyncedView& view) {
    // Opened to members first, because the other sender rules depend on the arguments and are left
    // to SenderAllowed.
    view.SetCallSenders(platform::net::RpcSenders::AnyMember);
    for (const Call& call : kCalls)
        if (call.sender == RoomHost) view.AddMasterOnly(std::string(call.name));
}

}  // namespace arena_calls
