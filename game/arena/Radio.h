#pragma once
// The battle announcer: a small box in which a named speaker says one short line from "Radio.json", with
// a radio crackle and a recorded voice, when something notable happens. Silent in player-versus-player
// battles and while no announcer exists. Lines wait in a queue and show one at a time, at least 2 s apart
// and never over a voice still playing. The timing fields are class-wide (kept in the engine) and carry
// over from one battle to the next. "ConditionStatge" keeps its historic spelling: it is a file key.
//
//   Radio::SendEvent(Radio::EventType::ENEMY_STUN, fighter);
#include <deque>
#include <string>
#include <vector>

#include "platform/core/JsonRecord.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/AtlasImage.h"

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

    // One line of "Radio.json". The conditions and `mark` are read and not used; `timestamp` is set when
    // the line is queued and never read.
    class RadioEvent {
    public:
        int Event = 0;
        std::string Msg;
        std::string CV;
        std::string Name;
        std::string ConditionNPC;
        std::string ConditionStatge;
        bool mark = false;
        float timestamp = 0;

        static constexpr auto JsonMembers() {
            return std::make_tuple(
                platform::JsonField("Event", &RadioEvent::Event), platform::JsonField("Msg", &RadioEvent::Msg),
                platform::JsonField("CV", &RadioEvent::CV), platform::JsonField("Name", &RadioEvent::Name),
                platform::JsonField("ConditionNPC", &RadioEvent::ConditionNPC),
                platform::JsonField("ConditionStatge", &RadioEvent::ConditionStatge),
                platform::JsonField("mark", &RadioEvent::mark),
                platform::JsonField("timestamp", &RadioEvent::timestamp));
        }
    };

    // The class-wide timing, shared by every announcer of one engine.
    struct Timing {
        EventType lastEvent = EventType::MAX;
        float CD = 2;            // seconds between two lines
        float currentCD = 0;     // seconds since the last line was shown
        double lowHPTimeTag = 0;  // engine time of the last LOW_HP let through
        float cv_delay = 0;      // seconds of voice still playing; negative when none plays
    };
    static Timing& Shared();

    static constexpr const char* kTableName = "Radio.json";
    // A line stays at least this long.
    static constexpr float kShowSeconds = 3;
    static constexpr double kLowHPSpacing = 10;
    static constexpr float kFadeSeconds = 0.3f;

    platform::Handle<platform::AtlasImage> RadioObject;
    platform::Handle<platform::TextLabel> NameLabel, MsgLabel;
    std::vector<RadioEvent> events;
    std::vector<RadioEvent> RE;
    std::deque<RadioEvent> queue;

    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&Radio::RadioObject, &Radio::NameLabel, &Radio::MsgLabel);
    }

    // Registered when the announcer starts; null without one.
    static Radio* Instance();
    // `aa`, the fighter concerned, is not read.
    static void SendEvent(EventType e, ActionActor* aa);

    // The kinds waiting to be shown, oldest first.
    std::vector<EventType> QueuedKinds() const;

protected:
    void Start() override;
    void Update() override;

private:
    void ShowBox(bool shown);
};
