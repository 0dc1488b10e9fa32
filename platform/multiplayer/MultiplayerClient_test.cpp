/*
 * Drives multiplayer clients against an in-process service and checks what each one reports and
 * how its state changes. A Recorder per client turns callbacks into words, so a test can compare
 * the exact order of events as well as the saved arguments. The usual path is a request, stepping
 * the rig until a condition holds, then comparing words, client state and room contents. Where a
 * test starts from connected clients and compares a whole word list, it clears the recorders
 * first, so the words of connecting are not in it. Return values are checked right after the call,
 * because a client turns some requests down without asking the service.
 */
#include "platform/multiplayer/MultiplayerClient.h"

#include <gtest/gtest.h>

#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/NetworkedComponent.h"
#include "platform/testing/MultiplayerRig.h"
#include "platform/testing/MultiplayerScenario.h"

namespace platform::net {
namespace {

using platform::testing::MultiplayerRig;

// Writes every report as one word, in order.
class Recorder : public MultiplayerCallbacks {
public:
    // The words since the last Clear. Joining the service gives the bare word "master", while a
    // change of room host gives "master:" and a nickname, so the two can be told apart.
    std::vector<std::string> seen;
    std::vector<RoomInfo> lastList;
    int lastCode = 0;
    std::string lastMessage;
    Json lastProps;
    // The "Team" text as it could be read inside the PlayerDeparted callback, not afterwards.
    std::string lastPlayerTeam;
    DisconnectCause lastCause = DisconnectCause::ClientDisconnect;

    void OnConnected() override { seen.push_back("connected"); }
    void ConnectedToService() override { seen.push_back("master"); }
    void OnDisconnected(DisconnectCause cause) override {
        lastCause = cause;
        seen.push_back("disconnected");
    }
    void ConnectFailed(int code) override {
        lastCode = code;
        seen.push_back("failedToConnect");
    }
    void LobbyJoined() override { seen.push_back("lobby"); }
    void RoomListChanged(const std::vector<RoomInfo>& list) override {
        lastList = list;
        seen.push_back("list");
    }
    void FriendListChanged(const std::vector<FriendInfo>&) override { seen.push_back("friends"); }
    void RoomCreated() override { seen.push_back("created"); }
    void RoomCreateFailed(int code, const std::string& m) override { Failed("createFailed", code, m); }
    void RoomJoined() override { seen.push_back("joined"); }
    void RoomJoinFailed(int code, const std::string& m) override { Failed("joinFailed", code, m); }
    void AnyRoomJoinFailed(int code, const std::string& m) override { Failed("randomFailed", code, m); }
    void RoomLeft() override { seen.push_back("left"); }
    void PlayerArrived(const NetPlayer& p) override { seen.push_back("enter:" + p.NickName()); }
    void PlayerDeparted(const NetPlayer& p) override {
        // A local text, so a leaver whose team cannot be read overwrites the field instead of
        // leaving the previous leaver's team in it.
        std::string team;
        p.TryGetProperty("Team", team);
        lastPlayerTeam = team;
        seen.push_back("gone:" + p.NickName());
    }
    void RoomHostChanged(const NetPlayer& p) override { seen.push_back("master:" + p.NickName()); }
    void RoomPropertiesChanged(const Json& changed) override {
        lastProps = changed;
        seen.push_back("roomProps");
    }
    void PlayerPropertiesChanged(const NetPlayer& p, const Json&) override {
        seen.push_back("props:" + p.NickName());
    }

