/*
 * Runs the friend and lobby operations against the test bed's game server and checks the request
 * text, the verdicts and the data kept on the client. Friendship needs two sides, so the fixture
 * can send an operation as another account by swapping the cached UID for its duration. The lobby
 * character test also loads the room scene, because a failure there shows itself in the message
 * box and not through the callback. The room count test follows the numbers from room names to the
 * request and back from the server.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/tables/ConfigIntData.h"
#include "game/lobby/LobbyMode.h"
#include "game/server/api/FriendRecords.h"
#include "game/server/api/LobbyRecords.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/OperationTest.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/TextLabel.h"
#include "tools/game_server/SocialFunctions.h"

namespace {

class SocialOperationsTest : public OperationTest {
protected:
    // The account must exist, since the result of Find is used without a null check.
    std::string PublicID(const std::string& uid) {
        return bed.World([&](AccountWorld& world) { return world.Find(uid)->publicID; });
    }
    // Acts as another signed-in player for one operation.
    template <typename Record>
    ServerAPI::Judged<Record> As(const std::string& uid,
                                 const std::function<void(ServerAPI::callback_sro)>& start) {
        // The operations take their UID from the cached data, so changing it changes the sender.
        // It is put back only after RunAndJudge has returned; the rest of the cache still belongs
        // to the first player.
        const std::string mine = data().UID;
        data().UID = uid;
        auto judged = RunAndJudge<Record>(start);
        data().UID = mine;
        return judged;
    }
    // Keeps the order of the reply, so the comparisons below cover the order as well as the
    // members.
    std::vector<std::string> Listed(const APIData::GetFriendListResponse& reply) {
        std::vector<std::string> uids;
        for (const auto& entry : *reply.friendUserDataList)
            uids.push_back(entry.UID);
        return uids;
    }

    // The player's room with its message box. Without a realtime service here, nothing would close the
    // room's "Loading" notice; it is closed as the realtime lobby's join would.
    MsgBoxPanel& OpenRoom() {
        // The scene has to be registered under its name before LoadScene can find it.
        bed.engine->Scenes().RegisterScene("5_MyRoom", LobbyMode::BuildScene);
        LobbyMode::isFirstTime() = false;
        EXPECT_TRUE(bed.engine->Scenes().LoadScene("5_MyRoom"));
        // Loading the scene is not enough: the engine is stepped until the room logs that it is
        // ready, and only then are the instance and its panel used.
        EXPECT_TRUE(bed.StepUntil([&] { return bed.engine.Log().AnyContains("Room ready for "); }));
        MsgBoxPanel& box = *LobbyMode::instance()->msgBoxPanel;
        // The box must start out closed, because the failure test takes an active box as the sign
        // that a new message was shown.
        box.Close();
        return box;
    }
};

TEST_F(SocialOperationsTest, EachOperationPutsItsKeysOnTheWireInOrder) {
    const std::string uid = R"("UID":")" + myUID + R"(")";
    // Delivered adapts an operation that takes a reply callback to a start function that only
    // signals completion. GetLobbyNPCList has such a callback already and is passed without it.
    const WireCase cases[] = {
        {"GetFriendList", Delivered([](auto cb) { ServerAPI::GetMyFriendList(cb); }),
         "{" + uid + R"(,"type":"MyFriend"})"},
        {"GetFriendList", Delivered([](auto cb) { ServerAPI::GetToBeConfirmedFriendList(cb); }),
         "{" + uid + R"(,"type":"ToBeConfirmed"})"},
        {"GetFriendList", Delivered([](auto cb) { ServerAPI::GetFriendList("Blocked", cb); }),
         "{" + uid + R"(,"type":"Blocked"})"},
        {"DeleteFriend", Delivered([](auto cb) { ServerAPI::DeleteFriend("u-2", cb); }),
         "{" + uid + R"(,"targetUID":"u-2"})"},
        {"SearchFriend", Delivered([](auto cb) { ServerAPI::SearchFriend("8001", cb); }),
         "{" + uid + R"(,"targetPublicID":"8001"})"},
        // The note goes out as an empty text, never as null.
        {"AddFriend", Delivered([](auto cb) { ServerAPI::AddFriend("u-2", "", cb); }),
         "{" + uid + R"(,"targetUID":"u-2","message":""})"},
        {"GetLobbyNPCList", [](auto done) { ServerAPI::GetLobbyNPCList(done); }, "{" + uid + "}"},
        // No UID of its own: the transport adds the cached one.
        {"GetRoomStatus", Delivered([](auto cb) { ServerAPI::GetRoomStatus(cb); }), "{" + uid + "}"},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.sent);
        // Three cases call the same function, GetFriendList, so old calls are cleared to keep them
        // from being compared with the wrong text.
        bed.server.ClearCalls();
        bool done = false;
        c.start([&] { done = true; });
        ASSERT_TRUE(bed.StepUntil([&] { return done; }));
        // Only the request is checked, not the verdict, which is why the unknown list "Blocked"
        // and the made-up ids can serve here.
        EXPECT_EQ(SentWithoutToken(c.function), c.sent);
    }
}

TEST_F(SocialOperationsTest, ARequestAcceptedBothWaysMakesFriendsOfBothUntilOneDeletesTheOther) {
    const std::string other = NewAccount("Other", 0, 1000001);
    auto found = RunAndJudge<APIData::SearchFriendResponse>(
        [&](auto cb) { ServerAPI::SearchFriend(PublicID(other), cb); });
    ASSERT_EQ(found.verdict, Verdict::Success);
    EXPECT_EQ(found.record->playerUserData->UID, other);
    EXPECT_EQ(found.record->playerUserData->userdata->name, "Other");
    EXPECT_FALSE(found.record->playerUserData->currency) << "others' balances stay private";

    auto asked =
        RunAndJudge<APIData::AddFriendResponse>([&](auto cb) { ServerAPI::AddFriend(other, "", cb); });
    ASSERT_EQ(asked.verdict, Verdict::Success);
    // The same operation both asks and accepts. Without a request from the other side, the reply
    // carries no new friend.
    EXPECT_FALSE(asked.record->newFriendUserData) << "a request makes no friend yet";

    // The other player sees the request, and answers it by asking back.
    auto pending =
        As<APIData::GetFriendListResponse>(other, [](auto cb) { ServerAPI::GetToBeConfirmedFriendList(cb); });
    ASSERT_EQ(pending.verdict, Verdict::Success);
    EXPECT_EQ(Listed(*pending.record), std::vector<std::string>{myUID});
    // The waiting request is counted for the player who was asked, but it does not yet appear in
    // that player's friend list.
    EXPECT_EQ(pending.record->invitationCount, 1);
    EXPECT_TRUE(As<APIData::GetFriendListResponse>(other, [](auto cb) {
                    ServerAPI::GetMyFriendList(cb);
                }).record->friendUserDataList->empty());
    // Asking back while a request is waiting counts as accepting it.
    auto accepted = As<APIData::AddFriendResponse>(other, [&](auto cb) { ServerAPI::AddFriend(myUID, "", cb); });
    ASSERT_EQ(accepted.verdict, Verdict::Success);
    ASSERT_TRUE(accepted.record->newFriendUserData) << "an acceptance carries the new friend";
    EXPECT_EQ(accepted.record->newFriendUserData->UID, myUID);

    // The first player did nothing more, yet the friend is now listed on this side too.
    auto mine = RunAndJudge<APIData::GetFriendListResponse>([](auto cb) { ServerAPI::GetMyFriendList(cb); });
    EXPECT_EQ(Listed(*mine.record), std::vector<std::string>{other});
    EXPECT_EQ(mine.record->invitationCount, 0);
    EXPECT_EQ(RunAndJudge<APIData::AddFriendResponse>([&](auto cb) {
                  ServerAPI::AddFriend(other, "", cb);
              }).verdict,
              Verdict::Refused)
        << "already friends";

    ASSERT_EQ(RunAndJudge<APIData::Response>([&](auto cb) { ServerAPI::DeleteFriend(other, cb); }).verdict,
              Verdict::Success);
    // The deletion is checked from the other account: one side's request ends the friendship for
    // both.
    EXPECT_TRUE(As<APIData::GetFriendListResponse>(other, [](auto cb) {
                    ServerAPI::GetMyFriendList(cb);
                }).record->friendUserDataList->empty());
    // Nothing is left to delete, so a repeat is refused and does not pass as a success.
    EXPECT_EQ(RunAndJudge<APIData::Response>([&](auto cb) { ServerAPI::DeleteFriend(other, cb); }).verdict,
              Verdict::Refused);
}

TEST_F(SocialOperationsTest, FriendOperationsRefuseWhatMakesNoSense) {
    // what only labels the case in a failure report; start launches the operation.
    struct Case {
        const char* what;
        std::function<void(ServerAPI::callback_sro)> start;
    };
    const std::string mine = PublicID(myUID);
    const Case cases[] = {
        {"finding oneself", [&](auto cb) { ServerAPI::SearchFriend(mine, cb); }},
        {"an unknown public id", [](auto cb) { ServerAPI::SearchFriend("00000000", cb); }},
        {"asking oneself", [&](auto cb) { ServerAPI::AddFriend(myUID, "", cb); }},
        {"asking nobody", [](auto cb) { ServerAPI::AddFriend("nobody", "", cb); }},
        {"an unknown list", [](auto cb) { ServerAPI::GetFriendList("Blocked", cb); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases call different operations but share one record type, because only the verdict
        // and the message of a refusal are looked at.
        auto judged = RunAndJudge<APIData::SearchFriendResponse>(c.start);
        EXPECT_EQ(judged.verdict, Verdict::Refused);
        EXPECT_FALSE(judged.message.empty());
    }
}

TEST_F(SocialOperationsTest, TheLobbyCharactersAreKeptAndAFailureShowsOnlyItsOwnCaption) {
    MsgBoxPanel& box = OpenRoom();
    bool called = false;
    ServerAPI::GetLobbyNPCList([&] { called = true; });
    ASSERT_TRUE(bed.StepUntil([&] { return called; }));
    ASSERT_TRUE(data().lobbyNPCRes && data().lobbyNPCRes->npcList);
    const std::vector<int> kept = *data().lobbyNPCRes->npcList;
    EXPECT_FALSE(kept.empty());
    // The client must hold exactly the server's list, in the same order.
    EXPECT_EQ(kept, bed.In<SocialWorld>([](SocialWorld& social) { return social.npcList; }));

    struct Case {
        const char* what;
        GameServer::ForcedReply reply;
    };
    // The three ways to fail: a reply that the judging step turns down, an HTTP error, and a reply
    // with empty output. All must end in the same caption.
    const Case cases[] = {
        {"refused", GameServer::ForcedReply::Content(
                        R"({"output":"eyJlcnJvckNvZGUiOi0xLCJyZXN1bHQiOiJzZXJ2ZXIgdGV4dCJ9"})")},
        {"failed", GameServer::ForcedReply::HttpStatus(500)},
        {"empty", GameServer::ForcedReply::Content(R"({"output":""})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bed.server.Force("GetLobbyNPCList", c.reply);
        called = false;
        ServerAPI::GetLobbyNPCList([&] { called = true; });
        // The wait is for the box and not for the callback, since a failure never calls the
        // callback.
        ASSERT_TRUE(bed.StepUntil([&] { return box.Object().ActiveInHierarchy(); }));
        EXPECT_EQ(box.Title->Text() + "|" + box.Message->Text(), "錯誤|無法取得大廳角色");
        EXPECT_FALSE(called);
        // The list fetched before the failures must still be there after each of them.
        EXPECT_EQ(*data().lobbyNPCRes->npcList, kept);
        // The box has to be dismissed before the next round, or that round's wait would end at
        // once on the old message.
        box.CancelCallback();
    }
}

TEST_F(SocialOperationsTest, RoomCountsGoOutByRoomNumberAndComeBackAsReported) {
    // A setting of 10 fixes the length of the list sent below, however many rooms are reported.
    ASSERT_TRUE(
        ConfigIntData::GetInstance().SetConfigIntDataInfo(R"([{"key":"lobbyRoomMaxCount","content":10}])"));
    auto room = [](std::string name, int players) {
        platform::net::RoomInfo info;
        info.name = std::move(name);
        info.playerCount = players;
        return info;
    };
    // Lobby7 fills index 6 and Lobby2 index 1. Lobby11 lies past the tenth room, Lobby02 has a
    // leading zero and Arena lacks the prefix, so all three are dropped. Lobby02 comes after
    // Lobby2, so accepting it would turn the 5 into a 9.
    ServerAPI::SetRoomStatus(
        {room("Lobby7", 12), room("Lobby2", 5), room("Lobby11", 3), room("Lobby02", 9), room("Arena", 4)});
    // SetRoomStatus takes no callback, so the test waits until the server has recorded the call.
    ASSERT_TRUE(bed.StepUntil([&] { return bed.server.CallCount("SetRoomStatus") == 1; }));
    EXPECT_EQ(SentWithoutToken("SetRoomStatus"),
              R"({"UID":")" + myUID + R"(","roomStatus":[0,5,0,0,0,0,12,0,0,0]})");

    // The server returns the list it was just given, so this depends on the SetRoomStatus call
    // above having arrived.
    auto status = RunAndJudge<APIData::GetRoomStatusResponse>([](auto cb) { ServerAPI::GetRoomStatus(cb); });
    ASSERT_EQ(status.verdict, Verdict::Success);
    EXPECT_EQ(*status.record->roomStatus, (std::vector<int>{0, 5, 0, 0, 0, 0, 12, 0, 0, 0}));

    // Without the setting, or with one no lobby can reach, there are no rooms to count (and nothing is
    // allocated for them).
    for (int count : {-1, 0, ServerAPI::kMaxLobbyRoomCount + 1, 2147483647})
        EXPECT_TRUE(ServerAPI::RoomCounts({room("Lobby1", 2)}, count).empty()) << count;
    // The upper limit itself is allowed: room 1000 lands in the last slot, at index 999.
    EXPECT_EQ(ServerAPI::RoomCounts({room("Lobby1000", 2)}, ServerAPI::kMaxLobbyRoomCount).back(), 2);
}

}  // namespace
