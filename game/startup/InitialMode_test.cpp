#include "game/startup/InitialMode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/data/storage/LocalDataCacheObject.h"
#include "game/data/tables/ConfigStringData.h"
#include "game/lobby/LobbyMode.h"
#include "game/server/SystemConfig.h"
#include "game/services/BuiltInResources.h"
#include "game/services/CVManager.h"
#include "game/services/MusicManager.h"
#include "game/services/SceneList.h"
#include "game/services/SystemSFX.h"
#include "game/startup/DownloadMode.h"
#include "game/startup/ScreenReport.h"
#include "platform/core/Files.h"
#include "platform/core/JsonRecord.h"
#include "platform/engine/AssetPacks.h"
#include "platform/engine/Browser.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UISystem.h"
#include "tools/game_server/AccountFunctions.h"
#include "tools/local_stack/LocalStack.h"

using platform::Json;
using platform::LogLevel;
using Forced = GameServer::ForcedReply;

namespace {

// Shared by the engine's device, the device records written by hand and the accounts made on the
// server; the three must agree for a returning player to be recognised and for the deviceID checks
// to hold.
constexpr const char* kDevice = "device-0123456789";

// The title scene of a fresh device against the stand-in game and content servers, with the text view of
// the screen collected line by line.
class TitleBed {
public:
    // The servers start first because Global.txt is filled from the running stack's ClientConfig.
    // The device id, that file and the registered scenes must be in place before Open, since the
    // title reads them on its way up. A stack that does not start throws, so the test ends here
    // with the stack's own error.
    TitleBed() {
        LocalStack::Options options;
        options.fixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures";
        options.workFolder = work.Path();
        auto started = LocalStack::Start(options);
        if (!started) throw std::runtime_error(started.error());
        stack = std::move(started).value();

        engine = std::make_unique<platform::testing::TestEngine>();
        platform::Engine& e = **engine;
        e.Device().uniqueIdentifier = kDevice;
        e.PersistentData().WriteText("Global.txt", stack->ClientConfig());
        RegisterBuiltInResources(e);
        SceneList::RegisterScenes(e.Scenes());
        platform::UISystem::Get().SetScreenSize({1280, 720});
        driver = std::make_unique<platform::UIDriver>(e);
        report =
            std::make_unique<ScreenReport>(e, [this](const std::string& line) { lines.push_back(line); });
        // The report looks at the screen once per frame, in the SceneLoad phase, and appends to
        // lines. The hook holds a plain pointer to this bed, so the bed must stay where it was
        // built.
        e.AddFrameHook(platform::FramePhase::SceneLoad, [this] { report->AfterFrame(); });
    }
    ~TitleBed() {
        // The report goes first, under a Scope of this bed's engine. Its callback appends to
        // lines, which is declared after it and would otherwise be destroyed before it, as members
        // are destroyed in reverse order.
        platform::Engine::Scope scope(**engine);
        report.reset();
    }

    platform::Engine& Engine() { return **engine; }
    platform::LogCapture& Log() { return engine->Log(); }
    void Open() { Engine().Scenes().LoadScene("0_Title"); }
    bool StepUntil(const std::function<bool()>& condition) { return engine->StepUntilReal(condition); }

