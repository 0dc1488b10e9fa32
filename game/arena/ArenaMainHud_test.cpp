// The battle HUD and the revive offers on one client: the bars, the clock and its announcer lines, buff
// icons, the buttons, the capture-point watcher, and the offers' countdowns, taps and revive, on the
// battle scene's own HUD layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/BattleWidgets.h"
#include "game/arena/Radio.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/player/SystemPanel.h"
#include "game/data/tables/BuffData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ai/ActionAI.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/realtime/RelayManager.h"
#include "game/screens/equipment/BackpackPanel.h"
#include "game/screens/equipment/CardInformation.h"
#include "game/screens/equipment/WeaponInformation.h"
#include "game/screens/quest/QuestInformation.h"
#include "game/services/BuiltInResources.h"
#include "game/services/LanguageLoader.h"
#include "game/testing/ArenaRoomRig.h"
#include "game/testing/RadioLines.h"
#include "game/testing/ScreenBench.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetRoot.h"
#include "platform/ui/DragSlider.h"
#include "platform/ui/AtlasImage.h"

namespace {

using platform::net::MultiplayerClient;
using StageType = RelayManager::StageType;
using game::testing::ArenaRoomRig;

// Counts the calls that reach the battle object.
class CallProbe : public platform::Component {
public:
    // Keeps every arrival rather than a flag, so a repeated call shows up as a second entry.
    std::vector<std::string> outOfGame;
    int respawns = 0;
    // Binds the same call names the HUD code sends. The probe has to sit on the battle object,
    // next to ArenaMain, for those calls to reach it.
    static void DeclareOperations(platform::OperationTable& ops) {
        ArenaCalls::Bind<"Arena_OutOfGame">(ops, &CallProbe::OutOfGame);
        ArenaCalls::Bind<"Arena_RespawnBuffPoint">(ops, &CallProbe::Respawn);
    }
    void OutOfGame(std::string name, const platform::net::MessageInfo&) { outOfGame.push_back(name); }
    void Respawn(int32_t, int32_t, const platform::net::MessageInfo&) { ++respawns; }
};

// One client alone in an offline stage room (actor 1, the master): the battle object with the controller,
// the referee and the stage script, the room screen with the battle page, and the HUD as the battle scene
// lays it out.
class Hud : public ::testing::Test {
protected:
    Hud() {
        RegisterBuiltInResources(*engine);
        RadioLines::Serve();
        // Holding the queue keeps sent lines in it, so that a test can read them back through
        // QueuedKinds().
        RadioLines::HoldQueue();
        auto& client = MultiplayerClient::Get();
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // GoogleTest does not allow that in a constructor.
        EXPECT_TRUE(client.SetOfflineMode(true));
        client.CreateRoom("Solo", {}, nullptr);
        engine->Step();
        RelayManager::stageType() = StageType::Stage;
        // In this raw string the JSON text has a doubled backslash, so the stored entry holds a
        // backslash and an n, not a line break. The offers turn that pair into a real line break,
        // which the revive tests check.
        LanguageLoader::GetInstance().AddNewEntries(
            R"({"ArenaAskRevive": "復活？\\n30 秒", "ArenaReviveOthersTip2": "確定？\\n花費 10"})");

        // Lives until the constructor ends, so all the objects and handles below are set up within
        // the one batch.
        platform::SceneManager::WakeBatch batch(engine->Scenes());
        platform::SceneObject* root = platform::WidgetRoot::Create("UI Root");
        battle = platform::CreateObject("Arena");
        battle->AddComponent<platform::net::SyncedView>()->SetViewID(ArenaMain::kSceneViewID);
        referee = battle->AddComponent<ArenaReferee>();
        script = battle->AddComponent<ArenaEvent>();
        arena = battle->AddComponent<ArenaMain>();
        probe = battle->AddComponent<CallProbe>();
        platform::SceneObject* roomObject = platform::CreateObject("UIGameRoom", root);
        room = roomObject->AddComponent<UIGameRoom>();
        platform::SceneObject* hud = platform::CreateObject("FighterUI", roomObject);
        // BuildHud places each ally's bars on the parent of its name label, so these labels must
        // exist and be assigned before it runs.
        for (int slot = 1; slot <= 2; ++slot) {
            platform::SceneObject* ally = platform::CreateObject("Ally" + std::to_string(slot), hud);
            (slot == 1 ? arena->nameText_ally1 : arena->nameText_ally2) =
                platform::CreateObject("NameText", ally)
                    ->AddComponent<platform::TextLabel>()
                    ->HandleOf<platform::TextLabel>();
        }
        arena->FighterUI = hud->GetHandle();
        // BuildHud does not make the two number labels. Without them here, Update() would silently
        // skip the texts the tests read.
        arena->hpText = platform::CreateObject("HPText", hud)
                            ->AddComponent<platform::TextLabel>()
                            ->HandleOf<platform::TextLabel>();
        arena->spText = platform::CreateObject("SPText", hud)
                            ->AddComponent<platform::TextLabel>()
                            ->HandleOf<platform::TextLabel>();
        // Both pages are assigned before BuildHud, which hangs one clock label on each.
        room->BattlePage = platform::CreateObject("BattlePage", roomObject)->GetHandle();
        BuildBattleWidgets(*room->BattlePage);
        room->DirectorPage = platform::CreateObject("DirectorPage", roomObject)->GetHandle();
        ArenaMain::BuildHud(*root, *hud, *arena, *room);
    }
    void SetUp() override { engine->Step(); }

