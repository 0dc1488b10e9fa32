// The battle HUD and the revive in battle with three client engines on one realtime service and the
// stand-in game server: the bars follow each owner's streamed status table on every screen, a revive paid
// by one player puts every fallen player back and fills the living everywhere, a refusal keeps the offer
// running, and a lapsed deadline takes its player out once, everywhere.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/UIGameRoom.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/testing/ArenaRoomRig.h"
#include "game/testing/FighterFixture.h"
#include "game/testing/PackContent.h"
#include "game/testing/ServerTestBed.h"
#include "game/testing/StandInPlayers.h"
#include "platform/engine/Collider.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/UIScreenDump.h"
#include "tools/game_server/BattleFunctions.h"
#include "tools/game_server/GameFunctions.h"

namespace {

using game::testing::ArenaRoomRig;
using StageType = RelayManager::StageType;

// Counts the leaving calls that reach a client's battle object.
class OutOfGameProbe : public platform::Component {
public:
    // One entry per call in order of arrival, repeats included, so a test that compares the whole
    // list also catches a second leaving call for the same player.
    std::vector<std::string> names;
    static void DeclareOperations(platform::OperationTable& ops) {
        // Bound through ArenaCalls, so a call that the sender or state rule drops is not recorded;
        // an entry means the call passed both.
        ArenaCalls::Bind<"Arena_OutOfGame">(ops, &OutOfGameProbe::Seen);
    }
    void Seen(std::string name, const platform::net::MessageInfo&) { names.push_back(name); }
};

// Three players with accounts on the stand-in, their fighters loaded from asset packs, in one stage room
// of the fixture area that the master client has entered with the game server, every client in GameStart.
class BattleRoom : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp at once and gtest then skips the test body, so each step can
    // rely on the ones before it: server functions, packs, accounts, the room, then the match
    // start.
    void SetUp() override {
        auto registered = RegisterGameFunctions(server, ServerTestBed::FixtureTables());
        ASSERT_TRUE(registered) << registered.error();
        ASSERT_EQ(content.error, "");
        ASSERT_TRUE(rig.Connected());
        ASSERT_TRUE(rig.LoadPacks(content.CdnUrl()));
        for (int i = 0; i < rig.Count(); ++i) {
            const std::string device = "device-P" + std::to_string(i + 1);
            // Enough action points to enter the stage.
            const StandInPlayers::Ids ids = StandInPlayers::Add(
                server, device, "P" + std::to_string(i + 1),
                [](APIData::UserDataResponse& player) { player.userdata->actionPoint = 30; });
            uids.push_back(ids.uid);
            rig.With(i, [&] {
                StandInPlayers::PlayAs(server, ids, device);
                FighterFixture::Tables();
                ClientData::instance().avatardata = FighterFixture::PlayerLook();
            });
        }
        ASSERT_TRUE(rig.OpenRoom(StageType::Stage, "8000001", 1));
        for (int i = 0; i < rig.Count(); ++i)
            rig.With(i, [&] {
                platform::net::MultiplayerClient::Get().SetLocalPlayerProperties(
                    ArenaRoomRig::PlainFighter(0));
                platform::Scenes().CreateObject("Respawn1")->GetTransform().SetLocalPosition({10, 0, 20});
                ArenaMain::Instance()->Object().AddComponent<OutOfGameProbe>();
            });
        rig.Frames(20);
        // Client 0 is the master and is left out of this loop; it asks only after the others'
        // requests have had 20 frames to get through.
        for (int i = 1; i < rig.Count(); ++i)
            rig.On(i, [](ArenaMain& arena) { arena.RequestGameStart(); });
        rig.Frames(20);
        rig.On(0, [](ArenaMain& arena) { arena.RequestGameStart(); });
        // GameStart alone is not enough: each client must also hold a network for all three
        // fighters, or Status would give -1 and the later checks would read missing players.
        ASSERT_TRUE(Until([&] {
            for (int i = 0; i < rig.Count(); ++i)
                if (rig.State(i) != static_cast<int>(ArenaGameState::GameStart) || Roster(i).size() != 3)
                    return false;
            return true;
        }));
    }

