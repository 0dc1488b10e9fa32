#pragma once
// Runtime permissions stand-in: which permissions the user granted, and requests that the user answers
// (a test answers them, or a policy answers every request at once). Calls are recorded on the bridge.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AndroidPermissions {
public:
    static constexpr const char* kClassName = "client.app.Permission";
    static constexpr const char* kPostNotifications = "android.permission.POST_NOTIFICATIONS";
    static constexpr const char* kWriteExternalStorage = "android.permission.WRITE_EXTERNAL_STORAGE";

    enum class Policy { Ask, GrantAll, DenyAll };
    using AnswerCallback = std::function<void(const std::string& permission, bool granted)>;

    bool HasUserAuthorizedPermission(std::string_view permission);
    // Shows the request; the callback runs with the user's answer (at once under GrantAll or DenyAll, and
    // at once with true when already granted).
    void RequestUserPermission(const std::string& permission, AnswerCallback onAnswer = {});

    void SetPolicy(Policy policy) { policy_ = policy; }
    void Grant(const std::string& permission) { granted_.insert(permission); }
    void Revoke(const std::string& permission) { granted_.erase(permission); }
    // Answers the oldest open request for the permission; false when there is none.
    bool Answer(const std::string& permission, bool granted);
    std::vector<std::string> OpenRequests() const;

private:
    struct Request {
        std::string permission;
        AnswerCallback onAnswer;
    };
    void Record(const std::string& method, const std::string& permission);

    Policy policy_ = Policy::Ask;
    std::set<std::string, std::less<>> granted_;
    std::vector<Request> open_;
};

}  // namespace platform