    // Compares whole words: Saw("master") is not satisfied by "master:P2".
    bool Saw(const std::string& word) const {
        return std::find(seen.begin(), seen.end(), word) != seen.end();
    }
    // Empties the words only. The last list, code, message and properties stay, so a wait on
    // lastList alone may be met by a list from before the call.
    void Clear() { seen.clear(); }

private:
    // The three refusal callbacks share this, so the latest code and message belong to the latest
    // failure word, whichever request it was.
    void Failed(const char* word, int code, const std::string& m) {
        lastCode = code;
        lastMessage = m;
        seen.push_back(word);
    }
};

// Make has to run first in each test, since C and R index what it builds. Client i and recorder i
// belong together throughout.
class MultiplayerTest : public ::testing::Test {
protected:
    void Make(int clients) {
        rig = std::make_unique<MultiplayerRig>(clients);
        // Sized before any address is handed out: the clients keep pointers into this vector, and
        // a later resize could move the recorders away from under them.
        recorders.resize(clients);
        for (int i = 0; i < clients; ++i)
            rig->Client(i).AddCallbackTarget(&recorders[i]);
    }
    MultiplayerClient& C(int i) { return rig->Client(i); }
    Recorder& R(int i) { return recorders[i]; }
    // Gives the rig's own verdict on whether the condition came true; the tests wrap it in
    // ASSERT_TRUE so that they stop instead of reading a state that was not reached.
    bool Until(const std::function<bool()>& f) { return rig->StepUntil(f); }