    bool Until(const std::function<bool()>& f) { return rig.UntilReal(f, std::chrono::seconds(60)); }
    std::set<std::string> Roster(int i) {
        std::set<std::string> names;
        rig.With(i, [&] {
            for (const auto& [name, network] : ArenaReferee::Instance()->actorNetwork)
                if (network.Get()) names.insert(name);
        });
        return names;
    }
    int Status(int i, const std::string& name, const char* key) {
        // Stays -1 when client i does not know the name. The tests wait for no such value, so
        // Until keeps polling.
        int value = -1;
        rig.With(i, [&] {
            if (ArenaNetwork* net = ArenaReferee::Instance()->Find(name)) value = net->Status(key);
        });
        return value;
    }
    // The same change on every client, as a hit's call gives it.
    void ChangeHPEverywhere(const std::string& name, int delta) {
        // Calls the referee directly on each client in turn, so every copy changes in the same
        // step without waiting for the owner's table to stream over.
        for (int i = 0; i < rig.Count(); ++i)
            rig.With(i, [&] { ArenaReferee::Instance()->Arena_ChangeHP(name, delta); });
    }
    platform::UIScreenDump Screen(int i) {
        platform::UIScreenDump dump;
        rig.With(i, [&] { dump = platform::UIScreenDump::Capture(); });
        return dump;
    }
    std::string Bar(int i, const std::string& path) {
        const platform::UIScreenDump dump = Screen(i);
        const platform::UIDumpEntry* entry = dump.Find(path);
        return entry ? entry->state : "(not shown)";
    }
    int Gems(int i) {
        // Read from the server's account and not from the client's copy, so the tests see what was
        // really charged.
        return server.WithWorld([&](GameWorld& world) {
            const APIData::UserDataResponse* player = world.Part<PlayerWorld>().PlayerOf(world, uids[i]);
            return player->currency->freeGem;
        });
    }
    std::vector<std::string> OutOfGame(int i) {
        std::vector<std::string> names;
        rig.On(i, [&](ArenaMain& arena) { names = arena.Object().GetComponent<OutOfGameProbe>()->names; });
        return names;
    }

    // Members are built in this order and destroyed in reverse, so the clients in the rig go
    // before the content and the server they use.
    GameServer server;
    PackContent content{FighterFixture::AssemblyPacks(), false};
    ArenaRoomRig rig{3};
    std::vector<std::string> uids;
};

// Paths of the HUD's bars in the battle scene.
constexpr const char* kOwnHP = "UI Root/UIGameRoom/FighterUI/HPSlider";
// The ally slots depend on who is looking: the other players in order, the viewer skipped. User2
// is Ally1 on client 0 but Ally2 on client 2, where User1 takes the first slot.
constexpr const char* kAlly1HP = "UI Root/UIGameRoom/FighterUI/Ally1/HPSlider";
constexpr const char* kAlly2HP = "UI Root/UIGameRoom/FighterUI/Ally2/HPSlider";

TEST_F(BattleRoom, EveryScreenShowsTheBarsOfTheOwnersStreamedTablesAndTheClock) {
    // Only the owner changes its table; the others see the streamed copy.
    rig.With(1, [] { ArenaReferee::Instance()->Arena_ChangeHP("User2", -100); });
    // 500 - 100 = 400. Client 1 is not polled, since it made the change itself; clients 0 and 2
    // can get it only from the stream.
    ASSERT_TRUE(Until([&] { return Status(0, "User2", "HP") == 400 && Status(2, "User2", "HP") == 400; }));
    rig.Frames(2);
    EXPECT_TRUE(Screen(1).ShowsText("400 / 500")) << Screen(1).ToString();
    EXPECT_EQ(Bar(1, kOwnHP), "0.80");
    EXPECT_EQ(Bar(0, kAlly1HP), "0.80") << "User2 is the master's first ally";
    EXPECT_EQ(Bar(2, kAlly2HP), "0.80") << "and the third player's second";
    EXPECT_TRUE(Screen(0).ShowsText("500 / 500"));
    // User3 was not touched, so a full bar here shows that the change did not land in the wrong
    // ally slot.
    EXPECT_EQ(Bar(0, kAlly2HP), "1.00");

    // The clock runs on every client.
    rig.Frames(200);
    for (int i = 0; i < rig.Count(); ++i) {
        const platform::UIScreenDump dump = Screen(i);
        const platform::UIDumpEntry* clock = dump.Find("GameTimeLabel");
        ASSERT_NE(clock, nullptr) << dump.ToString();
        EXPECT_NE(clock->text, "00:00:00");
        EXPECT_EQ(clock->text.size(), 8u);
    }
}

