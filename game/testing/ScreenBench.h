#pragma once
// The test bench of the screens. Every screen test uses it the same way:
// - the UI templates the screens load by name come from the fixture pack "ui" (tests/fixtures/packs/ui),
//   described once there with their named parts and their controls bound to the screens' operations by
//   name (game/screens/ScreenTemplateTypes.h); the loopback content server serves it with the other
//   fixture packs, and the client loads them all as the download scene does;
// - the fixture master data and captions (tests/fixtures/masterdata) are loaded into every client;
// - the scene is the room "5_MyRoom" with its router `LobbyMode`, its two message boxes, its busy overlay
//   and its window layer, entered after a real "GetUserData" from the stand-in game server;
// - the stand-in's test interface (`stand`, in process, not reachable through the client protocol)
//   gives an account the stuff, loadouts and learned skills a case needs before the client asks;
// - each client engine is one of a realtime rig's, so that battle roads meet the in-process realtime
//   service; the room's realtime connection uses it too.
// Tests drive the screens with the client's UI driver (tap and long press by path) and read them with
// the screen text view (`Screen`, `Cells`).
//
//   ScreenBench bench;
//   const std::string seq = bench.SignIn(0, "Tester");
//   std::string blade = bench.stand.GiveWeapon(seq, {1000001, 0, 1}).value();
//   ASSERT_TRUE(bench.EnterRoom(0));
//   UISelector* list = bench.Place<UISelector>(0, "StuffList");
//   list->Open(UISelector::PageType::WeaponOverview, 0, 0, nullptr);
//   bench.Seconds(0, 0.5);
//   EXPECT_EQ(bench.Cells(0, list), (std::vector<std::string>{blade + ": 鐵大劍 +1"}));
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/fighters/FighterTemplateTypes.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/story/EventMode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/server/BuildSettings.h"
#include "game/services/BuiltInResources.h"
#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "game/services/SceneList.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/startup/AssetBundleManager.h"
#include "game/testing/BlankScene.h"
#include "game/testing/PackContent.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/testing/MultiplayerRig.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIScreenDump.h"
#include "tools/game_server/AccountFunctions.h"
#include "tools/game_server/GameFunctions.h"
#include "tools/game_server/GameServer.h"
#include "tools/game_server/TestInterface.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

