#pragma once
// Small questions the battle controller's parts ask of the room and the referee, answered one way.
//
//   if (arena_room::MemberInt(*member, "Team") == arena_room::MemberInt(me, "Team")) ...
//   arena_room::SetGameState(ArenaGameState::Ready);
#include <cstdint>

#include "game/arena/ArenaReferee.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace arena_room {

// A member's integer property; 0 when it is missing or of another kind (a missing "Team" is team 0).
inline int MemberInt(const platform::net::NetPlayer& player, const char* key) {
    int32_t value = 0;
    player.TryGetProperty(key, value);
    return value;
}

inline int MemberCount() {
    const platform::net::Room* room = platform::net::MultiplayerClient::Get().CurrentRoom();
    return room ? room->PlayerCount() : 0;
}

// The referee's match state; Waiting without a referee.
inline ArenaGameState GameState() {
    ArenaReferee* referee = ArenaReferee::Instance();
    return referee ? referee->GameState : ArenaGameState::Waiting;
}

inline void SetGameState(ArenaGameState state) {
    if (ArenaReferee* referee = ArenaReferee::Instance()) referee->GameState = state;
}

}  // namespace arena_room
