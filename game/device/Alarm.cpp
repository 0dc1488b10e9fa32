/*
 * Schedules and cancels a single device alarm through a Java receiver class and keeps the last
 * accepted request in per-engine state. StartAlarm records the due time and then either schedules
 * or cancels. SetEnable later reads that record to work out how much delay is left. Both go
 * through CallReceiver or CancelAlarm, which do nothing when the class cannot be found.
 */
#include "game/device/Alarm.h"

#include "platform/android/JavaObjectProxy.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

// Alarms closer than this are not worth scheduling.
constexpr int kMinimumDelaySeconds = 10;

struct AlarmState {
    std::optional<Alarm::Notify> notify;
    bool enable = true;
    std::optional<platform::JavaClassProxy> alarmReceiver;
};

AlarmState& State() {
    return platform::Engine::Require().Single<AlarmState>();
}

// The receiver class, looked up on first use and kept; none while the device lacks the plugin.
platform::JavaClassProxy* Receiver() {
    AlarmState& state = State();
    // A failed lookup leaves the slot empty, so the next call searches again.
    if (!state.alarmReceiver)
        state.alarmReceiver = platform::JavaClassProxy::Find(platform::AndroidBridge::kAlarmReceiverClass);
    return state.alarmReceiver ? &*state.alarmReceiver : nullptr;
}

}  // namespace

void Alarm::CallReceiver(const std::string& name, const std::string& title, const std::string& label,
                         int seconds) {
    if (platform::JavaClassProxy* receiver = Receiver())
        receiver->CallStatic("startAlarm", name, title, label, seconds, "");
}

void Alarm::CancelAlarm() {
    if (platform::JavaClassProxy* receiver = Receiver())
        receiver->CallStatic("cancelAlarm", "", "", "", "");
}

void Alarm::StartAlarm(const std::string& name, const std::string& title, const std::string& label,
                       int seconds) {
    AlarmState& state = State();
    // While alarms are off the request is dropped before it is recorded, so switching them on
    // later cannot bring it back.
    if (!state.enable) return;
    platform::Log::Info("Start Alarm: " + name + " " + title + " " + label + " " + std::to_string(seconds));
    // The due moment is stored rather than the delay, so SetEnable can subtract the current time.
    // A request too short to schedule replaces the record too.
    state.notify = Notify{name, title, label, platform::DateTime::Now().AddSeconds(seconds)};
    if (seconds < kMinimumDelaySeconds)
        CancelAlarm();
    else
        CallReceiver(name, title, label, seconds);
}

bool Alarm::enable() {
    return State().enable;
}

void Alarm::SetEnable(bool value) {
    AlarmState& state = State();
    state.enable = value;
    if (!value) {
        CancelAlarm();
        return;
    }
    if (!state.notify) return;
    const double remaining = state.notify->date.SecondsSince(platform::DateTime::Now());
    // An overdue alarm gives a negative remainder and stays unscheduled. The cast below drops
    // fractions, so 570.9 s becomes 570.
    if (remaining > kMinimumDelaySeconds)
        CallReceiver(state.notify->name, state.notify->title, state.notify->label,
                     static_cast<int>(remaining));
}

const std::optional<Alarm::Notify>& Alarm::notify() {
    return State().notify;
}
