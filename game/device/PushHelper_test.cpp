/*
 * Runs the push helper against a server and a push plugin that the tests set up themselves, so
 * that each side of a sync can be made to agree, differ, lag or fail. The fixture creates one
 * account on the server and gives its id to the client data, which is how the server's record and
 * the player's settings come to belong together. A test arranges the plugin, the settings and the
 * server's record, runs a sync task on the coroutine hub while the bed steps time, and then checks
 * the recorded calls, the settings in memory, the saved file and the log.
 */
#include "game/device/PushHelper.h"

#include <gtest/gtest.h>

#include "game/data/player/ClientData.h"
#include "game/services/CoroutineHub.h"
#include "game/testing/ServerTestBed.h"
#include "platform/android/PushPlugin.h"
#include "platform/core/Files.h"
#include "tools/game_server/PushFunctions.h"

namespace {

using platform::LogLevel;

// Holds the server bed and the account that the helpers below look up. The bed is declared first,
// so it is built before the account id and outlives it.
class PushHelperTest : public ::testing::Test {
protected:
    PushHelperTest() {
        // The tests start past the log-in: the server takes the account their calls name.
        account = bed.server.WithWorld([](GameWorld& world) {
            world.Part<AccountWorld>().acceptNamedAccount = true;
            return world.Part<AccountWorld>().NewAccount("dev-1").uid;
        });
        ClientData& data = ClientData::instance();
        // Client and server must name the same account: ServerHolds writes the record under this
        // id, and SyncServer is answered from it.
        data.UID = account;
        // SyncServer waits until the player data exists, so without this the tests that run it to
        // its end would not finish.
        data.userdata.emplace();
        // Half a second is shorter than the second between two asks, so a change requested at one
        // ask is visible at the next.
        plugin().SetStateChangeDelay(0.5);
    }

    static platform::PushPlugin& plugin() {
        return platform::Engine::Require().Single<platform::PushPlugin>();
    }
    static SystemSetting& settings() { return ClientData::instance().SystemSetting(); }
    // Reads the settings as last saved, which lets a test tell a change that was written from one
    // made only in memory.
    std::string SettingsFile() {
        return bed.engine->PersistentData().ReadText(SystemSetting::kFileName).value();
    }
    // The id is a Json value so that a test can also give the server a null id, which a string
    // could not express.
    void ServerHolds(platform::Json pushID, bool enabled) {
        bed.server.WithWorld([&](GameWorld& world) {
            auto& record = world.Part<PushWorld>().records[account];
            record.PushID = pushID;
            record.isEnablePush = enabled;
        });
    }
    // Returns a copy made while the world is accessible. The account must have a record already,
    // since at() throws for a missing key.
    PushWorld::PushRecord ServerRecord() {
        return bed.server.WithWorld(
            [&](GameWorld& world) { return world.Part<PushWorld>().records.at(account); });
    }
    // Counts the recorded plugin calls of one method; a test that wants only the sync's own calls
    // clears the record just before it.
    int PluginCalls(const char* method) {
        return static_cast<int>(platform::Bridge().CallsTo(platform::PushPlugin::kClassName, method).size());
    }
    // Runs a task on the persistent host to its end.
    void Run(platform::Task task) {
        bool done = false;
        // The lambda captures nothing and takes the task and the flag as parameters, because
        // parameters are kept in the coroutine's own frame. Captures would live in the temporary
        // lambda, which is gone at the end of this statement while the coroutine still runs.
        CoroutineHub::GetInstance()->RunTask([](platform::Task t, bool* flag) -> platform::Task {
            co_await std::move(t);
            *flag = true;
        }(std::move(task), &done));
        ASSERT_TRUE(bed.StepUntil([&] { return done; }));
    }

