// The battle call table's receiving rules, over two client engines sharing one scene view.
#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaReferee.h"

#include <gtest/gtest.h>

#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/testing/MultiplayerRig.h"

namespace {

using platform::testing::MultiplayerRig;

// Takes four declared calls, one of each sender rule, and writes down what reached it.
class CallProbe : public platform::Component {
public:
    // Entries stand in order of arrival, so comparing the whole vector checks which calls got
    // through, in what order, and that nothing extra came.
    std::vector<std::string> seen;
    void Arena_Victory(const platform::net::MessageInfo& info) { Note("Victory", info); }
    void Arena_OutOfGame(std::string targetName, const platform::net::MessageInfo& info) {
        Note("OutOfGame " + targetName, info);
    }
    void Arena_PVPLose(int32_t loseTeamID, const platform::net::MessageInfo& info) {
        Note("PVPLose " + std::to_string(loseTeamID), info);
    }
    void Arena_SyncSingPower(int32_t team, int32_t power, const platform::net::MessageInfo& info) {
        Note("SyncSingPower " + std::to_string(team) + " " + std::to_string(power), info);
    }
    static void DeclareOperations(platform::OperationTable& ops) {
        ArenaCalls::Bind<"Arena_Victory">(ops, &CallProbe::Arena_Victory);
        ArenaCalls::Bind<"Arena_OutOfGame">(ops, &CallProbe::Arena_OutOfGame);
        ArenaCalls::Bind<"Arena_PVPLose">(ops, &CallProbe::Arena_PVPLose);
        ArenaCalls::Bind<"Arena_SyncSingPower">(ops, &CallProbe::Arena_SyncSingPower);
    }

private:
    // The sender's actor number goes into the text so that equal calls from two senders stay
    // apart, as in "PVPLose 1 from 2" and "PVPLose 1 from 1".
    void Note(const std::string& what, const platform::net::MessageInfo& info) {
        seen.push_back(what + " from " + std::to_string(info.sender->ActorNumber()));
    }
};

class ArenaCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ConnectAll());
        platform::net::RoomOptions options;
        options.maxPlayers = 4;
        // Client 0 joins first and creates the room, which makes it actor 1 and the host; client 1
        // follows as actor 2. The expectations in the tests depend on this order.
        rig.With(0, [&] { rig.Client(0).JoinRoomCreatingIfMissing("Battle", options); });
        ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(0).InRoom(); }));
        rig.With(1, [&] { rig.Client(1).JoinRoomCreatingIfMissing("Battle", options); });
        ASSERT_TRUE(rig.StepUntil(
            [&] { return rig.Client(1).InRoom() && rig.Client(0).CurrentRoom()->PlayerCount() == 2; }));
        // Actor 2 plays for team 1.
        rig.With(1, [&] { rig.Client(1).SetLocalPlayerProperties(platform::Json{{"Team", 1}}); });
        for (int i = 0; i < 2; ++i)
            rig.With(i, [&] {
                // Each engine builds its own copy of the object. Both copies carry view id 1,
                // which lets a call sent through one reach the probe on the other.
                platform::SceneObject* object = platform::Scenes().CreateObject("ArenaMain");
                auto* view = object->AddComponent<platform::net::SyncedView>();
                view->SetViewID(1);
                ArenaCalls::ConfigureView(*view);
                // The match the calls belong to.
                object->AddComponent<ArenaReferee>()->GameState = ArenaGameState::GameStart;
                probes[i] = object->AddComponent<CallProbe>();
            });
        // The Team property has to travel to the other engine, so frames pass before a test sends
        // a call whose rule depends on it.
        rig.StepFrames(10);
    }
    // Sends from engine i through its probe's view.
    template <typename F>
    void From(int i, F&& send) {
        // The frames after the send let the call reach both engines before the next one goes out,
        // which keeps the order in seen fixed.
        rig.With(i, [&] { send(*probes[i]); });
        rig.StepFrames(10);
    }

    MultiplayerRig rig{2};
    CallProbe* probes[2] = {nullptr, nullptr};
};

