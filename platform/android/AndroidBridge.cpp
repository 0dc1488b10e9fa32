#include "platform/android/AndroidBridge.h"

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace platform {

namespace {

// The two method-call kinds get an empty string, which Describe takes as "no prefix": a static
// read prints "get X.f", a static call just "X.f()".
const char* KindName(BridgeCall::Kind kind) {
    switch (kind) {
        case BridgeCall::Kind::Construct:
            return "new";
        case BridgeCall::Kind::GetStatic:
            return "get";
        case BridgeCall::Kind::SetStatic:
            return "set";
        default:
            return "";
    }
}

// std::get_if matches the exact alternative and converts nothing, so a double 9.5 asked for as int
// gives null, just like an index past the end. The pointer refers into `args` and lives no longer
// than that vector.
template <typename T>
const T* Arg(const std::vector<BridgeValue>& args, size_t index) {
    return index < args.size() ? std::get_if<T>(&args[index]) : nullptr;
}

double RealNow() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetTime().RealtimeSinceStartup() : 0.0;
}

}  // namespace

// The suffixes keep equal numbers of different types apart: int 5 prints "5", long long "5L",
// float 1.5 "1.5f" and double 1.5 "1.5". %g keeps six significant digits, so the double 1234567
// prints as "1.23457e+06". Quotes inside strings are not escaped.
std::string DescribeBridgeValue(const BridgeValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(long long l) const { return std::to_string(l) + "L"; }
        std::string operator()(float f) const {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%gf", static_cast<double>(f));
            return buffer;
        }
        std::string operator()(double d) const {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%g", d);
            return buffer;
        }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const std::vector<std::string>& list) const {
            std::string out = "[";
            // The separator carries the next item's opening quote, so {"a", "b"} gives ["a", "b"]
            // and an empty list gives [].
            for (size_t i = 0; i < list.size(); ++i)
                out += (i ? ", \"" : "\"") + list[i] + "\"";
            return out + "]";
        }
        std::string operator()(const JavaObjectRef& o) const {
            return "<" + o.className + "#" + std::to_string(o.id) + ">";
        }
    };
    return std::visit(Visitor{}, value);
}

std::string BridgeCall::Describe() const {
    std::string text;
    if (const char* kind = KindName(this->kind); *kind) text = std::string(kind) + " ";
    text += className;
    // A construction leaves its id out, so its text is the same whether or not an object was made.
    if (objectId != 0 && kind != Kind::Construct) text += "#" + std::to_string(objectId);
    if (kind != Kind::Construct) text += "." + member;
    // A read has no arguments to show. A write goes on and prints its value like an argument, as
    // in "set X.f(5)".
    if (kind == Kind::GetStatic) return text;
    text += "(";
    for (size_t i = 0; i < args.size(); ++i)
        text += (i ? ", " : "") + DescribeBridgeValue(args[i]);
    return text + ")";
}

AndroidBridge::AndroidBridge() {
    InstallStandIns();
}

// An existing class is replaced whole, static fields included. Objects made earlier keep their ids
// and are answered by the new definition, because Call looks the class up by name each time.
void AndroidBridge::DefineClass(std::string className, JavaClassStandIn standIn) {
    classes_.insert_or_assign(std::move(className), std::move(standIn));
}

// An unknown name is ignored. Ids of the class's objects stay in objects_, but Call answers null
// for them while the class is undefined.
void AndroidBridge::RemoveClass(std::string_view className) {
    if (auto it = classes_.find(className); it != classes_.end()) classes_.erase(it);
}

bool AndroidBridge::HasClass(std::string_view className) const {
    return Find(className) != nullptr;
}

// The pointer leads into classes_ and holds until that class is removed.
const JavaClassStandIn* AndroidBridge::Find(std::string_view className) const {
    auto it = classes_.find(className);
    return it == classes_.end() ? nullptr : &it->second;
}

void AndroidBridge::Record(BridgeCall call) {
    calls_.push_back(std::move(call));
}

std::optional<JavaObjectRef> AndroidBridge::Construct(const std::string& className,
                                                      std::vector<BridgeValue> args) {
    const JavaClassStandIn* standIn = Find(className);
    // The id starts at 0 and is filled in only on success, so a refused construction is recorded
    // with objectId 0. The arguments reach the record alone; no handler sees them.
    BridgeCall call{BridgeCall::Kind::Construct, className, 0, "<init>", std::move(args)};
    if (!standIn || !standIn->constructible) {
        Record(std::move(call));
        Log::Warning("No Java class " + className + " to make an object of");
        return std::nullopt;
    }
    JavaObjectRef object{className, NewObjectId()};
    objects_[object.id] = className;
    call.objectId = object.id;
    Record(std::move(call));
    return object;
}

BridgeValue AndroidBridge::CallStatic(const std::string& className, const std::string& method,
                                      std::vector<BridgeValue> args) {
    // Recorded before the handler runs, so calls that a handler makes itself come later in the
    // record. `args` is copied because the handler still needs it.
    Record({BridgeCall::Kind::CallStatic, className, 0, method, args});
    const JavaClassStandIn* standIn = Find(className);
    if (!standIn) {
        Log::Warning("No Java class " + className + " for " + method);
        return {};
    }
    // A class without a handler answers null silently; only a missing class logs a warning.
    return standIn->staticMethod ? standIn->staticMethod(method, args) : BridgeValue{};
}

