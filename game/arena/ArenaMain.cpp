/*
 * Controls one client's battle from entering the scene to the way back to the lobby. On waking it
 * registers itself and copies the stage from the room's properties to RelayManager; Start then
 * fills the HUD and either requests the game at once or opens the room screen. After that the
 * realtime client's reports drive it, and changingRoomState decides whether a report belongs to a
 * planned change of rooms or to people really coming and going. Calls between clients go out
 * through ArenaCalls and come in by the names bound in DeclareOperations. Leaving runs through
 * QuitGame, whose disconnection ends in OnDisconnected and the lobby scene.
 */
#include "game/arena/ArenaMain.h"

#include <algorithm>
#include "game/arena/ArenaRoomQueries.h"

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigStringData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ui/PlayerBoard.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/realtime/RelayManager.h"
#include "game/screens/chat/ChatManager.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "game/services/MusicManager.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/SceneMessageBoxes.h"
#include "game/services/ui/UIUtility.h"
#include "platform/core/Log.h"
#include "platform/engine/DistortionAndBloom.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/DragSlider.h"

namespace {

using namespace arena_room;
// One slot for each engine, so a new engine does not inherit a controller from an earlier one.
struct ArenaMainSlot {
    platform::Handle<ArenaMain> instance;
};

using platform::net::MultiplayerClient;
using StageType = RelayManager::StageType;

MultiplayerClient& Client() {
    return MultiplayerClient::Get();
}

// The referee's wipe-out verdict, leaving out the given actor (-1 none).
void WipeOutCheck(int ignoreID) {
    if (ArenaReferee* referee = ArenaReferee::Instance()) referee->Arena_DeathmatchWinOrLose(ignoreID);
}

void ToLobbyScene() {
    // The task runs on the hub and not on the controller, because QuitGame stops the controller's
    // own tasks.
    if (CoroutineHub* hub = CoroutineHub::GetInstance()) hub->RunTask(MiscUtilities::GoLobbyScene());
}

// Widgets are optional: a handle that leads to nothing makes the call a no-op, as in SetSlider
// below.
void SetLabel(const platform::Handle<platform::TextLabel>& label, const std::string& text) {
    if (platform::TextLabel* l = label.Get()) l->SetText(text);
}

void SetSlider(const platform::Handle<platform::DragSlider>& slider, float value) {
    if (platform::DragSlider* s = slider.Get()) s->SetValue(value);
}

}  // namespace

ArenaMain* ArenaMain::Instance() {
    ArenaMain* arena = platform::Engine::Require().Single<ArenaMainSlot>().instance.Get();
    // A controller whose object is already destroyed counts as absent, so callers have only null
    // to check.
    if (!arena || arena->Object().IsDestroyed()) return nullptr;
    return arena;
}