    // A registered player fighter with its status table.
    ActionActor* Fighter(const std::string& name, int hp, int maxHP, int sp, int maxSP) {
        // The object carries the fighter, its synced view and its network component together, with
        // the name and status table filled in before the referee learns of it.
        platform::SceneObject* o = platform::CreateObject(name);
        auto* fighter = o->AddComponent<ActionActor>();
        o->AddComponent<platform::net::SyncedView>()->SetViewID(MultiplayerClient::Get().AllocateViewID());
        auto* net = o->AddComponent<ArenaPlayerNetwork>();
        net->actorName = name;
        net->actorStatus = {{"HP", hp}, {"MaxHP", maxHP}, {"SP", sp}, {"MaxSP", maxSP}};
        // Registered under the name that Update() looks up; an ally slot finds the fighter by the
        // same string.
        referee->RegisterActor(name, net);
        engine->Step();
        return fighter;
    }
    // Runs one HUD step with the given state and clock. Both are set before the step because
    // Update() reads them during it, and both stay in force afterwards.
    void Frame(ArenaGameState state, float gameTime) {
        referee->GameState = state;
        script->gameTime = gameTime;
        engine->Step();
    }
    static std::string Text(const platform::Handle<platform::TextLabel>& label) { return label->Text(); }
    static float Value(const platform::Handle<platform::DragSlider>& bar) { return bar->Value(); }
    static bool Shown(const platform::Handle<platform::SceneObject>& o) { return o->ActiveSelf(); }
    // Reads the label's parent, as that is the object switched on and off between the two messages
    // of an ally offer. It is the parent's own flag, so a hidden offer panel does not affect the
    // answer.
    static bool FrameShown(const platform::Handle<platform::TextLabel>& label) {
        return label->GetTransform().Parent()->Object().ActiveSelf();
    }

