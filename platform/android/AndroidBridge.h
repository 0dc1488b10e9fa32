#pragma once
// The desktop stand-in for calls across the Android bridge: plugin classes by name with static methods,
// static fields and objects with methods. Every call is recorded with its arguments, so tests read what
// the game asked of the device; the stand-in classes answer like the plugins would. One bridge per engine.
//
//   auto receiver = JavaClassProxy::Find(AndroidBridge::kAlarmReceiverClass);
//   if (receiver) receiver->CallStatic("startAlarm", name, title, label, seconds, "");
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// An object on the Java side: its class and an id unique within the bridge.
struct JavaObjectRef {
    std::string className;
    int id = 0;
    bool operator==(const JavaObjectRef&) const = default;
};

// A value crossing the bridge; monostate is Java's null.
using BridgeValue = std::variant<std::monostate, bool, int, long long, float, double, std::string,
                                 std::vector<std::string>, JavaObjectRef>;

// null, true, 5, 5L, 1.5f, "text", ["a", "b"], <client.Activity#1>
std::string DescribeBridgeValue(const BridgeValue& value);

struct BridgeCall {
    enum class Kind { Construct, CallStatic, Call, GetStatic, SetStatic };
    Kind kind = Kind::CallStatic;
    std::string className;
    // The object called; 0 for static calls. For a construction, the new object's id.
    int objectId = 0;
    // The method or field; "<init>" for a construction.
    std::string member;
    std::vector<BridgeValue> args;

    // client.plugins.AlarmReceiver.startAlarm("a", "b", "c", 600, "")
    std::string Describe() const;
};

// How a stand-in class answers. Missing handlers answer null.
struct JavaClassStandIn {
    bool constructible = true;
    std::function<BridgeValue(const std::string& method, const std::vector<BridgeValue>& args)> staticMethod;
    std::function<BridgeValue(int objectId, const std::string& method, const std::vector<BridgeValue>& args)>
        method;
    std::map<std::string, BridgeValue> staticFields;
};

class AndroidBridge {
public:
    // The player class of the application, whose static field "currentActivity" is the running activity.
    static constexpr const char* kPlayerClass = "client.app.Player";
    static constexpr const char* kActivityClass = "client.app.MainActivity";
    // Stand-ins of the application's plugins (their Java names are the application's choice).
    static constexpr const char* kClipboardClass = "client.plugins.ClipboardHelper";
    static constexpr const char* kAlarmReceiverClass = "client.plugins.AlarmReceiver";

    struct Alarm {
        std::string name, title, label;
        int delaySeconds = 0;
        // The engine's real-time counter at which the device shows it.
        double dueAt = 0;
    };

    // With the player, clipboard and alarm stand-ins defined and an activity running.
    AndroidBridge();

    void DefineClass(std::string className, JavaClassStandIn standIn);
    void RemoveClass(std::string_view className);
    bool HasClass(std::string_view className) const;

    // Calls; each is recorded, also when the class or object is missing (then the answer is null).
    std::optional<JavaObjectRef> Construct(const std::string& className, std::vector<BridgeValue> args);
    BridgeValue CallStatic(const std::string& className, const std::string& method,
                           std::vector<BridgeValue> args);
    BridgeValue Call(const JavaObjectRef& object, const std::string& method, std::vector<BridgeValue> args);
    BridgeValue GetStatic(const std::string& className, const std::string& field);
    void SetStatic(const std::string& className, const std::string& field, BridgeValue value);

    // For stand-ins that are not bridge classes (web view, push plugin, permissions): their calls join
    // the same record.
    void Record(BridgeCall call);
    int NewObjectId() { return nextObjectId_++; }

    const std::vector<BridgeCall>& Calls() const { return calls_; }
    // Calls to a class, optionally of one member, in order.
    std::vector<BridgeCall> CallsTo(std::string_view className, std::string_view member = "") const;
    void ClearCalls() { calls_.clear(); }

    // The running activity ("currentActivity" of the player class); absent while the app has none.
    void SetActivityPresent(bool present);
    std::optional<JavaObjectRef> CurrentActivity() const;

    // What the plugin stand-ins did on the device.
    const std::string& ClipboardText() const { return clipboard_; }
    const std::optional<Alarm>& PendingAlarm() const { return alarm_; }
    int AlarmCancels() const { return alarmCancels_; }

private:
    void InstallStandIns();
    const JavaClassStandIn* Find(std::string_view className) const;

    std::map<std::string, JavaClassStandIn, std::less<>> classes_;
    std::map<int, std::string> objects_;  // id to class
    std::vector<BridgeCall> calls_;
    int nextObjectId_ = 1;
    std::optional<JavaObjectRef> activity_;
    std::string clipboard_;
    std::optional<Alarm> alarm_;
    int alarmCancels_ = 0;
};

// The current engine's bridge.
AndroidBridge& Bridge();

}  // namespace platform
