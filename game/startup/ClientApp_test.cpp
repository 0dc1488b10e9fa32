#include "game/startup/ClientApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/screens/chat/ChatManager.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/testing/TestEngine.h"
#include "tools/game_server/AccountFunctions.h"
#include "tools/local_stack/LocalStack.h"

namespace {

// The client's own road from the boot scene, in virtual time, against the stand-ins on ephemeral ports.
class ClientRun {
public:
    // The body runs after the members below have been set up, so the work folder and the fixture
    // path are ready. A failed start leaves `stack` null, which is why the tests assert it first.
    ClientRun() { StartStack("stack"); }

    // Stand-ins on their own work folder: a new folder knows none of the accounts made before.
    void StartStack(const std::string& workName) {
        // The old stack is stopped before the next one starts, so two never run from here at once.
        stack.reset();
        LocalStack::Options options;
        options.fixtures = fixtures;
        options.workFolder = work.Path() / workName;
        auto started = LocalStack::Start(options);
        EXPECT_TRUE(started.ok()) << started.error();
        if (started) stack = std::move(started).value();
    }

    // One start of the client on the device folder; the lines it printed.
    std::vector<std::string> Run(int& code) {
        // The configuration is written again for each start because a new stack listens on other
        // ports. The rest of the device folder is left as it is, so an account saved by one run is
        // found by the next.
        platform::files::CreateFolders(device());
        platform::files::WriteText(device() / "Global.txt", stack->ClientConfig());
        ClientAppOptions options;
        options.dataFolder = device();
        options.realTime = false;
        // 20000 virtual frames are about 333 seconds of game time, a bound for a run that gets
        // stuck, not an expected length.
        options.maxFrames = 20000;
        options.stopAtScene = "1_Download";
        options.autoLogin = true;
        // The same identifier on each start makes the servers see one device coming back.
        options.deviceID = "e2e-device-000111";
        options.logToStderr = false;
        std::vector<std::string> lines;
        options.output = [&](const std::string& line) { lines.push_back(line); };
        ClientApp app(options);
        code = app.Run();
        return lines;
    }

    std::filesystem::path device() const { return work.Path() / "device"; }

