#pragma once
// Java classes and objects as the game reaches them across the bridge (the current engine's
// AndroidBridge). Arguments are ints, long longs, bools, floats, doubles, texts, text lists, objects or
// null; answers are read as the asked type, with a default when the answer is of another type or null.
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/android/AndroidBridge.h"

namespace platform {

class JavaObjectProxy;

namespace bridge_detail {
BridgeValue ToValue(std::nullptr_t);
BridgeValue ToValue(bool b);
BridgeValue ToValue(int i);
BridgeValue ToValue(long long l);
BridgeValue ToValue(float f);
BridgeValue ToValue(double d);
BridgeValue ToValue(const char* s);
BridgeValue ToValue(std::string s);
BridgeValue ToValue(std::vector<std::string> list);
BridgeValue ToValue(const JavaObjectProxy& o);
BridgeValue ToValue(const std::optional<JavaObjectProxy>& o);

template <typename... Args>
std::vector<BridgeValue> Pack(Args&&... args) {
    std::vector<BridgeValue> values;
    values.reserve(sizeof...(Args));
    (values.push_back(ToValue(std::forward<Args>(args))), ...);
    return values;
}

template <typename R>
R FromValue(const BridgeValue& value) {
    if (const R* v = std::get_if<R>(&value)) return *v;
    return R{};
}
}  // namespace bridge_detail

class JavaObjectProxy {
public:
    // A new object of the class; none when the class is missing or cannot be made.
    template <typename... Args>
    static std::optional<JavaObjectProxy> Make(const std::string& className, Args&&... args) {
        auto ref = Bridge().Construct(className, bridge_detail::Pack(std::forward<Args>(args)...));
        if (!ref) return std::nullopt;
        return JavaObjectProxy(*ref);
    }
    explicit JavaObjectProxy(JavaObjectRef ref) : ref_(std::move(ref)) {}

    const JavaObjectRef& Ref() const { return ref_; }
    const std::string& ClassName() const { return ref_.className; }

    template <typename R = void, typename... Args>
    R Call(const std::string& method, Args&&... args) const {
        BridgeValue answer = Bridge().Call(ref_, method, bridge_detail::Pack(std::forward<Args>(args)...));
        if constexpr (!std::is_void_v<R>) return bridge_detail::FromValue<R>(answer);
    }

private:
    JavaObjectRef ref_;
};

class JavaClassProxy {
public:
    // None when the device has no such class.
    static std::optional<JavaClassProxy> Find(const std::string& className);

    const std::string& ClassName() const { return className_; }

    template <typename R = void, typename... Args>
    R CallStatic(const std::string& method, Args&&... args) const {
        BridgeValue answer =
            Bridge().CallStatic(className_, method, bridge_detail::Pack(std::forward<Args>(args)...));
        if constexpr (!std::is_void_v<R>) return bridge_detail::FromValue<R>(answer);
    }
    template <typename R>
    R GetStatic(const std::string& field) const {
        return bridge_detail::FromValue<R>(Bridge().GetStatic(className_, field));
    }
    // An object-valued static field; none when it is null.
    std::optional<JavaObjectProxy> GetStaticObject(const std::string& field) const;

private:
    explicit JavaClassProxy(std::string className) : className_(std::move(className)) {}
    std::string className_;
};

// The engine player's "currentActivity"; none while the application has no activity.
std::optional<JavaObjectProxy> CurrentActivity();

}  // namespace platform
