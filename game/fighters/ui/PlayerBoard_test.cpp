/*
 * Runs fighters with small template packs and checks what their boards show after a few stepped
 * frames. The fixture builds the cameras and the pool. Battle() or a LobbyMain then sets the
 * stage, fighters are spawned, and the tests read the widgets directly or through ScreenReport.
 * Stage objects have to exist before a fighter is spawned, because its start-up decides about its
 * board. Status changes, moves and host deactivation show only after another frame. The last test
 * leaves the fixture and plays a real stage on a ScreenBench.
 */
#include "game/fighters/ui/PlayerBoard.h"

#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ui/SkillIconFixture.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/realtime/RelayManager.h"
#include "game/services/LanguageLoader.h"
#include "game/services/PoolManager.h"
#include "game/startup/ScreenReport.h"
#include "game/screens/quest/QuestInformation.h"
#include "game/services/Caption.h"
#include "game/testing/FighterFixture.h"
#include "game/testing/ScreenBench.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Collider.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/AtlasImage.h"

using platform::Vector3;

namespace {

class Boards : public ::testing::Test {
protected:
    Boards() : packs(Packs()) {
        EXPECT_EQ(packs.error, "");
        LanguageLoader::GetInstance().AddNewEntries(R"({"NPCName_31": "石像鬼"})");
        auto* camera = platform::CreateObject("Main Camera");
        // The main camera stays at the origin, so the z values in the tests are distances from it:
        // 10 lies in front of it and -10 behind.
        camera->SetTag(platform::Camera::kMainCameraTag);
        camera->AddComponent<platform::Camera>();
        platform::CreateObject("UI Camera")->AddComponent<platform::WidgetCamera>();
        pool = platform::CreateObject("Pool")->AddComponent<PoolManager>();
    }
    // Call this before Spawn: until then `referee` is null and Spawn registers nobody. BattlePage
    // is the parent the battle boards are expected to hang under.
    void Battle() {
        auto* battle = platform::CreateObject("Arena");
        battle->AddComponent<ArenaMain>();
        referee = battle->AddComponent<ArenaReferee>();
        auto* room = platform::CreateObject("UIGameRoom")->AddComponent<UIGameRoom>();
        room->BattlePage = platform::CreateObject("BattlePage", &room->Object())->GetHandle();
    }

    // Static because the constructor's initialiser list calls it to build `packs`, before any
    // other member exists.
    static std::vector<platform::AssetPackContents> Packs() {
        using P = FighterPacks;
        auto packs = FighterFixture::Packs();
        packs.push_back(P::Pack(
            "ui", {},
            {P::Template("PlayerBoard", R"({"components": [{"type": "PlayerBoard"}]})"),
             P::Template("PlayerBoard2", R"({"components": [{"type": "PlayerBoard", "rank": true}]})")}));
        return packs;
    }

    // A started fighter named `name` on `team`, registered with the referee unless `registered` is false.
    ActionActor* Spawn(const std::string& name, bool npc, int team, bool boss = false, bool registered = true,
                       int maxShield = 0) {
        platform::SceneObject* made = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
        made->SetName(name);
        auto* fighter = made->GetComponent<ActionActor>();
        ArenaNetwork* net = npc ? static_cast<ArenaNetwork*>(made->AddComponent<ArenaNPCNetwork>())
                                : made->AddComponent<ArenaPlayerNetwork>();
        // HP 30 of 120 makes the 0.25 fill the tests expect. With the default maxShield of 0 the
        // shield bar is switched off; with 50, a Shield of 20 fills it to 0.4.
        net->actorStatus = {{"HP", 30}, {"MaxHP", 120}, {"MaxShield", maxShield}, {"Shield", 20}};
        // Marks the fighter as somebody else's. A controllable one counts as the own fighter and
        // gets no board.
        fighter->isControllable = false;
        fighter->isNPC = npc;
        fighter->NPCID = 31;
        fighter->myTeam = team;
        fighter->IsBoss = boss;
        // Registered before the first frame, so that the board's first step already finds the
        // status table through the referee.
        if (referee && registered) referee->RegisterActor(name, net);
        packs.Frames(2);  // started, then its board's first step
        return fighter;
    }
    static ArenaNetwork& Net(ActionActor* f) { return *f->Object().GetComponent<ArenaNetwork>(); }
    // The bars are shown and hidden as a group, so this asks the parent of the HP bar. The shield
    // bar's own switch is separate and isn't seen here.
    static bool BarsShown(PlayerBoard* b) { return b->HPLabel->Object().Parent()->ActiveSelf(); }