// Registration, message boxes and the view's setup come before any early return, so a controller
// outside the battle scene, or one without a connection, can still be found and called.
void ArenaMain::WhenWoken() {
    platform::Engine::Require().Single<ArenaMainSlot>().instance = HandleOf<ArenaMain>();
    SceneMessageBoxes::Register(SceneMessageBoxes::Scene::Battle, *this);
    if (auto* view = Object().GetComponent<platform::net::SyncedView>()) ArenaCalls::ConfigureView(*view);
    MultiplayerClient& client = Client();
    // Kept in a field because Start decides by it whether to run the match at all.
    leadsTheMatch_ = InBattleScene();
    // Offline play is exempt, as it needs no connection. Otherwise the player is told and sent to
    // the lobby before any room data is read or the event receiver is added.
    if (leadsTheMatch_ && !client.IsConnected() && !client.OfflineMode()) {
        if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("ArenaDisconnect"), nullptr);
        ToLobbyScene();
        return;
    }
    const platform::net::Room* room = client.CurrentRoom();
    int32_t kind = 0;
    // A room without "StageType" is treated like no room at all and gets the fixed stage in the
    // else branch.
    if (room && room->TryGetProperty("StageType", kind)) {
        RelayManager::stageType() = static_cast<StageType>(kind);
        switch (RelayManager::stageType()) {
            case StageType::Stage:
            case StageType::WaitingRoom:
            case StageType::PVP:
            case StageType::PVPCustom: {
                // Area and id are both written even when the room lacks them, so no value from an
                // earlier match stays in RelayManager.
                std::string area;
                int32_t stage = 0;
                room->TryGetProperty("StageArea", area);
                room->TryGetProperty("StageID", stage);
                RelayManager::stageArea() = area;
                RelayManager::stageID() = stage;
                break;
            }
            // For other stage types only the type is taken over; area and id keep the values they
            // had.
            default:
                break;
        }
    } else {
        // A test room.
        RelayManager::stageType() = StageType::Stage;
        RelayManager::stageArea() = "5566";
        RelayManager::stageID() = 1;
    }
    platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
    // The receiver captures a handle and not this, since an event may arrive when the controller
    // is already being destroyed. The returned number is what WhenDestroyed needs to remove it.
    eventReceiver_ = client.AddEventReceiver([self](const platform::net::EventData& event) {
        if (ArenaMain* arena = self.Get(); arena && !arena->IsDestroyed()) arena->OnEventCallback(event);
    });
}

void ArenaMain::WhenDestroyed() {
    // 0 stands for no receiver, as when WhenWoken returned early; resetting it afterwards keeps a
    // second call from removing anything.
    if (eventReceiver_ != 0) Client().RemoveEventReceiver(eventReceiver_);
    eventReceiver_ = 0;
}

bool ArenaMain::InBattleScene() const {
    const platform::Scene* scene = Object().GetScene();
    return scene && scene->Name() == RelayManager::kArenaScene;
}

// Relies on WhenWoken having set leadsTheMatch_ and the stage.
void ArenaMain::Start() {
    // A controller made outside the battle scene only registers and answers calls.
    if (!leadsTheMatch_) return;
    MultiplayerClient& client = Client();
    const platform::net::NetPlayer& me = client.LocalPlayer();
    SetLabel(nameText, client.NickName());
    SetLabel(rankText, Caption::Get("RankTitle_" + std::to_string(MemberInt(me, "RankLevel"))));
    SetLabel(hpText, "");
    SetLabel(spText, "");
    SetSlider(hpSlider, 0);
    SetSlider(spSlider, 0);
    SetGameState(ArenaGameState::Waiting);
    // Offline there is nobody to wait for, so the room screen, its chat and its music are skipped
    // and the start is requested directly.
    if (client.OfflineMode()) {
        RequestGameStart();
    } else {
        MusicManager::setLoop(true);
        // The setting is a percentage and the volume a fraction: 80 gives 0.8.
        MusicManager::setVolume(
            static_cast<float>(ClientData::instance().SystemSetting().Volumn_Background) / 100.0f, 0);
        const platform::Scene* active = platform::Scenes().GetActiveScene();
        // The music is looked up by the active scene's name with "BGM_" in front. If no clip is
        // found, whatever is playing goes on.
        const std::string bgm =
            ConfigStringData::GetInstance().GetConfig("BGM_" + (active ? active->Name() : std::string()));
        if (platform::AudioClipPtr clip = FileManager::LoadBGM(bgm)) MusicManager::play(clip, 0, 0);
        if (platform::SceneObject* panel = gameRoomPanel.Get()) panel->SetActive(true);
        if (UIGameRoom* room = UIGameRoom::GetInstance()) {
            const platform::net::Room* current = client.CurrentRoom();
            SetLabel(room->Marquee_,
                     Caption::Get("ArenaReadyTip", {current ? current->Name() : std::string()}));
        }
        AddRoomChat("玩家 " + client.NickName() + " 加入了。");
        RefreshUIGameRoomPlayer();
    }
    if (platform::DistortionAndBloom::Current())
        platform::DistortionAndBloom::SetGraphicLevel(ClientData::instance().SystemSetting().graphicQuality);
    ChatManager::GetInstance()->SetOnlineStatus(ChatManager::kStatusPlaying);
}