class ScreenBench {
public:
    static std::filesystem::path Fixtures() { return std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures"; }

    // `extraPacks` are served beside the fixture packs (a fixture pack of the same name gains their assets).
    explicit ScreenBench(int clients = 1, std::vector<platform::AssetPackContents> extraPacks = {})
        : ScreenBench(clients, Fixtures() / "masterdata", std::move(extraPacks)) {}
    // The client and the stand-in on the master data of another folder (a copy of the fixture tables with
    // rows of a case's own).
    ScreenBench(int clients, const std::filesystem::path& masterdata,
                std::vector<platform::AssetPackContents> extraPacks = {})
        : content(std::move(extraPacks)), rig(clients) {
        auto registered = RegisterGameFunctions(server, masterdata);
        EXPECT_TRUE(registered) << registered.error();
        EXPECT_EQ(content.error, "");
        auto tables = MasterDataBuilder::ReadTables(masterdata);
        EXPECT_TRUE(tables) << tables.error();
        for (int i = 0; i < clients; ++i)
            rig.With(i, [&] { Prepare(i, tables.ok() ? *tables : std::vector<MasterDataBuilder::Table>{}); });
    }

    platform::Engine& Engine(int client) { return rig.EngineAt(client); }

    // A new account of the stand-in on this client's device; answers its UID, which the test interface
    // takes (the device record keeps the separate log-in secret).
    std::string SignIn(int client, const std::string& name, int gender = 1, int weaponID = 1000001) {
        const std::pair<std::string, std::string> ids = server.WithWorld([&](GameWorld& world) {
            AccountWorld& accounts = world.Part<AccountWorld>();
            accounts.acceptNamedAccount = true;  // the bench starts past the log-in
            AccountWorld::Account& account = accounts.NewAccount("device-" + name);
            account.name = name;
            account.avatar = platform::Json{{"gender", gender}, {"voiceID", "1"}, {"faceID", "2"},
                                            {"hairID", "3"}, {"hairColorID", "4"}};
            account.weaponID = weaponID;
            return std::pair{account.uid, account.seqID};
        });
        const std::string& uid = ids.first;
        const std::string& seqID = ids.second;
        rig.With(client, [&] {
            ClientData& data = ClientData::instance();
            data.LocalDataCache = LocalDataCacheObject{seqID, "device-" + name, ""};
            // What the skipped log-in would have handed out for the realtime service.
            data.serviceToken = platform::testing::MultiplayerRig::Token(uid);
            APIData::ClientInfo info;
            info.RelayRealtimeAppID = platform::testing::MultiplayerRig::kAppId;
            data.clientInfo = info;
        });
        // The player's record exists from here on, so the test interface can change it.
        EXPECT_TRUE(stand.Player(uid));
        return uid;
    }

    // Loads the room and waits until its first player-data refresh has filled the cache and its "Loading"
    // notice has gone (the realtime lobby is joined).
    bool EnterRoom(int client) {
        rig.With(client, [&] {
            // A first start asks for the whole player; the look, which a real run has from the log-in,
            // comes with it.
            LobbyMode::isFirstTime() = true;
            MiscUtilities::UserDataAdditionUpdateList() = {"AvatarData"};
            Engine(client).Scenes().LoadScene("5_MyRoom");
        });
        return StepUntil([&] {
            bool ready = false;
            rig.With(client, [&] {
                LobbyMode* lobby = LobbyMode::instance();
                ready = lobby && ClientData::instance().userdata.has_value() && lobby->msgBoxPanel &&
                        !lobby->msgBoxPanel->Object().ActiveInHierarchy();
            });
            return ready;
        });
    }

    // Rounds of the realtime rig (every engine one frame) while the stand-in answers on its threads. A
    // wait fails only once both the real timeout and kMinRounds rounds have passed: on a slow machine the
    // rounds (virtual time) take longer than the real timeout, and a wait on frames alone must not fail
    // for that; the stand-in's answers on a fast machine still get the real timeout.
    static constexpr int kMinRounds = 6000;
    bool StepUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (int rounds = 0; !condition(); ++rounds) {
            if (rounds >= kMinRounds && std::chrono::steady_clock::now() > until) return false;
            rig.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Frames of virtual time on every engine.
    void Seconds(double seconds) {
        const int frames = static_cast<int>(seconds / platform::EngineOptions{}.fixedStep + 0.5);
        rig.StepFrames(std::max(frames, 1));
    }

    // Runs f with the client's engine current.
    template <typename F>
    auto On(int client, F&& f) {
        platform::Engine::Scope scope(Engine(client));
        return f();
    }

    // A copy of a template of the pack "ui" under the room's window layer, and its component.
    template <typename T>
    T* Place(int client, const std::string& templateName) {
        return On(client, [&]() -> T* {
            FileManager::TemplatePtr made = FileManager::LoadUI(templateName);
            LobbyMode* lobby = LobbyMode::instance();
            if (!made || !lobby || !lobby->windowLayer) return nullptr;
            platform::SceneObject* copy = Engine(client).Scenes().CloneObjectAsChild(*lobby->windowLayer, *made);
            return copy->GetComponent<T>();
        });
    }

    platform::UIDriver Driver(int client) { return platform::UIDriver(Engine(client)); }
    platform::UIScreenDump Screen(int client) {
        return On(client, [] { return platform::UIScreenDump::Capture(); });
    }
    // The driver steps only the client's engine; the rest of the rig waits meanwhile.
    platform::SceneObject* Tap(int client, const std::string& path) {
        return On(client, [&] { return Driver(client).Tap(path); });
    }
    platform::SceneObject* LongPress(int client, const std::string& path) {
        return On(client, [&] { return Driver(client).LongPress(path, 0.8); });
    }
    std::string PathOf(const platform::SceneObject& object) { return platform::UIScreenDump::PathOf(object); }

    // The visible cells of a list view's grid in screen order (rows from the top, left to right), each as
    // its uid, ":" and the texts its labels show, in drawing order.
    std::vector<std::string> Cells(int client, platform::Component* list) {
        return On(client, [&] {
            std::vector<std::string> out;
            auto* view = dynamic_cast<BaseScrollView*>(list);
            if (!view || !view->Grid || !list->Object().ActiveInHierarchy()) return out;
            struct Shown {
                platform::Vector3 at;
                std::string line;
            };
            std::vector<Shown> shown;
            const platform::UIScreenDump screen = platform::UIScreenDump::Capture();
            for (const auto& child : view->Grid->Object().Children()) {
                if (!child->ActiveInHierarchy() || child->IsDestroyed()) continue;
                const std::string prefix = platform::UIScreenDump::PathOf(*child) + "/";
                std::string line = child->Name() + ":";
                for (const auto& entry : screen.Entries())
                    if (entry.kind == platform::UIDumpEntry::Kind::Label && entry.path.rfind(prefix, 0) == 0 &&
                        !entry.text.empty())
                        line += " " + entry.text;
                shown.push_back({child->GetTransform().LocalPosition(), line});
            }
            std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
                if (a.at.y != b.at.y) return a.at.y > b.at.y;
                return a.at.x < b.at.x;
            });
            for (auto& s : shown)
                out.push_back(std::move(s.line));
            return out;
        });
    }