    std::unique_ptr<MultiplayerRig> rig;
    std::vector<Recorder> recorders;
};

LobbyRef SocialLobby() {
    return {"Lobby", LobbyType::Default};
}
LobbyRef StageLobby() {
    return {"StageLobby", LobbyType::Filtered};
}

// A property in props is visible to members of the room; only the keys also named in listed are
// shown in the lobby and can be matched by a filter.
RoomOptions Options(int max, Json props = Json::object(), std::vector<std::string> listed = {}) {
    RoomOptions o;
    o.maxPlayers = max;
    o.customRoomProperties = std::move(props);
    o.customRoomPropertiesForLobby = std::move(listed);
    return o;
}

TEST_F(MultiplayerTest, ConnectsToMasterThenJoinsTheLobbyOnceEvenWhenAskedTwice) {
    Make(1);
    C(0).SetAuthValues("u1", MultiplayerRig::Token("u1"));
    EXPECT_EQ(C(0).State(), ClientState::PeerCreated);
    ASSERT_TRUE(C(0).ConnectToService("0.1"));
    ASSERT_TRUE(Until([&] { return C(0).State() == ClientState::ConnectedToMaster; }));
    // Two handlers of one report both ask for the lobby.
    EXPECT_TRUE(C(0).JoinLobby(SocialLobby()));
    EXPECT_TRUE(C(0).JoinLobby(SocialLobby()));
    // Steps a fixed number of frames instead of waiting for the lobby, so that a second "lobby"
    // report would have time to arrive and break the exact comparison below.
    rig->StepFrames(5);
    EXPECT_TRUE(C(0).InLobby());
    EXPECT_TRUE(C(0).IsConnected());
    EXPECT_FALSE(C(0).InRoom());
    EXPECT_EQ(R(0).seen, (std::vector<std::string>{"connected", "master", "lobby", "list"}));
}

TEST_F(MultiplayerTest, EachFailedConnectionAttemptIsReportedWithItsCode) {
    Make(2);
    // No service listens at this address, so the attempt fails before any hello is exchanged.
    C(0).Settings().server = "local:nobody";
    ASSERT_TRUE(C(0).ConnectToService("0.1"));
    ASSERT_TRUE(Until([&] { return R(0).Saw("failedToConnect"); }));
    EXPECT_EQ(R(0).lastCode, ErrorCode::ServerUnreachable);
    ASSERT_TRUE(C(0).ReconnectToMaster());
    rig->StepFrames(3);
    // Two attempts must give two reports; a client that stayed silent on the second would leave
    // the count at 1.
    EXPECT_EQ(std::count(R(0).seen.begin(), R(0).seen.end(), "failedToConnect"), 2);
    EXPECT_EQ(C(0).State(), ClientState::Disconnected);

    C(1).Settings().appId = "";
    ASSERT_TRUE(C(1).ConnectToService("0.1"));
    // This client does reach the service, and it is the answer to its hello that fails the
    // attempt. The code therefore differs from the unreachable case, and "master" must not appear.
    ASSERT_TRUE(Until([&] { return R(1).Saw("failedToConnect"); }));
    EXPECT_EQ(R(1).lastCode, ErrorCode::InvalidApplication);
    EXPECT_FALSE(R(1).Saw("master"));
}

TEST_F(MultiplayerTest, CreatorHearsCreatedBeforeJoinedAndTheLobbyListsTheRoom) {
    Make(3);
    ASSERT_TRUE(rig->ConnectAll());
    for (auto& r : recorders)
        r.Clear();
    ASSERT_TRUE(C(0).JoinRoomCreatingIfMissing("Lobby1", Options(20), nullptr));
    // Waits for both sides: the creator's own join and the room list pushed to client 1. The lists
    // seen while connecting held no rooms, so a non-empty one is the new one.
    ASSERT_TRUE(Until([&] { return C(0).InRoom() && !R(1).lastList.empty(); }));
    EXPECT_EQ(R(0).seen, (std::vector<std::string>{"created", "joined"}));
    EXPECT_TRUE(C(0).IsRoomHost());
    ASSERT_EQ(R(1).lastList.size(), 1u);
    EXPECT_EQ(R(1).lastList[0].name, "Lobby1");
    EXPECT_EQ(R(1).lastList[0].playerCount, 1);
    EXPECT_EQ(R(1).lastList[0].maxPlayers, 20);

    ASSERT_TRUE(C(1).JoinRoom("Lobby1"));
    // The room exists by now, so this call joins it. Client 2 therefore must not hear "created",
    // just like client 1, which used the plain join.
    ASSERT_TRUE(C(2).JoinRoomCreatingIfMissing("Lobby1", Options(20), nullptr));
    ASSERT_TRUE(Until([&] { return C(1).InRoom() && C(2).InRoom(); }));
    EXPECT_FALSE(R(1).Saw("created"));
    EXPECT_FALSE(R(2).Saw("created"));
    for (int i = 0; i < 3; ++i) {
        // Every client must hold the same table: actors 1, 2 and 3 in join order, with the creator
        // as host. The count is asserted first because the loop indexes the players.
        const Room* room = C(i).CurrentRoom();
        ASSERT_EQ(room->PlayerCount(), 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(room->Players()[k]->ActorNumber(), k + 1);
            EXPECT_EQ(room->Players()[k]->NickName(), "P" + std::to_string(k + 1));
        }
        EXPECT_EQ(room->RoomHostId(), 1);
    }
    EXPECT_TRUE(R(0).Saw("enter:P2") && R(0).Saw("enter:P3") && R(1).Saw("enter:P3"));
}

TEST_F(MultiplayerTest, LeavingReturnsToTheMasterAndADisconnectInARoomIsNotALeave) {
    Make(3);
    ASSERT_TRUE(rig->ConnectAll());
    C(0).JoinRoomCreatingIfMissing("Lobby1", Options(10), nullptr);
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    C(1).JoinRoom("Lobby1");
    C(2).JoinRoom("Lobby1");
    ASSERT_TRUE(Until([&] { return C(1).InRoom() && C(2).InRoom(); }));
    for (auto& r : recorders)
        r.Clear();

    ASSERT_TRUE(C(1).LeaveRoom());
    // The client counts itself out of the room as soon as it asks, before the service has
    // answered.
    EXPECT_FALSE(C(1).InRoom());
    ASSERT_TRUE(Until([&] { return C(1).State() == ClientState::ConnectedToMaster; }));
    // Leaving leads to the master and not back into a lobby, which is why the lobby is asked for
    // again below.
    EXPECT_EQ(R(1).seen, (std::vector<std::string>{"left", "master"}));
    ASSERT_TRUE(C(1).JoinLobby(SocialLobby()));
    ASSERT_TRUE(Until([&] { return C(1).InLobby(); }));

    // Client 2 was still a member when P2 left and heard about it, so its words are cleared again
    // before the exact comparison.
    R(2).Clear();
    C(2).Disconnect();
    ASSERT_TRUE(Until([&] { return R(0).Saw("gone:P3"); }));
    EXPECT_EQ(R(2).seen, (std::vector<std::string>{"disconnected"}));
    EXPECT_EQ(C(2).State(), ClientState::Disconnected);
    // Three joined, P2 left and P3 disconnected, so the host is alone.
    EXPECT_EQ(C(0).CurrentRoom()->PlayerCount(), 1);
}

TEST_F(MultiplayerTest, TheRoomHostClosesAMembersConnectionAndNoOneElseCan) {
    Make(3);
    ASSERT_TRUE(rig->ConnectAll());
    C(0).CreateRoom("R", Options(3), nullptr);
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    C(1).JoinRoom("R");
    C(2).JoinRoom("R");
    // The third condition matters: client 2 can be in the room before the host has heard of its
    // arrival, and the host needs that entry to name the member it closes.
    ASSERT_TRUE(Until([&] { return C(1).InRoom() && C(2).InRoom() && C(0).CurrentRoom()->PlayerCount() == 3; }));
    // Looks up player "who" in the room as client "of" sees it, since each client keeps its own
    // player table.
    auto member = [&](int of, int who) { return C(of).CurrentRoom()->GetPlayer(C(who).LocalPlayer().ActorNumber()); };

    // Both calls are turned down in the call itself, without a round trip, so there is nothing to
    // step for.
    EXPECT_FALSE(C(1).CloseConnection(*member(1, 2))) << "not the master client";
    EXPECT_FALSE(C(0).CloseConnection(C(0).LocalPlayer())) << "not its own";
    for (auto& r : recorders)
        r.Clear();

    // Fetched before the close, because the host's table no longer has the player afterwards and
    // the last refusal check needs it once more.
    auto gone = member(0, 2);
    ASSERT_TRUE(C(0).CloseConnection(*gone));
    ASSERT_TRUE(Until([&] { return R(2).Saw("disconnected") && R(0).Saw("gone:P3") && R(1).Saw("gone:P3"); }));
    EXPECT_EQ(C(2).State(), ClientState::Disconnected);
    EXPECT_EQ(R(2).seen, (std::vector<std::string>{"disconnected"})) << "no left-room report";
    EXPECT_EQ(R(2).lastCause, DisconnectCause::ClosedByRoomHost);
    EXPECT_EQ(C(0).CurrentRoom()->PlayerCount(), 2);
    EXPECT_FALSE(C(0).CloseConnection(*gone)) << "no longer in the room";
    // The closed client may come back.
    ASSERT_TRUE(C(2).ReconnectToMaster());
    ASSERT_TRUE(Until([&] { return C(2).State() == ClientState::ConnectedToMaster; }));
}

TEST_F(MultiplayerTest, ALostConnectionIsReportedOnceAndReconnectingReachesTheMasterAgain) {
    Make(2);
    ASSERT_TRUE(rig->ConnectAll());
    C(0).CreateRoom("R", Options(3), nullptr);
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    for (auto& r : recorders)
        r.Clear();
    // Cuts both clients at once, one of them in a room and one in the lobby, so the loss is seen
    // from both places.
    rig->RestartServer();
    ASSERT_TRUE(Until([&] { return R(0).Saw("disconnected") && R(1).Saw("disconnected"); }));
    // Gives a second "disconnected" or a late "left" time to show up before the exact comparison.
    rig->StepFrames(3);
    EXPECT_EQ(R(0).seen, (std::vector<std::string>{"disconnected"})) << "no left-room report";
    EXPECT_FALSE(C(0).InRoom());
    EXPECT_EQ(C(0).CurrentRoom(), nullptr);
    ASSERT_TRUE(C(0).ReconnectToMaster());
    EXPECT_FALSE(C(0).ReconnectToMaster()) << "one attempt at a time";
    ASSERT_TRUE(Until([&] { return C(0).State() == ClientState::ConnectedToMaster; }));
    EXPECT_EQ(R(0).seen.back(), "master");
}

TEST_F(MultiplayerTest, RefusalsArriveAsTheirCallbacks) {
    Make(3);
    ASSERT_TRUE(rig->ConnectAll());
    // With room for one player the creator fills it, so later joins are refused as full.
    C(0).CreateRoom("ABCDEF", Options(1), nullptr);
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));