void ArenaMain::AddRoomChat(const std::string& line) {
    if (UIGameRoom* room = UIGameRoom::GetInstance()) room->AddChat(line);
}

// ---- The realtime client's reports

void ArenaMain::RoomJoined() {
    platform::Log::Info("ArenaMain : RoomJoined");
    // State 0 means no change of rooms. 1 and 3 mean the client is on its way to another room: 3
    // ends by loading the arena scene afresh, while 1 turns into 2, waiting there until
    // changingRoomPeople members are present. The warm-up call ends state 2 and returns to 0.
    switch (changingRoomState) {
        case 3:
            changingRoomState = 0;
            // Published before the scene loads, while this controller still exists to send it.
            UpdateRelayParam();
            platform::Scenes().LoadScene(RelayManager::kArenaScene);
            break;
        case 1:
            changingRoomState = 2;
            RestartChangingTimeOut();
            KeepPairedTeam();
            break;
        case 2:
            // The creator: its creation was reported first.
            if (changingRoomPeople == 1) {
                // With a single expected member no PlayerArrived will follow to complete the room,
                // so the creator sends the warm-up itself.
                changingRoomState = 0;
                ArenaCalls::Send<"Arena_GameWarmUp">(*this);
            }
            break;
        default:
            break;
    }
}

void ArenaMain::RoomCreated() {
    platform::Log::Info("ArenaMain : RoomCreated");
    // The type is stored as a plain integer because WhenWoken reads it back as one in each client
    // that enters.
    const platform::Json stage{{"StageType", static_cast<int>(RelayManager::stageType())},
                               {"StageArea", RelayManager::stageArea()},
                               {"StageID", RelayManager::stageID()}};
    // State 3 is left as it is: the RoomJoined that follows the creation still needs it to load
    // the scene.
    if (changingRoomState == 3) {
        Client().SetRoomProperties(stage);
    } else if (changingRoomState == 1) {
        // Moving to 2 here sends the creator's following RoomJoined into case 2, so the timeout
        // and the team are not set a second time.
        changingRoomState = 2;
        RestartChangingTimeOut();
        KeepPairedTeam();
        Client().SetRoomProperties(stage);
        Client().SetRoomVisible(false);
    }
}

void ArenaMain::RoomLeft() {
    platform::Log::Info("ArenaMain : RoomLeft");
    // While rooms are being changed, leaving the old one is expected. At any other time the room
    // is lost and the player goes out after a message.
    if (changingRoomState == 1 || changingRoomState == 3) return;
    QuitLater("ArenaMasterClientQuit");
}

void ArenaMain::OnDisconnected(platform::net::DisconnectCause) {
    platform::Log::Info("ArenaMain : OnDisconnected");
    // A verdict already reached plays out to its report and its rewards, which need no realtime service;
    // the way out of them (QuitGame) comes back here.
    if (GameState() == ArenaGameState::Result && !quitting) return;
    // RoomHostChanged reads this state and then starts no second exit for a stage match.
    SetGameState(ArenaGameState::ReturnLobby);
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("ArenaDisconnect"), nullptr);
    ToLobbyScene();
}

// Unlike OnDisconnected this does not look at the match state, so a reached verdict does not hold
// it back.
void ArenaMain::ConnectFailed(int code) {
    platform::Log::Info("ArenaMain : ConnectFailed " + std::to_string(code));
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("ArenaDisconnect"), nullptr);
    ToLobbyScene();
}

void ArenaMain::ConnectedToService() {
    platform::Log::Info("ArenaMain : ConnectedToService");
    Client().JoinLobby({RelayManager::kDefaultLobby, platform::net::LobbyType::Default});
}

