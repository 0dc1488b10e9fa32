/*
 * Drives a real settings screen inside a running lobby scene and checks what its controls leave
 * behind. The fixture creates an account on the test server, enters the room, waits for the player
 * data and then builds the screen under the lobby's UI root, still closed. Each test opens it,
 * works the sliders, switches or buttons directly, and steps the engine until the delayed effects
 * have arrived. Results are read from ClientData, the settings file, the server's call counts, the
 * lobby's message box and the audio, camera or battle objects. Texts, default values and ids set
 * up by the fixture are shared expectations, so changing them affects several tests.
 */
#include "game/data/player/SystemPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/arena/ArenaMain.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/services/BuiltInResources.h"
#include "game/services/LanguageLoader.h"
#include "game/services/MusicManager.h"
#include "game/services/MusicPlayer.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ServerTestBed.h"
#include "platform/android/AndroidBridge.h"
#include "platform/android/PushPlugin.h"
#include "platform/core/Files.h"
#include "platform/engine/Audio.h"
#include "platform/engine/DistortionAndBloom.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/DragSlider.h"

namespace {

using platform::SceneObject;

// Members are destroyed in reverse order, so the engine and server in `bed` outlive `uid` and
// `panel`.
class SystemPanelTest : public ::testing::Test {
protected:
    // The order matters: resources, texts and account must exist before the room loads, and the
    // room must be ready before the screen is built under it. ASSERT macros cannot be used in a
    // constructor because they return, so a failed EXPECT here does not stop the setup.
    SystemPanelTest() {
        RegisterBuiltInResources(*bed.engine);
        LanguageLoader::GetInstance().AddNewEntries(std::string(R"({
            "GraphicQualityGood": "高", "GraphicQualityNormal": "中", "GraphicQualityBad": "低",
            "GetTransferIDFailed": "取得繼承碼失敗", "ChangeName": "改名", "warning_name_empty": "名稱不可空白",
            "ChangeNameSizeTooMany": "名稱太長", "CheckGoBackToTitle": "回到標題？"})"));
        // The tests start past the log-in: the server takes the account their calls name.
        uid = bed.World([](AccountWorld& world) {
            world.acceptNamedAccount = true;
            AccountWorld::Account& account = world.NewAccount("dev-1");
            account.name = "小明";
            return account.uid;
        });
        ClientData& data = ClientData::instance();
        data.LocalDataCache = LocalDataCacheObject{uid, "dev-1", "PUB-1"};
        data.UID = uid;
        // An empty scene is enough for the title, since the test that goes there checks just the
        // active scene's name.
        bed.engine->Scenes().RegisterScene("0_Title", [](platform::Scene&) {});
        bed.engine->Scenes().RegisterScene("5_MyRoom", LobbyMode::BuildScene);
        LobbyMode::isFirstTime() = true;  // the whole player data, the name included
        EXPECT_TRUE(bed.engine->Scenes().LoadScene("5_MyRoom"));
        // Waits for the log line instead of a fixed number of frames, because the player data
        // comes from the server; on a timeout the whole log is printed.
        EXPECT_TRUE(bed.StepUntil([&] { return bed.engine.Log().AnyContains("Room ready for "); },
                                  std::chrono::seconds(5)))
            << bed.engine.Log().Dump();
        // Nothing here joins a realtime lobby, which would close the room's "Loading" notice.
        LobbyMode::instance()->msgBoxPanel->Close();
        panel = SystemPanel::Build(bed.engine->Scenes(), LobbyMode::instance()->uiRoot.Get());
        bed.engine->Step();
    }

