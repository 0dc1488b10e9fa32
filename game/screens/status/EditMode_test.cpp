// The status scene over the room, the 3D lobby, the battle scene and a waiting room, against the
// stand-in: opened by the room's equipment button, driven through its controls and the host's backpack
// with the UI driver, read through the cache, the stand-in's world and the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/realtime/RelayManager.h"
#include "game/screens/equipment/BattleSkillOverview.h"
#include "game/screens/equipment/CardOverview.h"
#include "game/screens/equipment/UIItem.h"
#include "game/screens/equipment/UIStatus.h"
#include "game/screens/quest/QuestInformation.h"
#include "game/screens/status/EditMode.h"
#include "game/services/VoiceProfile.h"
#include "game/testing/FighterPacks.h"
#include "game/testing/ScreenBench.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/NetPlayer.h"
#include "platform/testing/TestEngine.h"

namespace {

using Lines = std::vector<std::string>;
using Ints = std::vector<int>;
using Forced = GameServer::ForcedReply;
using Loadout = StandInTestInterface::Loadout;

// The fixture tables with a second great-sword skill (weapon kind 1), learned after the first.
std::filesystem::path StatusTables() {
    // A folder of the test program's own, removed when it ends.
    static const platform::testing::TempFolder tables("status-tables");
    // The temporary folder is static, so every call in the process gets the same path and writes
    // over the tables of the call before. The path it returns stays valid until the test program
    // ends.
    const std::filesystem::path folder = tables.Path() / "masterdata";
    // The wipe has to come before the copy: a plain recursive copy reports an error for a file
    // that is already there, and this function runs again for each test's fixture.
    std::filesystem::remove_all(folder);
    std::filesystem::copy(ScreenBench::Fixtures() / "masterdata", folder,
                          std::filesystem::copy_options::recursive);
    std::ifstream in(folder / "Skill.json");
    platform::Json table = platform::Json::parse(in);
    // The row goes at the end of the fixture's skill table with occupation 1 and learnLevel 1.
    // Give teaches it as 4000003, next to 4000001 of the same kind, so a test can tell "the last
    // learned of this kind" from "the first".
    table.push_back({{"id", 4000003},
                     {"skillID", 10002},
                     {"occupation", 1},
                     {"maxLevel", 2},
                     {"learnLevel", 1},
                     {"learnItem", -1},
                     {"upgradeCostType", 1},
                     {"powerType", 0},
                     {"atlasName", "SKILL_01"},
                     {"iconName", "ICON_SKILL_001"}});
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the caller gets the folder to load.
    std::ofstream(folder / "Skill.json") << table.dump();
    return folder;
}

// The voice set of the fixture accounts (gender 1, voice "1") with its two avatar lines.
platform::AssetPackContents VoicePack() {
    using P = FighterPacks;
    // The two clip names share the prefix "avatar_", which the armour test counts in the play log.
    // A clip renamed without that prefix would go uncounted there.
    return P::Pack("voice", {},
                   {P::Sound("avatar_a"), P::Sound("avatar_b"),
                    P::Template("VM_001", R"({"components": [{"type": "VoiceProfile", "Avatar1": "avatar_a",
                      "Avatar2": "avatar_b"}]})")});
}

// One client in the room with stuff of every kind: three great swords' worth of skills, weapons of three
// kinds, armour for three body parts (two cloths), three cards; two loadouts, the worn one empty.
class StatusScene : public ::testing::Test {
protected:
    // The tables are rebuilt and handed to the bench before any client signs in. A derived fixture
    // passes its own number of clients, but SetUp signs in client 0 alone.
    explicit StatusScene(int clients = 1) : bench(clients, StatusTables(), {VoicePack()}) {}

    // Clearing comes before giving, so the account owns exactly what Give lists and the tests can
    // compare whole lists. The loadout's fields run name, cards, armour, weapon uid, skills. The
    // one set here has nothing but a name, and the 0 makes it the worn one. A test that needs
    // other loadouts sets them again before it enters the room.
    void SetUp() override {
        seq = bench.SignIn(0, "Tester");
        ASSERT_TRUE(bench.stand.ClearStuff(seq));
        Give(seq);
        ASSERT_TRUE(bench.stand.SetLoadouts(seq, {{"出征", {}, {}, "", {}}}, 0));
    }

    // Stores the uid of each piece given, which is also the name of its cell in the backpack.
    // blade and blade2 share the id 1000001 and differ in the last number, so they are two weapons
    // of one kind; cloth and cloth2 are two pieces for one body part in the same way.
    void Give(const std::string& account) {
        blade = bench.stand.GiveWeapon(account, {1000001, 0, 0}).value();
        blade2 = bench.stand.GiveWeapon(account, {1000001, 0, 1}).value();
        dagger = bench.stand.GiveWeapon(account, {1000002, 0, 0}).value();
        staff = bench.stand.GiveWeapon(account, {1000004, 0, 0}).value();
        hat = bench.stand.GiveArmor(account, {2000101, 0, 0}).value();
        cloth = bench.stand.GiveArmor(account, {2000102, 0, 0}).value();
        cloth2 = bench.stand.GiveArmor(account, {2000102, 0, 1}).value();
        legs = bench.stand.GiveArmor(account, {2000103, 0, 0}).value();
        card1 = bench.stand.GiveCard(account, {3000001, 0, 0}).value();
        card2 = bench.stand.GiveCard(account, {3000002, 0, 0}).value();
        // The order of learning matters. 4000003 is learned after 4000001, so it is the newest
        // great-sword skill, while 4000002, of another kind, is the newest of all. A choice that
        // ignored the weapon's kind would give 4000002 for a great sword, and the weapon test
        // would fail.
        ASSERT_TRUE(bench.stand.LearnSkill(account, 4000001, 1));
        ASSERT_TRUE(bench.stand.LearnSkill(account, 4000003, 1));
        ASSERT_TRUE(bench.stand.LearnSkill(account, 4000002, 1));
    }

