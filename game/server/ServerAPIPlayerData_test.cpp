#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/arena/ArenaMain.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/UserDefaultPanel.h"
#include "game/lobby/story/EventMode.h"
#include "game/server/BuildSettings.h"
#include "game/server/ServerAPI.h"
#include "game/services/BuiltInResources.h"
#include "game/services/MiscUtilities.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UITemplates.h"
#include "game/startup/AssetBundleManager.h"
#include "game/testing/PackContent.h"
#include "game/testing/ServerTestBed.h"
#include "platform/core/Files.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/TextLabel.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

namespace {

using platform::Json;
using platform::LogLevel;
using Reply = GameServer::Reply;

// The parts the room asks for on a first start. They are compared as a vector, so the order
// matters as well as the names.
const std::vector<std::string> kFirstStart = {"UserData", "Currency", "Item",  "Card",
                                              "Armor",    "Weapon",   "Skill", "SuitSet"};

// The stand-in server, the fixture captions, the room and the title registered as scenes, and
// an account on this device that the server knows.
class PlayerDataTest : public ::testing::Test {
protected:
    // Checks here are EXPECT, not ASSERT, because a fatal gtest assertion returns from its
    // function and cannot be used in a constructor.
    PlayerDataTest() {
        platform::Engine& engine = *bed.engine;
        RegisterBuiltInResources(engine);
        // Captions are looked up in the local tables, so the fixture language table is written
        // before a scene or box can ask for one. The Chinese texts expected below come from it.
        EXPECT_TRUE(MasterDataBuilder::WriteEncipheredTables(
            {{"LanguageTC.json",
              platform::files::ReadText(ServerTestBed::FixtureTables() / "LanguageTC.json").value()}},
            LocalDatabase::Dir(), BuildSettings::Current()));
        // An empty builder is enough for the title, since the tests only look at the name of the
        // active scene.
        engine.Scenes().RegisterScene("0_Title", [](platform::Scene&) {});
        engine.Scenes().RegisterScene("5_MyRoom", LobbyMode::BuildScene);
        // The tests start past the log-in: the server takes the account their calls name.
        bed.World([](AccountWorld& world) { world.acceptNamedAccount = true; });
        // The weapon ID comes back in the first-start test, where the worn loadout must lead to
        // this same weapon.
        uid = NewAccount("Tester", 1, 1000003);
        seqID = bed.World([&](AccountWorld& world) { return world.Find(uid)->seqID; });
        // Only the device record is filled in. ClientData has no UID yet, so the first refresh has
        // to name the account by seqID.
        ClientData::instance().LocalDataCache = LocalDataCacheObject{seqID, "device-1", ""};
    }

    // Adds an account to the server's world and returns its uid. The client cache is not touched,
    // so the same helper serves for this device's account and for other players.
    std::string NewAccount(const std::string& name, int gender, int weaponID) {
        return bed.World([&](AccountWorld& world) {
            AccountWorld::Account& account = world.NewAccount("device-" + name);
            account.name = name;
            account.avatar = Json{
                {"gender", gender}, {"voiceID", "1"}, {"faceID", "2"}, {"hairID", "3"}, {"hairColorID", "4"}};
            account.weaponID = weaponID;
            return account.uid;
        });
    }

    // Loads the room and waits for its first refresh to end. Its "Loading" notice stays up until the
    // realtime lobby is joined; this bed has no realtime service, so the notice is closed here instead.
    void OpenRoom(bool firstStart = true) {
        // Set before the scene loads, because the starting room decides by it what to request.
        LobbyMode::isFirstTime() = firstStart;
        ASSERT_TRUE(bed.engine->Scenes().LoadScene("5_MyRoom"));
        // A fatal failure here leaves only this helper; the calling test goes on running.
        ASSERT_TRUE(bed.StepUntil([&] { return RoomReady(); })) << bed.engine.Log().Dump();
        EXPECT_EQ(BoxText(), "提示|載入中……");
        Box().Close();
    }
    // Looks through the whole log, so it stays true after the first room is ready. A test that
    // waits for a second room must count the lines instead.
    bool RoomReady() { return bed.engine.Log().AnyContains("Room ready for "); }
    // Needs a loaded room, as do Box and BoxText, which go through it. BoxOpen checks the instance
    // first and can be polled while scenes change.
    LobbyMode& Lobby() { return *LobbyMode::instance(); }
    MsgBoxPanel& Box() { return *Lobby().msgBoxPanel; }
    bool BoxOpen() { return LobbyMode::instance() && Box().Object().ActiveInHierarchy(); }
    // Title and message are joined with a bar so that one comparison covers both, as in
    // "系統|請重新登入".
    std::string BoxText() { return Box().Title->Text() + "|" + Box().Message->Text(); }