    // One refused request, the callback word it must arrive as, and its error code. All cases run
    // on client 1, one after another.
    struct Case {
        std::function<void()> request;
        const char* word;
        int code;
    };
    const Case cases[] = {
        {[&] { C(1).CreateRoom("ABCDEF", Options(3), nullptr); }, "createFailed", ErrorCode::RoomNameTaken},
        {[&] { C(1).JoinRoom("NOSUCH"); }, "joinFailed", ErrorCode::RoomMissing},
        {[&] { C(1).JoinRoom("ABCDEF"); }, "joinFailed", ErrorCode::RoomFull},
        {[&] { C(1).JoinAnyOpenRoom(nullptr, ""); }, "randomFailed", ErrorCode::NoMatchingRoom},
        {[&] { C(1).JoinRoomCreatingIfMissing("ABCDEF", Options(3), nullptr); }, "joinFailed", ErrorCode::RoomFull},
    };
    // Each case relies on the one before leaving client 1 in the lobby, which is checked at the
    // end of the loop. The last case names an existing room, so the create-if-missing request
    // counts as a join and fails with "joinFailed".
    for (const auto& c : cases) {
        R(1).Clear();
        c.request();
        // Waits for any word, not the expected one, so a wrong callback shows in the comparison
        // instead of as a wait that ran out.
        ASSERT_TRUE(Until([&] { return !R(1).seen.empty(); })) << c.word;
        EXPECT_EQ(R(1).seen, (std::vector<std::string>{c.word}));
        EXPECT_EQ(R(1).lastCode, c.code) << c.word;
        EXPECT_TRUE(C(1).InLobby()) << "a refused request leaves the client where it was";
    }