    FighterPacks packs;
    PoolManager* pool = nullptr;
    ArenaReferee* referee = nullptr;
};

// Covers the default settings first, then a change of settings on boards that are already up.
TEST_F(Boards, WhoShowsWhatInBattle) {
    Battle();
    struct Case {
        bool npc;
        int team;
        bool boss;
        bool bars, enemyTint;
    };
    // Team 1 is the enemy side here and team 0 the own side. Enemy bosses and enemy players show
    // bars; an ordinary enemy NPC and both kinds of ally show only a name. The tint follows the
    // team alone.
    for (Case c : {Case{true, 1, true, true, true}, Case{true, 1, false, false, true},
                   Case{true, 0, false, false, false}, Case{false, 0, false, false, false},
                   Case{false, 1, false, true, false}}) {
        ActionActor* host = Spawn("NPC" + std::to_string(c.team), c.npc, c.team, c.boss);
        PlayerBoard* board = host->playerBoard.Get();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->Object().GetTransform().Parent(),
                  &UIGameRoom::GetInstance()->BattlePage->GetTransform());
        EXPECT_EQ(BarsShown(board), c.bars) << c.npc << c.team << c.boss;
        EXPECT_TRUE(board->NameLabel->Object().ActiveSelf());
        EXPECT_FALSE(board->SkillNameLabel->Object().ActiveSelf());
        EXPECT_EQ(board->NameLabel->Text(), c.npc ? "石像鬼" : "")
            << "a player without a room owner has no name";
        // Comparing the equality itself with enemyTint checks both directions: enemies have
        // exactly this red, and allies must not have it.
        EXPECT_EQ(board->BG->GetColor() == (platform::Color{1, 0.1f, 0.1f, 1}), c.enemyTint);
        EXPECT_EQ(board->followObject->Name(), "Bip001 chest");
    }
    // The settings change: names of enemies go, allied computer-controlled fighters show their bars.
    ActionActor* ally = Spawn("NPC7", true, 0);
    // The ally and the enemy are ordinary NPCs, which show no bars by default. The call below is
    // followed by no frame, so the boards already up must change at once.
    ActionActor* enemy = Spawn("NPC8", true, 1);
    ArenaMain::Instance()->UpdateShowOrNot(false, true, true, true);
    EXPECT_TRUE(BarsShown(ally->playerBoard.Get()));
    EXPECT_FALSE(enemy->playerBoard->NameLabel->Object().ActiveSelf());

    // The own fighter never has one.
    platform::SceneObject* own = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
    // Spawned without the helper, which would clear isControllable and so make it a stranger's
    // fighter.
    packs.Frames(1);
    EXPECT_FALSE(own->GetComponent<ActionActor>()->playerBoard);
}