    // The room entered (its refresh brings the loadouts set so far), its equipment button, then the scene up
    // and the room's busy overlay back at 0.
    EditMode* OpenFromRoom(int client = 0) {
        // Use this once per client, after the loadouts are set on the server: a loadout set later
        // is not in the client's cache until something reloads it. A test that has already entered
        // the room calls OpenScene instead.
        EXPECT_TRUE(bench.EnterRoom(client));
        return OpenScene(client);
    }
    // The room's equipment button, then the scene up and the room's busy overlay back at 0.
    EditMode* OpenScene(int client = 0) {
        EXPECT_NE(bench.Tap(client, "EquipmentButton"), nullptr);
        // Both conditions must hold in the same step. The scene's controller can exist while the
        // room's overlay is still up, and the tests that follow tap controls and count overlay
        // levels from 0.
        EXPECT_TRUE(bench.StepUntil([&] {
            return bench.On(client, [] { return EditMode::GetInstance() != nullptr; }) &&
                   bench.BusyCount(client) == 0;
        }));
        bench.Seconds(0.3);
        // Null if the scene did not come up, which is why callers assert on it. The pointer is
        // good as long as the scene stays loaded, so a test that leaves the scene must not use it
        // afterwards.
        return bench.On(client, [] { return EditMode::GetInstance(); });
    }
    // Turns a path below the scene's root widget into one for the UI driver: "Choose/Armor/1"
    // becomes "Status Root/Choose/Armor/1".
    std::string Path(const std::string& control) { return "Status Root/" + control; }
    // Taps a control of the scene; answers whether the tap landed on it, else what it landed on.
    ::testing::AssertionResult Tap(const std::string& control, int client = 0) {
        // What the finger landed on is read before it lifts: the release may unload the scene.
        const std::string landedOn = bench.On(client, [&] {
            // Press, path and release share one call on the client, so no frame of the bench runs
            // between the touch and the reading of what it hit.
            platform::UIDriver driver = bench.Driver(client);
            platform::SceneObject* hit = driver.Press(Path(control));
            std::string path = hit ? bench.PathOf(*hit) : "nothing";
            driver.Release();
            return path;
        });
        bench.Seconds(0.3);
        // Comparing the end of the path is enough to tell neighbours apart: a tap meant for
        // "Choose/Card/1" that lands on "Choose/Card/10" does not pass. A hit on a window lying
        // over the control, or on nothing, fails and names what was hit.
        if (landedOn.ends_with(control)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the tap on " << control << " landed on " << landedOn;
    }
    // The panel belongs to the host, the room or the battle scene, and the status scene merely
    // refers to it. The answer is null while the scene is not up or has no backpack.
    BackpackPanel* Backpack(int client = 0) {
        return bench.On(client, [] {
            return EditMode::GetInstance() ? EditMode::GetInstance()->backpackPanel.Get() : nullptr;
        });
    }
    bool BackpackOpen(int client = 0) {
        // The host's panel is hidden rather than destroyed when it closes, so its existence says
        // nothing; the active flag does.
        BackpackPanel* backpack = Backpack(client);
        return backpack && bench.On(client, [&] { return backpack->Object().ActiveSelf(); });
    }
    // Taps a cell of the open backpack by its uid ("-1" the take-off cell).
    void Pick(const std::string& uid, int client = 0) {
        // The tap goes through the screen like a player's touch, so a disabled or covered cell
        // behaves as it would for one. A failed ASSERT in this helper leaves the helper alone: the
        // failure is recorded, and the test that called it runs on.
        BackpackPanel* backpack = Backpack(client);
        ASSERT_NE(backpack, nullptr);
        ASSERT_NE(bench.Tap(client, bench.PathOf(backpack->selector->Grid->Object()) + "/" + uid), nullptr)
            << uid;
        bench.Seconds(0.2);
    }
    // Waits until the stand-in has had `count` loadout sends and the last reply is in.
    bool Sent(int count, int client = 0) {
        // The count is the total since the server started, so callers keep a running number and
        // pass it raised by one. Equality makes one send too many fail as well as one too few. The
        // box must be closed too: the notice shown during a send covers the wait for the reply,
        // and an error reply leaves a box open, so this is false for a failed send.
        return bench.StepUntil(
            [&] { return bench.server.CallCount("ChangeSuitSet") == count && Box(client) == "(closed)"; });
    }
    // The scene's message box as the screen shows it: its title, "|" and its message, or "(closed)".
    std::string Box(int client = 0) {
        // The work is split in two: the client gives the paths of the two labels, then a dump of
        // the screen gives their texts. A box that exists but is not drawn is therefore
        // "(closed)", because its labels are missing from the dump.
        const std::pair<std::string, std::string> parts = bench.On(client, [&] {
            EditMode* mode = EditMode::GetInstance();
            MsgBoxPanel* box = mode ? mode->msgBoxPanel.Get() : nullptr;
            if (!box) return std::pair<std::string, std::string>{};
            return std::pair{bench.PathOf(box->Title->Object()), bench.PathOf(box->Message->Object())};
        });
        if (parts.first.empty()) return "(closed)";
        const platform::UIScreenDump screen = bench.Screen(client);
        const platform::UIDumpEntry* title = screen.Find(parts.first);
        const platform::UIDumpEntry* message = screen.Find(parts.second);
        if (!title && !message) return "(closed)";
        // A label that is not on the screen leaves its half empty, so a box with a title alone
        // reads "提示|".
        return (title ? title->text : "") + "|" + (message ? message->text : "");
    }
    // Once the box has popped in.
    void PressBoxButton(int client = 0) {
        bench.Seconds(0.3);
        // Needs an open box with the scene still up, as nothing here checks for null. The button's
        // path is looked up and then tapped on the screen, so the press fails if something covers
        // the box.
        const std::string path = bench.On(client, [&] {
            MsgBoxPanel* box = EditMode::GetInstance()->msgBoxPanel.Get();
            return bench.PathOf(*box->CancelButton);
        });
        ASSERT_NE(bench.Tap(client, path), nullptr);
        bench.Seconds(0.2);
    }
    // The worn loadout as the client's cache holds it, returned by value so that the test can
    // compare it outside the client. Next to Stored it shows whether a change stayed local or
    // reached the server.
    ClientData::SuitSet Worn(int client = 0) {
        return bench.On(client, [] {
            ClientData& data = ClientData::instance();
            return data.suitSet->at(static_cast<size_t>(data.wearingSuitSet));
        });
    }
    // The worn loadout as the server holds it, chosen by the server's own index. After a switch
    // that was not sent, this index and the client's differ, so Worn and Stored describe different
    // loadouts.
    ClientData::SuitSet Stored(const std::string& account) {
        auto player = bench.stand.Player(account);
        EXPECT_TRUE(player);
        return player->suitSet->at(static_cast<size_t>(player->wearingSuitSet));
    }
    platform::Json LastSent() {
        // Each match overwrites the one before, so the last call's parameters remain. With no call
        // at all the result is a null JSON value.
        platform::Json param;
        for (const auto& call : bench.server.Calls())
            if (call.function == "ChangeSuitSet") param = call.Param();
        return param;
    }
    bool SceneLoaded(int client = 0) {
        return bench.On(client, [] { return platform::Scenes().GetSceneByName("15_Status") != nullptr; });
    }
    // An account of the stand-in that no client signs in to.
    std::string OtherAccount(const std::string& name) {
        // The account is written straight into the server's world, with a gender, voice, face and
        // hair, because no sign-in will ever create it. It owns no loadouts yet; the test adds
        // them through the returned uid.
        const std::string uid = bench.server.WithWorld([&](GameWorld& world) {
            AccountWorld::Account& account = world.Part<AccountWorld>().NewAccount("device-" + name);
            account.name = name;
            account.avatar = platform::Json{
                {"gender", 1}, {"voiceID", "1"}, {"faceID", "2"}, {"hairID", "3"}, {"hairColorID", "4"}};
            account.weaponID = 1000001;
            return account.uid;
        });
        EXPECT_TRUE(bench.stand.Player(uid));
        return uid;
    }
    // A missing list and an empty one both read as empty, so an expectation of Lines{} holds
    // whether the loadout leaves the field out or sends it with nothing in it.
    static Lines Of(const std::optional<std::vector<std::string>>& list) { return list ? *list : Lines{}; }
    static Ints Of(const std::optional<std::vector<int>>& list) { return list ? *list : Ints{}; }

    ScreenBench bench;
    // seq is the account client 0 signed in to; the others are uids that Give fills in. Each test
    // gets a fresh fixture, so uids from one test mean nothing in another.
    std::string seq, blade, blade2, dagger, staff, hat, cloth, cloth2, legs, card1, card2;
};

TEST_F(StatusScene, TheRoomOpensTheSceneWithItsModelSheetAndTheRoomsBackpack) {
    EditMode* mode = OpenFromRoom();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(bench.BusyCount(0), 0) << "the scene closed the level the router raised";
    bench.On(0, [&] {
        ASSERT_TRUE(mode->AC);
        // BuildScene names its bare model "Avatar", so a name ending in "(Clone)" shows that the
        // model now standing is one made from a template. The parent checked next is the stage the
        // first model stood on, which the rebuilt one must take over.
        EXPECT_EQ(mode->AC->Object().Name(), "PM_AVATAR_999_Arena(Clone)") << "the first model was replaced";
        EXPECT_EQ(mode->AC->GetTransform().Parent()->Object().Name(), "ModelStage");
        EXPECT_EQ(mode->backpackPanel.Get(), LobbyMode::instance()->backpackPanel.Get());
        EXPECT_FALSE(mode->backpackPanel->Object().ActiveSelf());
        ASSERT_TRUE(mode->Status);
        EXPECT_EQ(mode->Status->SuitSetLabel->Text(), "出征");
        // Asking again while the scene is up raises no overlay that nothing would lower.
        LobbyMode::instance()->OpenEquipmentPanel();
    });
    // An overlay raised by the second request may take some frames to show, so the count is read
    // again after a second. The same controller afterwards shows that no second scene was loaded
    // over the first.
    bench.Seconds(1);
    EXPECT_EQ(bench.BusyCount(0), 0);
    EXPECT_EQ(bench.On(0, [] { return EditMode::GetInstance(); }), mode);
}

TEST_F(StatusScene, AWeaponResetsTheSkillsToTheLastLearnedOfItsKindOrKeepsThem) {
    // Starts from SetUp's loadout, which wears no weapon. That is the state in which armour, cards
    // and leaving are refused.
    ASSERT_NE(OpenFromRoom(), nullptr);
    // Without a weapon: armour, cards and leaving are refused with the notice (nothing is sent, the scene
    // stays), the skill list does not open.
    for (const char* control : {"Choose/Armor/1", "Choose/Card/1", "Actions/Exit"}) {
        SCOPED_TRACE(control);
        ASSERT_TRUE(Tap(control));
        EXPECT_EQ(Box(), "提示|請先選擇武器");
        EXPECT_FALSE(BackpackOpen());
        EXPECT_TRUE(SceneLoaded());
        // The notice must be gone before the next control is tried, or the next reading of the box
        // could be this one's.
        PressBoxButton();
    }
    ASSERT_TRUE(Tap("Choose/Skill/Q"));
    EXPECT_FALSE(bench.On(0, [] { return static_cast<bool>(EditMode::GetInstance()->ChangeSkillPanel); }));

    struct Case {
        std::string* weapon;
        Ints skills;
        const char* why;
    };
    // The cases build on each other and must keep this order, since each begins with the weapon
    // and skills the last one left. With no weapon, blade brings 4000003 into all four slots.
    // blade2 is of the same kind and dagger's kind has no learned skill, so both leave them.
    // staff's kind has 4000002, which then fills all four.
    const std::vector<Case> cases = {
        {&blade,
         {4000003, 4000003, 4000003, 4000003},
         "no previous weapon: the last great-sword skill learned"},
        {&blade2, {4000003, 4000003, 4000003, 4000003}, "the same kind keeps them"},
        {&dagger, {4000003, 4000003, 4000003, 4000003}, "a kind without a learned skill keeps them"},
        {&staff, {4000002, 4000002, 4000002, 4000002}, "a kind with one"},
    };
    int sends = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Kept as an address to compare and not to follow: the object behind it is replaced when
        // the weapon changes.
        const platform::SceneObject* before =
            bench.On(0, [] { return &EditMode::GetInstance()->AC->Object(); });
        ASSERT_TRUE(Tap("Choose/Weapon"));
        ASSERT_TRUE(BackpackOpen());
        Pick(*c.weapon);
        EXPECT_FALSE(BackpackOpen());
        ASSERT_TRUE(Sent(++sends));
        EXPECT_EQ(Worn().weapon, *c.weapon);
        EXPECT_EQ(Of(Worn().skill), c.skills);
        EXPECT_EQ(Stored(seq).weapon, *c.weapon) << "sent at once";
        EXPECT_EQ(Of(Stored(seq).skill), c.skills);
        bench.On(0, [&] {
            AvatarController* model = EditMode::GetInstance()->AC.Get();
            ASSERT_NE(model, nullptr);
            EXPECT_NE(&model->Object(), before) << "rebuilt";
            EXPECT_EQ(model->GetTransform().LocalRotation(), platform::Quaternion::Euler(0, 180, 0))
                << "placed";
        });
    }
}