    // Steps until a line after the last one waited for reads `line` (or begins with it).
    bool Next(const std::string& line, bool prefix = false) {
        // The cursor lives in the bed, not in the call. With lines A, B, C and seen at 0, waiting
        // for B skips A, matches at index 1 and leaves seen at 2, so the next wait starts at C and
        // can no longer find A. Without a match seen stops at the end of the list, and the
        // following frame looks at new lines alone. Lines in between may be skipped, but order is
        // enforced.
        bool found = StepUntil([&] {
            for (; seen < lines.size(); ++seen)
                if (prefix ? lines[seen].rfind(line, 0) == 0 : lines[seen] == line) return ++seen, true;
            return false;
        });
        // A failure is recorded here with the lines collected so far and also returned, so callers
        // wrap the call in ASSERT_TRUE to stop a test whose later steps would make no sense.
        EXPECT_TRUE(found) << "never saw: " << line << "\n" << Lines();
        return found;
    }
    // Being shown means that the driver finds the control at its path. The same path gives null
    // while the button is switched off, which is how the tests see it withdrawn during a log-in
    // and given back after.
    bool LoginShown() const { return driver->Find(InitialMode::kLoginButtonPath) != nullptr; }
    bool TreatyShown() const { return driver->Find("UI Root/UserTreaty/Main") != nullptr; }
    bool WaitForLogin() {
        bool shown = StepUntil([&] { return LoginShown(); });
        EXPECT_TRUE(shown) << Lines() << Log().Dump();
        return shown;
    }
    // Taps once whatever pops in has settled.
    void Press(const std::string& path) {
        driver->Wait(0.3);
        EXPECT_TRUE(driver->Tap(path)) << path;
    }
    // The single 確定 button of a plain message is CancelButton; a question with 確定 and 取消 has
    // YesButton and NoButton. Pressing the wrong pair fails in Press, because the tap finds no
    // such control.
    void PressBox(const std::string& button) { Press("UI Root/MsgBox(Clone)/Window/" + button); }
    std::string Scene() { return Engine().Scenes().ActiveSceneName(); }
    std::string Lines() const {
        std::string out;
        for (const auto& l : lines)
            out += l + "\n";
        return out;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> boxes;
        for (const auto& l : lines)
            if (l.rfind("box ", 0) == 0) boxes.push_back(l);
        return boxes;
    }
    // Both return types are plain auto, so a reference returned by f is copied on the way out and
    // the caller never holds a piece of the server's world after the call. A change to the world
    // has to be made inside f.
    template <typename F>
    auto Accounts(F f) {
        return stack->Game().WithWorld([&](GameWorld& world) { return f(world.Part<AccountWorld>()); });
    }
    // Reads the file afresh on each call, so a check sees what is stored now. It must exist
    // already, so call this after the title has made it or after WriteDeviceFile. Text that does
    // not parse fails the test and yields an empty record, which lets the remaining checks run.
    LocalDataCacheObject DeviceFile() {
        auto record = platform::FromJsonText<LocalDataCacheObject>(
            Engine().PersistentData().ReadText(LocalDataCacheObject::kFileName).value());
        EXPECT_TRUE(record.ok()) << record.error();
        return record ? *record : LocalDataCacheObject{};
    }
    // The record is filled by position: account, device, public id. Call it before the scene
    // opens, because the title reads the cached account and shows its public id while starting.
    void WriteDeviceFile(const std::string& seqID, const std::string& publicID) {
        LocalDataCacheObject record{seqID, kDevice, publicID};
        Engine().PersistentData().WriteText(LocalDataCacheObject::kFileName, platform::ToJsonText(record));
    }
    // An account with a character, bound to this device.
    AccountWorld::Account Returning() {
        // The avatar is set through the reference, so it lands in the server's world, while the
        // caller gets a copy. This touches the server alone; the device knows nothing of the
        // account until WriteDeviceFile stores it, which is what the transfer test relies on.
        return Accounts([](AccountWorld& world) {
            AccountWorld::Account& account = world.NewAccount(kDevice);
            account.avatar =
                Json{{"gender", 1}, {"voiceID", "2"}, {"faceID", "3"}, {"hairID", "4"}, {"hairColorID", "5"}};
            return account;
        });
    }
    // Master data is loaded, the login button shown and the boxes seen so far are passed.
    void ToLogin() {
        // Moving the cursor to the end keeps a later Next from matching a start-up line, such as
        // the "box closed" that ends the master-data step.
        Open();
        WaitForLogin();
        seen = lines.size();
    }

    // The order of these members matters. They are built top to bottom and destroyed bottom to
    // top, so the work folder outlives the servers that use it, and the servers outlive the engine
    // that talks to them.
    platform::testing::TempFolder work{"stack"};
    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<platform::testing::TestEngine> engine;
    std::unique_ptr<platform::UIDriver> driver;
    std::unique_ptr<ScreenReport> report;
    std::vector<std::string> lines;
    // Index of the first line that Next has not passed yet; never greater than lines.size().
    size_t seen = 0;
};

// The doubled backslash is deliberate: the report writes a line break inside a box as the two
// characters backslash and n, so that one box stays one line. Expected texts with a real line
// break would never match.
constexpr const char* kConnectFailed = "連線異常\\n請在網路環境良好的地方再試一次";
constexpr const char* kNoData = "取得資料失敗\\n請在網路環境良好的地方再試一次";

}  // namespace