    // Declared before `stack`, so the stack is destroyed while its work folder still exists.
    platform::testing::TempFolder work{"client-run"};
    std::filesystem::path fixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures";
    std::unique_ptr<LocalStack> stack;
};

// The lines that begin with one of the prefixes, in order.
std::vector<std::string> Only(const std::vector<std::string>& lines,
                              const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    // A line is kept once even if two prefixes fit it, as "scene " and "scene 1_" would; the inner
    // loop stops at the first match.
    for (const auto& line : lines)
        for (const auto& prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

// Puts the whole printed run into a failure message.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

}  // namespace

// The first start has no account on the device and must pass the terms dialog; the second uses the
// account the first one left and must not.
TEST(ClientApp, AFirstAndASecondStartRunFromTheBootSceneToTheDownloads) {
    ClientRun run;
    ASSERT_TRUE(run.stack);
    int code = -1;
    const std::vector<std::string> first = run.Run(code);
    EXPECT_EQ(code, ClientApp::kFinished) << Joined(first);
    const std::vector<std::string> expected = {
        "scene 0_Startup",
        "scene 0_Title",
        "box 設定檔更新: 下載設定檔中……",
        "box 設定檔更新: 下載設定檔成功！",
        "box 版本確認: 檢查版本中……",
        "box 遊戲資料更新: 下載遊戲資料中……0%",
        "box closed",
        "tap LoginButton",
        "box 登入手續申請: 檢查帳號中……",
        "box closed",
        "tap CheckBox",
        "tap OkButton",
        "box 登入手續申請: 登入中……",
        "box 登入申請結果: 登入成功！\\n前往創建新角色……",
        "scene 1_Download",
    };
    // Comparing the complete filtered list checks the order and also that no other scene, box or
    // tap came in between.
    std::vector<std::string> road = Only(first, {"scene ", "box ", "tap "});
    // The progress box may read more than one percentage on a slow machine.
    std::erase_if(road, [](const std::string& l) {
        return l.rfind("box 遊戲資料更新: 下載遊戲資料中……", 0) == 0 &&
               l != "box 遊戲資料更新: 下載遊戲資料中……0%";
    });
    EXPECT_EQ(road, expected) << Joined(first);

    std::vector<std::string> screens = Only(first, {"screen: "});
    ASSERT_FALSE(screens.empty());
    bool loginShown = false, treatyShown = false;
    // The two texts may stand on different screens, so each flag is gathered over all the screen
    // lines.
    for (const auto& s : screens) {
        loginShown = loginShown || s.find("ver. 0.8.2 | [登入遊戲]") != std::string::npos;
        treatyShown = treatyShown || s.find("使用者條款") != std::string::npos;
    }
    EXPECT_TRUE(loginShown) << Joined(screens);
    EXPECT_TRUE(treatyShown) << Joined(screens);
    EXPECT_EQ(run.stack->Game().CallCount("Login"), 1);

    // The device now has an account: no terms, and the public id is shown.
    const std::string publicID = run.stack->Game().WithWorld(
        [](GameWorld& w) { return w.Part<AccountWorld>().accounts.begin()->second.publicID; });
    const std::vector<std::string> second = run.Run(code);
    EXPECT_EQ(code, ClientApp::kFinished) << Joined(second);
    // All taps are kept, so a tap on the terms dialog would break the comparison. Of the boxes
    // only those about the log-in count here, as the update boxes were checked in the first run.
    road = Only(second, {"scene ", "tap ", "box 登入"});
    EXPECT_EQ(road, (std::vector<std::string>{"scene 0_Startup", "scene 0_Title", "tap LoginButton",
                                              "box 登入手續申請: 檢查帳號中……", "box 登入手續申請: 登入中……",
                                              "box 登入申請結果: 登入成功！\\n前往創建新角色……",
                                              "scene 1_Download"}))
        << Joined(second);
    bool idShown = false;
    for (const auto& s : Only(second, {"screen: "}))
        idShown = idShown || s.find("使用者ID: " + publicID) != std::string::npos;
    EXPECT_TRUE(idShown) << Joined(second);
    // Still one account: the second start logged in to the old one and made no new one.
    EXPECT_EQ(
        run.stack->Game().WithWorld([](GameWorld& w) { return w.Part<AccountWorld>().accounts.size(); }), 1u);
}

// The refused name differs from a real scene only in one capital letter. The expected text covers
// the beginning of the list, so scenes added at its end do not disturb the test.
TEST(ClientApp, AStopSceneMustBeOneOfTheClientsScenes) {
    EXPECT_EQ(ClientApp::CheckStopAtScene("1_Download"), "");
    const std::string refused = ClientApp::CheckStopAtScene("1_download");
    EXPECT_TRUE(
        refused.starts_with("unknown scene 1_download; the scenes are 0_Startup, 0_Title, 1_Download"))
        << refused;
}

TEST(ClientApp, AScriptedRunTakesANewAccountWhenTheStandInsNoLongerKnowItsOwn) {
    ClientRun run;
    ASSERT_TRUE(run.stack);
    int code = -1;
    run.Run(code);
    ASSERT_EQ(code, ClientApp::kFinished);
    // Only the servers forget. The device folder stays, so the client logs in with an account that
    // the new stack has never seen.
    run.StartStack("fresh stack");
    ASSERT_TRUE(run.stack);
    const std::vector<std::string> lines = run.Run(code);
    EXPECT_EQ(code, ClientApp::kFinished) << Joined(lines);
    // Exactly one refusal and one answer: a second question or a second tap on yes would make the
    // list longer.
    const std::vector<std::string> asked = Only(lines, {"box 登入手續申請: 登入失敗", "tap YesButton"});
    ASSERT_EQ(asked.size(), 2u) << Joined(lines);
    EXPECT_TRUE(asked[0].find("unknown account") != std::string::npos) << asked[0];
    EXPECT_EQ(asked[1], "tap YesButton");
    // The count belongs to the new stack: the log-in that was refused and the one with the new
    // account.
    EXPECT_EQ(run.stack->Game().CallCount("Login"), 2);
}

// The clients are built but play no frame, so the draws show the generator as the constructor
// leaves it.
TEST(ClientApp, EachStartDrawsItsOwnRandomNumbersUnlessGivenASeed) {
    platform::testing::TempFolder folder("client-seed");
    auto firstDraws = [&](std::optional<uint32_t> seed) {
        ClientAppOptions options;
        options.dataFolder = folder.Path();
        options.logToStderr = false;
        options.output = [](const std::string&) {};
        options.randomSeed = seed;
        ClientApp app(options);
        std::vector<int> draws;
        // Four draws from a range of about a thousand million make an equal row by chance
        // practically impossible, so the unseeded comparison is steady.
        for (int i = 0; i < 4; ++i)
            draws.push_back(app.GetEngine().Random().Range(0, 1 << 30));
        return draws;
    };
    EXPECT_NE(firstDraws(std::nullopt), firstDraws(std::nullopt));
    EXPECT_EQ(firstDraws(7u), firstDraws(7u));
}

// The information call fails at once and the pilot is off, so the failure box stays up for the
// remaining frames. 300 frames are 5 seconds of game time. No give-up time is set, so the frame
// limit ends the run.
TEST(ClientApp, ARunThatCannotReachItsSceneEndsWithTheFrameLimit) {
    ClientRun run;
    ASSERT_TRUE(run.stack);
    run.stack->Game().Force("GetClientInfo", GameServer::ForcedReply::HttpStatus(503));
    int code = -1;
    platform::files::CreateFolders(run.device());
    platform::files::WriteText(run.device() / "Global.txt", run.stack->ClientConfig());
    ClientAppOptions options;
    options.dataFolder = run.device();
    options.realTime = false;
    options.maxFrames = 300;
    options.stopAtScene = "1_Download";
    options.autoLogin = false;  // nobody presses the box's retry
    options.logToStderr = false;
    std::vector<std::string> lines;
    options.output = [&](const std::string& line) { lines.push_back(line); };
    {
        // The client lives in a block of its own and is gone before its lines are compared.
        ClientApp app(options);
        code = app.Run();
    }
    EXPECT_EQ(code, ClientApp::kSceneNotReached);
    // The last box counts, since progress boxes come before it. The doubled backslash is meant
    // literally: the report prints a line break inside a box as the two characters \n, keeping a
    // box on one line.
    EXPECT_EQ(Only(lines, {"box "}).back(),
              "box 設定檔更新: 連線異常\\n請在網路環境良好的地方再試一次 [確定]")
        << Joined(lines);
}

TEST(ClientApp, AScriptedRunWithNoStackAnswersTheBoxAndGivesUpWithExitCodeThree) {
    platform::testing::TempFolder device("client-no-stack");
    // Nothing listens on the port the configuration names.
    platform::files::WriteText(device.Path() / "Global.txt",
                               R"({"game_server_address":"127.0.0.1","game_server_port":"1"})");
    ClientAppOptions options;
    options.dataFolder = device.Path();
    options.realTime = false;
    // Over 3300 seconds of virtual time, far beyond the 30 allowed, so giving up must be what ends
    // the run.
    options.maxFrames = 200000;
    options.stopAtScene = "1_Download";
    options.autoLogin = true;
    options.giveUpAfterSeconds = 30;
    options.logToStderr = false;
    std::vector<std::string> lines, errors;
    // Filled in only after the client is constructed. The output function uses it for scene lines,
    // which therefore must not be printed before the first frame.
    platform::Engine* engine = nullptr;
    double lastScene = -1;
    options.output = [&](const std::string& line) {
        lines.push_back(line);
        // Overwritten by each scene line, so at the end it holds the time of the last new scene.
        if (line.starts_with("scene ")) lastScene = engine->GetTime().RealtimeSinceStartup();
    };
    options.errorOutput = [&](const std::string& line) { errors.push_back(line); };
    int code = -1;
    double stoppedAt = 0;
    {
        ClientApp app(options);
        engine = &app.GetEngine();
        code = app.Run();
        // Read before the block ends, as the clock goes away with the client.
        stoppedAt = app.GetEngine().GetTime().RealtimeSinceStartup();
    }
    EXPECT_EQ(code, ClientApp::kGaveUp) << Joined(lines);
    ASSERT_GE(lastScene, 0);
    // Thirty seconds after the last new scene, to the frame.
    EXPECT_GE(stoppedAt - lastScene, 30.0 - 1e-6);
    // The clock is looked at once per frame, so the end may come a little late; two frames, about
    // 0.033 seconds, are allowed. The taps on the retry button must not have moved it.
    EXPECT_LE(stoppedAt - lastScene, 30.0 + 2.0 / 60);
    EXPECT_EQ(errors, (std::vector<std::string>{"client: no new scene for 30 s; the last box: box 設定檔更新: "
                                                "連線異常\\n請在網路環境良好的地方再試一次 [確定]"}));
    // The box's own retry ran, pressed by the run.
    EXPECT_GE(Only(lines, {"tap "}).size(), 2u) << Joined(lines);
}

// There is no scene to stop at; the run ends when the log says that the room is ready. Run then
// returns kFinished even at the frame limit, so it is the road below that proves the room was
// reached.
TEST(ClientApp, ANewPlayerGoesOnThroughTheDownloadsAndCharacterCreationToTheRoom) {
    ClientRun run;
    ASSERT_TRUE(run.stack);
    platform::files::CreateFolders(run.device());
    platform::files::WriteText(run.device() / "Global.txt", run.stack->ClientConfig());
    ClientAppOptions options;
    options.dataFolder = run.device();
    options.realTime = false;
    options.maxFrames = 40000;
    options.autoLogin = true;
    options.deviceID = "e2e-device-000222";
    options.logToStderr = false;
    std::vector<std::string> lines;
    options.output = [&](const std::string& line) { lines.push_back(line); };
    // Empty until the client exists; the stop function checks that before it searches the log.
    std::unique_ptr<platform::LogCapture> log;
    std::vector<std::string> warnings;
    // Until the room has the player's data.
    options.stopRequested = [&] { return log && log->AnyContains("Room ready for "); };
    int code = -1;
    {
        ClientApp app(options);
        // Attached to the client's own sinks once it is constructed, so the lines logged by the
        // constructor are not among those examined.
        log = std::make_unique<platform::LogCapture>(&app.GetEngine().LogSinks());
        code = app.Run();
        // Replies the server functions echo as warnings (masked and cut) are the functions' own.
        for (const platform::LogLine& line : log->Lines())
            if (line.level != platform::LogLevel::Info && !line.text.starts_with("{\"errorCode\":"))
                warnings.push_back(line.text);
        // Given up before the client, whose engine owns the sinks it listens to.
        log.reset();
    }
    EXPECT_EQ(code, ClientApp::kFinished) << Joined(lines);
    // The fixtures carry what the road uses (the starting weapons, the eyes, no armour row 0): a normal run
    // to the room warns only of the settings asked for once before the master data is in.
    EXPECT_EQ(warnings, std::vector<std::string>{"Config still not initialize."}) << Joined(warnings);

    const std::vector<std::string> road =
        Only(lines, {"scene 1_Download", "scene 5_MyRoom", "type ", "tap BoyButton", "tap FaceButton", "tap 1100006",
                     "tap CreateButton", "tap CancelButton", "box 建立角色: 角色建立完成", "box 提示: 載入中"});
    // The three looks are tapped before the name is typed, and the name appears once although the
    // pilot passes the field on many frames. CancelButton is the single button of the success box.
    EXPECT_EQ(road, (std::vector<std::string>{"scene 1_Download", "tap BoyButton", "tap FaceButton", "tap 1100006",
                                              "type NameInput 旅人", "tap CreateButton",
                                              "box 建立角色: 角色建立完成 [確定]", "tap CancelButton",
                                              "box 提示: 載入中……", "scene 5_MyRoom"}))
        << Joined(lines);

    // The progress as a bar line of its own, never past a hundred percent, counting the task's packs once
    // it has begun (the seven first packs, or every fixture pack).
    int fixturePacks = 0;
    // Each folder counts as one pack and plain files add nothing. The total is taken from the disk
    // so that a new fixture pack needs no change here.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures/packs"))
        fixturePacks += entry.is_directory();
    const std::string allPacks = "/" + std::to_string(fixturePacks);
    std::vector<std::string> progress = Only(lines, {"download ["});
    ASSERT_FALSE(progress.empty()) << Joined(lines);
    for (const std::string& line : progress) {
        const size_t close = line.find("] ");
        ASSERT_NE(close, std::string::npos) << line;
        // The bracket must close at the same column on every line: the 10 characters of "download
        // [" plus the number of cells. A bar that grew or shrank with the progress would fail.
        EXPECT_EQ(close, std::string("download [").size() + ScreenReport::kDownloadBarCells) << line;
        // stoi reads the digits just after the bracket and stops at the first other character,
        // leaving the percentage alone.
        EXPECT_LE(std::stoi(line.substr(close + 2)), 100) << line;
        // Before the task has set its total the line reads 0/0, and such a line says nothing about
        // the pack count.
        if (line.find(" 0/0") != std::string::npos) continue;
        EXPECT_TRUE(line.ends_with("/7") || line.ends_with(allPacks)) << line;
    }
    // The room's top bar shows the player named at creation, whose inventory the server drew from the
    // master data.
    bool named = false;
    bool inRoom = false;
    for (const auto& s : lines) {
        // Follows the scene lines, so the name is looked for only on screens shown in the room.
        // The creation window, where it was typed, cannot satisfy the check.
        if (s.rfind("scene ", 0) == 0) inRoom = s == "scene 5_MyRoom";
        if (inRoom && s.rfind("screen: ", 0) == 0) named = named || s.find("| 旅人 |") != std::string::npos;
    }
    EXPECT_TRUE(named) << Joined(lines);
    EXPECT_EQ(run.stack->Game().CallCount("CreateAvatar"), 1);
    // The look chosen on the screen: a boy (every choice stepped on once), his face stepped again, and
    // the second weapon.
    const auto [look, weapon] = run.stack->Game().WithWorld([](GameWorld& world) {
        // Takes the first account with a character and returns copies, which stay valid after the
        // world is let go. If none has one, the weapon number 0 cannot pass the check below.
        for (const auto& [uid, account] : world.Part<AccountWorld>().accounts)
            if (account.avatar) return std::pair(*account.avatar, account.weaponID);
        return std::pair(platform::Json(), 0);
    });
    EXPECT_EQ(look.value("gender", -1), 1) << look.dump();
    // Choosing the boy moved each of these from nothing to 1, and the extra tap on the face moved
    // only that one on to 2.
    for (const auto& [key, id] : {std::pair{"faceID", "2"}, {"hairID", "1"}, {"hairColorID", "1"}, {"voiceID", "1"}})
        EXPECT_EQ(look.value(key, ""), id) << key;
    EXPECT_EQ(weapon, 1100006);
    EXPECT_EQ(run.stack->Game().CallCount("GetUserData"), 1);
    EXPECT_GT(run.stack->Content().BannerRequests("loading1.png"), 0);
}

// Both stacks are up together while one client after the other runs, each with its own
// configuration. A chat address shared within the process would send one of them to the wrong
// server.
TEST(ClientApp, TwoStacksSideBySideEachGiveTheirOwnPlayerChat) {
    ClientRun run;
    ASSERT_TRUE(run.stack);
    LocalStack::Options second;
    second.fixtures = run.fixtures;
    second.workFolder = run.work.Path() / "second-stack";
    auto other = LocalStack::Start(second);
    ASSERT_TRUE(other.ok()) << other.error();
    // With equal addresses the test could not tell the stacks apart, so it stops here.
    ASSERT_NE(run.stack->ChatAddress(), (*other)->ChatAddress());
    int n = 0;
    for (LocalStack* stack : {run.stack.get(), other->get()}) {
        SCOPED_TRACE(stack->ChatAddress());
        // The counter gives each client its own folder and identifier: "chat-device1" with
        // "chat-device-001", then "chat-device2" with "chat-device-002".
        const std::filesystem::path device = run.work.Path() / ("chat-device" + std::to_string(++n));
        platform::files::CreateFolders(device);
        platform::files::WriteText(device / "Global.txt", stack->ClientConfig());
        ClientAppOptions options;
        options.dataFolder = device;
        options.realTime = false;
        options.maxFrames = 40000;
        options.autoLogin = true;
        options.deviceID = "chat-device-00" + std::to_string(n);
        options.logToStderr = false;
        std::vector<std::string> lines;
        options.output = [&](const std::string& line) { lines.push_back(line); };
        bool chatting = false;
        // Declared before the stop function that captures it by reference and filled in after it.
        // The function is called only from Run, when the client exists.
        std::unique_ptr<ClientApp> app;
        // Until the room's chat object has connected, wherever the client information sent it.
        options.stopRequested = [&] {
            // Find takes no engine, so the client's own is made current for the search.
            platform::Engine::Scope scope(app->GetEngine());
            ChatManager* manager = ChatManager::Find();
            // On most of the road there is no chat object, or one without a client yet; both count
            // as not chatting and the run goes on.
            chatting = manager && manager->chatClient && manager->chatClient->CanChat();
            return chatting;
        };
        app = std::make_unique<ClientApp>(options);
        EXPECT_EQ(app->Run(), ClientApp::kFinished) << Joined(lines);
        // Needed beside the exit code, which would be kFinished after 40000 frames without a
        // connection too.
        EXPECT_TRUE(chatting) << Joined(lines);
        app.reset();
    }
}