TEST_F(Boards, BarsFollowTheStatusTable) {
    Battle();
    // A boss, because an ordinary enemy NPC would have its bars hidden.
    ActionActor* host = Spawn("NPC1", true, 1, true);
    PlayerBoard* board = host->playerBoard.Get();
    EXPECT_FLOAT_EQ(board->HPLabel->FillAmount(), 0.25f);
    EXPECT_FALSE(board->SPLabel->Object().ActiveSelf()) << "MaxShield 0 switches the shield bar off";
    Net(host).actorStatus["MaxShield"] = 100;
    Net(host).actorStatus["Shield"] = 40;
    // MaxHP becomes 0 while HP is still 30, so the fill must come out as 0 and not as the result
    // of a division by zero. MaxShield rises to 100 in the same frame, yet the shield bar stays
    // off: it is switched back on only when the board is set up for a new host.
    Net(host).actorStatus["MaxHP"] = 0;
    packs.Frames(1);
    EXPECT_FALSE(board->SPLabel->Object().ActiveSelf()) << "and it stays off";
    EXPECT_FLOAT_EQ(board->HPLabel->FillAmount(), 0) << "no maximum, an empty bar";

    // Retired with its host; the pooled copy serves the next fighter with its shield bar back on.
    host->Object().SetActive(false);
    // The board notices its inactive host in its own step after the updates, so retirement takes a
    // frame.
    packs.Frames(1);
    EXPECT_FALSE(board->Object().ActiveSelf());
    EXPECT_TRUE(board->Object().GetComponent<PoolingObject>()->IsDead);
    host->Object().SetActive(true);
    packs.Frames(1);
    EXPECT_FALSE(board->Object().ActiveSelf()) << "a board never comes back to its host";

    // The new host has a MaxShield of 50, so the reused board must turn on the bar its last host
    // had switched off, and fill it to 20 / 50 = 0.4.
    ActionActor* next = Spawn("NPC2", true, 1, true, true, 50);
    ASSERT_EQ(next->playerBoard.Get(), board) << "the pool hands the free copy out again";
    EXPECT_TRUE(board->SPLabel->Object().ActiveSelf());
    EXPECT_FLOAT_EQ(board->SPLabel->FillAmount(), 0.4f);

    // A player's shield is its shield buff's points; without one the bar keeps what it showed.
    ActionActor* player = Spawn("User5", false, 1, false, true, 80);
    BuffRecord shield;
    shield.Type = static_cast<int>(BuffType::SHIELD);
    // The fraction is dropped: 20 / 80 gives the expected 0.25, where 20.9 / 80 would give about
    // 0.261.
    shield.Extend = 20.9f;
    player->buffPool.push_back(shield);
    packs.Frames(1);
    EXPECT_FLOAT_EQ(player->playerBoard->SPLabel->FillAmount(), 0.25f);
    player->buffPool.clear();
    packs.Frames(1);
    EXPECT_FLOAT_EQ(player->playerBoard->SPLabel->FillAmount(), 0.25f);

    // A host the referee does not know shows empty bars.
    ActionActor* stranger = Spawn("NPC9", true, 1, true, false);
    EXPECT_EQ(stranger->playerBoard->HPLabel->FillAmount(), 0);
}

TEST_F(Boards, BoardsHangOverTheirHostOnScreen) {
    Battle();
    ActionActor* host = Spawn("NPC1", true, 1, true);
    PlayerBoard* board = host->playerBoard.Get();
    host->GetTransform().SetPosition({0, 0, 10});
    packs.Frames(1);
    Vector3 placed = board->Object().GetTransform().Position();
    // A placed board lies on the plane z = 0, while the parking spot is (56, 56, 56), so the two
    // can't be confused.
    EXPECT_EQ(placed.z, 0);
    EXPECT_NE(placed, board->OutOfScreen);
    // Behind the camera it is parked out of sight, not drawn mirrored.
    host->GetTransform().SetPosition({0, 0, -10});
    packs.Frames(1);
    EXPECT_EQ(board->Object().GetTransform().Position(), board->OutOfScreen);
}