    // Replaces the server's handler for the function, so every later call gets this same text
    // until another handler is registered.
    void Answer(const std::string& function, std::string record) {
        bed.server.Register(function, [record](const GameServer::Call&) { return Reply::Text(record); });
    }
    // Keeps the order of the calls: index 0 is the first request of that function and back() the
    // latest.
    std::vector<Json> Params(const std::string& function) {
        std::vector<Json> out;
        for (const auto& call : bed.server.Calls())
            if (call.function == function) out.push_back(call.Param());
        return out;
    }
    // Runs GetUserData and steps until its callback ran or `limit` real time passed.
    bool Refresh(std::vector<std::string> list, bool retry = false) {
        // Set by the success callback alone. A refused, failed or redirected refresh therefore
        // makes this helper return false after the time limit.
        bool done = false;
        ServerAPI::GetUserData(std::move(list), retry, [&] { done = true; });
        return bed.StepUntil([&] { return done; }, std::chrono::seconds(5));
    }
    double Now() { return bed.engine->GetTime().RealtimeSinceStartup(); }
    ClientData& data() { return ClientData::instance(); }

    // A base member, so the engine and the server exist before either fixture's constructor body
    // runs.
    ServerTestBed bed;
    std::string uid;    // the account's
    std::string seqID;  // the device record's secret
};

// Follows one first start from the request through the cache to the name shown in the room, then
// checks that the loadout points at pieces the player owns.
TEST_F(PlayerDataTest, TheRoomsFirstStartBringsTheWholePlayerFromTheServer) {
    OpenRoom();
    const std::vector<Json> sent = Params("GetUserData");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].at("collectionList").get<std::vector<std::string>>(), kFirstStart);
    // The cache had no UID yet: the device record's account is named.
    EXPECT_EQ(sent[0].at("UID"), seqID);

    EXPECT_EQ(data().UID, uid);
    ASSERT_TRUE(data().userdata);
    EXPECT_EQ(data().userdata->name, "Tester");
    EXPECT_EQ(Lobby().userDefaultPanel->userName->Text(), "Tester");
    ASSERT_TRUE(data().currency && data().item && data().weapon && data().armor && data().card &&
                data().skill);
    // The starting gold. The log-in test below relies on the same 5000 to show that a reply was
    // not applied.
    EXPECT_EQ(data().currency->gold, 5000);
    EXPECT_EQ(data().item->size(), 3u);
    // The fixture rows without "none": ten weapons, five armour pieces, the first card, two skills.
    EXPECT_EQ(data().weapon->size(), 10u);
    EXPECT_EQ(data().armor->size(), 5u);
    EXPECT_EQ(data().card->size(), 1u);
    EXPECT_EQ(data().skill->size(), 2u);
    // The worn loadout names owned pieces only: the chosen weapon and armour a boy may wear.
    ASSERT_TRUE(data().suitSet);
    ASSERT_EQ(data().suitSet->size(), 1u);
    // wearingSuitSet is an index into the loadouts; at() throws if the server sent one outside the
    // list.
    const ClientData::SuitSet& suit = data().suitSet->at(data().wearingSuitSet);
    // Generic over the list type, since armour and cards both carry a uuid.
    auto owned = [](const auto& list, const std::string& uuid) {
        return std::any_of(list.begin(), list.end(), [&](const auto& piece) { return piece.uuid == uuid; });
    };
    // A loadout refers to a piece by its uuid, not by its table ID, so the weapon is first found
    // among the owned ones and its ID compared afterwards.
    auto weapon = std::find_if(data().weapon->begin(), data().weapon->end(),
                               [&](const auto& w) { return w.uuid == suit.weapon; });
    ASSERT_NE(weapon, data().weapon->end());
    EXPECT_EQ(weapon->id, 1000003);
    ASSERT_TRUE(suit.armor);
    // Five owned pieces less the boots leave four.
    EXPECT_EQ(suit.armor->size(), 4u);  // the girls' boots do not fit
    for (const std::string& uuid : *suit.armor)
        EXPECT_TRUE(owned(*data().armor, uuid)) << uuid;
    ASSERT_TRUE(suit.card);
    for (const std::string& uuid : *suit.card)
        EXPECT_TRUE(owned(*data().card, uuid)) << uuid;
    // The list has four places; the two owned skills fill the first two and 0 marks the empty
    // ones.
    EXPECT_EQ(*suit.skill, (std::vector<int>{4000001, 4000002, 0, 0}));

    // The reply was logged.
    EXPECT_TRUE(bed.engine.Log().AnyContains(R"({"errorCode":0,"result":"","UID":")" + uid));

    // Once the cache knows the account, the transport names it instead.
    ASSERT_TRUE(Refresh({"Currency"}));
    EXPECT_EQ(Params("GetUserData").back().at("UID"), uid);
    EXPECT_EQ(Params("GetUserData").back().at("collectionList"), Json::array({"Currency"}));
}