    ServerTestBed bed;
    std::string account;
};

TEST_F(PushHelperTest, AlreadyInStepAsksNothingOfTheDeviceAndOnlyReadsTheServer) {
    PushHelper& helper = PushHelper::instance();
    plugin().SetRegistered(true, "reg-7");
    settings().PushID = "reg-7";
    // Saved before the write counter is installed, so a write counted later can only come from the
    // sync.
    ClientData::instance().SaveSystemSetting();
    ServerHolds("reg-7", true);
    platform::Bridge().ClearCalls();
    int writes = 0;
    // The hook counts attempted writes. It refers to a local variable, so it is taken out again
    // right after the run, before that variable goes out of scope.
    platform::files::SetWriteInterruptionForTesting([&](const std::filesystem::path&) {
        ++writes;
        return false;
    });

    Run(helper.Sync());
    platform::files::SetWriteInterruptionForTesting({});
    EXPECT_EQ(PluginCalls("register"), 0);
    EXPECT_EQ(writes, 0);
    // Reading the server's copy is the one call that cannot be spared: only the answer shows that
    // nothing differs.
    EXPECT_EQ(bed.server.CallCount("GetPushData"), 1);
    EXPECT_EQ(bed.server.CallCount("SetPushData"), 0);
}

TEST_F(PushHelperTest, SwitchedOffUnregistersOnceASecondUntilTheDeviceIsOffThenStoresTheId) {
    PushHelper& helper = PushHelper::instance();
    plugin().SetRegistered(true, "reg-7");
    // Longer than two asks, so the first three find the device still registered. The repeated
    // requests do not restart the delay, which runs from the first one.
    plugin().SetStateChangeDelay(2.5);
    settings().PushID = "reg-7";
    settings().isEnablePush = false;
    platform::Bridge().ClearCalls();
    const double start = bed.engine->GetTime().RealtimeSinceStartup();
    Run(helper.SyncPushService());
    EXPECT_EQ(PluginCalls("unregister"), 3);  // at 0, 1 and 2 s; off from 2.5 s, seen at 3 s
    EXPECT_NEAR(bed.engine->GetTime().RealtimeSinceStartup() - start, 3, 0.05);
    EXPECT_FALSE(plugin().IsRegistered());
    // The id becomes an empty string, not an absent value, and the next check finds it in the
    // file, so the change was also saved.
    EXPECT_EQ(settings().PushID, std::optional<std::string>(""));
    EXPECT_NE(SettingsFile().find(R"("PushID":"")"), std::string::npos);
    EXPECT_TRUE(bed.engine.Log().Contains(LogLevel::Info, "Unregistered!!! "));
    EXPECT_FALSE(bed.engine.Log().AnyContains("reg-7"));  // the id is never logged
}

TEST_F(PushHelperTest, RegistersWithTheSenderIdAndLogsTheEventWithoutTheId) {
    PushHelper& helper = PushHelper::instance();
    // The switch is left at its default, which is on, so the sync takes the registering path.
    plugin().SetIssuedRegistrationId("secret-reg-id");
    Run(helper.SyncPushService());
    EXPECT_EQ(plugin().LastSenderIds(), std::vector<std::string>{"403751260517"});
    EXPECT_EQ(settings().PushID, std::optional<std::string>("secret-reg-id"));
    EXPECT_TRUE(bed.engine.Log().Contains(LogLevel::Info, "Registered!!! "));
    EXPECT_TRUE(bed.engine.Log().Contains(LogLevel::Info, "Register: "));
    EXPECT_FALSE(bed.engine.Log().AnyContains("secret-reg-id"));
    EXPECT_EQ(plugin().Toasts(), std::vector<std::string>{"Registered!!!"});
}

TEST_F(PushHelperTest, ADeviceThatNeverAnswersIsAskedSixTimesThenTimesOut) {
    PushHelper& helper = PushHelper::instance();
    // Each attempt fails, so the plugin never reports a registration and the sync uses up its six
    // asks with one request each.
    plugin().FailRegistrations("SERVICE_NOT_AVAILABLE");
    Run(helper.SyncPushService());
    EXPECT_EQ(PluginCalls("register"), 6);
    EXPECT_TRUE(bed.engine.Log().Contains(LogLevel::Warning, "time out"));
    EXPECT_TRUE(bed.engine.Log().Contains(LogLevel::Info, "Error!!! SERVICE_NOT_AVAILABLE"));
    EXPECT_EQ(plugin().Toasts().front(), "Error!!!");
    // With no id ever issued, the setting stays absent and is not overwritten with an empty id.
    EXPECT_FALSE(settings().PushID);
}

TEST_F(PushHelperTest, AServerCopyThatDiffersIsReplacedAndItsAnswerTaken) {
    PushHelper::instance();
    settings().PushID = "reg-7";
    settings().isEnablePush = true;
    // The ids agree and only the switch differs, which shows that either difference alone is
    // enough to send.
    ServerHolds("reg-7", false);
    const std::string before = SettingsFile();
    Run(PushHelper::SyncServer());
    ASSERT_EQ(bed.server.CallCount("SetPushData"), 1);
    // The last call is the "SetPushData" one, because "GetPushData" has to be answered first for
    // the comparison.
    const platform::Json sent = bed.server.Calls().back().Param();
    EXPECT_EQ(sent["platform"], 11);
    // The settings travel as JSON text inside the JSON parameters, so they need a second parse.
    const platform::Json pushData = platform::ParseJson(sent["pushData"].get<std::string>()).value();
    EXPECT_EQ(pushData["PushID"], "reg-7");
    EXPECT_EQ(pushData["isEnablePush"], true);
    EXPECT_EQ(pushData["Volumn_Background"], 50);  // a fresh record beside them
    EXPECT_TRUE(ServerRecord().isEnablePush);
    EXPECT_EQ(SettingsFile(), before);  // taken over, not saved
}

TEST_F(PushHelperTest, TheServerAnswerOverridesTheSettings) {
    settings().PushID = "reg-7";
    ServerHolds(nullptr, true);
    // Answers with values unlike the ones sent, so the checks below can only pass if the settings
    // are filled from the reply and not from the request.
    bed.server.Register("SetPushData", [](const GameServer::Call&) {
        return GameServer::Reply::Record(
            {{"errorCode", 0},
             {"result", ""},
             {"pushResponse", {{"PushID", "from-server"}, {"isEnablePush", false}}}});
    });
    Run(PushHelper::SyncServer());
    EXPECT_EQ(settings().PushID, std::optional<std::string>("from-server"));
    EXPECT_FALSE(settings().isEnablePush);
}

TEST_F(PushHelperTest, FailuresAndRefusalsLeaveTheSettingsAlone) {
    settings().PushID = "reg-7";
    // The read itself fails here, so there is no server copy to compare and nothing may be sent.
    bed.server.Force("GetPushData", GameServer::ForcedReply::HttpStatus(500));
    Run(PushHelper::SyncServer());
    EXPECT_EQ(bed.server.CallCount("SetPushData"), 0);

    // The second failure is a refusal by the server and not a broken transfer; both must end the
    // task normally, or Run would never see its flag set.
    ClientData::instance().UID = "nobody";  // refused: unknown account
    Run(PushHelper::SyncServer());
    EXPECT_EQ(bed.server.CallCount("SetPushData"), 0);
    EXPECT_EQ(settings().PushID, std::optional<std::string>("reg-7"));
}

TEST_F(PushHelperTest, WaitsForThePlayerDataBeforeSendingAnything) {
    ClientData::instance().userdata.reset();
    bool done = false;
    CoroutineHub::GetInstance()->RunTask([](bool* flag) -> platform::Task {
        co_await PushHelper::SyncServer();
        *flag = true;
    }(&done));
    // Several seconds pass to show that the task goes on waiting: it neither gives up nor reads
    // the server early.
    bed.engine->StepSeconds(3.5);
    EXPECT_FALSE(done);
    EXPECT_EQ(bed.server.CallCount("GetPushData"), 0);
    // The same waiting task goes on once the data appears; it is not started again.
    ClientData::instance().userdata.emplace();
    ASSERT_TRUE(bed.StepUntil([&] { return done; }));
    EXPECT_EQ(bed.server.CallCount("GetPushData"), 1);
}

}  // namespace