    C(0).SetRoomOpen(false);
    // The only member leaves, which removes the room ABCDEF.
    C(0).LeaveRoom();
    // One member of five leaves space, so the refusal below can only come from the closed flag.
    C(2).CreateRoom("SHUT", Options(5), nullptr);
    ASSERT_TRUE(Until([&] { return C(2).InRoom(); }));
    C(2).SetRoomOpen(false);
    // The closing and the join come from different clients; the steps let the flag reach the
    // service first.
    rig->StepFrames(2);
    R(1).Clear();
    C(1).JoinRoom("SHUT");
    ASSERT_TRUE(Until([&] { return R(1).Saw("joinFailed"); }));
    EXPECT_EQ(R(1).lastCode, ErrorCode::RoomClosed);
}

TEST_F(MultiplayerTest, RandomJoinByTheExactFilterTextsOfTheFilteredLobbies) {
    Make(3);
    ASSERT_TRUE(rig->ConnectAll());
    LobbyRef stage = StageLobby();
    LobbyRef pvp{"PVPLobby", LobbyType::Filtered};
    // C0 is a text and C1 a number, and both are listed for the lobby. The filters below quote the
    // first value and leave the second bare to match those types.
    C(0).CreateRoom("000123", Options(3, {{"C0", "1"}, {"C1", 3}}, {"C0", "C1"}), &stage);
    C(1).CreateRoom("DEATHM", Options(9, {{"C0", "Deathmatch"}}, {"C0"}), &pvp);
    ASSERT_TRUE(Until([&] { return C(0).InRoom() && C(1).InRoom(); }));

    // The list of a filtered lobby, asked with a filter.
    R(2).Clear();
    // Client 2 is not in this lobby; the list of a filtered lobby is asked for and is not pushed.
    ASSERT_TRUE(C(2).GetCustomRoomList(stage, "C0 = \"1\" AND C1 = 3"));
    ASSERT_TRUE(Until([&] { return R(2).Saw("list"); }));
    ASSERT_EQ(R(2).lastList.size(), 1u);
    EXPECT_EQ(R(2).lastList[0].name, "000123");
    EXPECT_EQ(R(2).lastList[0].customProperties, (Json{{"C0", "1"}, {"C1", 3}}));
    // Clear keeps the old list with its one room, so finding lastList empty below proves that a
    // new, empty list arrived.
    R(2).Clear();
    C(2).GetCustomRoomList(stage, "C0 = \"1\" AND C1 = 4");
    ASSERT_TRUE(Until([&] { return R(2).Saw("list"); }));
    EXPECT_TRUE(R(2).lastList.empty());

    // Filters outside the grammar are refused with the reason; they match nothing by accident.
    for (const char* bad : {"C0 = '1'", "C0 = \"1\" OR 1 = 1", "C1 > 2", "C0 = \"1\"; DROP TABLE rooms"}) {
        R(2).Clear();
        C(2).JoinAnyOpenRoom(&stage, bad);
        ASSERT_TRUE(Until([&] { return R(2).Saw("randomFailed"); })) << bad;
        EXPECT_EQ(R(2).lastCode, ErrorCode::InvalidFilter) << bad;
        // The message has to come from the filter parser, which shows that the text was refused
        // while being read and not merely matched against no room.
        EXPECT_NE(R(2).lastMessage.find("room filter: expected"), std::string::npos) << R(2).lastMessage;
    }
    R(2).Clear();
    // One room is in this lobby, so the random choice can only give that one.
    C(2).JoinAnyOpenRoom(&pvp, "C0 = \"Deathmatch\"");
    ASSERT_TRUE(Until([&] { return C(2).InRoom(); }));
    EXPECT_EQ(C(2).CurrentRoom()->Name(), "DEATHM");
    C(2).LeaveRoom();
    // The next join needs a client that is back on the master; asking while the leave is under way
    // would be too early.
    ASSERT_TRUE(Until([&] { return C(2).State() == ClientState::ConnectedToMaster; }));
    C(2).JoinAnyOpenRoom(&stage, "C0 = \"1\" AND C1 = 3");
    ASSERT_TRUE(Until([&] { return C(2).InRoom(); }));
    EXPECT_EQ(C(2).CurrentRoom()->Name(), "000123");
}

