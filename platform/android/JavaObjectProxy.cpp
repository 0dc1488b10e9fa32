/*
 * Turns C++ arguments into bridge values by overload, and looks up classes and object-valued
 * static fields through the bridge. A failed lookup gives an empty optional, which CurrentActivity
 * passes on when either of its two steps finds nothing.
 */
#include "platform/android/JavaObjectProxy.h"

namespace platform {

namespace bridge_detail {
BridgeValue ToValue(std::nullptr_t) {
    return {};
}
BridgeValue ToValue(bool b) {
    return b;
}
BridgeValue ToValue(int i) {
    return i;
}
BridgeValue ToValue(long long l) {
    return l;
}
BridgeValue ToValue(float f) {
    return f;
}
BridgeValue ToValue(double d) {
    return d;
}
// Without this overload a text literal would convert to bool, which C++ prefers to std::string.
// Null is tested first because building a std::string from it is undefined.
BridgeValue ToValue(const char* s) {
    return s ? BridgeValue(std::string(s)) : BridgeValue{};
}
BridgeValue ToValue(std::string s) {
    return s;
}
BridgeValue ToValue(std::vector<std::string> list) {
    return list;
}
BridgeValue ToValue(const JavaObjectProxy& o) {
    return o.Ref();
}
BridgeValue ToValue(const std::optional<JavaObjectProxy>& o) {
    return o ? BridgeValue(o->Ref()) : BridgeValue{};
}
}  // namespace bridge_detail

std::optional<JavaClassProxy> JavaClassProxy::Find(const std::string& className) {
    if (!Bridge().HasClass(className)) return std::nullopt;
    return JavaClassProxy(className);
}

std::optional<JavaObjectProxy> JavaClassProxy::GetStaticObject(const std::string& field) const {
    BridgeValue value = Bridge().GetStatic(className_, field);
    // Null for a value of another kind, so a text or number field also gives none.
    if (const auto* ref = std::get_if<JavaObjectRef>(&value)) return JavaObjectProxy(*ref);
    return std::nullopt;
}

std::optional<JavaObjectProxy> CurrentActivity() {
    auto player = JavaClassProxy::Find(AndroidBridge::kPlayerClass);
    return player ? player->GetStaticObject("currentActivity") : std::nullopt;
}

}  // namespace platform