    // Declared first, so it is built before the constructor body uses it. The pointers below refer
    // to objects created in its scene and are not deleted by the fixture.
    platform::testing::TestEngine engine;
    platform::SceneObject* battle = nullptr;
    ArenaReferee* referee = nullptr;
    ArenaEvent* script = nullptr;
    ArenaMain* arena = nullptr;
    CallProbe* probe = nullptr;
    UIGameRoom* room = nullptr;
};

TEST_F(Hud, TheStepShowsOwnNumbersAndAllyBarsOnlyWhileTheMatchShowsItsHud) {
    // User1 is the local fighter's name in this room, so this table feeds the own panel.
    Fighter("User1", 750, 1000, 25, 100);
    Fighter("User2", 100, 400, 30, 60);
    arena->gameObjectName_ally1 = "User2";
    arena->gameObjectName_ally2 = "User7";  // not in the roster: its bars keep their values
    // A value that differs from an empty bar, so that a stray write of 0 to this slot would be
    // noticed.
    arena->hpSlider_ally2->SetValue(0.25f);

    struct Case {
        ArenaGameState state;
        bool shown;
    };
    for (const Case& c : {Case{ArenaGameState::Waiting, false}, Case{ArenaGameState::MatchMaking, false},
                          Case{ArenaGameState::EventBossCamera, false}, Case{ArenaGameState::Ready, true},
                          Case{ArenaGameState::GameStart, true}, Case{ArenaGameState::Result, true}}) {
        // Both texts are cleared before each case; otherwise the numbers of an earlier shown state
        // would pass for a write in this one.
        arena->hpText->SetText("");
        room->GameTimeLabel->SetText("");
        Frame(c.state, 0);
        EXPECT_EQ(Text(arena->hpText), c.shown ? "750 / 1000" : "") << static_cast<int>(c.state);
        EXPECT_EQ(Text(room->GameTimeLabel), c.shown ? "00:00:00" : "") << static_cast<int>(c.state);
    }
    EXPECT_EQ(Text(arena->spText), "25 / 100");
    // The four written bars are 750 / 1000, 25 / 100, 100 / 400 and 30 / 60.
    EXPECT_FLOAT_EQ(Value(arena->hpSlider), 0.75f);
    EXPECT_FLOAT_EQ(Value(arena->spSlider), 0.25f);
    EXPECT_FLOAT_EQ(Value(arena->hpSlider_ally1), 0.25f);
    EXPECT_FLOAT_EQ(Value(arena->spSlider_ally1), 0.5f);
    EXPECT_FLOAT_EQ(Value(arena->hpSlider_ally2), 0.25f);

    // A table without a maximum shows an empty bar.
    referee->Find("User2")->SetStatus("MaxHP", 0);
    Frame(ArenaGameState::GameStart, 0);
    EXPECT_FLOAT_EQ(Value(arena->hpSlider_ally1), 0.0f);

    // A spectator's panels are not written; the clock still runs.
    arena->myTeam = 5566;
    referee->Find("User1")->SetStatus("HP", 10);
    Frame(ArenaGameState::Result, 61);
    // HP was set to 10 just before, so a write would have produced \"10 / 1000\". The old text
    // shows that the own panel was skipped.
    EXPECT_EQ(Text(arena->hpText), "750 / 1000");
    EXPECT_EQ(Text(room->GameTime2Label), "00:01:01");
}

TEST_F(Hud, WithoutTheOwnFighterTheStepLogsAndLeavesTheOwnPanel) {
    // No fighter is registered. Two steps are run to show that the line is logged on each of them
    // and not just the first time.
    Frame(ArenaGameState::GameStart, 0);
    Frame(ArenaGameState::GameStart, 0);
    EXPECT_EQ(engine.Log().Count("actorNetwork.ContainsKey(User1) == null"), 2);
    EXPECT_EQ(Text(arena->hpText), "");
}

TEST_F(Hud, TheClockShowsWholeSecondsAndTheTimeLinesGoOnStrictCrossingsOnce) {
    // Hours, minutes and seconds are all nonzero here, and the .9 would show as 06 if the clock
    // rounded instead of cutting.
    Frame(ArenaGameState::Result, 3725.9f);
    EXPECT_EQ(Text(room->GameTimeLabel), "01:02:05");
    EXPECT_EQ(Text(room->GameTime2Label), "01:02:05");

    using E = Radio::EventType;
    // A step from one time to another, with the lines expected from that step, in order.
    struct Case {
        const char* what;
        float from, to;
        std::vector<E> lines;
    };
    const Case cases[] = {
        {"exactly at the mark, then past it", 300.0f, 300.1f, {}},
        {"across the mark", 299.9f, 300.1f, {E::TIME_5MINS}},
        {"across both marks at once", 299.0f, 601.0f, {E::TIME_5MINS, E::TIME_10MINS}},
        {"across ten minutes", 599.5f, 600.5f, {E::TIME_10MINS}},
    };
    for (const Case& c : cases) {
        // Sets lastTime to the starting point. Moving the clock back from the previous case sends
        // nothing, because the old lastTime is already beyond the marks that the new time has
        // passed.
        Frame(ArenaGameState::Result, c.from);
        const size_t before = Radio::Instance()->QueuedKinds().size();
        Frame(ArenaGameState::Result, c.to);
        // One step further past the mark, to catch a line that would be repeated.
        Frame(ArenaGameState::Result, c.to + 1);
        std::vector<E> sent = Radio::Instance()->QueuedKinds();
        // The queue still holds the lines of earlier cases, so the first `before` entries are
        // dropped to leave this case's own.
        sent.erase(sent.begin(), sent.begin() + static_cast<long>(before));
        EXPECT_EQ(sent, c.lines) << c.what;
    }
}

TEST_F(Hud, BuffIconsFillTheRowInPoolOrderWithoutGaps) {
    // Four of the five buffs may show an icon, one more than a row holds, and the hidden one
    // stands second, where a wrongly reserved place would leave a gap.
    ASSERT_TRUE(BuffData::GetInstance().SetBuffInfo(R"([
        {"id": 1, "type": 2, "isShowIcon": true, "atlasName": "buffs", "iconName": "a", "duration": 99},
        {"id": 2, "type": 2, "isShowIcon": false, "atlasName": "buffs", "iconName": "hidden", "duration": 99},
        {"id": 3, "type": 2, "isShowIcon": true, "atlasName": "buffs", "iconName": "c", "duration": 99},
        {"id": 4, "type": 2, "isShowIcon": true, "atlasName": "buffs", "iconName": "d", "duration": 99},
        {"id": 5, "type": 2, "isShowIcon": true, "atlasName": "buffs", "iconName": "e", "duration": 99}])"));
    ActionActor* me = Fighter("User1", 10, 10, 1, 1);
    // Collects the sprite names of the active icons in one row: 0 is the own row, 1 and 2 the
    // allies'. Inactive icons are left out, as they may still carry an old name.
    auto shown = [&](int slot) {
        std::vector<std::string> names;
        const auto& icons = slot == 0 ? arena->buffIcons : slot == 1 ? arena->buffIcons_ally1 : arena->buffIcons_ally2;
        for (const auto& icon : icons)
            if (icon->Object().ActiveSelf()) names.push_back(icon->SpriteName());
        return names;
    };
    // The own fighter redraws the own row whenever its buffs change.
    for (int id : {1, 2, 3, 4, 5})
        me->AddBuff(id, 1);
    // Buff 2 takes up no place, so 1, 3 and 4 fill the three icons and 5 has to wait.
    EXPECT_EQ(shown(0), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_TRUE(shown(1).empty()) << "other rows untouched";
    me->RemoveBuff(1);
    me->RemoveBuff(3);
    // With 1 and 3 gone, the pool holds 2, 4 and 5. The remaining icons move up to the front, and
    // the third one is switched off.
    EXPECT_EQ(shown(0), (std::vector<std::string>{"d", "e"}));

    // An id without a row is skipped as well.
    BuffRecord unknown;
    unknown.ID = 99;
    // Put into the pool directly, and at the front, so that an icon reserved for it would push the
    // known buffs out of their places.
    me->buffPool.insert(me->buffPool.begin(), unknown);
    // Draws this fighter's pool into the second ally's row, which shows that the slot argument
    // picks the row, whoever the fighter is.
    arena->RefreshBuffUI(2, *me);
    EXPECT_EQ(shown(2), (std::vector<std::string>{"d", "e"}));
}

TEST_F(Hud, AutoPlayFlipsTheOwnComputerControlAndUnLockDropsTheLockOn) {
    arena->AutoPlay();  // no fighter yet: nothing happens
    ActionActor* me = Fighter("User1", 10, 10, 1, 1);
    auto* ai = me->Object().AddComponent<ActionAI>();
    // Starts switched off, so that the first press turns it on and agrees with the grey the layout
    // gave the button.
    ai->SetEnabled(false);
    // AutoPlay() and UnLock() work on this handle and do not look the fighter up by name.
    arena->myGameObject = me->Object().GetHandle();
    const platform::Color grey{0.5f, 0.5f, 0.5f, 1};
    EXPECT_EQ(arena->AutoPlaySprite->GetColor(), grey);

    arena->AutoPlay();
    EXPECT_TRUE(ai->Enabled());
    EXPECT_EQ(arena->AutoPlaySprite->GetColor(), platform::Color::White());
    EXPECT_EQ(arena->AutoPlayLabel->GetColor(), platform::Color::White());
    arena->AutoPlay();
    EXPECT_FALSE(ai->Enabled());
    EXPECT_EQ(arena->AutoPlaySprite->GetColor(), grey);
    EXPECT_EQ(arena->AutoPlayLabel->GetColor(), grey);

    me->isCameraLockOn = true;
    arena->UnLock();
    EXPECT_FALSE(me->isCameraLockOn);
}

TEST_F(Hud, TheWatcherAsksForANewPointAfterTenIdleSecondsOfGameStartOnly) {
    // The test starts the watcher itself, then lets it run through all the phases below.
    arena->RunTask(arena->ArenaEventListen());
    referee->GameState = ArenaGameState::Ready;
    // Twice the time a request needs, so a watcher that ignored the state would have sent one.
    engine->StepSeconds(20);
    EXPECT_EQ(probe->respawns, 0) << "not in GameStart";
    referee->GameState = ArenaGameState::GameStart;
    // Nine one-second checks fit into 9.5 seconds, one short of the ten needed.
    engine->StepSeconds(9.5);
    EXPECT_EQ(probe->respawns, 0);
    // At 10.7 seconds in total the tenth check has run, while the next request is still far off.
    engine->StepSeconds(1.2);
    EXPECT_EQ(probe->respawns, 1);
    // A live point holds the count where it is.
    platform::SceneObject* point = platform::CreateObject("BuffPoint");
    // Long enough for three requests if the live point did not hold the count.
    engine->StepSeconds(30);
    EXPECT_EQ(probe->respawns, 1);
    point->SetActive(false);
    // The count started again at 0 after the first request, so ten idle checks are needed once
    // more; the eleventh second gives room for the wait already in progress.
    engine->StepSeconds(11);
    EXPECT_EQ(probe->respawns, 2);
}

// ---- Revive offers

TEST_F(Hud, TheOwnOfferCountsDownHidesAtThirtyAndTheDeadlineSendsOutOfGameOnce) {
    // The fighter stands at 0 HP, as when an offer is made for it.
    Fighter("User1", 0, 100, 0, 10);
    referee->GameState = ArenaGameState::GameStart;
    arena->OpenRevivePanel();
    EXPECT_TRUE(Shown(arena->RevivePanel));
    EXPECT_EQ(Text(arena->ReviveMsgLabel), "復活？\n30 秒");
    EXPECT_EQ(Text(arena->ReviveTimeLabel), "30");

    engine->StepSeconds(10.5);
    // 30 - 10.5 leaves 19.5, and the label shows whole seconds with the fraction dropped.
    EXPECT_EQ(Text(arena->ReviveTimeLabel), "19");
    // The boss camera holds every countdown.
    referee->GameState = ArenaGameState::EventBossCamera;
    // Twice the length of the full countdown, so any time leaking through would run the offer out.
    engine->StepSeconds(60);
    EXPECT_EQ(Text(arena->ReviveTimeLabel), "19");
    EXPECT_TRUE(probe->outOfGame.empty());

    referee->GameState = ArenaGameState::GameStart;
    // Brings the counted time to 10.5 + 19.6 = 30.1 seconds, just past the point where the offer
    // hides.
    engine->StepSeconds(19.6);
    EXPECT_FALSE(Shown(arena->RevivePanel));
    EXPECT_TRUE(probe->outOfGame.empty()) << "the deadline is 3 s later";
    // Now 33.1 seconds have counted, past the deadline at 33, and the call carries the local
    // fighter's name.
    engine->StepSeconds(3);
    EXPECT_EQ(probe->outOfGame, std::vector<std::string>{"User1"});
    // Further time must not send the call again.
    engine->StepSeconds(10);
    EXPECT_EQ(probe->outOfGame.size(), 1u);
}

TEST_F(Hud, AnAllyOfferTakesTwoTapsAndNeverOpensForAComputerCompanion) {
    referee->GameState = ArenaGameState::GameStart;
    arena->gameObjectName_ally1 = "User2";
    // The name marks a computer companion, the case in which the offer has to stay closed.
    arena->gameObjectName_ally2 = "NPC12";
    arena->OpenRevivePanel2();
    arena->OpenRevivePanel3();
    EXPECT_TRUE(Shown(arena->RevivePanel2));
    EXPECT_FALSE(Shown(arena->RevivePanel3));
    // Besides the panel staying hidden, no countdown may be started behind it.
    EXPECT_EQ(arena->ReviveTime3, 0);
    EXPECT_TRUE(FrameShown(arena->ReviveMsgLabel2_1));
    EXPECT_FALSE(FrameShown(arena->ReviveMsgLabel2_2));
    // The confirmation text is already filled in when the offer opens, although its frame is still
    // hidden.
    EXPECT_EQ(Text(arena->ReviveMsgLabel2_2), "確定？\n花費 10");

    // The first tap just swaps the question for the confirmation; the revive itself is not
    // requested yet.
    arena->RequestReviveAlly1(nullptr);
    EXPECT_FALSE(FrameShown(arena->ReviveMsgLabel2_1));
    EXPECT_TRUE(FrameShown(arena->ReviveMsgLabel2_2));

    // An ally offer has no deadline of its own.
    engine->StepSeconds(31);
    EXPECT_FALSE(Shown(arena->RevivePanel2));
    EXPECT_TRUE(probe->outOfGame.empty());
}

TEST_F(Hud, ARevivePutsEveryPlayerBackClearsTheOffersAndOfflineTheCompanionsToo) {
    ActionActor* me = Fighter("User1", 0, 100, 0, 10);
    ActionActor* companion = Fighter("NPC12", 0, 300, 0, 10);
    // Set up just like the companion but left out of the ally slots, as the counterexample for the
    // HP checks below.
    ActionActor* other = Fighter("NPC13", 0, 300, 0, 10);
    for (ActionActor* f : {me, companion, other})
        f->CurrentActionState(ActionActor::Down);
    arena->gameObjectName_ally1 = "NPC12";
    referee->GameState = ArenaGameState::GameStart;
    arena->OpenRevivePanel();

    ASSERT_TRUE(ArenaCalls::Send<"Arena_ReviveInBattle">(*arena));
    // The call is handled during a step, so its effects can be checked only after this one.
    engine->Step();
    EXPECT_FALSE(Shown(arena->RevivePanel));
    // Both timers have to be cleared. Hiding the panel alone would leave the deadline running.
    EXPECT_EQ(arena->ReviveTime, 0);
    EXPECT_EQ(arena->ReviveRealTime, 0);
    EXPECT_EQ(referee->Find("User1")->Status("HP"), 100);
    EXPECT_NE(me->CurrentActionState(), ActionActor::Down);
    EXPECT_EQ(referee->Find("NPC12")->Status("HP"), 300);
    EXPECT_EQ(referee->Find("NPC13")->Status("HP"), 0) << "not in an ally slot";
    // Well beyond the 33 seconds after which an unanswered offer would send the call.
    engine->StepSeconds(40);
    EXPECT_TRUE(probe->outOfGame.empty()) << "no deadline after a revive";
}

// ---- Panels over a real single-play battle with the screens' templates

TEST(BattlePanels, TheEquipmentDialogsOpenReadOnlyUnderTheTopRootOnceEach) {
    ScreenBench bench;
    const std::string seq = bench.SignIn(0, "Tester");
    ASSERT_TRUE(bench.stand.SetAccount(seq, 30, 300));
    const std::string blade = bench.stand.GiveWeapon(seq, {1000001, 0, 1}).value();
    ASSERT_TRUE(bench.EnterRoom(0));
    // On() runs its body for one client, so the instances reached inside belong to client 0.
    bench.On(0, [] {
        QuestInformation* info = LobbyMode::instance()->questInformation.Get();
        info->SetupStageInfo(8000001, 1, "");
        info->OpenSingle();
    });
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.On(0, [] {
            // The referee is absent until the battle exists, so null counts as not ready yet and
            // the bench keeps stepping.
            ArenaReferee* referee = ArenaReferee::Instance();
            return referee && referee->GameState == ArenaGameState::GameStart;
        });
    }));

    // Kept outside the lambda because the screen dump further down is taken later and finds the
    // dialog's children by this path.
    std::string weaponPath;
    bench.On(0, [&] {
        ArenaMain* arena = ArenaMain::Instance();
        platform::SceneObject* top = arena->OpenUITopTransform.Get();
        // A failed ASSERT inside the lambda leaves the lambda, not the whole test.
        ASSERT_NE(top, nullptr);
        arena->CreateBackpackPanel();
        BackpackPanel* backpack = arena->backpackPanel.Get();
        ASSERT_NE(backpack, nullptr);
        EXPECT_FALSE(backpack->Object().ActiveSelf()) << "made closed";
        // A second call must keep the existing panel; a new clone would give a different pointer.
        arena->CreateBackpackPanel();
        EXPECT_EQ(arena->backpackPanel.Get(), backpack);

        arena->OpenWeaponInformation(blade);
        WeaponInformation* window = arena->weaponInformation.Get();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(&window->GetTransform().Parent()->Object(), top);
        EXPECT_TRUE(window->Object().ActiveSelf());
        EXPECT_FALSE(window->controllable);
        weaponPath = platform::UIScreenDump::PathOf(window->Object());
        // Closing switches the window off but keeps it alive, so the next opening can reuse it and
        // its reappearance proves something.
        window->Close();
        EXPECT_FALSE(window->Object().ActiveSelf());
        // The record form reuses the same dialog.
        const ClientDataRecords::Weapon& record = ClientData::instance().weapon->front();
        arena->OpenWeaponInformation(record);
        EXPECT_EQ(arena->weaponInformation.Get(), window);
        EXPECT_TRUE(window->Object().ActiveSelf());
        EXPECT_FALSE(window->controllable);

        // A UID that matches no card still creates the dialog. The checks cover its creation and
        // its read-only state, not its contents.
        arena->OpenCardInformation(std::string("no-such-card"));
        ASSERT_NE(arena->cardInformation.Get(), nullptr);
        EXPECT_FALSE(arena->cardInformation->controllable);
        EXPECT_EQ(arena->armorInformation.Get(), nullptr) << "made on first use only";
    });
    // Shown without the owner's controls, once its pop-in has run.
    bench.Seconds(0.5);
    const platform::UIScreenDump shown = bench.Screen(0);
    EXPECT_NE(shown.Find(weaponPath + "/CloseButton"), nullptr) << shown.ToString();
    // The lock button belongs to the owner's controls, so a read-only window must not show it. The
    // dump is printed on failure to reveal what was on screen.
    EXPECT_EQ(shown.Find(weaponPath + "/Controls/LockButton"), nullptr) << shown.ToString();

    // The settings screen in its battle form.
    bench.On(0, [] {
        ArenaMain* arena = ArenaMain::Instance();
        arena->OpenSystemPanel();
        EXPECT_TRUE(arena->systemPanel->Object().ActiveSelf());
    });
    bench.Seconds(0.5);  // its pop-in
    // This entry is looked up by name as the sign that the panel opened in its battle form.
    EXPECT_NE(bench.Screen(0).Find("GoBackToLobby"), nullptr);
}