TEST_F(StatusScene, ArmourIsReplacedInPlaceTakenOffOrAppendedAndTheBodyPartsSpeak) {
    // A weapon is set first because armour is refused without one. The loadouts go to the server
    // before the room is entered, so the room's refresh brings them into the cache.
    ASSERT_TRUE(
        bench.stand.SetLoadouts(seq, {{"出征", {}, {}, blade, {4000001, 4000001, 4000001, 4000001}}}, 0));
    ASSERT_NE(OpenFromRoom(), nullptr);
    // Counts the lines played so far, not those of one step. Each step takes the number before its
    // change and compares the difference.
    auto avatarLines = [&] {
        return bench.On(0, [] {
            int n = 0;
            for (const auto& play : platform::AudioSystem::Current().PlayLog())
                n += play.clipName.starts_with("avatar_") ? 1 : 0;
            return n;
        });
    };

    struct Step {
        const char* part;
        std::string* pick;  // null: the take-off cell
        Lines armour;
        bool voiced = false;  // the model has its voice already
    };
    // The list keeps the order of putting on, not of body parts. cloth2 goes to index 1, where
    // cloth was, and {hat, cloth, legs} becomes {hat, cloth2, legs}. Taking off part 1 removes hat
    // and the rest move up. Each step depends on the one before it.
    const std::vector<Step> steps = {
        {"1", &hat, {hat}},
        {"2", &cloth, {hat, cloth}},
        {"4", &legs, {hat, cloth, legs}},
        {"2", &cloth2, {hat, cloth2, legs}},  // the body piece keeps its place
        {"1", nullptr, {cloth2, legs}},
        {"8", nullptr, {cloth2, legs}},  // nothing worn there: unchanged, still sent
        {"4", &legs, {cloth2, legs}, true},
    };
    int sends = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.part) + " " + (s.pick ? *s.pick : "take off"));
        // A rebuilt model's fighter has no voice until a body or leg piece gives it one.
        bench.On(0, [&] {
            // Every armour change rebuilds the model, so the voice a step gives does not carry
            // over to the next, and each step begins by checking that there is none. The last step
            // puts one in by hand to show that a model with a voice stays silent.
            auto* actor = EditMode::GetInstance()->AC->Object().GetComponent<ActionActor>();
            ASSERT_NE(actor, nullptr);
            EXPECT_FALSE(actor->Voice);
            if (!s.voiced) return;
            platform::SceneObject* voice = platform::Scenes().CloneObject(*FileManager::LoadVoice("VM_001"));
            actor->Voice = voice->GetComponent<VoiceProfile>()->HandleOf<VoiceProfile>();
        });
        const int lines = avatarLines();
        ASSERT_TRUE(Tap(std::string("Choose/Armor/") + s.part));
        ASSERT_TRUE(BackpackOpen());
        // The control's name is the body part's number, and the backpack must be filtered to that
        // same part: 1, 2, 4 or 8, one bit each.
        EXPECT_EQ(bench.On(0, [&] { return Backpack()->selector->SelectSubType(); }), std::stoi(s.part));
        Pick(s.pick ? *s.pick : "-1");
        ASSERT_TRUE(Sent(++sends));
        EXPECT_EQ(Of(Worn().armor), s.armour);
        EXPECT_EQ(Of(Stored(seq).armor), s.armour);
        // One more line is expected for parts 2 and 4 on a model without a voice, and none for
        // parts 1 and 8. The last step uses part 4 too, but its model has a voice already, so the
        // count stays.
        const bool speaks = !s.voiced && (std::string(s.part) == "2" || std::string(s.part) == "4");
        EXPECT_EQ(avatarLines(), lines + (speaks ? 1 : 0));
    }
}