TEST_F(Boards, LobbyBoardsHideBeyondTheirReach) {
    // Without a connection the lobby would send the player back to the room; offline it stays.
    ASSERT_TRUE(platform::net::MultiplayerClient::Get().SetOfflineMode(true));
    platform::CreateObject("Lobby")->AddComponent<LobbyMain>();
    platform::SceneObject* me = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
    // The board finds the local avatar by this name, "User" plus the local actor number, so it
    // must be set before the board is created.
    me->SetName("User" + std::to_string(platform::net::MultiplayerClient::Get().LocalPlayer().ActorNumber()));
    packs.Frames(1);
    ActionActor* other = Spawn("User9", false, 0);
    EXPECT_FALSE(other->playerBoard) << "the lobby's start-up makes no board";
    other->CreatePlayerBoard();
    PlayerBoard* board = other->playerBoard.Get();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->Object().Name(), "PlayerBoard2");
    EXPECT_EQ(board->UserPlayerTransform.Get(), me);
    // The reach is 20 between the two avatars, with `me` at the origin: 20.5 parks the board and
    // 19.5 shows it. Going from far to near also proves that a parked board comes back.
    for (auto [distance, parked] : {std::pair{20.5f, true}, std::pair{19.5f, false}}) {
        other->GetTransform().SetLocalPosition({0, 0, distance});
        packs.Frames(1);
        EXPECT_EQ(board->Object().GetTransform().Position() == board->OutOfScreen, parked) << distance;
    }
    EXPECT_FALSE(board->HPLabel->Object().ActiveSelf()) << "no bars outside battle";

    // Scenery between the two avatars hides the board; a trigger does not.
    auto* wall = platform::CreateObject("Wall");
    // The other avatar still stands at z 19.5, so a box one unit deep around z 10 covers 9.5 to
    // 10.5 and cuts the line between the two. Its width and height of 10 keep the exact aim height
    // from mattering.
    wall->GetTransform().SetPosition({0, 1, 10});
    auto* box = wall->AddComponent<platform::BoxCollider>();
    box->size = {10, 10, 1};
    packs.Frames(2);
    EXPECT_EQ(board->Object().GetTransform().Position(), board->OutOfScreen);
    box->isTrigger = true;
    packs.Frames(2);
    EXPECT_NE(board->Object().GetTransform().Position(), board->OutOfScreen);

    // Recycling acts at once, without a frame: the board is inactive and its follow object is let
    // go.
    board->Recycle();
    EXPECT_FALSE(board->Object().ActiveSelf());
    EXPECT_FALSE(board->followObject);

    // A board that is not the pool's goes for good; its host keeps its aim point.
    auto* loose = platform::CreateObject("LooseBoard")->AddComponent<PlayerBoard>();
    // The aim point belongs to the fighter and is only borrowed by the board. If destroying a
    // board took it along, the fighter would have nothing left for its next board to follow.
    loose->followObject = other->GetTargetTransform()->Object().GetHandle();
    loose->Recycle();
    packs.Frames(1);
    EXPECT_EQ(platform::Scenes().Find("LooseBoard"), nullptr);
    EXPECT_NE(other->GetTargetTransform(), nullptr);
    EXPECT_FALSE(other->Object().IsDestroyed());
}