// The cases share one cache and run in order, so a later check also sees what earlier replies
// left: the 3 gold of the first case must survive the second. Reordering them changes what they
// prove.
TEST_F(PlayerDataTest, EachPartOfAReplyReplacesItsPartOfTheCacheAndNothingElse) {
    OpenRoom();
    // A copy, because the cached list is replaced by later cases.
    const std::vector<ClientData::SuitSet> loadouts = *data().suitSet;
    struct Case {
        const char* name;
        std::string reply;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"only currency", R"({"errorCode":0,"currency":{"gem":1,"freeGem":2,"gold":3}})",
         [&] {
             // Gold went from 5000 to 3, while loadouts, weapons and UID, which the reply lacks,
             // keep their values.
             EXPECT_EQ(data().currency->gold, 3);
             EXPECT_EQ(data().suitSet->size(), loadouts.size());
             EXPECT_EQ(data().weapon->size(), 10u);
             EXPECT_EQ(data().UID, uid);
         }},
        {"an empty UID keeps the cached one", R"({"errorCode":0,"UID":"","item":[]})",
         [&] {
             EXPECT_EQ(data().UID, uid);
             // An empty array is a part that is present, so it replaces the three starting items
             // with none. Only a missing part leaves the cache alone.
             EXPECT_TRUE(data().item->empty());
             EXPECT_EQ(data().currency->gold, 3);
         }},
        {"loadouts without a worn index wear the first",
         R"({"errorCode":0,"suitSet":[{"name":"A","weapon":""},{"name":"B","weapon":""}]})",
         [&] {
             // Apply copies the index whenever loadouts arrive, and an index missing from the
             // reply reads as 0.
             EXPECT_EQ(data().wearingSuitSet, 0);
             ASSERT_EQ(data().suitSet->size(), 2u);
             EXPECT_EQ(data().suitSet->at(1).name, "B");
         }},
        {"the worn index only comes with loadouts", R"({"errorCode":0,"wearingSuitSet":1,"skill":[]})",
         [&] {
             // The reply says 1 but brings no loadouts, so Apply skips the index and the cached 0
             // stays.
             EXPECT_EQ(data().wearingSuitSet, 0);
             EXPECT_TRUE(data().skill->empty());
         }},
        {"both together",
         R"({"errorCode":0,"wearingSuitSet":1,"suitSet":[{"name":"A"},{"name":"B"}],"UID":"x9"})",
         [&] {
             EXPECT_EQ(data().wearingSuitSet, 1);
             EXPECT_EQ(data().UID, "x9");
         }},
    };
    for (const Case& c : cases) {
        // Every case requests "Currency"; what is applied depends on the parts in the reply, not
        // on the list that was asked for.
        Answer("GetUserData", c.reply);
        ASSERT_TRUE(Refresh({"Currency"})) << c.name;
        c.check();
    }
}