TEST_F(StatusScene, CardsFillSlotsInOrderAndAWornCardIsRefused) {
    ASSERT_TRUE(
        bench.stand.SetLoadouts(seq, {{"出征", {}, {}, blade, {4000001, 4000001, 4000001, 4000001}}}, 0));
    ASSERT_NE(OpenFromRoom(), nullptr);
    const platform::SceneObject* model = bench.On(0, [] { return &EditMode::GetInstance()->AC->Object(); });
    struct Step {
        const char* slot;
        std::string pick;
        Lines cards;
    };
    // Cards have no fixed places: the list is kept without gaps. Slot 5 with one card worn puts
    // card2 at index 1, right behind card1. Taking off slot 1 removes index 0, and card2 moves
    // there.
    const std::vector<Step> steps = {
        {"1", card1, {card1}},
        {"5", card2, {card1, card2}},  // past the filled slots: the first free one
        {"1", "-1", {card2}},          // taking one off closes the gap
    };
    int sends = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.slot) + " " + s.pick);
        ASSERT_TRUE(Tap(std::string("Choose/Card/") + s.slot));
        Pick(s.pick);
        ASSERT_TRUE(Sent(++sends));
        EXPECT_EQ(Of(Worn().card), s.cards);
        EXPECT_EQ(Of(Stored(seq).card), s.cards);
    }
    EXPECT_EQ(bench.On(0, [] { return &EditMode::GetInstance()->AC->Object(); }), model)
        << "cards do not rebuild it";

    // The worn card is offered for the next slot only as a disabled cell: its tap chooses nothing.
    ASSERT_TRUE(Tap("Choose/Card/2"));
    Pick(card2);
    EXPECT_EQ(Box(), "(closed)");
    ASSERT_TRUE(BackpackOpen());
    // A click that reaches the callback all the same is refused with the notice.
    bench.On(0, [&] {
        // The callback is called directly because a tap on the disabled cell does not get that
        // far, as the step before has shown. This reaches the second check, the one in the scene
        // itself.
        platform::Transform* found = Backpack()->selector->Grid->GetTransform().Find(card2);
        UIItem* cell = found ? found->Object().GetComponent<UIItem>() : nullptr;
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->isDisable);
        ASSERT_TRUE(cell->clickCallback);
        cell->clickCallback(cell);
    });
    EXPECT_EQ(Box(), "提示|已裝備相同的卡片");
    EXPECT_TRUE(BackpackOpen()) << "the backpack stays";
    PressBoxButton();
    EXPECT_EQ(Box(), "(closed)");
    // Half a second gives a wrongly started send the time to arrive, so the unchanged count below
    // means that nothing was sent.
    bench.Seconds(0.5);
    EXPECT_EQ(bench.server.CallCount("ChangeSuitSet"), sends);
    EXPECT_EQ(Of(Worn().card), Lines{card2});
}

// The loadout starts with one skill, and R is the fourth slot. Writing index 3 of a list of length
// 1 needs the two slots between filled, so {4000001} becomes {4000001, -1, -1, 4000003}. The
// server must accept -1 as an empty slot, or the send would be refused.
TEST_F(StatusScene, BattleSkillsComeFromTheListAndAShortListIsPaddedBeforeItIsWritten) {
    ASSERT_TRUE(bench.stand.SetLoadouts(seq, {{"出征", {}, {}, blade, {4000001}}}, 0));
    ASSERT_NE(OpenFromRoom(), nullptr);
    ASSERT_TRUE(Tap("Choose/Skill/R"));
    BattleSkillOverview* list = bench.On(0, [] { return EditMode::GetInstance()->ChangeSkillPanel.Get(); });
    ASSERT_NE(list, nullptr);
    const std::string root = bench.PathOf(list->Object());
    EXPECT_EQ(bench.On(0, [&] { return &list->GetTransform().Parent()->Object(); }),
              bench.On(0, [] { return EditMode::GetInstance()->ChangeSkillObject.Get(); }));
    // Choosing takes two taps: the first marks the skill in the grid, and the second confirms it
    // and starts the send.
    ASSERT_NE(bench.Tap(0, root + "/Main/Skills/Grid/4000003"), nullptr);
    bench.Seconds(0.2);
    ASSERT_NE(bench.Tap(0, root + "/Main/Confirm"), nullptr);
    ASSERT_TRUE(Sent(1));
    EXPECT_EQ(Of(Worn().skill), (Ints{4000001, -1, -1, 4000003}));
    EXPECT_EQ(Of(Stored(seq).skill), (Ints{4000001, -1, -1, 4000003}))
        << "an empty slot is no unlearned skill";

    ASSERT_TRUE(Tap("Choose/Skill/Q"));
    EXPECT_EQ(bench.On(0, [] { return EditMode::GetInstance()->ChangeSkillPanel.Get(); }), list)
        << "made once";

    // A slot outside the four writes nothing.
    bench.rig.Test(0).Log().Clear();
    // Called directly since the four controls lead to slots 0 to 3 and none of them can ask for 4.
    // The log is cleared first so that the warning found is this call's.
    bench.On(0, [] { EditMode::GetInstance()->ChangeBattleSkill(4, 4000003); });
    EXPECT_TRUE(bench.rig.Test(0).Log().AnyContains("EditMode: no skill slot 4"));
    EXPECT_EQ(Of(Worn().skill), (Ints{4000001, -1, -1, 4000003}));
    bench.Seconds(0.5);
    EXPECT_EQ(bench.server.CallCount("ChangeSuitSet"), 1);
}

