#pragma once
// The push-notification plugin stand-in. Registration and unregistration take effect after a delay of
// real time, as the service answers, and then the registered or unregistered callback runs; tests set
// the delay, the registration id the service issues, a failure, and deliver messages. Every call is
// recorded on the bridge. One per engine.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/android/AndroidBridge.h"

namespace platform {

class Engine;

class PushPlugin {
public:
    static constexpr const char* kClassName = "client.plugins.PushPlugin";

    using TextCallback = std::function<void(const std::string&)>;
    using MessageCallback = std::function<void(const std::map<std::string, std::string>&)>;
    using CountCallback = std::function<void(int)>;

    PushPlugin();
    ~PushPlugin();
    PushPlugin(const PushPlugin&) = delete;
    PushPlugin& operator=(const PushPlugin&) = delete;

    void Initialize();
    bool IsInitialized() const { return initialized_; }
    void SetErrorCallback(TextCallback callback);
    void SetMessageCallback(MessageCallback callback);
    void SetRegisteredCallback(TextCallback callback);
    void SetUnregisteredCallback(TextCallback callback);
    void SetDeletedMessagesCallback(CountCallback callback);

    // Ask the service; the state changes after the delay. Asking again for the state already on its way
    // keeps the first deadline; asking for the other state replaces it. Ignored before Initialize.
    void Register(const std::vector<std::string>& senderIds);
    void Unregister();
    bool IsRegistered();
    // "" while not registered.
    std::string GetRegistrationId();
    void ShowToast(const std::string& text);

    // Stand-in controls.
    void SetStateChangeDelay(double realSeconds) { delay_ = realSeconds < 0 ? 0 : realSeconds; }
    // The id the next registration gets; "" makes one up.
    void SetIssuedRegistrationId(std::string id) { issuedId_ = std::move(id); }
    // The device's state as the application finds it.
    void SetRegistered(bool registered, std::string id = "");
    // Registrations fail with this error id (through the error callback); "" lets them succeed.
    void FailRegistrations(std::string errorId) { failure_ = std::move(errorId); }
    void DeliverMessage(const std::map<std::string, std::string>& message);
    void DeliverDeletedMessages(int total);
    void DeliverError(const std::string& errorId);
    const std::vector<std::string>& Toasts() const { return toasts_; }
    const std::vector<std::string>& LastSenderIds() const { return senderIds_; }
    // A change on its way: true for registering, false for unregistering.
    std::optional<bool> PendingChange() const;

private:
    struct Pending {
        bool registering;
        double at;
    };
    void Record(const std::string& method, std::vector<BridgeValue> args = {});
    void Poll();

    Engine& engine_;
    int hook_ = 0;
    bool initialized_ = false;
    bool registered_ = false;
    std::string registrationId_;
    std::optional<Pending> pending_;
    double delay_ = 0.5;
    std::string issuedId_;
    std::string failure_;
    int issuedCount_ = 0;
    std::vector<std::string> senderIds_;
    std::vector<std::string> toasts_;
    TextCallback onError_, onRegistered_, onUnregistered_;
    MessageCallback onMessage_;
    CountCallback onDeleted_;
};

}  // namespace platform