BridgeValue AndroidBridge::Call(const JavaObjectRef& object, const std::string& method,
                                std::vector<BridgeValue> args) {
    Record({BridgeCall::Kind::Call, object.className, object.id, method, args});
    auto known = objects_.find(object.id);
    const JavaClassStandIn* standIn = Find(object.className);
    // The id must have been registered, belong to the class the reference names, and that class
    // must still be defined. An activity's old reference fails here once SetActivityPresent(false)
    // has erased its id.
    if (known == objects_.end() || known->second != object.className || !standIn) {
        Log::Warning("No Java object " + DescribeBridgeValue(object) + " for " + method);
        return {};
    }
    return standIn->method ? standIn->method(object.id, method, args) : BridgeValue{};
}

BridgeValue AndroidBridge::GetStatic(const std::string& className, const std::string& field) {
    Record({BridgeCall::Kind::GetStatic, className, 0, field, {}});
    const JavaClassStandIn* standIn = Find(className);
    // A missing class and a missing field both read as null, without a warning.
    if (!standIn) return {};
    auto it = standIn->staticFields.find(field);
    return it == standIn->staticFields.end() ? BridgeValue{} : it->second;
}

void AndroidBridge::SetStatic(const std::string& className, const std::string& field, BridgeValue value) {
    // The record takes a copy before the value is moved into the field. A write to an undefined
    // class is recorded but stored nowhere.
    Record({BridgeCall::Kind::SetStatic, className, 0, field, {value}});
    if (auto it = classes_.find(className); it != classes_.end())
        it->second.staticFields[field] = std::move(value);
}

// Returns copies, which outlive ClearCalls and later recording.
std::vector<BridgeCall> AndroidBridge::CallsTo(std::string_view className, std::string_view member) const {
    std::vector<BridgeCall> out;
    for (auto& c : calls_)
        if (c.className == className && (member.empty() || c.member == member)) out.push_back(c);
    return out;
}

// Repeating the present state keeps the same activity. Going absent and back makes a new id, so
// references to the earlier activity no longer equal the current one.
void AndroidBridge::SetActivityPresent(bool present) {
    if (present && !activity_) {
        activity_ = JavaObjectRef{kActivityClass, NewObjectId()};
        objects_[activity_->id] = kActivityClass;
    } else if (!present && activity_) {
        objects_.erase(activity_->id);
        activity_.reset();
    }
    auto& fields = classes_[kPlayerClass].staticFields;
    fields["currentActivity"] = activity_ ? BridgeValue(*activity_) : BridgeValue{};
}

std::optional<JavaObjectRef> AndroidBridge::CurrentActivity() const {
    return activity_;
}

void AndroidBridge::InstallStandIns() {
    JavaClassStandIn fixed;
    fixed.constructible = false;
    // The player class must be defined before SetActivityPresent, since defining it afterwards
    // would replace the entry and lose "currentActivity".
    DefineClass(kPlayerClass, fixed);
    DefineClass(kActivityClass, fixed);
    SetActivityPresent(true);

    JavaClassStandIn clipboard;
    // The handler captures `this` and writes the bridge's fields, so the bridge must stay at its
    // address while the class is defined.
    clipboard.method = [this](int, const std::string& method,
                              const std::vector<BridgeValue>& args) -> BridgeValue {
        // An unknown method answers null, whereas a refused copy answers false.
        if (method != "copyTextToClipboard") return {};
        const auto* activity = Arg<JavaObjectRef>(args, 0);
        const auto* text = Arg<std::string>(args, 1);
        // The plugin needs a live activity to reach the clipboard service.
        if (!activity || !text || !activity_ || !(*activity == *activity_)) {
            Log::Warning("copyTextToClipboard needs the current activity and a text");
            return false;
        }
        clipboard_ = *text;
        return true;
    };
    DefineClass(kClipboardClass, std::move(clipboard));

    JavaClassStandIn alarms;
    alarms.constructible = false;
    alarms.staticMethod = [this](const std::string& method,
                                 const std::vector<BridgeValue>& args) -> BridgeValue {
        if (method == "startAlarm") {
            const auto *name = Arg<std::string>(args, 0), *title = Arg<std::string>(args, 1),
                       *label = Arg<std::string>(args, 2), *extra = Arg<std::string>(args, 4);
            const auto* seconds = Arg<int>(args, 3);
            // The last text must be present and a string, though it is not kept. A refused call
            // leaves an earlier alarm pending.
            if (args.size() != 5 || !name || !title || !label || !seconds || !extra) {
                Log::Warning("startAlarm takes a name, title, label, delay in seconds and a text");
                return {};
            }
            // There is one slot, so a new alarm replaces the pending one. Started at 2 s with a
            // delay of 600, it is due at 602.
            alarm_ = Alarm{*name, *title, *label, *seconds, RealNow() + *seconds};
        } else if (method == "cancelAlarm") {
            // Arguments are ignored, and the count rises even when no alarm was pending.
            alarm_.reset();
            ++alarmCancels_;
        }
        return {};
    };
    DefineClass(kAlarmReceiverClass, std::move(alarms));
}

AndroidBridge& Bridge() {
    return Engine::Require().Single<AndroidBridge>();
}

}  // namespace platform