TEST_F(Boards, TheTextViewReadsTheButtonsAndTheBoardsNearby) {
    Battle();
    ASSERT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(
        R"([{"id": 100, "animationName": "Idle", "useSP": 30, "cdTimeMs": 2000},
            {"id": 999999, "animationName": "Idle"}])"));
    LanguageLoader::GetInstance().AddNewEntries(
        R"({"SkillComponentName_100": "橫斬", "SkillComponentName_-1": "無技能"})");
    UIGameRoom* room = UIGameRoom::GetInstance();
    // Pointers to the room's own handles, so the loop fills the room's slots directly. E and R
    // stay unbound, and the expected report leaves them out.
    platform::Handle<SkillIcon>* handles[] = {&room->SkillIconQ, &room->SkillIconW, &room->SkillIconT};
    const char* letters[] = {"Q", "W", "T"};
    for (int i = 0; i < 3; ++i)
        *handles[i] = SkillIconFixture::Make(&room->Object(), letters[i])->HandleOf<SkillIcon>();
    room->SkillIconT->NameLabel->SetText("絕技");

    platform::SceneObject* made = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
    auto* own = made->GetComponent<ActionActor>();
    made->AddComponent<ArenaPlayerNetwork>()->actorStatus = {{"SP", 40}, {"MaxSP", 100}};
    own->isControllable = true;
    // Set before the first frame, since the fighter's start binds the buttons. W gets no skill,
    // and its button is expected to show the caption of id -1.
    own->SkillID_Q = 100;
    packs.Frames(1);
    ASSERT_EQ(room->SkillIconQ->Host.Get(), own) << "the own fighter's start binds the buttons";

    // Three boards at different depths: a boss in reach, a boss beyond it, and an ally whose bars
    // are hidden. The report should name the ally at 5 first, then the boss at 10 with its HP, and
    // skip the one at 25.
    Spawn("NPC1", true, 1, true)->GetTransform().SetPosition({0, 0, 10});
    Spawn("NPC2", true, 1, true)->GetTransform().SetPosition({0, 0, 25});  // beyond the reach
    Spawn("NPC3", true, 0)->GetTransform().SetPosition({0, 0, 5});
    // One second left of the 2000 ms cooldown reads as 50%. SP 40 covers the price of 30, so
    // nothing is grey yet.
    own->CD_Q = 1;
    packs.Frames(1);
    EXPECT_EQ(ScreenReport::DescribeBattle(),
              "Q 橫斬 30 cd 50% | W 無技能 ready | T 絕技 ready || 石像鬼 | 石像鬼 HP 25% enemy");
    own->CD_Q = 0;
    own->Object().GetComponent<ArenaNetwork>()->actorStatus["SP"] = 10;
    packs.Frames(1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // With the cooldown gone, SP 10 against a price of 30 is what greys the button.
    EXPECT_EQ(ScreenReport::DescribeBattle().rfind("Q 橫斬 30 grey | W", 0), 0u);
}

TEST_F(Boards, APlayersBoardsReadItsOwner) {
    auto& client = platform::net::MultiplayerClient::Get();
    client.SetNickName("阿明");
    ASSERT_TRUE(client.SetOfflineMode(true));
    client.CreateRoom("R", {}, nullptr);
    // The room is joined over several steps, and the player's properties are set only once the
    // client is inside.
    ASSERT_TRUE(packs.run.StepUntil([&] { return client.InRoom(); }));
    client.SetLocalPlayerProperties({{"Team", 0}, {"RankLevel", 12}});
    LanguageLoader::GetInstance().AddNewEntries(R"({"RankTitle_12": "白銀"})");
    packs.Frames(1);
    auto spawnOwned = [&] {
        platform::SceneObject* made = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
        auto* view = made->AddComponent<platform::net::SyncedView>();
        // A view belongs to the player whose block of ids holds its number, so actor number times
        // block size plus a small offset makes the local player its owner. It is set before the
        // first frame, when the fighter's start builds the board.
        view->SetViewID(client.LocalPlayer().ActorNumber() * platform::net::kViewIdsPerActor + 7);
        // The view is the local player's own, but the fighter must pass as another's to be given a
        // board.
        made->GetComponent<ActionActor>()->isControllable = false;
        packs.Frames(1);
        return made->GetComponent<ActionActor>();
    };

    Battle();
    PlayerBoard* board = spawnOwned()->playerBoard.Get();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->NameLabel->Text(), "阿明");
    EXPECT_EQ(board->BG->GetColor(), platform::Color::White()) << "the owner is on the local player's team";

    // In the lobby the rank board also shows the owner's rank title.
    RelayManager::stageType() = RelayManager::StageType::Lobby;
    platform::CreateObject("Lobby")->AddComponent<LobbyMain>();
    ActionActor* avatar = spawnOwned();
    avatar->CreatePlayerBoard();
    ASSERT_TRUE(avatar->playerBoard);
    EXPECT_EQ(avatar->playerBoard->NameLabel->Text(), "阿明");
    EXPECT_EQ(avatar->playerBoard->RankLevelLabel->Text(), "白銀");

    // The board back in the pool and taken again for a host without a rank: no title is left over.
    PlayerBoard* pooled = avatar->playerBoard.Get();
    pooled->Recycle();
    // A null value removes the property. The board was recycled first, so that the pool has this
    // very copy free; a different copy would prove nothing about leftover text.
    client.SetLocalPlayerProperties({{"RankLevel", nullptr}});
    avatar->CreatePlayerBoard();
    ASSERT_EQ(avatar->playerBoard.Get(), pooled) << "the pooled board again";
    EXPECT_EQ(avatar->playerBoard->RankLevelLabel->Text(), "");
}