TEST_F(BattleRoom, ARevivePaidByOnePlayerRevivesEveryFallenPlayerAndFillsTheLivingEverywhere) {
    // From 500, User1 drops to 200 and lives, while 1000 is more than the other two have, so they
    // fall. The revive then has both a wounded and a fallen player to restore.
    ChangeHPEverywhere("User1", -300);
    ChangeHPEverywhere("User2", -1000);
    ChangeHPEverywhere("User3", -1000);
    rig.Frames(5);
    rig.On(1, [](ArenaMain& arena) { EXPECT_TRUE(arena.RevivePanel->ActiveSelf()); });
    rig.On(0, [](ArenaMain& arena) {
        // The panels follow the viewer: a fallen player's own offer is RevivePanel, its allies'
        // offers are RevivePanel2 and RevivePanel3.
        EXPECT_TRUE(arena.RevivePanel2->ActiveSelf());
        EXPECT_TRUE(arena.RevivePanel3->ActiveSelf());
        EXPECT_FALSE(arena.RevivePanel->ActiveSelf());
    });
    const int gems = Gems(0);

    // The master pays for its first ally: the first tap only asks again.
    rig.On(0, [](ArenaMain& arena) { arena.RequestReviveAlly1(nullptr); });
    rig.Frames(30);
    EXPECT_EQ(Gems(0), gems);
    rig.On(0, [](ArenaMain& arena) { arena.RequestReviveAlly1(nullptr); });
    // Nine readings in all, three names on three clients; User1 must rise from 200 as well, though
    // it never fell.
    ASSERT_TRUE(Until([&] {
        for (int i = 0; i < rig.Count(); ++i)
            for (const char* name : {"User1", "User2", "User3"})
                if (Status(i, name, "HP") != 500) return false;
        return true;
    }));
    // One price covers the whole party: two fallen players and a wounded one are restored for a
    // single kReviveGemCost.
    EXPECT_EQ(Gems(0), gems - kReviveGemCost);
    for (int i = 0; i < rig.Count(); ++i)
        rig.On(i, [&](ArenaMain& arena) {
            EXPECT_FALSE(arena.RevivePanel->ActiveSelf()) << i;
            EXPECT_FALSE(arena.RevivePanel2->ActiveSelf()) << i;
            EXPECT_FALSE(arena.RevivePanel3->ActiveSelf()) << i;
            EXPECT_EQ(arena.ReviveRealTime, 0) << i;
        });
    // Full HP alone does not prove that the fighter stood up again, so its action state on its own
    // client is checked too.
    rig.With(1, [] {
        EXPECT_NE(platform::Scenes().Find("User2")->GetComponent<ActionActor>()->CurrentActionState(),
                  ActionActor::Down);
    });
    // No deadline fires after the revive.
    rig.Frames(40 * 60);
    for (int i = 0; i < rig.Count(); ++i)
        EXPECT_TRUE(OutOfGame(i).empty()) << i;
}

TEST_F(BattleRoom, ARefusalKeepsTheOfferRunningAndALapsedDeadlineTakesThePlayerOutOnceEverywhere) {
    server.WithWorld(
        [](GameWorld& world) { world.Part<BattleWorld>().refuseReviveWith = "ReviveLimitReached"; });
    ChangeHPEverywhere("User2", -1000);
    rig.Frames(5);
    const int gems = Gems(1);
    // One tap is enough for a player's own revive, unlike an ally's, which asks again first.
    rig.On(1, [](ArenaMain& arena) { arena.RequestReviveInBattle(nullptr); });
    ASSERT_TRUE(Until([&] { return rig.Box(1) == "\"ReviveLimitReached\""; }));
    EXPECT_EQ(Gems(1), gems);
    float left = 0;
    rig.On(1, [&](ArenaMain& arena) {
        EXPECT_TRUE(arena.RevivePanel->ActiveSelf());
        // Sampled while the offer is open; 60 frames later it must be lower, which shows that the
        // refusal did not stop the countdown.
        left = arena.ReviveTime;
    });
    rig.Frames(60);
    rig.On(1, [&](ArenaMain& arena) { EXPECT_LT(arena.ReviveTime, left) << "still counting"; });

    // Nothing more is pressed: the deadline itself must bring about the call, and each client has
    // to see at least one.
    ASSERT_TRUE(Until([&] {
        for (int i = 0; i < rig.Count(); ++i)
            if (OutOfGame(i).empty()) return false;
        return true;
    }));
    // Waiting on before comparing gives duplicates time to arrive; a second call would make the
    // list {"User2", "User2"} and fail.
    rig.Frames(10 * 60);
    for (int i = 0; i < rig.Count(); ++i) {
        EXPECT_EQ(OutOfGame(i), std::vector<std::string>{"User2"}) << i;
        rig.With(i, [&] {
            EXPECT_FALSE(platform::Scenes().Find("User2")->GetComponent<ActionActor>()->CanRevive) << i;
        });
    }
    rig.On(1, [](ArenaMain& arena) { EXPECT_FALSE(arena.RevivePanel->ActiveSelf()); });
}

}  // namespace