// Follows one device from its first start to the download scene, once declining the terms and once
// accepting them, so the same bed also shows that declining leaves nothing behind that blocks a
// second try.
TEST(InitialMode, AFirstStartGoesFromTheClientInformationThroughTheTermsToANewAccount) {
    TitleBed bed;
    bed.Open();
    ASSERT_TRUE(bed.Next("box 設定檔更新: 下載設定檔中……"));
    ASSERT_TRUE(bed.Next("box 設定檔更新: 下載設定檔成功！"));
    ASSERT_TRUE(bed.Next("box 版本確認: 檢查版本中……"));
    // Matched by its beginning, because the text after it changes with the download's progress.
    ASSERT_TRUE(bed.Next("box 遊戲資料更新: 下載遊戲資料中……", true));
    ASSERT_TRUE(bed.Next("box closed"));
    ASSERT_TRUE(bed.WaitForLogin());
    platform::UIScreenDump screen = bed.driver->Dump();
    EXPECT_TRUE(screen.ShowsText("ver. 0.8.2"));
    EXPECT_EQ(screen.Find("PublicIDLabel"), nullptr) << "no account yet: the id label is empty";
    EXPECT_NE(screen.Find("TransferButton"), nullptr);

    // The device record is made with the device's id and no account, readable by its owner only.
    EXPECT_EQ(bed.DeviceFile().deviceID, kDevice);
    EXPECT_EQ(bed.DeviceFile().seqID, "");
    struct stat info {};
    ASSERT_EQ(stat(bed.Engine().PersistentData().PathOf(LocalDataCacheObject::kFileName).c_str(), &info), 0);
    // The mask drops the file-type bits of st_mode and keeps the nine permission bits; 0600 is
    // read and write for the owner and nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The tables are in and the clock has been asked.
    EXPECT_EQ(ConfigStringData::GetInstance().GetConfig("UserTreatyURL"), "http://127.0.0.1/terms.html");
    // Waits for the count instead of reading it once, as the log-in button does not depend on the
    // clock request having reached the server.
    EXPECT_TRUE(bed.StepUntil([&] { return bed.stack->Game().CallCount("GetServerTime") >= 1; }));

    // Declining the terms sends nothing and gives the button back.
    bed.Press(InitialMode::kLoginButtonPath);
    ASSERT_TRUE(bed.Next("box 登入手續申請: 檢查帳號中……"));
    ASSERT_TRUE(bed.StepUntil([&] { return bed.TreatyShown(); }));
    EXPECT_FALSE(bed.LoginShown());
    bed.Press(InitialMode::kTreatyNoPath);
    EXPECT_TRUE(bed.LoginShown());
    EXPECT_EQ(bed.stack->Game().CallCount("Login"), 0);

    bed.Press(InitialMode::kLoginButtonPath);
    ASSERT_TRUE(bed.StepUntil([&] { return bed.TreatyShown(); }));
    bed.Press(InitialMode::kTreatyCheckBoxPath);
    bed.Press(InitialMode::kTreatyOkPath);
    ASSERT_TRUE(bed.Next("box 登入手續申請: 登入中……"));
    ASSERT_TRUE(bed.Next("box 登入申請結果: 登入成功！\\n前往創建新角色……"));
    ASSERT_TRUE(bed.Next("scene 1_Download"));
    EXPECT_TRUE(DownloadMode::isOpenAvatar());

    const auto calls = bed.stack->Game().Calls();
    Json login;
    for (const auto& call : calls)
        if (call.function == "Login") login = call.Param();
    // An empty seqID and publicID next to a real device id is how a device without an account asks
    // for one. The loop above leaves the last Login call in the variable, or a null value if there
    // was none, which fails here.
    EXPECT_EQ(login["userCache"], (Json{{"seqID", ""}, {"deviceID", kDevice}, {"publicID", ""}}));
    EXPECT_EQ(login["platform"], 11);
    // Takes the first account of the world, which has to be the one this log-in made for the
    // comparisons with the device record to hold.
    const AccountWorld::Account made =
        bed.Accounts([](AccountWorld& w) { return w.accounts.begin()->second; });
    EXPECT_EQ(bed.DeviceFile().seqID, made.seqID);
    EXPECT_EQ(bed.DeviceFile().publicID, made.publicID);
    EXPECT_FALSE(bed.Log().AnyContains(made.seqID)) << "the account's credentials stay out of the log";
}

TEST(InitialMode, TheAudioSourcesOutliveTheSceneAtTheSettingsVolumesAndTheTitleTrackPlays) {
    TitleBed bed;
    // Written before the scene opens, since the volumes are applied during start-up. The file
    // holds percentages and the sources use fractions: 40 becomes 0.4, 20 becomes 0.2 and 60
    // becomes 0.6.
    bed.Engine().PersistentData().WriteText("SystemSetting",
                                            R"({"Volumn_Background":40,"Volumn_System":20,"Volumn_CV":60})");
    bed.ToLogin();
    platform::SoundSource* music = MusicManager::getMusicPlayer()->Source();
    ASSERT_NE(music->Clip(), nullptr);
    EXPECT_EQ(music->Clip()->name, "op");
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->Loop());
    EXPECT_FLOAT_EQ(music->Volume(), 0.4f);
    EXPECT_FLOAT_EQ(SystemSFX::GetInstance()->getSFXVolume(), 0.2f);
    EXPECT_FLOAT_EQ(CVManager::GetManager()->getSFXVolume(), 0.6f);
    // Objects in the kept scene are not torn down with the title, so belonging to it is checked
    // here in place of an actual scene change.
    platform::Scene* kept = &bed.Engine().Scenes().KeptScene();
    EXPECT_EQ(SystemSFX::GetInstance()->Object().GetScene(), kept);
    EXPECT_EQ(MusicManager::getMusicEmitter()->GetScene(), kept);
    EXPECT_EQ(CVManager::GetManager()->Object().GetScene(), kept);
}