TEST_F(ArenaCallsTest, EachSenderRuleAcceptsOnlyItsOwnSenders) {
    // Victory is the host's call: for client 1 Send already returns false, and neither probe
    // records anything.
    From(1, [](CallProbe& p) { EXPECT_FALSE(ArenaCalls::Send<"Arena_Victory">(p)); });
    From(0, [](CallProbe& p) { EXPECT_TRUE(ArenaCalls::Send<"Arena_Victory">(p)); });
    // A player can report only itself out: actor 2 naming User1 is dropped, naming User2 is
    // accepted.
    From(1, [](CallProbe& p) { ArenaCalls::Send<"Arena_OutOfGame">(p, std::string("User1")); });
    From(1, [](CallProbe& p) { ArenaCalls::Send<"Arena_OutOfGame">(p, std::string("User2")); });
    // Actor 2 has Team 1, so its report for team 0 is dropped and the one for team 1 passes. Actor
    // 1, the host, gets no Team in SetUp, yet its report for team 1 passes too.
    From(1, [](CallProbe& p) { ArenaCalls::Send<"Arena_PVPLose">(p, int32_t{0}); });
    From(1, [](CallProbe& p) { ArenaCalls::Send<"Arena_PVPLose">(p, int32_t{1}); });
    From(0, [](CallProbe& p) { ArenaCalls::Send<"Arena_PVPLose">(p, int32_t{1}); });
    // Seven sends leave four entries, the same on both engines, because the sender's probe
    // receives its own calls as well.
    const std::vector<std::string> expected = {"Victory from 1", "OutOfGame User2 from 2", "PVPLose 1 from 2",
                                               "PVPLose 1 from 1"};
    EXPECT_EQ(probes[0]->seen, expected);
    EXPECT_EQ(probes[1]->seen, expected);
    rig.With(0, [&] {
        EXPECT_TRUE(rig.Test(0).Log().AnyContains(
            "Remote call \"Arena_OutOfGame\" from actor 2 dropped: that sender may not send it"));
    });
}

TEST_F(ArenaCallsTest, ArgumentsOfOtherKindsOrCountsAreDroppedBeforeTheHandler) {
    struct Case {
        const char* what;
        platform::Json args;
    };
    const Case cases[] = {
        {"text for an integer",
         platform::Json::array({platform::net::ToValue("7"), platform::net::ToValue(3)})},
        {"one argument short", platform::Json::array({platform::net::ToValue(7)})},
        {"a float for an integer",
         platform::Json::array({platform::net::ToValue(7.5f), platform::net::ToValue(3)})},
    };
    for (const Case& c : cases) {
        // SendRpc carries a raw argument array, so kinds and counts can be sent that differ from
        // the handler's two integers.
        From(1, [&](CallProbe& p) {
            p.Object().GetComponent<platform::net::SyncedView>()->SendRpc(
                "Arena_SyncSingPower", platform::net::RemoteCallTarget::All, c.args);
        });
        // Checked after each case, so that the label names the array that got through. The
        // sender's own probe must stay empty too, since the call targets All.
        EXPECT_TRUE(probes[0]->seen.empty()) << c.what;
        EXPECT_TRUE(probes[1]->seen.empty()) << c.what;
    }
    rig.With(0, [&] {
        EXPECT_TRUE(rig.Test(0).Log().AnyContains("dropped: its arguments lack the declared kinds"));
    });
    // A well-formed call from the same sender must arrive as the sole entry. That shows the drops
    // above came from the arguments and not from a broken route or a refused sender.
    From(1, [](CallProbe& p) { ArenaCalls::Send<"Arena_SyncSingPower">(p, int32_t{1}, int32_t{40}); });
    EXPECT_EQ(probes[0]->seen, std::vector<std::string>{"SyncSingPower 1 40 from 2"});
}

}  // namespace
