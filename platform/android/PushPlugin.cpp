/*
 * Keeps a registration state that follows requests only after a delay. Register and Unregister
 * store one pending change with a deadline, and Poll, run from a frame hook, applies it once real
 * time gets there and then runs the matching callback. SetRegistered and the Deliver methods act
 * at once, without that wait.
 */
#include "platform/android/PushPlugin.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace platform {

PushPlugin::PushPlugin() : engine_(Engine::Require()) {
    // The hook captures this, so the destructor has to remove it, and the engine must outlive the
    // plugin.
    hook_ = engine_.AddFrameHook(FramePhase::Poll, [this] { Poll(); });
}

PushPlugin::~PushPlugin() {
    engine_.RemoveFrameHook(hook_);
}

void PushPlugin::Record(const std::string& method, std::vector<BridgeValue> args) {
    engine_.Single<AndroidBridge>().Record(
        {BridgeCall::Kind::CallStatic, kClassName, 0, method, std::move(args)});
}

void PushPlugin::Initialize() {
    Record("initialize");
    initialized_ = true;
}

void PushPlugin::SetErrorCallback(TextCallback callback) {
    Record("setErrorCallback");
    onError_ = std::move(callback);
}
void PushPlugin::SetMessageCallback(MessageCallback callback) {
    Record("setMessageCallback");
    onMessage_ = std::move(callback);
}
void PushPlugin::SetRegisteredCallback(TextCallback callback) {
    Record("setRegisteredCallback");
    onRegistered_ = std::move(callback);
}
void PushPlugin::SetUnregisteredCallback(TextCallback callback) {
    Record("setUnregisteredCallback");
    onUnregistered_ = std::move(callback);
}
void PushPlugin::SetDeletedMessagesCallback(CountCallback callback) {
    Record("setDeletedMessagesCallback");
    onDeleted_ = std::move(callback);
}

void PushPlugin::Register(const std::vector<std::string>& senderIds) {
    // The braces make one list-valued argument, not one argument per sender.
    Record("register", {senderIds});
    if (!initialized_) {
        Log::Warning("The push plugin is asked to register before it is initialised");
        return;
    }
    // Updated even when a registration is already on its way, though its deadline stays.
    senderIds_ = senderIds;
    if (pending_ && pending_->registering) return;
    // Asked at 10.0 with a delay of 0.5, the change is due at 10.5. A pending unregistration is
    // overwritten here and its callback never runs.
    pending_ = Pending{true, engine_.GetTime().RealtimeSinceStartup() + delay_};
}

void PushPlugin::Unregister() {
    Record("unregister");
    if (!initialized_) {
        Log::Warning("The push plugin is asked to unregister before it is initialised");
        return;
    }
    if (pending_ && !pending_->registering) return;
    pending_ = Pending{false, engine_.GetTime().RealtimeSinceStartup() + delay_};
}

bool PushPlugin::IsRegistered() {
    Record("isRegistered");
    return registered_;
}

std::string PushPlugin::GetRegistrationId() {
    Record("getRegistrationId");
    return registered_ ? registrationId_ : std::string();
}

void PushPlugin::ShowToast(const std::string& text) {
    Record("showToast", {text});
    toasts_.push_back(text);
}

void PushPlugin::SetRegistered(bool registered, std::string id) {
    registered_ = registered;
    // An id given with false is dropped. No callback runs, and any pending change is cancelled
    // below.
    registrationId_ = registered ? std::move(id) : std::string();
    pending_.reset();
}

std::optional<bool> PushPlugin::PendingChange() const {
    if (!pending_) return std::nullopt;
    return pending_->registering;
}

void PushPlugin::DeliverMessage(const std::map<std::string, std::string>& message) {
    if (onMessage_) onMessage_(message);
}

void PushPlugin::DeliverDeletedMessages(int total) {
    if (onDeleted_) onDeleted_(total);
}

void PushPlugin::DeliverError(const std::string& errorId) {
    if (onError_) onError_(errorId);
}

void PushPlugin::Poll() {
    // The small tolerance lets a clock summed from frame steps fire on time: 2.4999999999 counts
    // as having reached 2.5.
    if (!pending_ || engine_.GetTime().RealtimeSinceStartup() + 1e-9 < pending_->at) return;
    const bool registering = pending_->registering;
    // Cleared before the callbacks, so a change requested from inside one is kept for a later
    // poll.
    pending_.reset();
    if (registering) {
        // A failure leaves the present registration and its id untouched.
        if (!failure_.empty()) {
            DeliverError(failure_);
            return;
        }
        registered_ = true;
        // The counter moves only for made-up ids, so the first of them ends in 1. A set id is
        // reused until it is changed.
        registrationId_ =
            !issuedId_.empty() ? issuedId_ : "stand-in-registration-" + std::to_string(++issuedCount_);
        if (onRegistered_) onRegistered_(registrationId_);
    } else {
        // Copied before clearing, so the callback receives the id that was lost while the plugin
        // already reports itself unregistered.
        std::string old = registrationId_;
        registered_ = false;
        registrationId_.clear();
        if (onUnregistered_) onUnregistered_(old);
    }
}

}  // namespace platform
