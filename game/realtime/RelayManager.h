#pragma once
// The one object through which the game uses the realtime multiplayer service. So far only the class-wide
// kind of room the player is in, which fighters, the arena and the lobby read.
//
//   if (RelayManager::stageType() == RelayManager::StageType::Lobby) return;
#include <cstdint>

class RelayManager {
public:
    // Travels as a 32-bit integer wherever it leaves the process.
    enum class StageType : int32_t { None = 0, Lobby = 1, Stage = 2, WaitingRoom = 100 };

    // Kept in the current engine; None until a room kind is chosen.
    static StageType& stageType();
};