// ---- The room screen's slots

TEST(RoomSlots, ASpectatorListsTeamZeroFromTheFirstSlotAndATeamOnePlayerItsOwnTeam) {
    ArenaRoomRig rig(3);
    ASSERT_TRUE(rig.Connected());
    ASSERT_TRUE(rig.OpenRoom(StageType::PVPCustom, "Deathmatch", 0));
    // Client 1 is actor 2 and client 2 is actor 3. Client 0, actor 1, sets no team and is expected
    // in team zero's list.
    rig.With(1, [] { MultiplayerClient::Get().SetLocalPlayerProperties(platform::Json{{"Team", 1}}); });
    rig.With(2, [] { MultiplayerClient::Get().SetLocalPlayerProperties(platform::Json{{"Team", 5566}}); });
    // Gives the new properties time to reach the other clients before the event asks them to list
    // the players.
    rig.Frames(20);
    // Sent to all, the sender included, so that the three room screens are all told of the change.
    rig.With(2, [] {
        MultiplayerClient::Get().SendRoomEvent(ArenaMain::kEventPlayerChanged, platform::Json(),
                                            platform::net::EventTarget::All);
    });
    auto slots = [&](int i) {
        // Starts at -2 because -1 is a real answer, an empty slot; a slot that was not read would
        // stand out.
        std::array<int, 3> actors{-2, -2, -2};
        rig.With(i, [&] {
            for (int s = 0; s < 3; ++s)
                actors[s] = UIGameRoom::GetInstance()->SlotActor(s);
        });
        return actors;
    };
    // Waits for the spectator's list, which must hold actor 1 in the first slot and not the
    // spectator itself or the team-one player.
    ASSERT_TRUE(rig.Until([&] { return slots(2) == std::array<int, 3>{1, -1, -1}; }));
    EXPECT_EQ(slots(0), (std::array<int, 3>{1, -1, -1}));
    // The team-one player sees actor 2, itself, in the first slot, and neither actor 1 nor the
    // spectator.
    EXPECT_EQ(slots(1), (std::array<int, 3>{2, -1, -1}));
}

}  // namespace