void ArenaMain::PlayerArrived(const platform::net::NetPlayer& player) {
    platform::Log::Info("ArenaMain : PlayerArrived " + player.NickName());
    // In states 1 and 3 the report concerns a room this client is leaving or only passing through,
    // so neither chat nor lists are touched.
    if (changingRoomState == 1 || changingRoomState == 3) return;
    AddRoomChat("玩家 " + player.NickName() + " 加入了。");
    RefreshUIGameRoomPlayer();
    // Only the host counts the arrivals, so the warm-up is sent by one client and not by each of
    // them.
    if (Client().IsRoomHost() && changingRoomState == 2) WarmUpWhenRoomComplete();
}

void ArenaMain::PlayerDeparted(const platform::net::NetPlayer& player) {
    platform::Log::Info("ArenaMain : PlayerDeparted " + player.NickName());
    if (changingRoomState == 1 || changingRoomState == 3) return;
    // Read once, so the checks below judge the departure by the state it met, even after
    // CancelMatch has acted.
    const ArenaGameState state = GameState();
    if (state == ArenaGameState::GameStart) {
        if (MemberInt(player, "Team") == MemberInt(Client().LocalPlayer(), "Team"))
            if (MsgBoxPanel* box = msgBoxPanel.Get())
                UIUtility::TipNegative(Caption::Get("TipC_21"), Caption::Get("TipS_21"),
                                       box->Object().GetTransform().Parent());
        // The leaver is passed as the one to ignore, since their fighter may still be registered
        // as standing and would hide that the team is gone.
        WipeOutCheck(player.ActorNumber());
        return;
    }
    if (state == ArenaGameState::Waiting || state == ArenaGameState::MatchMaking) {
        AddRoomChat("玩家 " + player.NickName() + " 離開了。");
        RefreshUIGameRoomPlayer();
    }
    // The group that was being matched is no longer the one that signed up, so the search is
    // withdrawn.
    if (state == ArenaGameState::MatchMaking) CancelMatch();
    // With three of four ready, the departure of the fourth brings the count down to three and
    // nobody else would report ready, so the check is repeated here. isReadyToGo keeps the start
    // from running twice.
    if (state == ArenaGameState::Ready && BeReadyPlayerNum >= MemberCount() && !isReadyToGo)
        RunTask(ReadyToGo());
    if (Client().IsRoomHost() && changingRoomState == 2) {
        // The leaver is taken off the target as well. Expecting four with three present, a
        // departure leaves two present against a target of three, so the room still waits for the
        // fourth.
        changingRoomPeople -= 1;
        WarmUpWhenRoomComplete();
    }
}

void ArenaMain::RoomHostChanged(const platform::net::NetPlayer& newMaster) {
    platform::Log::Info("ArenaMain : RoomHostChanged " + newMaster.NickName());
    const ArenaGameState state = GameState();
    // A stage match ends for everyone when its host goes, unless the verdict is already reached or
    // the client is on its way to the lobby.
    if (RelayManager::stageType() == StageType::Stage && state != ArenaGameState::Result &&
        state != ArenaGameState::ReturnLobby)
        QuitLater("ArenaMasterClientQuit");
    // The old host may have left before giving a verdict, so the teams are checked again, here
    // with nobody left out.
    if (state == ArenaGameState::GameStart) WipeOutCheck(-1);
    // The new host takes over the counting; if the room was already complete, no further arrival
    // would trigger the warm-up.
    if (Client().IsRoomHost() && changingRoomState == 2) WarmUpWhenRoomComplete();
}

void ArenaMain::KeepPairedTeam() {
    // The room manager republished the properties ("Team" 0) in the default lobby on the way here.
    const ClientData& data = ClientData::instance();
    // Both the pairing and its first team may be absent, for instance without a sign-up; the
    // player then keeps the team already published.
    const auto& pairing = data.getSignUpResultPvPRes;
    if (!pairing || !pairing->team1UID) return;
    const std::vector<std::string>& team1 = *pairing->team1UID;
    // Only members of the first list need correcting to 1; everyone else stays on 0.
    if (std::find(team1.begin(), team1.end(), data.UID) != team1.end())
        Client().SetLocalPlayerProperties(platform::Json{{"Team", 1}});
}