// The reply sets both flags and carries currency, which shows the order of the checks: reLogin is
// handled first and ends the refresh before the lobby reset and before Apply.
TEST_F(PlayerDataTest, TheServerCanSendThePlayerBackToTheTitle) {
    OpenRoom();
    // Cleared so that a lobby reset would show, since the reset turns it back to true.
    LobbyMode::isFirstTime() = false;
    Answer("GetUserData", R"({"errorCode":0,"reLogin":true,"reEnterLobby":true,"result":"請重新登入",)"
                          R"("currency":{"gold":1}})");
    bool called = false;
    ServerAPI::GetUserData(std::vector<std::string>{"Currency"}, false, [&] { called = true; });
    ASSERT_TRUE(bed.StepUntil([&] { return BoxOpen(); }));
    // Only the notice: nothing applied, no callback, the room not reset.
    EXPECT_EQ(BoxText(), "系統|請重新登入");
    // Show gets no Yes or No action here, which leaves Cancel as the only way on.
    EXPECT_FALSE(Box().YesButton->ActiveSelf());
    EXPECT_TRUE(Box().CancelButton->ActiveSelf());
    // Gives a late callback, reset or scene change time to appear before the checks that none did.
    bed.engine->StepSeconds(1);
    EXPECT_FALSE(called);
    EXPECT_EQ(data().currency->gold, 5000);
    EXPECT_FALSE(LobbyMode::isFirstTime());
    EXPECT_EQ(bed.engine->Scenes().ActiveSceneName(), "5_MyRoom");

    // Runs the action given to Show for Cancel, which starts the task that loads the title.
    Box().CancelCallback();
    ASSERT_TRUE(bed.StepUntil([&] { return bed.engine->Scenes().ActiveSceneName() == "0_Title"; }));
}

TEST_F(PlayerDataTest, ReEnterLobbyReloadsTheRoomOrIsIgnoredWithoutOne) {
    OpenRoom();
    LobbyMode::isFirstTime() = false;
    // Kept only to compare addresses: a reloaded room is a different instance. It must not be
    // dereferenced once the reload begins.
    LobbyMode* first = LobbyMode::instance();
    Answer("GetUserData", R"({"errorCode":0,"reEnterLobby":true,"currency":{"gold":7}})");
    bool called = false;
    ServerAPI::GetUserData(std::vector<std::string>{"Currency"}, false, [&] { called = true; });
    // The flag turning true is the first visible sign that ResetLobbyStatus ran.
    ASSERT_TRUE(bed.StepUntil([&] { return LobbyMode::isFirstTime(); }));
    EXPECT_FALSE(called);
    // The refresh returns before Apply when a room takes the reset, so the 7 gold of this reply is
    // dropped.
    EXPECT_NE(data().currency->gold, 7);
    // The real answers again, before the reloaded room asks (as a first start).
    RegisterPlayerDataFunctions(
        bed.server, PlayerWorld::StartingInventory::FromTables(ServerTestBed::FixtureTables()).value());
    ASSERT_TRUE(bed.StepUntil([&] { return LobbyMode::instance() && LobbyMode::instance() != first; }));
    // One line from OpenRoom and one from the reloaded room.
    ASSERT_TRUE(bed.StepUntil([&] { return bed.engine.Log().Count("Room ready for Tester") == 2; }));
    // The first start, the refresh answered with reEnterLobby, and the reloaded room's own
    // request.
    ASSERT_EQ(Params("GetUserData").size(), 3u);
    EXPECT_EQ(Params("GetUserData")[2].at("collectionList").get<std::vector<std::string>>(), kFirstStart);

    // No room loaded: the flag is ignored and the reply applied.
    bed.engine->Scenes().LoadScene("0_Title");
    // The scene change takes effect while stepping, so the next refresh must wait until the room
    // is gone or it would be reset again.
    ASSERT_TRUE(bed.StepUntil([&] { return LobbyMode::instance() == nullptr; }));
    Answer("GetUserData", R"({"errorCode":0,"reEnterLobby":true,"currency":{"gold":7}})");
    ASSERT_TRUE(Refresh({"Currency"}));
    EXPECT_EQ(data().currency->gold, 7);
}

