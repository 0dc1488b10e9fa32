/*
 * Drives the push functions through the client's own REST call against an in-process server. The
 * test logs in to get an account, reads the record that the log-in seeds, replaces it, then sends
 * a series of bad requests and reads it again. Later steps depend on the earlier ones, since they
 * share the account and the record kept in `server`.
 */
#include "tools/game_server/PushFunctions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/server/ServerResponseObject.h"
#include "game/server/ServerUtil.h"
#include "platform/testing/TestEngine.h"
#include "tools/game_server/AccountFunctions.h"

namespace {

using platform::Json;

class PushFunctionsTest : public ::testing::Test {
protected:
    // The account functions are needed too, because the test gets its UID from "Login".
    PushFunctionsTest() {
        RegisterAccountFunctions(server);
        RegisterPushFunctions(server);
    }

    // Runs the request as an engine task and steps the engine until the task ends, then parses the
    // text left in `output`. A reply that is no JSON comes back as a null value.
    Json Call(const std::string& function, Json param) {
        auto output = std::make_shared<ServerResponseObject>();
        platform::TaskHandle handle = engine->Tasks().Start(ServerUtil::RESTCall(
            server.Gateway(), function, std::make_shared<Json>(std::move(param)), output));
        EXPECT_TRUE(engine.StepUntilReal([&] { return !handle.IsRunning(); }));
        auto reply = platform::ParseJson(output->Result);
        return reply ? *reply : Json();
    }

    // Declared before `engine` and so destroyed after it: the gateway that the engine's tasks use
    // outlives them.
    GameServer server;
    platform::testing::TestEngine engine;
};

TEST_F(PushFunctionsTest, TheRecordStartsFromTheLogInAndFollowsSetPushData) {
    const Json login = Call("Login", {{"userCache", {{"seqID", ""}, {"deviceID", "d"}, {"publicID", ""}}},
                                      {"platform", 11},
                                      {"pushID", "from-login"}});
    const std::string seqID = login["userDataCache"]["seqID"];
    EXPECT_EQ(Call("GetPushData", {{"UID", seqID}})["pushResponse"],
              (Json{{"PushID", "from-login"}, {"isEnablePush", true}}));
    // `pushData` is JSON text inside the JSON parameters. The extra volume key must be accepted
    // and left out of the reply, and the null must replace "from-login".
    const Json set =
        Call("SetPushData", {{"UID", seqID},
                             {"pushData", R"({"Volumn_Background":50,"PushID":null,"isEnablePush":false})"},
                             {"platform", 11}});
    EXPECT_EQ(set["pushResponse"], (Json{{"PushID", nullptr}, {"isEnablePush", false}}));
    EXPECT_EQ(Call("GetPushData", {{"UID", seqID}})["pushResponse"], set["pushResponse"]);

    struct Case {
        const char* what;
        Json param;
        int errorCode;
    };
    // Each case breaks one thing, except the first, whose "{}" would also fail with -1; getting -3
    // shows that the account is checked before the push data.
    const Case cases[] = {
        {"an unknown account", {{"UID", "nobody"}, {"pushData", "{}"}, {"platform", 11}}, -3},
        {"push data that is no text", {{"UID", seqID}, {"pushData", Json::object()}, {"platform", 11}}, -1},
        {"push data that is no JSON", {{"UID", seqID}, {"pushData", "{"}, {"platform", 11}}, -1},
        {"a switch that is no boolean",
         {{"UID", seqID}, {"pushData", R"({"PushID":"a","isEnablePush":1})"}, {"platform", 11}},
         -1},
        {"no platform", {{"UID", seqID}, {"pushData", R"({"PushID":"a","isEnablePush":true})"}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call("SetPushData", c.param).value("errorCode", 0), c.errorCode);
    }
    EXPECT_EQ(Call("GetPushData", {{"UID", seqID}})["pushResponse"], set["pushResponse"]);  // unchanged
}

}  // namespace
