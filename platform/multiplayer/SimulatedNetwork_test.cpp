/*
 * Checks that remote calls survive a bad link: three clients share a room over a simulated network
 * with loss, delay and jitter, and two of them call at the same time. Each receiver must get each
 * sender's numbers from 0 upwards without a gap or a swap. The counters at the end prove that the
 * link really lost, resent and reordered datagrams, so the test cannot pass on a quiet network.
 */
#include "platform/multiplayer/SimulatedNetwork.h"

#include <gtest/gtest.h>

#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/NetworkedComponent.h"
#include "platform/testing/MultiplayerRig.h"

namespace platform::net {
namespace {

using platform::testing::MultiplayerRig;

class Counter : public NetworkedComponent {
public:
    std::vector<std::pair<int, int32_t>> got;  // sender, number
    static void DeclareOperations(OperationTable& ops) {
        ops.Add("Arena_AddEventQueueTimer", &Counter::Call);
    }
    void Call(const RemoteCall& call) {
        float time;
        int32_t id, saved;
        if (call.Read(time, id, saved)) got.push_back({call.Sender()->ActorNumber(), id});
    }
};

TEST(SimulatedNetworkTest, CallsStayCompleteAndInOrderAtFivePercentLossAndLongDelays) {
    LinkConditions bad{.loss = 0.05, .delay = 0.150, .jitter = 0.060, .seed = 20261226};
    MultiplayerRig rig(3, &bad);
    ASSERT_TRUE(rig.ConnectAll());
    rig.Client(0).CreateRoom("R", RoomOptions{}, nullptr);
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(0).InRoom(); }));
    rig.Client(1).JoinRoom("R");
    rig.Client(2).JoinRoom("R");
    ASSERT_TRUE(rig.StepUntil([&] {
        return rig.Client(0).CurrentRoom()->PlayerCount() == 3 && rig.Client(1).InRoom() &&
               rig.Client(2).InRoom();
    }));

    std::vector<Counter*> counters;
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] {
            SceneObject* o = CreateObject("Arena");
            auto* view = o->AddComponent<SyncedView>();
            // View 1 is a scene view owned by the room's master, so without this the calls of the
            // second sender would be refused.
            view->SetCallSenders(RpcSenders::AnyMember);
            counters.push_back(o->AddComponent<Counter>());
            view->SetViewID(1);
        });
    // Two senders, a few calls each frame.
    const int kCalls = 300;
    // 100 rounds, in each of which both senders make three calls.
    for (int n = 0; n < kCalls; n += 3) {
        for (int sender : {0, 1})
            rig.With(sender, [&] {
                for (int k = n; k < n + 3; ++k)
                    counters[sender]->View()->RPC("Arena_AddEventQueueTimer", RemoteCallTarget::Others, 1.5f,
                                                  int32_t{k}, int32_t{0});
            });
        rig.Step();
    }
    // Client 2 hears both senders, 600 calls; client 0 sends as well and hears only the other's
    // 300.
    ASSERT_TRUE(rig.StepUntil(
        [&] { return counters[2]->got.size() == 2u * kCalls && counters[0]->got.size() == kCalls; }, 5000));
    for (int receiver : {0, 1, 2}) {
        int expected[2] = {0, 0};
        for (auto [sender, number] : counters[receiver]->got) {
            // Actor numbers start at 1, so sender - 1 is the client's index. A call to Others must
            // not come back to its sender.
            ASSERT_NE(sender - 1, receiver);
            EXPECT_EQ(number, expected[sender - 1]++) << "receiver " << receiver << " from actor " << sender;
        }
    }
    const auto& stats = rig.Simulated()->GetStats();
    EXPECT_GT(stats.lost, 0u);
    EXPECT_GT(stats.resent, 0u);
    EXPECT_GT(stats.reordered, 0u);
}

}  // namespace
}  // namespace platform::net