// Loads the scene directly instead of through OpenRoom, whose wait for a ready room could not
// succeed while every refresh is refused.
TEST_F(PlayerDataTest, ARefusedRefreshWithRetryIsResentPacedAndBounded) {
    Answer("GetUserData", R"({"errorCode":-2,"result":"維護中"})");
    LobbyMode::isFirstTime() = true;
    ASSERT_TRUE(bed.engine->Scenes().LoadScene("5_MyRoom"));

    // Each resend waits at least the pause after the refusal it answers.
    ASSERT_TRUE(bed.StepUntil([&] { return bed.engine.Log().Count("error code: -2") == 1; }));
    // Taken once the refusal has been logged, which happens just before the loop starts its pause.
    const double refused = Now();
    ASSERT_TRUE(bed.StepUntil([&] { return bed.server.CallCount("GetUserData") == 2; }));
    EXPECT_GE(Now() - refused, ServerAPI::kUserDataRetryPauseSeconds);

    // Five resends, then the refusal replaces the room's waiting notice; the room never gets its data.
    ASSERT_TRUE(
        bed.StepUntil([&] { return BoxOpen() && Box().Title->Text() == "警告"; }, std::chrono::seconds(30)));
    // With five resends allowed, the first request makes six calls in all.
    EXPECT_EQ(bed.server.CallCount("GetUserData"), 1 + ServerAPI::kUserDataMaxResends);
    // One fewer than the calls: the code is logged only before a resend, and the sixth refusal
    // goes to the box instead.
    EXPECT_EQ(bed.engine.Log().Count("error code: -2"), ServerAPI::kUserDataMaxResends);
    // Three lines put together by the refusal box: its own caption, the server's result, and the
    // error code caption filled with -2.
    EXPECT_EQ(Box().Message->Text(), "讀取玩家資料失敗\n維護中\n錯誤代碼：-2");
    EXPECT_FALSE(RoomReady());
    // Steps on after giving up to show that the loop has ended and the count stays at six.
    bed.engine->StepSeconds(2);
    EXPECT_EQ(bed.server.CallCount("GetUserData"), 1 + ServerAPI::kUserDataMaxResends);

    Box().CancelCallback();
    ASSERT_TRUE(bed.StepUntil([&] { return bed.engine->Scenes().ActiveSceneName() == "0_Title"; }));
}

