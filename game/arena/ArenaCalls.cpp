#include "game/arena/ArenaCalls.h"

#include "platform/multiplayer/MultiplayerClient.h"

namespace arena_calls {

namespace {

bool FromMaster(const platform::net::RemoteCall& received) {
    const platform::net::NetPlayer* sender = received.Sender();
    const platform::net::Room* room = platform::net::MultiplayerClient::Get().CurrentRoom();
    return sender && room && room->MasterClientId() == sender->ActorNumber();
}

}  // namespace

bool SenderAllowed(const Call& call, const platform::net::RemoteCall& received) {
    const platform::net::NetPlayer* sender = received.Sender();
    if (!sender) return false;
    switch (call.sender) {
        case AnyMember:
            return true;
        case MasterClient:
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
    }
    return false;
}

void Dropped(const platform::net::RemoteCall& received, const char* why) {
    const platform::net::NetPlayer* sender = received.Sender();
    platform::Log::Warning("Remote call \"" + received.Method() + "\" from actor " +
                           std::to_string(sender ? sender->ActorNumber() : 0) + " dropped: " + why);
}

void ConfigureView(platform::net::NetworkView& view) {
    view.SetCallSenders(platform::net::RpcSenders::AnyMember);
    for (const Call& call : kCalls)
        if (call.sender == MasterClient) view.AddMasterOnly(std::string(call.name));
}

}  // namespace arena_calls
