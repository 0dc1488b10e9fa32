#pragma once
// One local alarm: the device shows it after a delay, also when the game is not running. The last one
// scheduled is remembered (in memory only), so that switching alarms off and on schedules it again for
// the time it still has. A delay under 10 s cancels instead of scheduling.
//
//   Alarm::StartAlarm("stamina", "體力已回滿", "快回來戰鬥吧", 3600);
//   Alarm::SetEnable(false);   // cancels; SetEnable(true) schedules the rest of the hour again
#include <optional>
#include <string>

#include "platform/core/DateTime.h"

class Alarm {
public:
    Alarm() = delete;

    class Notify {
    public:
        std::string name;
        std::string title;
        std::string label;
        // Local date and time at which the alarm is due.
        platform::DateTime date;
    };

    static void StartAlarm(const std::string& name, const std::string& title, const std::string& label,
                           int seconds);
    static void CancelAlarm();
    static bool enable();
    static void SetEnable(bool value);
    // The remembered alarm; none before the first scheduling.
    static const std::optional<Notify>& notify();

private:
    static void CallReceiver(const std::string& name, const std::string& title, const std::string& label,
                             int seconds);
};