TEST_F(MultiplayerTest, LobbiesApplicationsAndVersionsAreKeptApart) {
    Make(3);
    ASSERT_TRUE(rig->ConnectAll({}));  // the unnamed default lobby
    C(0).CreateRoom("KX2017", Options(10), nullptr);
    ASSERT_TRUE(Until([&] { return C(0).InRoom() && !R(1).lastList.empty(); }));
    EXPECT_EQ(R(1).lastList[0].name, "KX2017");

    // The lobby named "Lobby" is another lobby.
    R(1).Clear();
    C(1).JoinLobby(SocialLobby());
    ASSERT_TRUE(Until([&] { return R(1).Saw("list"); }));
    EXPECT_TRUE(R(1).lastList.empty());

    // Another version of the application sees no rooms of this one.
    C(2).Disconnect();
    // Lets the disconnect go through before the same client connects again with another version.
    rig->StepFrames(2);
    C(2).ConnectToService("0.2");
    ASSERT_TRUE(Until([&] { return C(2).State() == ClientState::ConnectedToMaster; }));
    R(2).Clear();
    C(2).JoinRoom("KX2017");
    ASSERT_TRUE(Until([&] { return R(2).Saw("joinFailed"); }));
    // The service looks up names among the rooms of the client's own version only, so the name
    // counts as missing, although the room still exists.
    EXPECT_EQ(R(2).lastCode, ErrorCode::RoomMissing);
}

