/*
 * Drives the plugin by stepping the engine's time and compares what its callbacks report with what
 * the bridge recorded. The tests cover the delay and its deadline, replacing a pending change, and
 * failures, messages and toasts. Events turns each callback into a line of text, so order and
 * content are checked together.
 */
#include "platform/android/PushPlugin.h"

#include <gtest/gtest.h>

#include "platform/testing/TestEngine.h"

namespace platform {
namespace {

using platform::testing::TestEngine;

struct Events {
    std::vector<std::string> lines;
    // The callbacks hold a pointer to this object, so it must stay alive and in place while the
    // plugin can call them.
    void Attach(PushPlugin& push) {
        push.SetErrorCallback([this](const std::string& id) { lines.push_back("error " + id); });
        push.SetMessageCallback([this](const std::map<std::string, std::string>& m) {
            std::string line = "message";
            // A std::map is walked in key order, so body comes before title however the message
            // was written.
            for (auto& [k, v] : m)
                line += " " + k + "=" + v;
            lines.push_back(line);
        });
        push.SetRegisteredCallback([this](const std::string& id) { lines.push_back("registered " + id); });
        push.SetUnregisteredCallback(
            [this](const std::string& id) { lines.push_back("unregistered " + id); });
        push.SetDeletedMessagesCallback([this](int n) { lines.push_back("deleted " + std::to_string(n)); });
    }
};

TEST(PushPluginTest, RegistrationTakesEffectAfterTheDelay) {
    TestEngine engine;
    PushPlugin& push = engine->Single<PushPlugin>();
    Events events;
    push.Register({"403751260517"});
    EXPECT_FALSE(push.PendingChange().has_value()) << "ignored before initialising";
    push.Initialize();
    events.Attach(push);
    push.SetStateChangeDelay(2.5);
    push.SetIssuedRegistrationId("reg-1");

    push.Register({"403751260517"});
    engine->StepSeconds(1);
    // One second has passed, so a restarted deadline would fall at 3.5 instead of 2.5.
    push.Register({"403751260517"});  // asked again while on its way: the first deadline holds
    EXPECT_FALSE(push.IsRegistered());
    // 2.4 seconds after the first request, just short of the deadline.
    engine->StepSeconds(1.4);
    EXPECT_FALSE(push.IsRegistered());
    // At 2.6 the first deadline has passed but a restarted one would not have, which tells the two
    // apart.
    engine->StepSeconds(0.2);
    EXPECT_TRUE(push.IsRegistered());
    EXPECT_EQ(push.GetRegistrationId(), "reg-1");
    EXPECT_EQ(push.LastSenderIds(), std::vector<std::string>{"403751260517"});

    push.Unregister();
    engine->StepSeconds(3);
    EXPECT_FALSE(push.IsRegistered());
    EXPECT_EQ(push.GetRegistrationId(), "");
    // Two requests gave a single registered line, and the unregistered callback got the old id.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"registered reg-1", "unregistered reg-1"}));

    std::vector<std::string> calls;
    for (auto& c : Bridge().CallsTo(PushPlugin::kClassName))
        calls.push_back(c.member);
    // The early register is listed although it was ignored. PendingChange, LastSenderIds and the
    // settings for delay and id leave no entry.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "register", "initialize", "setErrorCallback", "setMessageCallback",
                         "setRegisteredCallback", "setUnregisteredCallback", "setDeletedMessagesCallback",
                         "register", "register", "isRegistered", "isRegistered", "isRegistered",
                         "getRegistrationId", "unregister", "isRegistered", "getRegistrationId"}));
    EXPECT_EQ(Bridge().CallsTo(PushPlugin::kClassName, "register").back().Describe(),
              std::string(PushPlugin::kClassName) + R"(.register(["403751260517"]))");
}

TEST(PushPluginTest, AskingForTheOtherStateReplacesThePendingChange) {
    TestEngine engine;
    PushPlugin& push = engine->Single<PushPlugin>();
    push.Initialize();
    // Starts out registered without a wait or a callback.
    push.SetRegistered(true, "kept");
    push.SetStateChangeDelay(1);
    push.Unregister();
    engine->StepSeconds(0.5);
    // The unregistration was due at 1. Half a second in, it gives way to a registration due at
    // 1.5.
    push.Register({"1"});
    EXPECT_EQ(push.PendingChange(), std::optional<bool>(true));
    engine->StepSeconds(2);
    EXPECT_TRUE(push.IsRegistered());
    // The made-up id proves that a new registration ran; IsRegistered alone would also be true if
    // nothing had happened.
    EXPECT_EQ(push.GetRegistrationId(), "stand-in-registration-1");
}

TEST(PushPluginTest, TestsDriveErrorsMessagesAndToasts) {
    TestEngine engine;
    PushPlugin& push = engine->Single<PushPlugin>();
    Events events;
    push.Initialize();
    events.Attach(push);
    // Even with no delay the change waits for a poll, so the Step below is needed before the error
    // arrives.
    push.SetStateChangeDelay(0);
    push.FailRegistrations("SERVICE_NOT_AVAILABLE");
    push.Register({"1"});
    engine->Step();
    EXPECT_FALSE(push.IsRegistered());
    push.DeliverMessage({{"title", "Hi"}, {"body", "Event"}});
    push.DeliverDeletedMessages(3);
    push.DeliverError("INVALID_SENDER");
    push.ShowToast("Message!!!");
    // The toast is missing here because it has no callback; it shows in Toasts and on the bridge.
    EXPECT_EQ(events.lines,
              (std::vector<std::string>{"error SERVICE_NOT_AVAILABLE", "message body=Event title=Hi",
                                        "deleted 3", "error INVALID_SENDER"}));
    EXPECT_EQ(push.Toasts(), std::vector<std::string>{"Message!!!"});
    EXPECT_EQ(Bridge().CallsTo(PushPlugin::kClassName, "showToast").back().Describe(),
              std::string(PushPlugin::kClassName) + R"(.showToast("Message!!!"))");
}

}  // namespace
}  // namespace platform