// Controls whose names are no slot of the lists change nothing.
TEST_F(StatusScene, SlotNamesAreReadStrictlyAndOutOfRangeSlotsAreIgnored) {
    ASSERT_TRUE(
        bench.stand.SetLoadouts(seq, {{"出征", {}, {}, blade, {4000001, 4000001, 4000001, 4000001}}}, 0));
    ASSERT_NE(OpenFromRoom(), nullptr);
    struct Case {
        const char* name;
        void (EditMode::*operation)(platform::SceneObject*);
        const char* warning;
    };
    // The names are picked to catch loose parsing. std::stoi would read " 1" as 1 and "2x" as 2,
    // both real slots. "3" is a number but two body-part bits at once. Card slots start at 1, so
    // "0" lies just below the range, and "2" is past the end of a list with one loadout.
    const std::vector<Case> cases = {
        {"0", &EditMode::OpenCardSelector, "no card slot named \"0\""},
        {"-1", &EditMode::OpenCardSelector, "no card slot named \"-1\""},
        {" 1", &EditMode::OpenCardSelector, "no card slot named \" 1\""},
        {"3", &EditMode::OpenArmorSelector, "no body part named \"3\""},
        {"2x", &EditMode::OpenArmorSelector, "no body part named \"2x\""},
        {"2", &EditMode::OpenSuitSet, "no loadout named \"2\""},
        {"0", &EditMode::OpenCardInformation, "no card slot named \"0\""},
        {"Hat", &EditMode::OpenInformation, "no body part named \"Hat\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.warning);
        bench.rig.Test(0).Log().Clear();
        bench.On(0, [&] {
            // The operations read the slot from the name of the object they are given, so a bare
            // object with the wrong name is enough. It is destroyed in the same call, so no
            // leftovers gather from case to case.
            platform::SceneObject* control = platform::Scenes().CreateObject(c.name);
            EditMode* mode = EditMode::GetInstance();
            (mode->*c.operation)(control);
            platform::Scenes().Destroy(control);
        });
        bench.Seconds(0.2);
        EXPECT_TRUE(bench.rig.Test(0).Log().AnyContains(c.warning));
        EXPECT_FALSE(BackpackOpen());
        EXPECT_EQ(Box(), "(closed)");
        EXPECT_EQ(bench.On(0, [] { return ClientData::instance().wearingSuitSet; }), 0);
    }
}

TEST_F(StatusScene, SwitchingSendsNothingARenameKeepsItsSpacesAndLeavingSendsTheWornLoadout) {
    // Two loadouts are needed to switch. The second wears staff, so the last send can be told from
    // the first loadout by its weapon as well as by its index.
    ASSERT_TRUE(bench.stand.SetLoadouts(
        seq, {{"出征", {}, {}, blade, {4000001, 4000001, 4000001, 4000001}}, {"備用", {}, {}, staff, {}}},
        0));
    ASSERT_NE(OpenFromRoom(), nullptr);
    ASSERT_TRUE(Tap("Status/OpenSuitSet"));
    ASSERT_TRUE(Tap("Status/SuitSet/1"));
    EXPECT_EQ(bench.On(0, [] { return ClientData::instance().wearingSuitSet; }), 1);
    EXPECT_EQ(bench.On(0, [] { return EditMode::GetInstance()->Status->SuitSetLabel->Text(); }), "備用");
    EXPECT_FALSE(bench.On(0, [] { return EditMode::GetInstance()->Status->SuitSetPanel->ActiveSelf(); }));
    bench.Seconds(0.5);
    EXPECT_EQ(bench.server.CallCount("ChangeSuitSet"), 0) << "switching alone sends nothing";

    // The old name is cleared by setting the value, but the new one is typed through the driver so
    // that it passes the input field as a player's typing would. Spaces are the point here, and a
    // value set directly would not show what the field does with them.
    auto rename = [&](const std::string& typed) {
        ASSERT_TRUE(Tap("Status/Rename"));
        // The editor starts with the current name; the player clears it first.
        bench.On(0, [] { EditMode::GetInstance()->Status->SuitSetNameEditorInput->SetValue(""); });
        ASSERT_TRUE(bench.On(0, [&] { return bench.Driver(0).Type(Path("Status/Editor/Input"), typed); }));
        ASSERT_TRUE(Tap("Status/Editor/Confirm"));
    };
    rename("  ");
    EXPECT_TRUE(bench.On(0, [] { return EditMode::GetInstance()->Status->SuitSetNameEditor->ActiveSelf(); }))
        << "a blank name is ignored";
    EXPECT_EQ(Worn().name, "備用");
    // The ignored blank name leaves the editor open, so it is closed by hand; the next rename taps
    // the control that opens it.
    bench.On(0, [] { EditMode::GetInstance()->Status->CloseSuitSetNameEditor(); });
    rename(" A ");
    ASSERT_TRUE(Sent(1));
    EXPECT_EQ(Worn().name, " A ");
    EXPECT_EQ(LastSent()["wearingSuitSet"], 1);
    EXPECT_EQ(LastSent()["suitSet"]["name"], " A ");

    // Leaving against a failing and then an empty and then a good reply: each press resends as a leave.
    bench.server.Force("ChangeSuitSet", Forced::HttpStatus(503));
    bench.server.Force("ChangeSuitSet", Forced::Content(R"({"output":""})"));
    const AvatarController* preview =
        bench.On(0, [] { return LobbyMode::instance()->modelViewer->avatarController.Get(); });
    ASSERT_TRUE(Tap("Actions/Exit"));
    ASSERT_TRUE(bench.StepUntil([&] { return Box() == "提示|連線失敗，請再試一次"; }));
    PressBoxButton();
    ASSERT_TRUE(bench.StepUntil([&] { return Box() == "提示|回應為空"; }));
    EXPECT_TRUE(SceneLoaded());
    PressBoxButton();
    ASSERT_TRUE(bench.StepUntil([&] { return !SceneLoaded(); }));
    // Four sends in all: one for the rename and three for leaving, the first tap and the two
    // presses of the box's button. Neither failed reply may unload the scene.
    EXPECT_EQ(bench.server.CallCount("ChangeSuitSet"), 4);
    EXPECT_EQ(LastSent()["wearingSuitSet"], 1);
    EXPECT_EQ(LastSent()["suitSet"]["weapon"], staff);
    auto player = bench.stand.Player(seq);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->wearingSuitSet, 1);
    EXPECT_EQ(player->suitSet->at(1).name, " A ");
    bench.Seconds(0.2);
    EXPECT_NE(bench.On(0, [] { return LobbyMode::instance()->modelViewer->avatarController.Get(); }), preview)
        << "the room's preview was rebuilt";
}