// A single-play stage of the fixture data on the ui pack's boards: the warm-up fills the pool, and every
// fighter the stage brings in has a board over it on the battle page.
TEST(BattleBoards, EveryFighterButTheOwnHasTheUIPacksBoardOverIt) {
    // The models of the stage's enemies, which the fixture packs leave out.
    const char* enemy = R"({"components": [{"type": "AvatarController"},
        {"type": "ActionActor", "IdleAnimationName": "Idle"}, {"type": "CharacterMover", "radius": 0.5},
        {"type": "SyncedView"}, {"type": "ArenaNPCNetwork"}, {"type": "ActionAI"}],
        "animations": {"clips": ["Idle"], "defaultClip": "Idle"}})";
    ScreenBench bench(1, {FighterPacks::Pack("npc", {}, {FighterPacks::Template("MOB_Slime", enemy),
                                                         FighterPacks::Template("MOB_Dragon", enemy)})});
    bench.SignIn(0, "Tester");
    ASSERT_TRUE(bench.EnterRoom(0));
    bench.On(0, [] {
        QuestInformation* info = LobbyMode::instance()->questInformation.Get();
        info->SetupStageInfo(8000001, 1, "");
        info->OpenSingle();
    });
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.On(0, [] {
            ArenaReferee* referee = ArenaReferee::Instance();
            // There is no referee until the battle scene has loaded, so null just means keep
            // stepping.
            return referee && referee->GameState == ArenaGameState::GameStart;
        });
    }));
    // The first wave at once, the boss after five seconds.
    bench.Seconds(6);
    bench.On(0, [] {
        const auto& pooled = PoolManager::GetInstance()->PoolingObjects;
        // Fatal, because at() on the next line would throw for a missing key.
        ASSERT_EQ(pooled.count("PlayerBoard"), 1u);
        EXPECT_GE(pooled.at("PlayerBoard").size(), 8u);
        platform::SceneObject* page = UIGameRoom::GetInstance()->BattlePage.Get();
        int others = 0;
        for (ActionActor* fighter : platform::Scenes().FindAllOfType<ActionActor>()) {
            SCOPED_TRACE(fighter->Object().Name());
            PlayerBoard* board = fighter->playerBoard.Get();
            if (fighter->isControllable) {
                EXPECT_EQ(board, nullptr);
                continue;
            }
            // Counted so that the test can't pass on a scene where the loop met no other fighter.
            ++others;
            ASSERT_NE(board, nullptr);
            EXPECT_EQ(board->Object().Name(), "PlayerBoard");
            EXPECT_EQ(board->Object().Parent(), page);
            EXPECT_TRUE(board->Object().ActiveInHierarchy());
            EXPECT_EQ(board->Host.Get(), fighter);
            EXPECT_EQ(board->NameLabel->Text(), Caption::GetNPCName(fighter->NPCID));
            // Placed over its fighter, no longer where a new board waits.
            EXPECT_NE(board->Object().GetTransform().Position().x, 10000);
        }
        EXPECT_GE(others, 2) << "the first wave and the boss";
    });
}

}  // namespace