void ArenaMain::WarmUpWhenRoomComplete() {
    // A count above the target also passes, so an unexpected extra member does not block the
    // start.
    if (MemberCount() < changingRoomPeople) return;
    // Set first, so the warm-up goes out once whichever report completes the room.
    changingRoomState = 0;
    ArenaCalls::Send<"Arena_GameWarmUp">(*this);
}

void ArenaMain::OnEventCallback(const platform::net::EventData& event) {
    const ArenaGameState state = GameState();
    const bool inRoomScreen = state == ArenaGameState::Waiting || state == ArenaGameState::MatchMaking;
    if (event.code == kEventReady) {
        const platform::net::Room* room = Client().CurrentRoom();
        // The sender may have left before the event arrived; there is then no name or readiness to
        // show, and the event is dropped.
        auto raiser = room ? room->GetPlayer(event.sender) : nullptr;
        if (!raiser) return;
        bool ready = false;
        raiser->TryGetProperty("Ready", ready);
        AddRoomChat(raiser->NickName() + (ready ? " 準備出擊。" : " 取消出擊。"));
        // The chat line is written in any state, but the lists are redrawn only while the room
        // screen is in use.
        if (inRoomScreen) RefreshUIGameRoomPlayerReady();
    } else if (event.code == kEventPlayerChanged) {
        if (inRoomScreen) RefreshUIGameRoomPlayer();
    }
}

// The player's properties are set before the event goes out, because receivers answer it by
// redrawing their lists from those properties.
void ArenaMain::UpdateRelayParam() {
    if (RelayManager* relay = RelayManager::GetInstance()) relay->SetPlayerInfo();
    ArenaReferee* referee = ArenaReferee::Instance();
    Client().SendRoomEvent(kEventPlayerChanged, platform::Json(),
                        referee ? referee->ToAllPlayerOption : platform::net::EventTarget::All, true);
}

// Leaves the message up for three seconds before quitting. If two reports each start a countdown,
// the first to finish stops the other through StopAllTasks.
void ArenaMain::QuitLater(const char* captionKey) {
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get(captionKey));
    RunTask(DelayToQuitGame(3));
}

platform::Task ArenaMain::DelayToQuitGame(double seconds) {
    co_await platform::DelaySeconds{seconds};
    // QuitGame stops the controller's tasks, this one included, so nothing that must happen can
    // follow this call.
    QuitGame();
}

// The strings are the names under which other clients call these methods through ArenaCalls::Send,
// so a rename, even of an odd spelling, must be made on the sending side too. The hit, HUD and
// end-of-match groups add their own entries.
void ArenaMain::DeclareOperations(platform::OperationTable& ops) {
    using ArenaCalls::Bind;
    Bind<"Arena_SignUpMatchStart">(ops, &ArenaMain::Arena_SignUpMatchStart);
    Bind<"Arena_SingFX">(ops, &ArenaMain::Arena_SingFX);
    Bind<"Arena_SyncSingPower">(ops, &ArenaMain::Arena_SyncSingPower);
    Bind<"Arena_StopSong">(ops, &ArenaMain::Arena_StopSong);
    Bind<"Arena_SignUpMatchResult">(ops, &ArenaMain::Arena_SignUpMatchResult);
    Bind<"Arena_SignUpMatchCancel">(ops, &ArenaMain::Arena_SignUpMatchCancel);
    Bind<"Arena_WaitiForChangingTimeOut">(ops, &ArenaMain::Arena_WaitiForChangingTimeOut);
    Bind<"Arena_GameWarmUp">(ops, &ArenaMain::Arena_GameWarmUp);
    Bind<"Arena_SpawnPlayer">(ops, &ArenaMain::Arena_SpawnPlayer);
    Bind<"Arena_SpawnNPC">(ops, &ArenaMain::Arena_SpawnNPC);
    Bind<"Arena_SpawnSceneObject">(ops, &ArenaMain::Arena_SpawnSceneObject);
    Bind<"Arena_BeReady">(ops, &ArenaMain::Arena_BeReady);
    Bind<"Arena_GameStart">(ops, &ArenaMain::Arena_GameStart);
    // The cast picks the overload that takes a SceneObject; the bare name would be ambiguous.
    // CancelMatch and QuitGame below need the same.
    ops.Add("SendEnterBattle",
            static_cast<void (ArenaMain::*)(platform::SceneObject*)>(&ArenaMain::SendEnterBattle));
    ops.Add("CancelMatch", static_cast<void (ArenaMain::*)(platform::SceneObject*)>(&ArenaMain::CancelMatch));
    DeclareHitOperations(ops);
    DeclareHudOperations(ops);
    DeclareEndOperations(ops);
    ops.Add("QuitGame", static_cast<void (ArenaMain::*)(platform::SceneObject*)>(&ArenaMain::QuitGame));
}