TEST_F(StatusScene, TheReloadControlBringsTheServersLoadoutsUnderItsNotice) {
    ASSERT_NE(OpenFromRoom(), nullptr);
    // Changed after the client entered the room, so the cache still holds the loadout without a
    // weapon. The dagger can reach it by nothing but a reload.
    ASSERT_TRUE(bench.stand.SetLoadouts(seq, {{"新的", {}, {}, dagger, {}}}, 0));
    // Signing in and entering the room may already have asked for user data, so the test counts
    // from here.
    const int asked = bench.server.CallCount("GetUserData");
    ASSERT_TRUE(Tap("Actions/Reload"));
    EXPECT_EQ(Box(), "提示|載入中……");
    ASSERT_TRUE(bench.StepUntil([&] { return Worn().weapon == dagger; }));
    bench.Seconds(0.2);
    EXPECT_EQ(bench.server.CallCount("GetUserData"), asked + 1);
    EXPECT_EQ(bench.On(0, [] { return EditMode::GetInstance()->Status->SuitSetLabel->Text(); }), "新的");
    EXPECT_EQ(Box(), "提示|載入中……") << "this flow leaves its notice open";
}

// The refusal is not a success: the scene stays, and its one button reloads the loadouts from the server.
TEST_F(StatusScene, ARefusedSendKeepsTheSceneAndReloadsTheLoadouts) {
    ASSERT_TRUE(
        bench.stand.SetLoadouts(seq, {{"出征", {}, {}, blade, {4000001, 4000001, 4000001, 4000001}}}, 0));
    ASSERT_NE(OpenFromRoom(), nullptr);
    // The uid is put into the client's cache directly, since the backpack offers no card the
    // account does not own. The server's own loadout is untouched, which is why a reload can put
    // things right.
    bench.On(0, [] { ClientData::instance().suitSet->at(0).card = std::vector<std::string>{"not-owned"}; });
    ASSERT_TRUE(Tap("Actions/Exit"));
    // Waits for the sending notice to give way to the reply's text, whatever that is, so that a
    // wrong text shows up in the comparison below and not as a timeout.
    ASSERT_TRUE(bench.StepUntil([&] { return Box() != "提示|裝備變更中……"; }));
    EXPECT_EQ(Box(), "提示|the loadout names something not owned, in a slot of another kind or twice")
        << "the server's text";
    EXPECT_TRUE(SceneLoaded());
    const int reloads = bench.server.CallCount("GetUserData");
    PressBoxButton();
    // All three are asked for together, because the request is counted before its reply has been
    // taken into the cache and before the box closes.
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.server.CallCount("GetUserData") == reloads + 1 && Of(Worn().card).empty() &&
               Box() == "(closed)";
    }));
    EXPECT_EQ(Of(Worn().card), Lines{}) << "the cache agrees with the server again";
    platform::Json reload;
    for (const auto& call : bench.server.Calls())
        if (call.function == "GetUserData") reload = call.Param();
    // The reload asks for the loadouts alone. It is read from the last GetUserData call, as
    // earlier ones may have asked for more.
    EXPECT_EQ(reload["collectionList"], platform::Json::array({"SuitSet"}));
    EXPECT_TRUE(SceneLoaded());
}

TEST_F(StatusScene, DetailWindowsOpenInTheRoomControllableAndRedrawTheSheetOnClose) {
    ASSERT_TRUE(bench.stand.SetLoadouts(
        seq, {{"出征", {card1}, {hat, cloth}, blade, {4000001, 4000001, 4000001, 4000001}}}, 0));
    ASSERT_NE(OpenFromRoom(), nullptr);
    ASSERT_TRUE(Tap("Detail/Weapon"));
    bench.On(0, [&] {
        auto* window = platform::Scenes().FindAnyOfType<WeaponInformation>();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->weaponUID, blade);
        EXPECT_TRUE(window->controllable);
        // A false text marks the sheet: the real name can come back only if closing the window
        // redraws it.
        EditMode::GetInstance()->Status->SuitSetLabel->SetText("stale");
        window->Close();
        EXPECT_EQ(EditMode::GetInstance()->Status->SuitSetLabel->Text(), "出征") << "redrawn on close";
    });
    // Armour is looked up by body part and not by its index: part 2 finds cloth, which stands at
    // index 1, and part 4 finds nothing although the list has two pieces.
    ASSERT_TRUE(Tap("Detail/Armor/2"));
    bench.On(0, [&] {
        auto* window = platform::Scenes().FindAnyOfType<ArmorInformation>();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->armorUID, cloth);
        window->Close();
    });
    ASSERT_TRUE(Tap("Detail/Armor/4"));
    EXPECT_EQ(bench.On(0, [] { return platform::Scenes().FindAnyOfType<ArmorInformation>(); }), nullptr)
        << "nothing worn there";
    ASSERT_TRUE(Tap("Detail/Card/2"));
    EXPECT_EQ(bench.On(0, [] { return platform::Scenes().FindAnyOfType<CardInformation>(); }), nullptr);
    ASSERT_TRUE(Tap("Detail/Card/1"));
    bench.On(0, [&] {
        auto* window = platform::Scenes().FindAnyOfType<CardInformation>();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->cardUID, card1);
        EXPECT_TRUE(window->controllable);
        window->Close();
    });

    // The card page: made beside the backpack once, then found.
    ASSERT_TRUE(Tap("Actions/CardOverview"));
    CardOverview* page = bench.On(0, [] { return platform::Scenes().FindAnyOfType<CardOverview>(); });
    ASSERT_NE(page, nullptr);
    bench.On(0, [&] {
        EXPECT_EQ(page->GetTransform().Parent(),
                  LobbyMode::instance()->backpackPanel->GetTransform().Parent());
        page->Close();
    });
    // The second tap comes after the page was closed. The checks below want one page in total and
    // that same page active again, so opening it must show the old one and not make another.
    ASSERT_TRUE(Tap("Actions/CardOverview"));
    EXPECT_EQ(bench.On(0, [] { return platform::Scenes().FindAllOfType<CardOverview>(true).size(); }),
              1u);
    EXPECT_TRUE(bench.On(0, [&] { return page->Object().ActiveSelf(); }));
}