    // Returns once the server's transfer id is on the label. A test in which that request fails
    // must call OpenInLobby itself, or this wait would fail.
    SystemPanel* Open() {
        panel->OpenInLobby();
        EXPECT_TRUE(bed.StepUntil([&] { return !panel->transferIDLabel->Text().empty(); }));
        return panel;
    }
    // Closes and waits until the screen has gone.
    void CloseAndWait() {
        // Closing runs as a task over later frames, so stored settings may be read only after the
        // object has become inactive. A failed ASSERT leaves just this helper, and the calling
        // test goes on.
        panel->Close();
        ASSERT_TRUE(bed.StepUntil([&] { return !panel->Object().ActiveSelf(); }));
    }
    // Imitates the end of a drag: SetValue moves the slider, then the drag-finished callback is
    // called by hand because there is no pointer input.
    void Release(platform::Handle<platform::DragSlider>& slider, float value) {
        slider->SetValue(value);
        slider->onDragFinished();
    }
    // Counts over the entire play log, so callers compare with a count taken earlier.
    int Plays(const std::string& clip) {
        const auto& log = platform::AudioSystem::Of(*bed.engine).PlayLog();
        return static_cast<int>(std::count_if(
            log.begin(), log.end(), [&](const platform::PlayRecord& r) { return r.clipName == clip; }));
    }
    MsgBoxPanel& Box() { return *LobbyMode::instance()->msgBoxPanel.Get(); }
    // Counts the writes of the settings file while alive.
    struct WriteCounter {
        // The hook installed below captures `this`, so a counter must stay where it was created.
        // There is one hook at a time: a second counter would replace the first one's.
        int writes = 0;
        WriteCounter() {
            platform::files::SetWriteInterruptionForTesting([this](const std::filesystem::path& target) {
                if (target.filename() == SystemSetting::kFileName) ++writes;
                return false;
            });
        }
        ~WriteCounter() { platform::files::SetWriteInterruptionForTesting({}); }
    };

    ServerTestBed bed;
    std::string uid;
    SystemPanel* panel = nullptr;
};

TEST_F(SystemPanelTest, OpensWithTheStoredValuesAndClosingUntouchedWritesNothing) {
    Open();
    EXPECT_FLOAT_EQ(panel->BGMSlider->Value(), 0.5f);
    EXPECT_FLOAT_EQ(panel->SFXSlider->Value(), 0.75f);
    EXPECT_FLOAT_EQ(panel->CVSlider->Value(), 1.0f);
    EXPECT_EQ(panel->publicIDLabel->Text(), "PUB-1");
    EXPECT_EQ(panel->graphicQualityLabel->Text(), "中");
    EXPECT_TRUE(panel->PushOpenGO->ActiveSelf());
    EXPECT_FALSE(panel->PushCloseGO->ActiveSelf());
    EXPECT_FALSE(panel->ShowAllyHPOpenGO->ActiveSelf());  // isShowAllyNPCHP is off by default
    EXPECT_EQ(bed.server.CallCount("GetTransferID"), 1);
    EXPECT_EQ(panel->transferIDLabel->Text().size(), 10u);

    // Created after opening, so that writes made during setup or opening are not counted.
    WriteCounter counter;
    CloseAndWait();
    EXPECT_EQ(counter.writes, 0);
}

TEST_F(SystemPanelTest, SlidersAreStoredAsWholePercentOnClose) {
    Open();
    // 0.333 becomes 33.3 percent and is stored as 33.
    panel->BGMSlider->SetValue(0.333f);
    EXPECT_FLOAT_EQ(MusicManager::getMusicPlayer()->volume, 0.333f);  // the music follows at once
    CloseAndWait();
    EXPECT_EQ(ClientData::instance().SystemSetting().Volumn_Background, 33);
    // Reading the file back shows that closing reached the disk and not just the settings in
    // memory.
    const auto stored =
        SystemSetting::FromFileText(bed.engine->PersistentData().ReadText(SystemSetting::kFileName).value());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Volumn_Background, 33);
}

TEST_F(SystemPanelTest, QualityTurnsBackAtTheEndsAndReachesTheCameraEffect) {
    auto* effect = platform::CreateObject("Main Camera")->AddComponent<platform::DistortionAndBloom>();
    Open();
    std::string seen;
    // The level starts at 1 and the first press goes up: 2, then back through 1 to 0, then up
    // again through 1 to 2. A higher number means lower quality.
    for (int i = 0; i < 5; ++i) {
        panel->ChangeQuality();
        seen += std::to_string(panel->graphicQuality);
    }
    EXPECT_EQ(seen, "21012");
    EXPECT_EQ(panel->graphicQualityLabel->Text(), "低");
    EXPECT_FALSE(effect->useBloom);  // level 2
    panel->ChangeQuality();
    EXPECT_TRUE(effect->useBloom);
    EXPECT_FALSE(effect->highQuality);  // level 1
    panel->ChangeQuality();
    EXPECT_EQ(panel->graphicQuality, 0);
    EXPECT_TRUE(effect->highQuality);
    CloseAndWait();
    EXPECT_EQ(ClientData::instance().SystemSetting().graphicQuality, 0);
}