TEST_F(PlayerDataTest, FailuresWithoutRetryAskToGoBackToTheTitle) {
    OpenRoom();
    struct Case {
        const char* name;
        std::function<void()> serve;
        std::string text;
    };
    // One case for each of the two early exits, a failed transport and an empty result. Both are
    // taken before the reply is judged, so there is no server text to show.
    const Case cases[] = {
        {"no HTTP reply", [&] { bed.server.Force("GetUserData", GameServer::ForcedReply::HttpStatus(500)); },
         "連線中斷\n請重新登入"},
        {"an empty reply",
         [&] { bed.server.Register("GetUserData", [](const GameServer::Call&) { return Reply::Empty(); }); },
         "回應內容為空"},
    };
    for (const Case& c : cases) {
        c.serve();
        // Calls add up over the cases and the room's start, so each case compares with its own
        // starting count.
        const int before = bed.server.CallCount("GetUserData");
        bool called = false;
        // The failure continuation runs once, after the box is up.
        int failed = 0;
        ServerAPI::GetUserData(std::vector<std::string>{"Item"}, false, [&] { called = true; }, [&] {
            ++failed;
            EXPECT_TRUE(BoxOpen());
        });
        ASSERT_TRUE(bed.StepUntil([&] { return BoxOpen(); })) << c.name;
        EXPECT_EQ(BoxText(), "錯誤|" + c.text) << c.name;
        EXPECT_TRUE(Box().YesButton->ActiveSelf() && Box().NoButton->ActiveSelf()) << c.name;
        bed.engine->StepSeconds(1.5);
        EXPECT_EQ(bed.server.CallCount("GetUserData"), before + 1) << c.name;
        EXPECT_FALSE(called) << c.name;
        EXPECT_EQ(failed, 1) << c.name;
        // Closes the box before the next case; otherwise its wait for an open box would end at
        // once on the old one.
        Box().NoCallback();
        ASSERT_TRUE(bed.StepUntil([&] { return !BoxOpen(); })) << c.name;
    }

    // With retry, a failure that persists shows the same question after the last resend; Yes leads out.
    bed.server.Register("GetUserData", [](const GameServer::Call&) { return Reply::Empty(); });
    // No callbacks are passed, so the box is the sign that the resends have run out.
    ServerAPI::GetUserData(std::vector<std::string>{"Item"}, true);
    ASSERT_TRUE(bed.StepUntil([&] { return BoxOpen(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(bed.engine.Log().Contains(LogLevel::Warning, "GetUserData gave up after 5 resends"));
    // The Yes action, which leads to the title. The cases above took No, which only closes the
    // box.
    Box().OkCallback();
    ASSERT_TRUE(bed.StepUntil([&] { return bed.engine->Scenes().ActiveSceneName() == "0_Title"; }));
}

TEST_F(PlayerDataTest, ARefusalWithoutRetryShowsOnlyOverAnOpenBox) {
    OpenRoom();
    Answer("GetUserData", R"({"errorCode":-7,"result":"no"})");
    bool failed = false;
    ServerAPI::GetUserData(std::vector<std::string>{"Item"}, false, [] { FAIL() << "no success"; },
                           [&] { failed = true; });
    // The failure callback runs whether or not a box was shown, so it can be waited for where
    // nothing appears on screen.
    ASSERT_TRUE(bed.StepUntil([&] { return failed; }));
    // The reply is logged before it is judged, so a refused one leaves its text in the log too.
    EXPECT_TRUE(bed.engine.Log().AnyContains(R"({"errorCode":-7)"));
    bed.engine->StepFrames(5);
    EXPECT_FALSE(BoxOpen());

    // A reply that is no record has no server text to add.
    Box().Show("", "Loading");
    // The text "null" is not empty, so it passes the empty check and is refused by Judge without a
    // record.
    Answer("GetUserData", "null");
    ServerAPI::GetUserData(std::vector<std::string>{"Item"}, false);
    // The box is open already, so the wait is for its new title.
    ASSERT_TRUE(bed.StepUntil([&] { return Box().Title->Text() == "警告"; }));
    EXPECT_EQ(Box().Message->Text(), "讀取玩家資料失敗");
    // Neither refusal logged its code, since that line is written only when a resend follows.
    EXPECT_FALSE(bed.engine.Log().AnyContains("error code: "));
}

TEST_F(PlayerDataTest, TheLoggedReplyHidesAccountSecrets) {
    OpenRoom();
    Answer("GetUserData",
           R"({"errorCode":0,"userDataCache":{"seqID":"acct-secret","deviceID":"dev-secret"}})");
    ASSERT_TRUE(Refresh({"UserData"}));
    EXPECT_TRUE(bed.engine.Log().Contains(
        LogLevel::Warning,
        R"({"errorCode":0,"userDataCache":{"seqID":"***********","deviceID":"**********"}})"));
    // Both fixture values end in "-secret", so one search of the whole log covers them.
    EXPECT_FALSE(bed.engine.Log().AnyContains("-secret"));
}

// The room with a story window template in a loaded "ui" pack, and stories that wait for a tap.
class NotificationTest : public PlayerDataTest {
protected:
    // Serves two packs: "ui" with the story window and "text_event" with two one-message stories.
    // The base fixture is built first, so the engine is already there for the steps in the body.
    NotificationTest()
        : content({{"ui",
                    {},
                    {{"EventMode", platform::AssetKind::Template,
                      platform::testing::Bytes(R"({"components":[{"type":"EventMode"}]})")}}},
                   {"text_event",
                    {},
                    {{"story_01", platform::AssetKind::Text, platform::testing::Bytes(R"([{"message":"One"}])")},
                     {"story_02", platform::AssetKind::Text, platform::testing::Bytes(R"([{"message":"Two"}])")}}}},
                  false) {
        // The story window's template names its component, as the client registers it.
        EventMode::RegisterTemplateType(bed.engine->Single<platform::TemplateComponents>());
        // The source address has to be set before Initialize, and the packs are requested only
        // after initialisation has finished.
        AssetBundles::AssetBundleManager::SetSourceAssetBundleURL(content.CdnUrl());
        AssetBundles::AssetBundleManager::Initialize();
        EXPECT_TRUE(bed.StepUntil([] { return AssetBundles::AssetBundleManager::isInitDone(); }));
        for (const char* pack : {"ui", "text_event"}) {
            AssetBundles::AssetBundleManager::LoadAssetBundle(pack);
            std::string error;
            // Waits for each pack here because the tests expect the window to exist as soon as the
            // refresh's callback has run.
            EXPECT_TRUE(bed.StepUntil(
                [&] { return AssetBundles::AssetBundleManager::GetLoadedAssetBundle(pack, error) != nullptr; }));
        }
    }

    // Changes the server's record only. The client learns of it at its next refresh that brings
    // "UserData"; nullopt removes the notification.
    void SetNotify(std::optional<ClientData::Notify> notify) {
        bed.Players([&](PlayerWorld& players, GameWorld& world) {
            players.PlayerOf(world, uid)->userdata->notify = notify;
        });
    }

    PackContent content;
};

TEST_F(NotificationTest, AStoryNotificationPlaysOnceAndIsAcknowledged) {
    OpenRoom();
    SetNotify(ClientData::Notify{"event", "story_01"});
    ASSERT_TRUE(Refresh({"UserData"}));
    // No further stepping is needed: TriggerNotify runs before the refresh's callback.
    ASSERT_TRUE(Lobby().IsEventExist());
    EventMode* story = Lobby().CurrentEventMode();
    EXPECT_EQ(story->storyName, "story_01");
    // The room's own interface is hidden while the story plays and must be back after it closes.
    EXPECT_FALSE(Lobby().UIRootUI->ActiveSelf());

    // While the window exists another reply with the same notification opens nothing more.
    ASSERT_TRUE(Refresh({"UserData"}));
    EXPECT_EQ(Lobby().CurrentEventMode(), story);
    EXPECT_EQ(bed.engine.Log().Count("Story story_01"), 1);

    // Closing runs the action given to OpenEventMode, which sends the notification that the cache
    // holds at that moment.
    story->Close();
    ASSERT_TRUE(bed.StepUntil([&] { return bed.server.CallCount("SetNotifyFinish") == 1; }));
    EXPECT_EQ(Params("SetNotifyFinish")[0].at("type"), "event");
    EXPECT_EQ(Params("SetNotifyFinish")[0].at("param1"), "story_01");
    // The server clears it and names "UserData" to refresh: the refreshed record has no notification.
    ASSERT_TRUE(bed.StepUntil([&] { return bed.server.CallCount("GetUserData") == 4; }));
    // A separate wait, since the server counts a request when it arrives, before the client has
    // applied the reply.
    ASSERT_TRUE(bed.StepUntil([&] { return !data().userdata->notify.has_value(); }));
    // Index 3 follows the room's first request and the two refreshes above; this one was sent by
    // the acknowledgement's callback from the server's updateList.
    EXPECT_EQ(Params("GetUserData")[3].at("collectionList"), Json::array({"UserData"}));
    EXPECT_TRUE(Lobby().UIRootUI->ActiveSelf());
    EXPECT_FALSE(Lobby().IsEventExist());
    ASSERT_TRUE(Refresh({"UserData"}));
    EXPECT_FALSE(Lobby().IsEventExist());
}

TEST_F(NotificationTest, OnlyEventsWithAStoryNamePlay) {
    OpenRoom();
    // One entry for each way to miss: no story name, another type, and the right type in the wrong
    // case, as the comparison is exact.
    const ClientData::Notify ignored[] = {{"event", ""}, {"gift", "story_01"}, {"Event", "story_01"}};
    for (const ClientData::Notify& notify : ignored) {
        SetNotify(notify);
        ASSERT_TRUE(Refresh({"UserData"}));
        EXPECT_FALSE(Lobby().IsEventExist()) << notify.type << "/" << notify.param1;
    }
}

TEST_F(NotificationTest, AFailedAcknowledgementAsksToSendAgain) {
    OpenRoom();
    SetNotify(ClientData::Notify{"event", "story_02"});
    ASSERT_TRUE(Refresh({"UserData"}));
    // The forced status covers one call, so the second attempt reaches the normal handler.
    bed.server.Force("SetNotifyFinish", GameServer::ForcedReply::HttpStatus(503));
    Lobby().CurrentEventMode()->Close();
    ASSERT_TRUE(bed.StepUntil([&] { return BoxOpen(); }));
    EXPECT_EQ(BoxText(), "錯誤|連線中斷\n請重新登入");

    // Yes sends the notification from the cache. It is still there, because a failed
    // acknowledgement starts no refresh.
    Box().OkCallback();
    ASSERT_TRUE(bed.StepUntil([&] { return !data().userdata->notify.has_value(); }));
    EXPECT_EQ(bed.server.CallCount("SetNotifyFinish"), 2);

    // A refusal shows the server's text under "Warning".
    ServerAPI::SetNotifyFinish({"event", "story_02"}, ServerAPI::SetNotifyFinishCallback);
    ASSERT_TRUE(bed.StepUntil([&] { return BoxOpen(); }));
    // The first acknowledgement already cleared the notification on the server, so a second one
    // for the same story is refused.
    EXPECT_EQ(BoxText(), "警告|no such notification");
}

TEST_F(PlayerDataTest, SetNotifyFinishSendsParam1OnlyWhenThereIsOne) {
    // Its own callback keeps the raw response, so this test needs neither a room nor a message
    // box.
    std::shared_ptr<ServerResponseObject> got;
    ServerAPI::SetNotifyFinish({"event", ""}, [&](auto response) { got = response; });
    ASSERT_TRUE(bed.StepUntil([&] { return got != nullptr; }));
    const Json sent = Params("SetNotifyFinish").at(0);
    EXPECT_EQ(sent.at("type"), "event");
    EXPECT_FALSE(sent.contains("param1"));
}

TEST_F(PlayerDataTest, OtherPlayersRecordsReplaceTheCachedList) {
    OpenRoom();
    const std::string other = NewAccount("Other", 0, 1000001);
    bool called = false;
    ServerAPI::GetPlayersUserData(std::vector<std::string>{other, "nobody"}, [&] { called = true; });
    ASSERT_TRUE(bed.StepUntil([&] { return called; }));
    ASSERT_TRUE(data().otherUsers);
    // Two uids were asked for; the unknown "nobody" is left out of the reply and causes no error.
    ASSERT_EQ(data().otherUsers->size(), 1u);
    EXPECT_EQ(data().otherUsers->at(0).UID, other);
    EXPECT_EQ(data().otherUsers->at(0).userdata->name, "Other");
    // Another player's record comes without the currency part.
    EXPECT_FALSE(data().otherUsers->at(0).currency);

    // An empty list is sent as one; no list sends nothing at all.
    called = false;
    ServerAPI::GetPlayersUserData(std::vector<std::string>{}, [&] { called = true; });
    ASSERT_TRUE(bed.StepUntil([&] { return called; }));
    EXPECT_EQ(Params("GetPlayersUserData").back().at("playersUIDList"), Json::array());
    // The empty reply replaces the one record cached before; the lists are not merged.
    EXPECT_TRUE(data().otherUsers->empty());
    bool calledWithoutList = false;
    ServerAPI::GetPlayersUserData(std::nullopt, [&] { calledWithoutList = true; });
    // Without a list no callback ever comes, so a fixed number of frames stands in for a wait.
    bed.engine->StepFrames(10);
    // The two calls are the ones made with lists above.
    EXPECT_EQ(bed.server.CallCount("GetPlayersUserData"), 2);
    EXPECT_FALSE(calledWithoutList);
}

// The same call fails twice, first with only the room loaded and then with a battle present as
// well, to show which box is chosen.
TEST_F(PlayerDataTest, OtherPlayersFailuresShowTheErrorWordOverTheBattleWhenThereIsOne) {
    OpenRoom();
    bed.server.Force("GetPlayersUserData", GameServer::ForcedReply::HttpStatus(500));
    ServerAPI::GetPlayersUserData(std::vector<std::string>{uid});
    ASSERT_TRUE(bed.StepUntil([&] { return BoxOpen(); }));
    // The message is the transport's bare word and not a caption, unlike the failure text of
    // GetUserData.
    EXPECT_EQ(BoxText(), "錯誤|errorConnectFail");
    // The room's box must be closed here, or the last check could not tell whether the second
    // failure used it.
    Box().CancelCallback();

    // A battle's own box takes it when a battle is loaded.
    platform::SceneObject* arenaObject = platform::CreateObject("ArenaMain");
    auto* arena = arenaObject->AddComponent<ArenaMain>();
    auto boxTemplate = platform::Resources::Current().LoadTemplate(UITemplates::kMsgBox);
    // The battle gets its own box cloned from the built-in template, so the two boxes can be told
    // apart.
    arena->msgBoxPanel =
        platform::Scenes().CloneObject(*boxTemplate)->GetComponent<MsgBoxPanel>()->HandleOf<MsgBoxPanel>();
    bed.server.Register("GetPlayersUserData", [](const GameServer::Call&) { return Reply::Empty(); });
    ServerAPI::GetPlayersUserData(std::vector<std::string>{uid});
    ASSERT_TRUE(bed.StepUntil([&] { return arena->msgBoxPanel->Object().ActiveInHierarchy(); }));
    EXPECT_EQ(arena->msgBoxPanel->Title->Text(), "錯誤");
    // The message is the reply's text as it stands, so an empty reply gives a box with a title and
    // no message.
    EXPECT_EQ(arena->msgBoxPanel->Message->Text(), "");
    EXPECT_FALSE(BoxOpen());
}

}  // namespace