    // The busy overlay's open counter of the client's room, -1 without a room.
    int BusyCount(int client) {
        return On(client, [] {
            LobbyMode* lobby = LobbyMode::instance();
            return lobby && lobby->loadingPanel ? lobby->loadingPanel->openCounter : -1;
        });
    }

    // The room's message box as its title, "|" and its message, or "(closed)".
    std::string BoxText(int client) {
        return On(client, [] {
            LobbyMode* lobby = LobbyMode::instance();
            MsgBoxPanel* box = lobby ? lobby->msgBoxPanel.Get() : nullptr;
            if (!box || !box->Object().ActiveSelf()) return std::string("(closed)");
            return (box->Title ? box->Title->Text() : "") + "|" + (box->Message ? box->Message->Text() : "");
        });
    }
    // Taps the part, then waits until the busy overlay is back at 0 and has faded away; false when the
    // part is not found or the overlay stays up.
    bool TapAndSettle(int client, const std::string& path) {
        if (!Tap(client, path)) return false;
        return StepUntil([&] {
            return BusyCount(client) == 0 && On(client, [] {
                       LoadingPanel* busy = LobbyMode::instance() ? LobbyMode::instance()->loadingPanel.Get() : nullptr;
                       return !busy || !busy->Object().ActiveInHierarchy();
                   });
        });
    }

    GameServer server;
    StandInTestInterface stand{server};
    PackContent content;
    platform::testing::MultiplayerRig rig;

private:
    static constexpr std::chrono::seconds kTransferLimit{100};
    void Prepare(int client, const std::vector<MasterDataBuilder::Table>& tables) {
        platform::Engine& engine = Engine(client);
        engine.PersistentData().WriteText("Global.txt",
                                          R"({"game_server_address":"127.0.0.1","game_server_port":")" +
                                              std::to_string(server.Port()) + R"("})");
        RegisterBuiltInResources(engine);
        RegisterFighterTemplateTypes(engine.Single<platform::TemplateComponents>());
        RegisterScreenTemplateTypes(engine.Single<platform::TemplateComponents>());
        EventMode::RegisterTemplateType(engine.Single<platform::TemplateComponents>());
        SceneList::RegisterScenes(engine.Scenes());
        // No title flow behind a test's back.
        engine.Scenes().RegisterScene("0_Title", [](platform::Scene&) {});
        EXPECT_TRUE(MasterDataBuilder::WriteEncipheredTables(tables, LocalDatabase::Dir(), BuildSettings::Current()));
        auto loaded = ClientData::SetupMasterData();
        EXPECT_TRUE(loaded) << loaded.error();
        BlankScene::Load(engine.Scenes());
        engine.Step();
        AssetBundles::AssetBundleManager::SetSourceAssetBundleURL(content.CdnUrl());
        auto manifest = AssetBundles::AssetBundleManager::Initialize();
        // Loopback transfers: the limits only end a hang, however slow the machine.
        EXPECT_TRUE(platform::testing::StepUntilReal(engine, [&] { return manifest->IsDone(); }, kTransferLimit));
        platform::TaskHandle prepare =
            CoroutineHub::GetInstance()->RunTask(AssetBundles::AssetBundleManager::PrepareAllAssetBundle());
        EXPECT_TRUE(platform::testing::StepUntilReal(engine, [&] { return !prepare.IsRunning(); }, kTransferLimit));
        EXPECT_TRUE(AssetBundles::AssetBundleManager::FailedAssetBundles().empty());
    }
};