TEST_F(MultiplayerTest, PlayerPropertiesAreMergedKeptForLaterRoomsAndReadableAfterLeaving) {
    Make(2);
    ASSERT_TRUE(rig->ConnectAll());
    C(0).SetLocalPlayerProperties(Json{{"UID", "u1"}, {"Team", 0}, {"ViewID", 1001}, {"Ready", false}});
    // Overlaps the first table in "Team" only: 0 becomes 1, while UID, ViewID and Ready must
    // survive the second call.
    C(0).SetLocalPlayerProperties(
        Json{{"Team", 1}, {"PSkill", ToValue(std::vector<int32_t>{15, 21, 0})}, {"Team2", "x"}});
    C(0).CreateRoom("R1", Options(3), nullptr);
    C(0).SetLocalPlayerProperties(Json{{"Level", 12}});  // while the request is on its way
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    C(1).JoinRoom("R1");
    ASSERT_TRUE(Until([&] { return C(1).InRoom(); }));
    // Client 1 may have entered before the late "Level" change reached it, so a few more frames
    // are given.
    rig->StepFrames(2);

    // Actor 1 is the creator, client 0. This object is kept and read again after later changes, so
    // it also shows that updates reach an entry already held.
    auto p1 = C(1).CurrentRoom()->GetPlayer(1);
    int32_t level = 0;
    EXPECT_TRUE(p1->TryGetProperty("Level", level) && level == 12);
    int32_t team = -1, view = 0;
    bool ready = true;
    std::string uid;
    std::vector<int32_t> pskill;
    EXPECT_TRUE(p1->TryGetProperty("Team", team) && team == 1);
    EXPECT_TRUE(p1->TryGetProperty("ViewID", view) && view == 1001);
    EXPECT_TRUE(p1->TryGetProperty("Ready", ready) && !ready);
    EXPECT_TRUE(p1->TryGetProperty("UID", uid) && uid == "u1");
    EXPECT_TRUE(p1->TryGetProperty("PSkill", pskill) && pskill == (std::vector<int32_t>{15, 21, 0}));
    // TryGetProperty checks the type as well as the key: UID exists here but cannot be read into
    // an integer.
    EXPECT_FALSE(p1->TryGetProperty("UID", team)) << "a text is not an integer";

    // A change in the room reaches everybody, the setter included; other keys stay.
    R(0).Clear();
    R(1).Clear();
    // "Team" changes from a number to a text, so a value may change its type in a merge.
    C(0).SetLocalPlayerProperties(Json{{"Ready", true}, {"Team", "A"}});
    EXPECT_TRUE(C(0).LocalPlayer().TryGetProperty("Ready", ready) && ready)
        << "the local copy changes at once";
    // The setter waits for its own report too, because the service sends the change to all
    // members.
    ASSERT_TRUE(Until([&] { return R(1).Saw("props:P1") && R(0).Saw("props:P1"); }));
    EXPECT_TRUE(p1->TryGetProperty("Ready", ready) && ready);
    EXPECT_TRUE(p1->TryGetProperty("ViewID", view) && view == 1001);

    C(0).LeaveRoom();
    ASSERT_TRUE(Until([&] { return R(1).Saw("gone:P1"); }));
    EXPECT_EQ(R(1).lastPlayerTeam, "A") << "the leaver's properties are readable in the report";
    ASSERT_TRUE(Until([&] { return C(0).State() == ClientState::ConnectedToMaster; }));
    // Actor numbers start again at 1 in each new room, so client 0 is actor 1 here as well and
    // brings its properties with it.
    C(0).CreateRoom("R2", Options(3), nullptr);
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    EXPECT_TRUE(C(0).CurrentRoom()->GetPlayer(1)->TryGetProperty("ViewID", view) && view == 1001);
}

TEST_F(MultiplayerTest, RoomPropertiesSetSeveralAtOnceReachEveryMember) {
    Make(2);
    ASSERT_TRUE(rig->ConnectAll());
    C(0).CreateRoom("R1", Options(3, {{"C0", "4"}}, {"C0"}), nullptr);
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    C(1).JoinRoom("R1");
    ASSERT_TRUE(Until([&] { return C(1).InRoom(); }));
    // Sets three new keys beside C0 from the room's creation, which must still be readable at the
    // end.
    C(0).SetRoomProperties(Json{{"StageType", 2}, {"StageArea", "4"}, {"StageID", 12}});
    int32_t type = 0;
    EXPECT_TRUE(C(0).CurrentRoom()->TryGetProperty("StageType", type) && type == 2) << "readable at once";
    // One report is enough for all three keys, because they travel in one message.
    ASSERT_TRUE(Until([&] { return R(1).Saw("roomProps"); }));
    std::string area;
    int32_t id = 0;
    EXPECT_TRUE(C(1).CurrentRoom()->TryGetProperty("StageArea", area) && area == "4");
    EXPECT_TRUE(C(1).CurrentRoom()->TryGetProperty("StageID", id) && id == 12);
    EXPECT_TRUE(C(1).CurrentRoom()->TryGetProperty("C0", area) && area == "4");
}

