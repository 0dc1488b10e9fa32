/*
 * Drives ClientData's server clock against the test bed's game server, on an engine that advances
 * in fixed steps. A test chooses what the server answers, reads the time or asks for it, then
 * steps until the log shows the reply taken or refused. The log lines are the signal that a reply
 * has landed, so the prefixes written by GetServerTimeCallback matter here. Elapsed times are
 * compared exactly, which works because step and stamp are exact in binary. Table-driven tests
 * build a fresh bed for each case, so that no base carries over.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/server/ServerAPI.h"
#include "game/testing/ServerTestBed.h"

namespace {

using platform::DateTime;
using platform::LogLevel;

// One day in milliseconds. As server ticks it gives 1970-01-02 08:00:00 with the default offset of
// 8 hours, which is easy to tell from the 1970-01-01 08:00:00 that ticks of 0 give.
constexpr int64_t kDayMs = 86400000;

platform::EngineOptions ExactSteps() {
    platform::EngineOptions options;
    // Binary fractions, so the real-time counter and the float stamp agree to the bit.
    options.fixedStep = 0.125;
    return options;
}

class ServerClockTest : public ::testing::Test {
protected:
    // Ticks of 0 still make a real base, 1970-01-01 08:00:00, and not the zero date-time that
    // serverTime() takes for "no base".
    ServerClockTest() : bed(ExactSteps()) { SetServerTicks(0); }
    // The device clock is set through a static function, so a clock installed by one test would
    // outlast the fixture and reach the next.
    ~ServerClockTest() override { DateTime::SetClock({}); }

    void SetServerTicks(int64_t ticks) {
        bed.server.WithWorld([ticks](GameWorld& world) { world.clock = [ticks] { return ticks; }; });
    }
    // The server answers this text instead of its time.
    void AnswerClockWith(std::string text) {
        bed.server.Register("GetServerTime",
                            [text](const GameServer::Call&) { return GameServer::Reply::Text(text); });
    }
    // Counts accepted replies only: this Info line is written after the new base is in place,
    // while a refusal writes a Warning that starts with "Server time not taken".
    int ServerTimeLines() {
        int n = 0;
        for (const auto& line : bed.engine.Log().Lines())
            n += line.level == LogLevel::Info && line.text.starts_with("Server time: ");
        return n;
    }
    // Asks and steps until the reply has been taken (or refused).
    void SyncAndWait() {
        // Lines logged before this point are skipped, so an earlier sync cannot end the wait. The
        // bare prefix "Server time" matches the accepted line and the refused one.
        const size_t before = bed.engine.Log().Lines().size();
        data().SyncServerTime();
        ASSERT_TRUE(bed.StepUntil([&] {
            const auto& lines = bed.engine.Log().Lines();
            for (size_t i = before; i < lines.size(); ++i)
                if (lines[i].text.starts_with("Server time")) return true;
            return false;
        }));
    }
    double Now() { return bed.engine->GetTime().RealtimeSinceStartup(); }
    ClientData& data() { return ClientData::instance(); }

    ServerTestBed bed;
};

// The first three cases fall back to 8 hours because GetConfig answers -1 for them. For zone 9,
// 1500000000123 ms is 02:40:00 UTC on 2017-07-14, so the base reads 11:40:00; the 123 ms do not
// show in the text.
TEST(ServerClock, TheBaseIsTheServersTicksInItsZone) {
    struct Case {
        const char* what;
        int64_t ticks;
        std::optional<std::string> configTable;
        std::string expected;
    };
    const Case cases[] = {
        {"settings not loaded", 0, std::nullopt, "1970-01-01 08:00:00"},
        {"no timeZone setting", 0, R"([{"key":"other","content":3}])", "1970-01-01 08:00:00"},
        {"a stored -1 reads as absent", 0, R"([{"key":"timeZone","content":-1}])", "1970-01-01 08:00:00"},
        {"zone 0, one day", kDayMs, R"([{"key":"timeZone","content":0}])", "1970-01-02 00:00:00"},
        {"zone 9", 1500000000123, R"([{"key":"timeZone","content":9}])", "2017-07-14 11:40:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerTestBed fresh(ExactSteps());
        fresh.server.WithWorld([&](GameWorld& world) { world.clock = [t = c.ticks] { return t; }; });
        if (c.configTable) {
            ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(*c.configTable));
        }
        // Fetched inside the loop because the instance belongs to the running engine, and each
        // case starts a new one.
        ClientData& data = ClientData::instance();
        data.SyncServerTime();
        ASSERT_TRUE(
            fresh.StepUntil([&] { return fresh.engine.Log().Contains("Server time: " + c.expected); }));
        EXPECT_EQ(data._serverTime.ToString(), c.expected);
        // The stamp and the log line are made in the same step, so no time has passed yet and
        // serverTime() still returns the base itself.
        EXPECT_EQ(data.lastSyncTimeSinceStartup,
                  static_cast<float>(fresh.engine->GetTime().RealtimeSinceStartup()));
        EXPECT_EQ(data.serverTime().ToString(), c.expected);
    }
}

TEST_F(ServerClockTest, BeforeTheFirstReplyTheClockRunsFromTheDeviceAndAsksOnce) {
    const DateTime device = DateTime::FromParts(2024, 5, 6, 7, 8, 9);
    DateTime::SetClock([device] { return device; });
    SetServerTicks(kDayMs);
    auto gate = ServerGate::Install(bed.server, "GetServerTime");

    EXPECT_EQ(data().lastSyncTimeSinceStartup, -1);
    // The first read takes the device's time as base at this counter value, so every later
    // estimate is the device time plus the seconds since then.
    const double firstRead = Now();
    EXPECT_EQ(data().serverTime(), device);
    EXPECT_TRUE(ServerAPI::timeSynchronizing());
    bed.engine->StepBy(10);
    EXPECT_EQ(data().serverTime(), device.AddSeconds(10));

    // Reads while the request is held at the server neither ask again nor stop the clock.
    ASSERT_TRUE(bed.StepUntil([&] { return gate->Entered() == 1; }));
    // Twenty steps of 0.125 s move the clock by 2.5 s while the reply is held back.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(data().serverTime(), device.AddSeconds(Now() - firstRead));
        bed.engine->Step();
    }

    gate->Open();
    ASSERT_TRUE(bed.StepUntil([&] { return ServerTimeLines() == 1; }));
    EXPECT_EQ(gate->Entered(), 1);
    EXPECT_EQ(data().serverTime(), DateTime::FromParts(1970, 1, 2, 8));
}

// The limit itself is excluded: at exactly 1800 s the read only adds the elapsed time, and at
// 1800.5 s it also asks the server.
TEST_F(ServerClockTest, AReadMoreThan1800SecondsAfterTheBaseAsksAgain) {
    SyncAndWait();
    const DateTime base = data()._serverTime;
    // The reply must have landed in the current step; otherwise the 1800 s below would not bring
    // the elapsed time exactly to the limit.
    ASSERT_EQ(static_cast<double>(data().lastSyncTimeSinceStartup), Now());
    const int asked = bed.server.CallCount("GetServerTime");

    bed.engine->StepBy(1800.0);
    EXPECT_EQ(data().serverTime(), base.AddSeconds(1800));
    EXPECT_FALSE(ServerAPI::timeSynchronizing());

    bed.engine->StepBy(0.5);
    SetServerTicks(kDayMs);
    EXPECT_EQ(data().serverTime(), base.AddSeconds(1800.5));
    EXPECT_TRUE(ServerAPI::timeSynchronizing());
    // Until the reply lands the estimate keeps running from the old base, and the repeats are absorbed.
    for (int i = 0; i < 3; ++i)
        data().serverTime();
    ASSERT_TRUE(bed.StepUntil([&] { return ServerTimeLines() == 2; }));
    EXPECT_EQ(bed.server.CallCount("GetServerTime"), asked + 1);
    EXPECT_EQ(data().serverTime(), DateTime::FromParts(1970, 1, 2, 8));
}

// The replies fail at different checks. Broken text does not parse, null and the list parse but
// are no object, and the far ticks are read as a number and then fail the range check.
TEST(ServerClock, ARefusedReplyKeepsTheCurrentBaseAndIsLogged) {
    struct Case {
        const char* what;
        std::string reply;
    };
    const Case cases[] = {
        {"no timeTicks", R"({"errorCode":0,"result":""})"},
        {"mistyped timeTicks", R"({"errorCode":0,"timeTicks":"soon"})"},
        {"text that is not JSON", "clock broken"},
        {"the text null", "null"},
        {"a list", "[86400000]"},
        {"ticks far outside the calendar", R"({"errorCode":0,"timeTicks":-9000000000000000000})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerTestBed fresh(ExactSteps());
        fresh.server.WithWorld([](GameWorld& world) { world.clock = [] { return int64_t{0}; }; });
        ClientData& data = ClientData::instance();
        data.SyncServerTime();
        ASSERT_TRUE(fresh.StepUntil([&] { return fresh.engine.Log().AnyContains("Server time: "); }));
        const DateTime base = data._serverTime;
        const float syncedAt = data.lastSyncTimeSinceStartup;

        const std::string reply = c.reply;
        fresh.server.Register("GetServerTime",
                              [reply](const GameServer::Call&) { return GameServer::Reply::Text(reply); });
        // Goes past the resync limit, so that the next read is what sends the request answered by
        // the bad reply.
        fresh.engine->StepBy(1801);
        EXPECT_EQ(data.serverTime(), base.AddSeconds(1801));
        ASSERT_TRUE(fresh.StepUntil([&] { return fresh.engine.Log().AnyContains("Server time not taken"); }));
        EXPECT_EQ(data._serverTime, base);
        EXPECT_EQ(data.lastSyncTimeSinceStartup, syncedAt);
        // The one line comes from the first sync; a second would mean that the refused reply had
        // set a base.
        EXPECT_EQ(fresh.engine.Log().Count("Server time: 1970-01-01 08:00:00"), 1);
        for (const auto& line : fresh.engine.Log().Lines()) {
            if (line.text.starts_with("Server time not taken")) {
                EXPECT_EQ(line.level, LogLevel::Warning);
            }
        }
    }
}

// The reply reports an error but carries timeTicks of one day, and that alone decides: the base
// moves to 1970-01-02 08:00:00.
TEST_F(ServerClockTest, ABaseIsTakenWhateverTheErrorCode) {
    SyncAndWait();
    AnswerClockWith(R"({"errorCode":-1,"result":"no","timeTicks":86400000})");
    bed.engine->StepBy(1801);
    data().serverTime();
    ASSERT_TRUE(bed.StepUntil([&] { return ServerTimeLines() == 2; }));
    EXPECT_FALSE(bed.engine.Log().AnyContains("Server time not taken"));
    EXPECT_EQ(data().serverTime(), DateTime::FromParts(1970, 1, 2, 8));
}

// The reply lacks timeTicks, so it is refused and the pause of 10 s begins. The base is older than
// 1800 s by then, which leaves the pause as the only thing holding back a new request.
TEST_F(ServerClockTest, AfterARefusalTheClockWaitsBeforeAskingAgain) {
    SyncAndWait();
    AnswerClockWith(R"({"errorCode":-9,"result":"later"})");
    bed.engine->StepBy(1801);
    data().serverTime();
    ASSERT_TRUE(bed.StepUntil([&] { return bed.engine.Log().AnyContains("Server time not taken"); }));
    const int asked = bed.server.CallCount("GetServerTime");

    // Brings the normal answer back, so that the next request gets ticks it can take.
    RegisterAccountFunctions(bed.server);
    SetServerTicks(kDayMs);
    // After 9 s the read stays silent; one more second makes the pause exactly 10 s, which is
    // enough because that comparison includes the limit.
    bed.engine->StepBy(9);
    data().serverTime();
    EXPECT_FALSE(ServerAPI::timeSynchronizing());
    bed.engine->StepBy(1);
    data().serverTime();
    EXPECT_TRUE(ServerAPI::timeSynchronizing());
    ASSERT_TRUE(bed.StepUntil([&] { return ServerTimeLines() == 2; }));
    EXPECT_EQ(bed.server.CallCount("GetServerTime"), asked + 1);
}

}  // namespace