TEST_F(StatusScene, AnotherPlayersLoadoutIsReadOnlyAndLeavesAtOnce) {
    const std::string other = OtherAccount("Other");
    ASSERT_TRUE(bench.stand.ClearStuff(other));
    const std::string sword = bench.stand.GiveWeapon(other, {1000001, 0, 3}).value();
    const std::string poet = bench.stand.GiveCard(other, {3000002, 0, 0}).value();
    ASSERT_TRUE(bench.stand.SetLoadouts(other, {{"客人", {poet}, {}, sword, {}}}, 0));
    // The record is read after the loadout was set, and this copy is what the scene is opened
    // with. Opening goes through the coroutine because the room's button opens the player's own
    // equipment.
    auto record = bench.stand.Player(other);
    ASSERT_TRUE(record);
    ASSERT_TRUE(bench.EnterRoom(0));
    bench.On(0, [&] {
        CoroutineHub::GetInstance()->RunTask(MiscUtilities::OpenEquipmentScene(false, *record, 0));
    });
    ASSERT_TRUE(
        bench.StepUntil([&] { return bench.On(0, [] { return EditMode::GetInstance() != nullptr; }); }));
    bench.Seconds(0.3);
    EXPECT_EQ(bench.On(0, [] { return EditMode::GetInstance()->Status->SuitSetLabel->Text(); }), "客人");

    for (const char* control : {"Choose/Weapon", "Choose/Armor/1", "Choose/Card/1", "Choose/Skill/Q"}) {
        SCOPED_TRACE(control);
        ASSERT_TRUE(Tap(control));
        EXPECT_FALSE(BackpackOpen());
        // Unlike the missing weapon in the player's own loadout, which brings a notice, a control
        // on someone else's loadout does nothing and says nothing.
        EXPECT_EQ(Box(), "(closed)");
    }
    ASSERT_TRUE(Tap("Status/OpenSuitSet"));
    EXPECT_FALSE(bench.On(0, [] { return EditMode::GetInstance()->Status->SuitSetPanel->ActiveSelf(); }));

    ASSERT_TRUE(Tap("Detail/Weapon"));
    bench.On(0, [&] {
        auto* window = platform::Scenes().FindAnyOfType<WeaponInformation>();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->controllable);
        window->Close();
    });
    ASSERT_TRUE(Tap("Detail/Card/1"));
    bench.On(0, [&] {
        auto* window = platform::Scenes().FindAnyOfType<CardInformation>();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->controllable);
        window->Close();
    });

    // The address of the room's preview model is noted before leaving. The same address half a
    // second after the scene is gone, together with no send, shows that a look at another player
    // has no effect on one's own.
    const AvatarController* preview =
        bench.On(0, [] { return LobbyMode::instance()->modelViewer->avatarController.Get(); });
    ASSERT_TRUE(Tap("Actions/Exit"));
    ASSERT_TRUE(bench.StepUntil([&] { return !SceneLoaded(); }));
    bench.Seconds(0.5);
    EXPECT_EQ(bench.server.CallCount("ChangeSuitSet"), 0);
    EXPECT_EQ(bench.On(0, [] { return LobbyMode::instance()->modelViewer->avatarController.Get(); }), preview)
        << "nothing republished";
}

// Mode 2 in a battle scene: loadouts switch and leave, contents stay, detail windows are the battle's.
TEST_F(StatusScene, InTheBattleSceneOnlyTheWornLoadoutChangesAndDetailsAreNotControllable) {
    ASSERT_TRUE(bench.stand.SetAccount(seq, 30, 300));
    ASSERT_TRUE(bench.stand.SetLoadouts(
        seq,
        {{"出征", {card1}, {}, blade, {4000001, 4000001, 4000001, 4000001}}, {"備用", {}, {}, staff, {}}},
        0));
    ASSERT_TRUE(bench.EnterRoom(0));
    bench.On(0, [] {
        // The battle is started as a player would start it, through the room's quest window, and
        // the test waits until the referee reports that the game has begun. Before that the battle
        // scene's own windows may not be there.
        QuestInformation* info = LobbyMode::instance()->questInformation.Get();
        info->SetupStageInfo(8000001, 1, "");
        info->OpenSingle();
    });
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.On(0, [] {
            return ArenaReferee::Instance() &&
                   ArenaReferee::Instance()->GameState == ArenaGameState::GameStart;
        });
    }));
    // With no player record passed, the scene shows the client's own loadouts. The last argument
    // is the mode that locks their contents.
    bench.On(0, [] {
        CoroutineHub::GetInstance()->RunTask(
            MiscUtilities::OpenEquipmentScene(false, std::nullopt, 2));
    });
    ASSERT_TRUE(
        bench.StepUntil([&] { return bench.On(0, [] { return EditMode::GetInstance() != nullptr; }); }));
    bench.Seconds(0.3);
    ASSERT_EQ(Backpack(), bench.On(0, [] { return ArenaMain::Instance()->backpackPanel.Get(); }));

    for (const char* control : {"Choose/Weapon", "Choose/Armor/1", "Choose/Card/1", "Choose/Skill/Q"}) {
        SCOPED_TRACE(control);
        ASSERT_TRUE(Tap(control));
        EXPECT_FALSE(BackpackOpen());
        EXPECT_EQ(Box(), "(closed)");
    }
    ASSERT_TRUE(Tap("Detail/Weapon"));
    bench.On(0, [&] {
        // The window is taken from the battle scene rather than searched for, so the check also
        // shows that the scene used the battle's window and did not make one of its own.
        WeaponInformation* window = ArenaMain::Instance()->weaponInformation.Get();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->Object().ActiveSelf());
        EXPECT_FALSE(window->controllable);
        // The same mark as in the room, with the opposite result: here the false text must survive
        // the closing.
        EditMode::GetInstance()->Status->SuitSetLabel->SetText("stale");
        window->Close();
        EXPECT_EQ(EditMode::GetInstance()->Status->SuitSetLabel->Text(), "stale") << "no redraw in battle";
    });
    ASSERT_TRUE(Tap("Detail/Card/1"));
    bench.On(0, [] {
        CardInformation* window = ArenaMain::Instance()->cardInformation.Get();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->Object().ActiveSelf());
        EXPECT_FALSE(window->controllable);
        window->Close();
    });

    // The card page is made beside the battle's backpack; with no room to go back to, closing only hides it.
    ASSERT_TRUE(Tap("Actions/CardOverview"));
    bench.On(0, [] {
        auto* page = platform::Scenes().FindAnyOfType<CardOverview>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetTransform().Parent(), ArenaMain::Instance()->backpackPanel->GetTransform().Parent());
        EXPECT_EQ(LobbyMode::instance(), nullptr);
        page->Close();
        EXPECT_FALSE(page->Object().ActiveSelf());
    });

    // Switching is what this mode still allows. It stays local until the exit sends it, so the
    // count is 0 after the switch and the last send carries index 1 with staff.
    ASSERT_TRUE(Tap("Status/OpenSuitSet"));
    ASSERT_TRUE(Tap("Status/SuitSet/1"));
    EXPECT_EQ(bench.server.CallCount("ChangeSuitSet"), 0);
    ASSERT_TRUE(Tap("Actions/Exit"));
    ASSERT_TRUE(bench.StepUntil([&] { return !SceneLoaded(); }));
    EXPECT_EQ(LastSent()["wearingSuitSet"], 1);
    EXPECT_EQ(LastSent()["suitSet"]["weapon"], staff);
    std::string published;
    bench.On(0, [&] {
        platform::net::MultiplayerClient::Get().LocalPlayer().TryGetProperty("Weapon", published);
    });
    EXPECT_EQ(published, "SORCERY_001") << "republished to the battle room";
}

