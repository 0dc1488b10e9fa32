#pragma once
// The battle announcer. So far the entry point the fighters call and its gate: silent in a
// player-versus-player battle and without an announcer, LOW_HP at most once every 10 s; what passes is
// queued by kind. The lines of "Radio.json" and their showing come with the battle HUD.
//
//   Radio::SendEvent(Radio::EventType::ENEMY_STUN, fighter);
#include <vector>

#include "platform/engine/Component.h"

class ActionActor;

class Radio : public platform::Component {
public:
    enum class EventType : int {
        MISSION_START = 0,
        MISSION_OVER = 1,
        MISSION_SUCCESS = 2,
        ENEMY_STUN = 3,
        ENEMY_POWERUP = 4,
        LOW_HP = 5,
        ENEMY_APPEAR = 6,
        ENEMY_BREAK = 7,
        ENEMY_DOWN_EASY = 8,
        ENEMY_DOWN = 9,
        ENEMY_DOWN_DIFF = 10,
        PLAYER_DOWN = 11,
        MEMBER_DOWN = 12,
        TIME_5MINS = 13,
        TIME_10MINS = 14,
        TIME_ALMOST = 15,
        TIME_LAST3MINS = 16,
        TIME_LAST1MIN = 17,
        SING_START = 18,
        MISSION_FAILED = 19,
        MAX = 20,
    };

    // The kinds waiting to be shown, oldest first.
    std::vector<EventType> queue;

    // Registered when the announcer starts; null without one.
    static Radio* Instance();
    // `aa`, the fighter concerned, is not read.
    static void SendEvent(EventType e, ActionActor* aa);

protected:
    void Start() override;
};