TEST_F(SystemPanelTest, VisiblePlayersDefaultToThirtyAndReachTheLobby) {
    // A lobby without a connection would send the player back to the room; offline it stays.
    ASSERT_TRUE(platform::net::MultiplayerClient::Get().SetOfflineMode(true));
    SceneObject* lobbyObject = platform::CreateObject("LobbyMain");
    auto* lobby = lobbyObject->AddComponent<LobbyMain>();
    Open();
    EXPECT_EQ(panel->visiblePlayerMaxCount, 30);
    EXPECT_EQ(panel->visiblePlayerCountLabel->Text(), "15");
    // The count is the slider's share of the maximum: 0.5 of 30 is 15, and 0.2 of 30 is 6. The
    // lobby has the new count while the screen is still open.
    panel->visiblePlayerCountSlider->SetValue(0.5f);
    EXPECT_EQ(panel->visiblePlayerCount, 15);
    panel->visiblePlayerCountSlider->SetValue(0.2f);
    EXPECT_EQ(panel->visiblePlayerCount, 6);
    EXPECT_EQ(panel->visiblePlayerCountLabel->Text(), "6");
    EXPECT_EQ(lobby->VisiblePlayerCount(), 6);
}

TEST_F(SystemPanelTest, CameraSpeedIsSavedOnReleaseWhenItChanged) {
    Open();
    WriteCounter counter;
    Release(panel->CameraRotateSpeedSlider, 0.75f);
    EXPECT_EQ(ClientData::instance().SystemSetting().CameraRotateSpeedSlider, 75);
    EXPECT_EQ(counter.writes, 1);
    // Releasing at the stored value again must not write the file a second time.
    Release(panel->CameraRotateSpeedSlider, 0.75f);
    EXPECT_EQ(counter.writes, 1);
    // A stored 1 means one percent, while a slider at 1.0 means 100. Comparing the two without
    // converting would take this release for unchanged and skip the save.
    ClientData::instance().SystemSetting().CameraRotateSpeedSlider = 1;
    Release(panel->CameraRotateSpeedSlider, 1.0f);
    EXPECT_EQ(ClientData::instance().SystemSetting().CameraRotateSpeedSlider, 100);
}

TEST_F(SystemPanelTest, EffectPreviewPlaysAtMostOnceInHalfASecond) {
    Open();
    // Lets any earlier cooldown run out before the baseline is taken.
    bed.engine->StepSeconds(0.5);
    const int before = Plays("connect");
    Release(panel->SFXSlider, 0.4f);
    bed.engine->StepSeconds(0.2);
    // Comes 0.2 seconds after the first preview, inside the half-second cooldown, so the volume
    // changes without a sound.
    Release(panel->SFXSlider, 0.3f);
    EXPECT_EQ(Plays("connect"), before + 1);
    EXPECT_FLOAT_EQ(platform::SoundListener::Volume(), 0.3f);  // applied both times
    bed.engine->StepSeconds(0.5);
    Release(panel->SFXSlider, 0.2f);
    EXPECT_EQ(Plays("connect"), before + 2);
}

TEST_F(SystemPanelTest, RenameIsCheckedInSixteenBitUnitsAgainstTheLimit) {
    ASSERT_TRUE(
        ConfigIntData::GetInstance().SetConfigIntDataInfo(R"([{"key": "playerNameSize", "content": 4}])"));
    Open();
    // The callback is copied before the box closes, so calling it does not depend on what the box
    // keeps afterwards. Closing first also means that a box seen later was opened by the callback.
    auto rename = [&](const std::string& name) {
        panel->ChangeName();
        ASSERT_TRUE(Box().inputYes);
        auto yes = Box().inputYes;
        Box().Close();
        yes(name);
    };
    rename("小明");  // the current name
    EXPECT_FALSE(Box().Object().ActiveSelf());
    rename("");
    EXPECT_EQ(Box().Message->Text(), "名稱不可空白");
    Box().Close();
    rename("阿😀明");  // four units: the emoji takes two
    ASSERT_TRUE(bed.StepUntil([&] { return bed.server.CallCount("ChangeName") == 1; }));
    ASSERT_TRUE(bed.StepUntil([&] { return ClientData::instance().userdata->name == "阿😀明"; }));
    // Five units but four code points, so a check that counted code points would wrongly let this
    // name through.
    rename("阿😀明大");
    EXPECT_EQ(Box().Message->Text(), "名稱太長");
    // Gives a mistaken request time to reach the server; the count staying at 1 covers the
    // unchanged, empty and overlong names.
    bed.engine->StepFrames(5);
    EXPECT_EQ(bed.server.CallCount("ChangeName"), 1);
}