TEST(InitialMode, AReturningPlayerLogsInWithoutTheTermsAndGoesToTheDownloads) {
    TitleBed bed;
    const AccountWorld::Account account = bed.Returning();
    // The same seqID on the server and on the device is what makes this a known player; with a
    // cached account the terms are skipped, and the character on the account leads to the
    // downloads instead of the character creation.
    bed.WriteDeviceFile(account.seqID, account.publicID);
    bed.ToLogin();
    EXPECT_TRUE(bed.driver->Dump().ShowsText("使用者ID: " + account.publicID));
    bed.Press(InitialMode::kLoginButtonPath);
    ASSERT_TRUE(bed.Next("box 登入手續申請: 檢查帳號中……"));
    ASSERT_TRUE(bed.Next("box 登入手續申請: 登入中……"));
    ASSERT_TRUE(bed.Next("box 登入申請結果: 登入成功！\\n前往下載資源檔……"));
    ASSERT_TRUE(bed.Next("scene 1_Download"));
    EXPECT_FALSE(DownloadMode::isOpenAvatar());
    ASSERT_TRUE(ClientData::instance().avatardata.has_value());
    EXPECT_EQ(ClientData::instance().avatardata->hairID, "4");
    EXPECT_EQ(bed.DeviceFile().seqID, account.seqID);
    EXPECT_FALSE(bed.Log().AnyContains(account.seqID)) << "the log-in's parameters stay out of the log";
    // Goes through all the collected lines, because Next silently skips what it was not asked for
    // and would not notice a terms dialog in between.
    for (const auto& line : bed.lines)
        EXPECT_EQ(line.find("使用者條款"), std::string::npos) << "the terms were shown: " << line;
}