TEST_F(MultiplayerTest, FriendsAreFoundByUserIdWithTheirRoom) {
    Make(3);
    ASSERT_TRUE(rig->ConnectAll());
    C(1).CreateRoom("Lobby2", Options(20), nullptr);
    ASSERT_TRUE(Until([&] { return C(1).InRoom(); }));
    ASSERT_TRUE(C(0).FindFriends({"u2", "u3", "u9"}));
    ASSERT_TRUE(Until([&] { return R(0).Saw("friends"); }));
    // Answers come in the order asked: u2 is in a room, u3 is online outside one, and u9 belongs
    // to nobody connected.
    const auto& list = C(0).FriendList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].isOnline && list[0].isInRoom);
    EXPECT_EQ(list[0].room, "Lobby2");
    EXPECT_TRUE(list[1].isOnline && !list[1].isInRoom);
    EXPECT_FALSE(list[2].isOnline);
    EXPECT_FALSE(C(1).FindFriends({"u1"})) << "asked only outside rooms";
}

TEST_F(MultiplayerTest, OfflineModeCreatesRoomsAtOnceAndDisconnectingLeavesItIdle) {
    Make(1);
    ASSERT_TRUE(C(0).SetOfflineMode(true));
    EXPECT_TRUE(C(0).IsConnected());
    RoomOptions single = Options(1, {{"C0", ""}}, {"C0"});
    LobbyRef lobby{"SingleStage", LobbyType::Filtered};
    rig->Step();
    // Offline mode goes through the same calls as a real service, and the creator becomes the host
    // as it would online.
    ASSERT_TRUE(C(0).CreateRoom("KX2017-u1-5", single, &lobby));
    rig->Step();
    // The callbacks come in the order of an online client that skips the lobby.
    EXPECT_EQ(R(0).seen, (std::vector<std::string>{"master", "created", "joined"}));
    EXPECT_TRUE(C(0).InRoom());
    EXPECT_TRUE(C(0).IsRoomHost());
    EXPECT_EQ(C(0).CurrentRoom()->Name(), "KX2017-u1-5");

    C(0).Disconnect();
    EXPECT_FALSE(C(0).OfflineMode());
    // Ending offline mode returns the client to the state of one that has not connected, unlike an
    // online disconnect, which ends in Disconnected. The report itself comes with the next step.
    EXPECT_EQ(C(0).State(), ClientState::PeerCreated);
    rig->Step();
    EXPECT_EQ(R(0).seen.back(), "disconnected");
}

TEST_F(MultiplayerTest, ARoomRequestedInTheFrameOfflineModeStartsIsStillCreated) {
    Make(1);
    ASSERT_TRUE(C(0).SetOfflineMode(true));
    // Asked before "master" has been reported. The request has to wait its turn, and a single step
    // then delivers all three words in order.
    ASSERT_TRUE(C(0).CreateRoom("KX2017-u1-0", Options(1), nullptr));
    rig->Step();
    EXPECT_EQ(R(0).seen, (std::vector<std::string>{"master", "created", "joined"}));
    EXPECT_TRUE(C(0).InRoom());
}

TEST(MultiplayerScenarioTest, ABattleRoomOverTheInProcessService) {
    MultiplayerRig rig(3);
    // The steps and checks live in the shared scenario, which answers with a text; on a mismatch
    // gtest prints it.
    EXPECT_EQ(platform::testing::RunBattleRoomScenario(rig), "");
}

}  // namespace
}  // namespace platform::net