// Stores the choice in the controller's fields and then hands it to the boards that exist now.
// Without a referee only the fields change.
void ArenaMain::UpdateShowOrNot(bool showEnemyName, bool showEnemyHP, bool showAllyName, bool showAllyNPCHP) {
    isShowEnemyName = showEnemyName;
    isShowEnemyHP = showEnemyHP;
    isShowAllyName = showAllyName;
    isShowAllyNPCHP = showAllyNPCHP;
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee) return;
    // A fighter may be gone or have no board, so each handle on the way is checked and a gap skips
    // just that fighter.
    for (const auto& [name, network] : referee->actorNetwork)
        if (ArenaNetwork* net = network.Get())
            if (ActionActor* fighter = net->actionActorScript.Get())
                if (PlayerBoard* board = fighter->playerBoard.Get())
                    board->UpdateShowOrNot(showEnemyName, showEnemyHP, showAllyName, showAllyNPCHP);
}

// Runs on the client that reports the hit. Its own view of the target's state decides between no
// effect, a counter and a hit, and the outcome is then sent out, so other clients do not judge it
// again.
void ArenaMain::BeHitted(const std::string& sourceName, const std::string& targetName,
                         platform::Vector3 sourcePosition, int skillID) {
    platform::SceneObject* target = Object().Manager().Find(targetName);
    auto* fighter = target ? target->GetComponent<ActionActor>() : nullptr;
    if (!fighter) return;
    // A target that is down, appearing or being knocked about takes no further hit, and nothing is
    // sent.
    switch (fighter->CurrentActionState()) {
        case ActionActor::Down:
        case ActionActor::Appear:
        case ActionActor::Knocking:
        case ActionActor::KnockDown:
            return;
        case ActionActor::Counter:
            // The stance reaches the other clients by stream, later or earlier than this call: the
            // reporter's view of it holds everywhere.
            ArenaCalls::Send<"Arena_BeCountered">(*this, sourceName, targetName, sourcePosition, int32_t{skillID});
            return;
        default:
            break;
    }
    ArenaCalls::Send<"Arena_BeHitted">(*this, sourceName, targetName, sourcePosition, int32_t{skillID},
                                       int32_t{0});
}

void ArenaMain::QuitGame() {
    StopAllTasks();
    // Must be set before OnDisconnected can run: with a verdict on screen that method returns
    // early unless quitting is true, and the player would stay in the battle.
    quitting = true;
    // A client whose connection is already gone hears no disconnection: the way back starts here.
    const platform::net::ClientState state = Client().State();
    // Offline play is left out of this shortcut and goes through Disconnect whatever state the
    // client reports.
    if (!Client().OfflineMode() &&
        (state == platform::net::ClientState::Disconnected || state == platform::net::ClientState::PeerCreated)) {
        OnDisconnected(platform::net::DisconnectCause::ConnectionLost);
        return;
    }
    // The rest of the way out happens in OnDisconnected, once the client reports the closed
    // connection.
    Client().Disconnect();
}

// The form bound as an operation; the object passed in is ignored.
void ArenaMain::QuitGame(platform::SceneObject*) {
    QuitGame();
}
