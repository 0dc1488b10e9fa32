/*
 * Drives the bridge through the Java proxies, as game code would, and then checks both the answers
 * and the record of calls. Each test creates its TestEngine before asking for Bridge(), because
 * the bridge belongs to the current engine. Whole call lists are compared as text from Describe,
 * which pins order, arguments and argument types together.
 */
#include "platform/android/AndroidBridge.h"

#include <gtest/gtest.h>

#include "platform/android/JavaObjectProxy.h"
#include "platform/testing/TestEngine.h"

namespace platform {
namespace {

using platform::testing::TestEngine;

// Comparing text rather than BridgeCall values makes a failed expectation print readable calls.
std::vector<std::string> Described(const std::vector<BridgeCall>& calls) {
    std::vector<std::string> out;
    for (auto& c : calls)
        out.push_back(c.Describe());
    return out;
}

TEST(AndroidBridgeTest, ClipboardCopyGoesThroughTheCurrentActivity) {
    TestEngine engine;
    AndroidBridge& bridge = Bridge();
    // This lookup is itself a bridge read, and is the first "get" entry expected below.
    auto activity = CurrentActivity();
    ASSERT_TRUE(activity.has_value());
    auto clipboard = JavaObjectProxy::Make(AndroidBridge::kClipboardClass);
    ASSERT_TRUE(clipboard.has_value());
    EXPECT_TRUE(clipboard->Call<bool>("copyTextToClipboard", *activity, std::string("A1B2C3")));
    EXPECT_EQ(bridge.ClipboardText(), "A1B2C3");

    // The ids are taken from the proxies, so the expected text does not depend on how many objects
    // the bridge made before.
    const std::string a = std::to_string(activity->Ref().id), c = std::to_string(clipboard->Ref().id);
    EXPECT_EQ(Described(bridge.Calls()),
              (std::vector<std::string>{
                  "get client.app.Player.currentActivity", "new client.plugins.ClipboardHelper()",
                  "client.plugins.ClipboardHelper#" + c + ".copyTextToClipboard(<client.app.MainActivity#" +
                      a + ">, \"A1B2C3\")"}));
    // The reference points into the bridge's growing vector, so it must not be used after the next
    // recorded call.
    const BridgeCall& copy = bridge.Calls().back();
    ASSERT_EQ(copy.args.size(), 2u);
    EXPECT_EQ(std::get<JavaObjectRef>(copy.args[0]), activity->Ref());
    EXPECT_EQ(std::get<std::string>(copy.args[1]), "A1B2C3");

    // Without an activity there is nothing to pass; the plugin refuses a null one and the text stays.
    bridge.SetActivityPresent(false);
    EXPECT_FALSE(CurrentActivity().has_value());
    // nullptr crosses as Java's null, which is not a JavaObjectRef, so the handler answers false
    // before touching the stored text.
    EXPECT_FALSE(clipboard->Call<bool>("copyTextToClipboard", nullptr, std::string("other")));
    EXPECT_EQ(bridge.ClipboardText(), "A1B2C3");
    // The refused call is still the newest entry in the record.
    EXPECT_EQ(bridge.Calls().back().Describe(),
              "client.plugins.ClipboardHelper#" + c + ".copyTextToClipboard(null, \"other\")");
}

TEST(AndroidBridgeTest, AlarmReceiverKeepsTheLastAlarmUntilCancelled) {
    TestEngine engine;
    // Moves the clock off its start, so that a due time which left out the current time would miss
    // the expected value by about two seconds.
    engine->StepSeconds(2);
    AndroidBridge& bridge = Bridge();
    auto receiver = JavaClassProxy::Find(AndroidBridge::kAlarmReceiverClass);
    ASSERT_TRUE(receiver.has_value());
    receiver->CallStatic("startAlarm", std::string("stamina"), std::string("Full"), std::string("AP is full"),
                         600, std::string(""));
    ASSERT_TRUE(bridge.PendingAlarm().has_value());
    EXPECT_EQ(bridge.PendingAlarm()->name, "stamina");
    EXPECT_EQ(bridge.PendingAlarm()->title, "Full");
    EXPECT_EQ(bridge.PendingAlarm()->label, "AP is full");
    EXPECT_EQ(bridge.PendingAlarm()->delaySeconds, 600);
    EXPECT_NEAR(bridge.PendingAlarm()->dueAt, engine->GetTime().RealtimeSinceStartup() + 600, 1e-6);

    receiver->CallStatic("cancelAlarm", "", "", "", "");
    EXPECT_FALSE(bridge.PendingAlarm().has_value());
    EXPECT_EQ(bridge.AlarmCancels(), 1);

    // A delay that is not a whole number of seconds is not what the plugin takes.
    receiver->CallStatic("startAlarm", "a", "b", "c", 9.5, "");
    // The slot was emptied by the cancel above, so it would be filled now if the 9.5 had been
    // accepted.
    EXPECT_FALSE(bridge.PendingAlarm().has_value());
    EXPECT_TRUE(engine.Log().AnyContains("startAlarm takes"));

    // The rejected start is listed too, and its 9.5 without an "f" shows that it crossed as a
    // double.
    EXPECT_EQ(Described(bridge.CallsTo(AndroidBridge::kAlarmReceiverClass)),
              (std::vector<std::string>{
                  R"(client.plugins.AlarmReceiver.startAlarm("stamina", "Full", "AP is full", 600, ""))",
                  R"(client.plugins.AlarmReceiver.cancelAlarm("", "", "", ""))",
                  R"(client.plugins.AlarmReceiver.startAlarm("a", "b", "c", 9.5, ""))"}));
}

TEST(AndroidBridgeTest, MissingClassesAndObjectsAnswerNothingButAreRecorded) {
    TestEngine engine;
    AndroidBridge& bridge = Bridge();
    bridge.RemoveClass(AndroidBridge::kAlarmReceiverClass);
    // Looking up a class is not a bridge call: the expected record below starts with the
    // constructions.
    EXPECT_FALSE(JavaClassProxy::Find(AndroidBridge::kAlarmReceiverClass).has_value());
    EXPECT_FALSE(JavaObjectProxy::Make("com.example.Nothing", 1, true).has_value());
    // This class is defined, so the refusal comes from its `constructible` flag and not from a
    // failed lookup.
    EXPECT_FALSE(JavaObjectProxy::Make(AndroidBridge::kPlayerClass).has_value()) << "not constructible";
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        bridge.CallStatic("com.example.Nothing", "run", {std::vector<std::string>{"x", "y"}, 5LL, 1.5f})));
    // The reference is written by hand with an id the bridge never gave out. Its "#99" still shows
    // in the record, while the failed constructions show no id.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(bridge.Call({"com.example.Nothing", 99}, "run", {})));
    EXPECT_EQ(Described(bridge.Calls()),
              (std::vector<std::string>{R"(new com.example.Nothing(1, true))", "new client.app.Player()",
                                        R"(com.example.Nothing.run(["x", "y"], 5L, 1.5f))",
                                        "com.example.Nothing#99.run()"}));

    // A class a test defines answers like a plugin.
    JavaClassStandIn version;
    // Only "twice" with an argument gets a number, 21 giving 42; anything else gets null. std::get
    // throws if that argument is not an int.
    version.staticMethod = [](const std::string& method,
                              const std::vector<BridgeValue>& args) -> BridgeValue {
        return method == "twice" && !args.empty() ? BridgeValue(std::get<int>(args[0]) * 2) : BridgeValue{};
    };
    version.staticFields["SDK_INT"] = 30;
    bridge.DefineClass("android.os.Build", version);
    auto build = JavaClassProxy::Find("android.os.Build");
    ASSERT_TRUE(build.has_value());
    EXPECT_EQ(build->CallStatic<int>("twice", 21), 42);
    EXPECT_EQ(build->GetStatic<int>("SDK_INT"), 30);
    EXPECT_EQ(build->GetStatic<std::string>("SDK_INT"), "") << "another type reads as the default";
}

}  // namespace
}  // namespace platform
