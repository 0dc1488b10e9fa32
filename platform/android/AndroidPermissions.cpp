/*
 * Answers permission queries from a set of granted names, and either settles a request at once or
 * queues it until Answer is called. Queries and requests are recorded on the bridge before any
 * state is read, so the call log holds them whatever the outcome.
 */
#include "platform/android/AndroidPermissions.h"

#include "platform/android/AndroidBridge.h"

namespace platform {

void AndroidPermissions::Record(const std::string& method, const std::string& permission) {
    Bridge().Record({BridgeCall::Kind::CallStatic, kClassName, 0, method, {permission}});
}

bool AndroidPermissions::HasUserAuthorizedPermission(std::string_view permission) {
    Record("hasUserAuthorizedPermission", std::string(permission));
    return granted_.find(permission) != granted_.end();
}

void AndroidPermissions::RequestUserPermission(const std::string& permission, AnswerCallback onAnswer) {
    Record("requestUserPermission", permission);
    const bool already = granted_.count(permission) > 0;
    if (already || policy_ != Policy::Ask) {
        // Under Ask this is reached only when already granted. A held permission is answered true
        // even under DenyAll.
        const bool granted = already || policy_ == Policy::GrantAll;
        if (granted) granted_.insert(permission);
        if (onAnswer) onAnswer(permission, granted);
        return;
    }
    open_.push_back({permission, std::move(onAnswer)});
}

bool AndroidPermissions::Answer(const std::string& permission, bool granted) {
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->permission != permission) continue;
        // Moved out and erased before the callback runs: a callback that requests again may grow
        // open_ and invalidate the iterator.
        Request request = std::move(*it);
        open_.erase(it);
        if (granted) granted_.insert(permission);
        if (request.onAnswer) request.onAnswer(permission, granted);
        return true;
    }
    return false;
}

std::vector<std::string> AndroidPermissions::OpenRequests() const {
    std::vector<std::string> out;
    for (auto& r : open_)
        out.push_back(r.permission);
    return out;
}

}  // namespace platform