TEST(InitialMode, TheVersionGateComparesTheFirstTwoParts) {
    struct Case {
        std::string server;
        bool passes;
    };
    // The client is 0.8.2, so the first part must be "0" and the second at most 8. "0.8.9" passes
    // because the third part is not compared. "0.10.0" fails as 10 is more than 8, although "10"
    // sorts before "8" as text. "0.8" has two parts and fails, while "0.8." has an empty third
    // part and passes. "-1" is less than 8 but is no whole number here, and an empty second part
    // is none either.
    const std::vector<Case> cases = {
        {"0.8.9", true},   {"0.9.0", false},
        {"1.0.0", false},  {"0.7.5", true},
        {"0.8.2", true},   {"0.8.9.1", true},
        {"0.10.0", false}, {"0.8", false},
        {"0.8.", true},    {"0..9", false},
        {"0.x.1", false},  {"", false},
        {"0.-1.0", false}, {"0.99999999999.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InitialMode::IsVersionAccepted("0.8.2", c.server), c.passes) << c.server;
}

TEST(InitialMode, AnOutdatedClientStopsAtTheStoreBox) {
    struct Case {
        std::string version, store;
        bool opened;
    };
    // "0.9" is refused for having two parts, whatever its numbers. The last case has a store
    // address that is not a web address: the box appears all the same, but its button opens
    // nothing.
    const std::vector<Case> cases = {
        {"0.9.0", "https://store.test/client", true},
        {"0.9", "https://store.test/client", true},
        {"1.0.0", "market://details?id=client", false},
    };
    for (const Case& c : cases) {
        TitleBed bed;
        // Set before Open, because the title fetches the client information as soon as it starts.
        bed.Accounts([&](AccountWorld& w) {
            w.clientInfo.game_server_version = c.version;
            w.clientInfo.googleplay = c.store;
            return 0;
        });
        bed.Open();
        ASSERT_TRUE(bed.Next("box 版本確認: 版本錯誤，請至商店更新遊戲 [確定]")) << c.version;
        EXPECT_TRUE(bed.Log().Contains(LogLevel::Warning, "server version: " + c.version));
        bed.PressBox("CancelButton");
        const auto& opened = bed.Engine().Single<platform::Browser>().Opened();
        EXPECT_EQ(opened, c.opened ? std::vector<std::string>{c.store} : std::vector<std::string>{})
            << c.version;
        // Gives the start-up a second in which it could wrongly go on. The fingerprint request is
        // the step after the gate, so a count of 0 shows that the box's button did not let the
        // client through.
        bed.driver->Wait(1);
        EXPECT_FALSE(bed.LoginShown());
        EXPECT_EQ(bed.stack->Game().CallCount("GetClientDataMD5"), 0) << "the road stops at the gate";
    }
}

TEST(InitialMode, EveryClientInformationFailureOffersARetry) {
    struct Case {
        const char* name;
        std::function<void(GameServer&)> fail;
        std::string box;
    };
    // Four ways to fail, told apart by their boxes: no usable HTTP answer, an answer with empty
    // text, an answer that is JSON but no record, and a record with a non-zero errorCode, whose
    // result text is shown as it stands.
    const std::vector<Case> cases = {
        {"no reply", [](GameServer& s) { s.Force("GetClientInfo", Forced::HttpStatus(503)); },
         std::string("box 設定檔更新: ") + kConnectFailed + " [確定]"},
        {"empty", [](GameServer& s) { s.Force("GetClientInfo", Forced::ResultText("")); },
         std::string("box 設定檔更新: ") + kNoData + " [確定]"},
        {"no record",
         [](GameServer& s) {
             s.Register("GetClientInfo",
                        [](const GameServer::Call&) { return GameServer::Reply::Text("null"); });
         },
         std::string("box 設定檔更新: ") + kNoData + " [確定]"},
        // Any code but 0 refuses, also a positive one.
        {"refused",
         [](GameServer& s) {
             s.Register("GetClientInfo", [](const GameServer::Call&) {
                 return GameServer::Reply::Record({{"errorCode", 1}, {"result", "伺服器維護中"}});
             });
         },
         "box 設定檔更新: 伺服器維護中 [確定]"},
    };
    for (const Case& c : cases) {
        TitleBed bed;
        c.fail(bed.stack->Game());
        bed.Open();
        ASSERT_TRUE(bed.Next(c.box)) << c.name;
        bed.driver->Wait(1);
        EXPECT_EQ(bed.stack->Game().CallCount("GetClientInfo"), 1) << c.name << ": nothing goes on by itself";
        // Puts the real handler back before the button is pressed. A handler set with Register
        // stays until it is replaced, so without this the retry would meet the same failure again
        // in the "no record" and "refused" cases.
        bed.stack->Game().Register("GetClientInfo", AccountFunctionHandler("GetClientInfo"));
        bed.PressBox("CancelButton");
        ASSERT_TRUE(bed.Next("box 設定檔更新: 下載設定檔成功！")) << c.name;
        EXPECT_TRUE(bed.WaitForLogin()) << c.name;
        EXPECT_EQ(bed.stack->Game().CallCount("GetClientInfo"), 2) << c.name;
    }
}

TEST(InitialMode, AnUnknownAccountIsOfferedANewOne) {
    // Each answer gets its own bed, since accepting creates an account and leaves the title scene.
    for (bool accept : {true, false}) {
        TitleBed bed;
        bed.WriteDeviceFile("acct-gone", "777");
        bed.ToLogin();
        bed.Press(InitialMode::kLoginButtonPath);
        ASSERT_TRUE(
            bed.Next("box 登入手續申請: 登入失敗\\nunknown account\\n是否建立新帳號？ [確定] [取消]"));
        EXPECT_TRUE(bed.Log().Contains(LogLevel::Warning, "Login failed: errorCode -3, unknown account"));
        if (!accept) {
            bed.PressBox("NoButton");
            EXPECT_TRUE(bed.LoginShown());
            EXPECT_EQ(bed.DeviceFile().seqID, "acct-gone") << "the cached account is kept";
            continue;
        }
        // Accepting sends the second log-in at once; the terms dialog is not shown on this path,
        // so there is nothing to tick.
        bed.PressBox("YesButton");
        ASSERT_TRUE(bed.Next("box 登入手續申請: 登入中……"));
        ASSERT_TRUE(bed.Next("box 登入申請結果: 登入成功！\\n前往創建新角色……"));
        std::vector<Json> sent;
        for (const auto& call : bed.stack->Game().Calls())
            if (call.function == "Login") sent.push_back(call.Param()["userCache"]["seqID"]);
        // The first request carries the cached account, the second an empty one, which the server
        // answers with a new account. The declining branch has already left the loop by then.
        EXPECT_EQ(sent, (std::vector<Json>{"acct-gone", ""}));
        const std::string made =
            bed.Accounts([](AccountWorld& w) { return w.accounts.begin()->second.seqID; });
        EXPECT_EQ(bed.DeviceFile().seqID, made) << "the new account is stored";
        EXPECT_EQ(bed.DeviceFile().deviceID, kDevice);
    }
}

TEST(InitialMode, LogInFailuresShowABoxAndGiveTheButtonBack) {
    struct Case {
        const char* name;
        std::function<void(GameServer&)> fail;
        std::string box;
    };
    // The record is captured by value in both lambdas, because the inner one stays registered on
    // the server after this helper and the case's function have returned.
    auto answer = [](Json record) {
        return [record](GameServer& s) {
            s.Register("Login",
                       [record](const GameServer::Call&) { return GameServer::Reply::Record(record); });
        };
    };
    const std::vector<Case> cases = {
        {"no reply", [](GameServer& s) { s.Force("Login", Forced::HttpStatus(500)); },
         std::string("box 登入手續申請: ") + kConnectFailed + " [確定]"},
        {"empty", [](GameServer& s) { s.Force("Login", Forced::ResultText("")); },
         std::string("box 登入手續申請: ") + kNoData + " [確定]"},
        {"no record",
         [](GameServer& s) {
             s.Register("Login", [](const GameServer::Call&) { return GameServer::Reply::Text("null"); });
         },
         "box 登入手續申請: 登入失敗 [確定]"},
        {"refused", answer({{"errorCode", -1}, {"result", "帳號已停用"}}),
         "box 登入手續申請: 登入失敗\\n帳號已停用 [確定]"},
    };
    for (const Case& c : cases) {
        TitleBed bed;
        const AccountWorld::Account account = bed.Returning();
        bed.WriteDeviceFile(account.seqID, account.publicID);
        bed.ToLogin();
        // Installed after the title is ready, so that start-up runs with normal answers and the
        // failure hits the log-in alone.
        c.fail(bed.stack->Game());
        bed.Press(InitialMode::kLoginButtonPath);
        ASSERT_TRUE(bed.Next(c.box)) << c.name;
        // The button stays away while the box is up, which keeps a second log-in from being
        // started over the first one's message; answering the box brings it back.
        EXPECT_FALSE(bed.LoginShown()) << c.name;
        bed.PressBox("CancelButton");
        EXPECT_TRUE(bed.LoginShown()) << c.name;
        EXPECT_EQ(bed.Scene(), "0_Title") << c.name;
        EXPECT_EQ(bed.DeviceFile().seqID, account.seqID) << c.name;
    }
}

// Code 0 is not enough for a device without a cached account: when the reply brings no account to
// store, the log-in counts as failed, the scene stays and the record remains empty.
TEST(InitialMode, ALogInReplyWithoutAnAccountForANewDeviceIsAFailure) {
    TitleBed bed;
    bed.ToLogin();
    bed.stack->Game().Register("Login", [](const GameServer::Call&) {
        return GameServer::Reply::Record(Json{{"errorCode", 0}, {"result", ""}});
    });
    bed.Press(InitialMode::kLoginButtonPath);
    ASSERT_TRUE(bed.StepUntil([&] { return bed.TreatyShown(); }));
    bed.Press(InitialMode::kTreatyCheckBoxPath);
    bed.Press(InitialMode::kTreatyOkPath);
    ASSERT_TRUE(bed.Next("box 登入手續申請: 登入失敗 [確定]"));
    bed.PressBox("CancelButton");
    EXPECT_TRUE(bed.LoginShown());
    EXPECT_EQ(bed.Scene(), "0_Title");
    EXPECT_EQ(bed.DeviceFile().seqID, "");
}

TEST(InitialMode, ADataFolderThatCannotBeWrittenIsNamedInABoxThatChecksAgain) {
    TitleBed bed;
    const std::filesystem::path folder = bed.Engine().PersistentData().Root();
    std::filesystem::remove_all(folder);
    // A regular file in the folder's place makes both creating the folder and writing into it
    // fail, also for a user to whom permission bits do not apply.
    ASSERT_TRUE(platform::files::WriteText(folder, "a file where the folder should be"));
    bed.Open();
    ASSERT_TRUE(bed.Next("box 遊戲資料夾: 無法寫入遊戲資料夾\\n" + folder.generic_string() + " [確定]"));
    EXPECT_TRUE(bed.Log().AnyContains("The data folder " + folder.generic_string() + " cannot be written: "));
    EXPECT_EQ(bed.stack->Game().CallCount("GetClientInfo"), 0);

    std::filesystem::remove(folder);
    ASSERT_TRUE(platform::files::CreateFolders(folder));
    // Removing the folder also removed the Global.txt that the bed had written, so it has to be
    // back before the button checks again and the title goes on to the servers.
    ASSERT_TRUE(bed.Engine().PersistentData().WriteText("Global.txt", bed.stack->ClientConfig()));
    bed.PressBox("CancelButton");
    ASSERT_TRUE(bed.Next("box 設定檔更新: 下載設定檔中……"));
}

TEST(InitialMode, AMasterDataUpdateThatCannotFinishOffersARetry) {
    TitleBed bed;
    // The fingerprint request fails, which ends the update without the archive.
    bed.stack->Game().Force("GetClientDataMD5", Forced::HttpStatus(500));
    bed.Open();
    ASSERT_TRUE(bed.Next("box 遊戲資料更新: 遊戲資料更新失敗\\n請在網路環境良好的地方再試一次 [確定]"));
    EXPECT_TRUE(
        bed.Log().AnyContains("Master data not ready, offering a retry: the master-data update ended"));
    EXPECT_FALSE(bed.LoginShown());
    bed.PressBox("CancelButton");
    // The retry succeeds without any handler being restored: a reply set with Force is used up by
    // one call. The forced call is counted too, hence 2 at the end.
    ASSERT_TRUE(bed.Next("box 遊戲資料更新: 下載遊戲資料中……", true));
    EXPECT_TRUE(bed.WaitForLogin());
    EXPECT_EQ(bed.stack->Game().CallCount("GetClientDataMD5"), 2);
}

TEST(InitialMode, ATableThatDoesNotLoadOffersARetry) {
    TitleBed bed;
    const BuildSettings settings = BuildSettings::FromEnvironment();
    // The archive arrives intact here, but the id in Item.json is text where a number is needed,
    // so the failure comes from loading the tables and not from the download. The box is the same
    // in both cases; the log line tells them apart.
    ASSERT_TRUE(
        bed.stack->Content().PublishTables({{"Item.json", "[{\"id\": \"not a number\"}]"}}, settings));
    bed.Open();
    ASSERT_TRUE(bed.Next("box 遊戲資料更新: 遊戲資料更新失敗\\n請在網路環境良好的地方再試一次 [確定]"));
    EXPECT_TRUE(
        bed.Log().AnyContains("Master data not ready, offering a retry: the tables did not load: Item.json"));
    // The good tables must be published before the button is pressed, because the retry fetches
    // whatever the content server offers at that moment.
    ASSERT_TRUE(bed.stack->Content().PublishMasterData(
        std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures/masterdata", settings));
    bed.PressBox("CancelButton");
    EXPECT_TRUE(bed.WaitForLogin());
}

TEST(InitialMode, LocalStaticDataLoadsTheTablesOnTheDeviceWithoutTheContentServer) {
    TitleBed bed;
    bed.ToLogin();  // the first run leaves the unpacked tables on the device
    const int archiveRequests = bed.stack->Content().ClientDataRequests();
    const int fingerprints = bed.stack->Game().CallCount("GetClientDataMD5");
    Json config = Json::parse(bed.stack->ClientConfig());
    config["isLocalStaticData"] = "true";
    bed.Engine().PersistentData().WriteText("Global.txt", config.dump());
    // Drops the settings already read, so that the changed Global.txt takes effect when the title
    // opens again.
    bed.Engine().Reset<SystemConfig>();
    bed.Engine().Scenes().LoadScene("0_Title");
    // Time for the reopened scene to replace the first one, whose log-in button would otherwise
    // satisfy the wait below at once.
    bed.driver->Wait(0.2);
    ASSERT_TRUE(bed.WaitForLogin());
    EXPECT_EQ(bed.stack->Content().ClientDataRequests(), archiveRequests);
    EXPECT_EQ(bed.stack->Game().CallCount("GetClientDataMD5"), fingerprints);
    EXPECT_EQ(ConfigStringData::GetInstance().GetConfig("UserTreatyURL"), "http://127.0.0.1/terms.html");
}

TEST(InitialMode, AnAccountTransferBindsTheAccountAndReopensTheTitle) {
    TitleBed bed;
    const AccountWorld::Account account = bed.Returning();
    // The code must be entered in transferCodes with the account's uid; making it does not tie it
    // to an account.
    const std::string code = bed.Accounts([&](AccountWorld& w) {
        std::string made = w.NewTransferCode();
        w.transferCodes[made] = account.uid;
        return made;
    });
    // Stands for a player already loaded in memory, to show that the transfer clears it and does
    // not merely replace the record on disk.
    ClientData::instance().UID = "someone-before";
    bed.ToLogin();
    bed.Press(InitialMode::kTransferButtonPath);
    ASSERT_TRUE(bed.Next("box 繼承碼使用: 請輸入繼承碼 <> [確定] [取消]"));
    bed.driver->Wait(0.3);
    ASSERT_TRUE(bed.driver->Type("UI Root/MsgBox(Clone)/Window/Input", code));
    bed.PressBox("YesButton");
    ASSERT_TRUE(bed.Next("box 繼承碼使用: 繼承成功\\n自動重新啟動遊戲 [確定]"));
    // Checked while the success box is still open: the account is stored when the reply arrives,
    // and the button then only reopens the title.
    EXPECT_EQ(bed.DeviceFile().seqID, account.seqID);
    EXPECT_EQ(bed.DeviceFile().publicID, account.publicID);
    EXPECT_EQ(ClientData::instance().UID, "");
    EXPECT_TRUE(LobbyMode::isFirstTime());
    Json sent;
    for (const auto& call : bed.stack->Game().Calls())
        if (call.function == "UseTransferID") sent = call.Param();
    EXPECT_EQ(sent["transferID"], code);
    EXPECT_EQ(sent["deviceID"], kDevice);
    EXPECT_FALSE(bed.Log().AnyContains(code)) << "the code stays out of the log";
    EXPECT_FALSE(bed.Log().AnyContains(account.seqID));

    bed.PressBox("CancelButton");
    ASSERT_TRUE(bed.Next("scene 0_Title"));
    ASSERT_TRUE(bed.WaitForLogin());
    EXPECT_TRUE(bed.driver->Dump().ShowsText("使用者ID: " + account.publicID));
}

TEST(InitialMode, TransferFailuresLeaveTheDeviceRecordAlone) {
    struct Case {
        std::string code;
        std::function<void(GameServer&)> fail;
        std::string box;
    };
    // A null function leaves the server's own behaviour in place. The empty code is refused with
    // its own message, and the unknown one by the server, whose reason appears on the second line.
    const std::vector<Case> cases = {
        {"", nullptr, "box 繼承碼使用: 繼承碼不為空白 [確定]"},
        {"NOSUCHCODE", nullptr, "box 繼承碼使用: 繼承失敗\\nunknown transfer code [確定]"},
        {"ABC", [](GameServer& s) { s.Force("UseTransferID", Forced::HttpStatus(500)); },
         std::string("box 繼承碼使用: ") + kConnectFailed + " [確定]"},
        {"ABC", [](GameServer& s) { s.Force("UseTransferID", Forced::ResultText("")); },
         std::string("box 繼承碼使用: ") + kNoData + " [確定]"},
        {"ABC",
         [](GameServer& s) {
             s.Register("UseTransferID",
                        [](const GameServer::Call&) { return GameServer::Reply::Text("null"); });
         },
         "box 繼承碼使用: 繼承失敗 [確定]"},
    };
    for (const Case& c : cases) {
        TitleBed bed;
        bed.ToLogin();
        const LocalDataCacheObject before = bed.DeviceFile();
        // The test for null is needed, as calling an empty std::function throws.
        if (c.fail) c.fail(bed.stack->Game());
        bed.Press(InitialMode::kTransferButtonPath);
        bed.driver->Wait(0.3);
        // With nothing typed the field stays empty, which is the first case.
        if (!c.code.empty()) {
            ASSERT_TRUE(bed.driver->Type("UI Root/MsgBox(Clone)/Window/Input", c.code));
        }
        bed.PressBox("YesButton");
        ASSERT_TRUE(bed.Next(c.box)) << c.code;
        bed.PressBox("CancelButton");
        EXPECT_EQ(bed.DeviceFile().seqID, before.seqID);
        EXPECT_FALSE(LobbyMode::isFirstTime());
        EXPECT_EQ(bed.Scene(), "0_Title");
    }
}

TEST(InitialMode, ClearingTheCacheAsksFirstAndReportsTheOutcome) {
    // The first round answers the question with nothing else going on; the second confirms while a
    // pack is being downloaded. Both begin by declining, which must close the box without a
    // result.
    for (bool busy : {false, true}) {
        TitleBed bed;
        bed.ToLogin();
        bed.Press(InitialMode::kClearCacheButtonPath);
        ASSERT_TRUE(bed.Next("box 暫存檔清除: 確定要清除暫存檔並重新下載嗎？ [確定] [取消]"));
        bed.PressBox("NoButton");
        ASSERT_TRUE(bed.Next("box closed"));
        if (busy) {
            // A pack still on its way into the cache keeps the cache from being cleared.
            bed.stack->Content().Files().SetThrottle(64, std::chrono::milliseconds(200));
            bed.Engine().Single<platform::AssetPacks>().DownloadCached(
                bed.stack->Content().FileUrl() + "android/avatar", "0123456789abcdef", "avatar");
        }
        bed.Press(InitialMode::kClearCacheButtonPath);
        ASSERT_TRUE(bed.Next("box 暫存檔清除: 確定要清除暫存檔並重新下載嗎？ [確定] [取消]"));
        bed.PressBox("YesButton");
        ASSERT_TRUE(bed.Next(busy ? "box 暫存檔清除: 暫存檔清除失敗\\n請重新開啟遊戲後再次使用此功能 [確定]"
                                  : "box 暫存檔清除: 暫存檔清除成功 [確定]"));
        // Lifts the throttle so that the transfer left over from the busy round does not crawl on
        // while the bed is taken down; in the other round this changes nothing.
        bed.stack->Content().Files().SetThrottle(0, std::chrono::milliseconds(0));
    }
}