// Over the 3D lobby: leaving republishes the new look to the lobby room and redresses the own lobby avatar.
TEST_F(StatusScene, LeavingOverTheLobbyRepublishesTheLookToTheLobbyRoom) {
    ASSERT_TRUE(
        bench.stand.SetLoadouts(seq, {{"出征", {}, {}, blade, {4000001, 4000001, 4000001, 4000001}}}, 0));
    ASSERT_TRUE(bench.EnterRoom(0));
    // Loaded additively so that the room stays: the status scene is opened by the room's own
    // button while the lobby is up.
    bench.On(0, [] { platform::Scenes().LoadScene("8_Lobby", platform::LoadSceneMode::Additive); });
    auto published = [&] {
        return bench.On(0, [] {
            std::string look;
            platform::net::MultiplayerClient::Get().LocalPlayer().TryGetProperty("MyJson", look);
            return look;
        });
    };
    // The first look must have been published before it is noted. An empty text taken as the old
    // look would make the comparison after leaving pass for the wrong reason.
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.On(0, [] { return LobbyMain::Instance() && LobbyMain::Instance()->myPlayer; }) &&
               !published().empty();
    }));
    const std::string before = published();
    const platform::SceneObject* own = bench.On(0, [] { return LobbyMain::Instance()->myPlayer.Get(); });

    // OpenScene and not OpenFromRoom, as the room was entered at the start of the test.
    ASSERT_NE(OpenScene(), nullptr);
    ASSERT_TRUE(Tap("Choose/Weapon"));
    Pick(staff);
    ASSERT_TRUE(Sent(1));
    EXPECT_EQ(published(), before) << "a change alone publishes nothing";
    ASSERT_TRUE(Tap("Actions/Exit"));
    ASSERT_TRUE(bench.StepUntil([&] { return !SceneLoaded(); }));
    // The expected look is built from the cache after leaving, and it must differ from the old
    // one; otherwise the wait below would be satisfied by the look published at the start.
    const std::string look = bench.On(0, [] { return ClientData::instance().GetAvatarJson(); });
    EXPECT_NE(look, before);
    EXPECT_TRUE(bench.StepUntil([&] { return published() == look; }));
    EXPECT_EQ(bench.On(0, [] { return LobbyMain::Instance()->myPlayer.Get(); }), own) << "redressed in place";
}

class StatusSceneInAWaitingRoom : public StatusScene {
protected:
    // Two clients share one server and one set of tables. The second is not signed in by SetUp, so
    // a test using it has to do that itself.
    StatusSceneInAWaitingRoom() : StatusScene(2) {}
};

// Leaving the scene in a waiting room republishes the player, and the other member reads the new look.
TEST_F(StatusSceneInAWaitingRoom, LeavingRepublishesThePlayerToTheOtherMember) {
    const std::string other = bench.SignIn(1, "Second");
    ASSERT_TRUE(bench.stand.SetLoadouts(
        seq, {{"出征", {}, {}, blade, {4000001, 4000001, 4000001, 4000001}}, {"備用", {}, {}, staff, {}}},
        0));
    ASSERT_TRUE(bench.EnterRoom(0));
    ASSERT_TRUE(bench.EnterRoom(1));
    // Having the battle scene and being in a network room are reached separately, so both are
    // asked for before a test reads the room's name or players.
    auto inArena = [&](int client) {
        return bench.On(client, [] {
            return ArenaMain::Instance() && platform::net::MultiplayerClient::Get().CurrentRoom() != nullptr;
        });
    };
    bench.On(0, [] {
        RelayManager::GetInstance()->CreateRoom(RelayManager::StageType::WaitingRoom, "3v3Rank", 0, 0);
    });
    ASSERT_TRUE(bench.StepUntil([&] { return inArena(0); }));
    const std::string room =
        bench.On(0, [] { return platform::net::MultiplayerClient::Get().CurrentRoom()->Name(); });
    bench.On(1, [&] { RelayManager::GetInstance()->JoinRoom(room); });
    // Client 1 must be inside, and client 0 must already count two players. Asking both sides
    // makes sure that each has seen the other before properties are compared.
    ASSERT_TRUE(bench.StepUntil([&] {
        return inArena(1) && bench.On(0, [] {
            return platform::net::MultiplayerClient::Get().CurrentRoom()->PlayerCount();
        }) == 2;
    }));
    const int actor =
        bench.On(0, [] { return platform::net::MultiplayerClient::Get().LocalPlayer().ActorNumber(); });
    // Reads the weapon as client 1 sees it, so a value here has travelled through the room. The
    // actor number finds the right player, since it is the same on both clients while each has its
    // own player objects.
    auto seenWeapon = [&] {
        return bench.On(1, [&] {
            std::string weapon;
            for (const auto& player : platform::net::MultiplayerClient::Get().CurrentRoom()->Players())
                if (player->ActorNumber() == actor) player->TryGetProperty("Weapon", weapon);
            return weapon;
        });
    };
    // The first weapon must have arrived before anything is changed. The later check that
    // switching publishes nothing compares with this value and needs it to be there.
    ASSERT_TRUE(bench.StepUntil([&] { return seenWeapon() == "BLADE_001"; }));

    bench.On(0, [] {
        CoroutineHub::GetInstance()->RunTask(
            MiscUtilities::OpenEquipmentScene(false, std::nullopt, 2));
    });
    ASSERT_TRUE(
        bench.StepUntil([&] { return bench.On(0, [] { return EditMode::GetInstance() != nullptr; }); }));
    bench.Seconds(0.3);
    ASSERT_TRUE(Tap("Status/OpenSuitSet"));
    ASSERT_TRUE(Tap("Status/SuitSet/1"));
    bench.Seconds(0.5);
    EXPECT_EQ(seenWeapon(), "BLADE_001") << "switching alone publishes nothing";
    ASSERT_TRUE(Tap("Actions/Exit"));
    ASSERT_TRUE(bench.StepUntil([&] { return !SceneLoaded(); }));
    // The exit sends the loadout and then the look has to reach the other client, so this is
    // waited for rather than read once.
    EXPECT_TRUE(bench.StepUntil([&] { return seenWeapon() == "SORCERY_001"; }));
    EXPECT_EQ(Stored(seq).weapon, staff);
    // The second account's worn index is still 0, so the change went to the account that made it.
    EXPECT_EQ(bench.stand.Player(other)->wearingSuitSet, 0);
}

}  // namespace