TEST_F(SystemPanelTest, ATransferIdFailureIsShownInTheLobbysBox) {
    // Forced before opening, because opening is what sends the request.
    bed.server.Force("GetTransferID", GameServer::ForcedReply::HttpStatus(500));
    panel->OpenInLobby();
    ASSERT_TRUE(bed.StepUntil([&] { return Box().Object().ActiveSelf(); }));
    EXPECT_EQ(Box().Message->Text(), "取得繼承碼失敗");
    EXPECT_EQ(Box().Title->Text(), "系統");
    EXPECT_TRUE(Box().CancelButton->ActiveSelf());
    EXPECT_FALSE(Box().YesButton->ActiveSelf());
    EXPECT_EQ(panel->transferIDLabel->Text(), "");
}

TEST_F(SystemPanelTest, TheScreenStaysUpUntilThePushSynchronisationHasRun) {
    auto& plugin = bed.engine->Single<platform::PushPlugin>();
    plugin.SetStateChangeDelay(1.5);
    plugin.SetRegistered(true, "reg-1");
    Open();
    panel->SwitchPushSetting();
    EXPECT_FALSE(panel->PushOpenGO->ActiveSelf());
    panel->Close();
    // One second is less than the plugin's 1.5-second delay, so the closing task must still be
    // waiting.
    bed.engine->StepSeconds(1);
    EXPECT_TRUE(panel->Object().ActiveSelf());
    ASSERT_TRUE(bed.StepUntil([&] { return !panel->Object().ActiveSelf(); }));
    EXPECT_FALSE(ClientData::instance().SystemSetting().isEnablePush);
    EXPECT_EQ(bed.server.CallCount("SetPushData"), 1);
    const auto stored =
        SystemSetting::FromFileText(bed.engine->PersistentData().ReadText(SystemSetting::kFileName).value());
    EXPECT_FALSE(stored->isEnablePush);
}

TEST_F(SystemPanelTest, InABattleTheSwitchesReachTheBoardsAndLobbyPartsAreHidden) {
    SceneObject* arenaObject = platform::CreateObject("ArenaMain");
    auto* arena = arenaObject->AddComponent<ArenaMain>();
    panel->OpenInArena();
    bed.engine->Step();
    EXPECT_FALSE(panel->CloseInArenaGOList[0]->ActiveSelf());
    EXPECT_TRUE(panel->OpenInArenaGOList[0]->ActiveSelf());
    // Enemy HP starts on and ally HP starts off, so one press each turns the first off and the
    // second on. The two name flags must stay as they were, and the battle sees the change before
    // the screen closes.
    panel->SwitchShowEnemyHP();
    panel->SwitchShowAllyHP();
    EXPECT_TRUE(arena->isShowEnemyName);
    EXPECT_FALSE(arena->isShowEnemyHP);
    EXPECT_TRUE(arena->isShowAllyName);
    EXPECT_TRUE(arena->isShowAllyNPCHP);
    CloseAndWait();
    EXPECT_FALSE(ClientData::instance().SystemSetting().isShowEnemyHP);
    EXPECT_TRUE(ClientData::instance().SystemSetting().isShowAllyNPCHP);
}

TEST_F(SystemPanelTest, GoingToTheTitleAsksFirst) {
    Open();
    panel->GoToTitle();
    EXPECT_EQ(Box().Message->Text(), "回到標題？");
    Box().NoCallback();
    // Leaves time for a scene change that should not happen after the refusal.
    bed.engine->StepSeconds(1);
    EXPECT_EQ(bed.engine->Scenes().ActiveSceneName(), "5_MyRoom");
    panel->GoToTitle();
    Box().OkCallback();
    ASSERT_TRUE(bed.StepUntil([&] { return bed.engine->Scenes().ActiveSceneName() == "0_Title"; }));
}

TEST_F(SystemPanelTest, CopyButtonsCopyWhatTheLabelsShow) {
    Open();
    panel->CopyPublicID();
    EXPECT_EQ(platform::Bridge().ClipboardText(), "PUB-1");
    // This id comes from the server, so it is compared with the label; Open has made sure that the
    // label is not empty.
    panel->CopyTransferID();
    EXPECT_EQ(platform::Bridge().ClipboardText(), panel->transferIDLabel->Text());
}

}  // namespace
