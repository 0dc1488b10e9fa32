// The result sequences each client plays once a verdict has set the match state Result: a pose of the
// own fighter, an announcer line or a tip, a pause, then the report or the way out; and the boss
// camera, which every client flies on its own when a boss enters.
#include <algorithm>
#include <string>

#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/ArenaRoomQueries.h"
#include "game/arena/Radio.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/realtime/RelayManager.h"
#include "game/screens/result/StageAnalyticsPanel.h"
#include "game/services/Caption.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/core/Log.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/CameraRig.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

using namespace arena_room;
using platform::net::MultiplayerClient;
using StageType = RelayManager::StageType;

// Compared with myTeam to keep spectators out of the victory pose.
constexpr int kSpectatorTeam = 5566;

// Gives null when there is no referee or it has no entry for the local fighter's name, so callers
// check the result.
ArenaNetwork* LocalNetwork() {
    ArenaReferee* referee = ArenaReferee::Instance();
    return referee ? referee->Find(ArenaReferee::LocalFighterName()) : nullptr;
}

// Null at any missing link: referee, network entry or fighter object. Spectators and late calls
// can therefore go through the same path.
ActionActor* LocalFighter() {
    ArenaNetwork* network = LocalNetwork();
    return network ? network->actionActorScript.Get() : nullptr;
}

// The own fighter plays its victory or idle clip unless it is Down; nothing without a fighter.
void Pose(bool victory) {
    ActionActor* fighter = LocalFighter();
    if (!fighter || fighter->CurrentActionState() == ActionActor::Down) return;
    if (AvatarController* model = fighter->AC.Get())
        model->PlayAnimation(victory ? fighter->VictoryAnimationName : fighter->IdleAnimationName);
}

// Tips are attached to the parent of the message box. If the box is gone, the callers show no tip
// and their sequence carries on.
platform::Transform* TipParent(const platform::Handle<MsgBoxPanel>& box) {
    MsgBoxPanel* panel = box.Get();
    return panel ? panel->Object().GetTransform().Parent() : nullptr;
}

// Game time in seconds, the clock that BossCamera measures its flight against.
double Now() {
    return platform::Engine::Require().GetTime().GameTime();
}

// Upper limit that keeps a member who never closes its reports from holding up the result.
constexpr double kReportsWaitSeconds = 10;

// Every member of the room has said it reports no more hits.
bool EveryMemberClosedReports(const std::vector<int>& closed) {
    const platform::net::Room* room = MultiplayerClient::Get().CurrentRoom();
    // Without a room there is nobody left to wait for, so the wait in ShowReward ends at once.
    if (!room) return true;
    for (const auto& member : room->Players())
        if (std::find(closed.begin(), closed.end(), member->ActorNumber()) == closed.end()) return false;
    return true;
}

}  // namespace

// Victory sequence of a stage: pose, announcer line, half a second's pause, the wait for the last
// hit reports, then SendExitBattle.
platform::Task ArenaMain::ShowReward() {
    if (myTeam != kSpectatorTeam) Pose(true);
    // Stays 0 without a local network entry or with a MaxHP of 0, which also avoids a division by
    // zero and leads to MISSION_OVER.
    float share = 0;
    if (ArenaNetwork* network = LocalNetwork(); network && network->Status("MaxHP") > 0)
        share = static_cast<float>(network->Status("HP")) / static_cast<float>(network->Status("MaxHP"));
    const ArenaEvent* script = ArenaEvent::Instance();
    const float gameTime = script ? script->gameTime : 0;
    // Both limits are strict. With 600 of 1000 HP and a gameTime of 170 the share is 0.6 and
    // MISSION_SUCCESS plays; at exactly half the HP, or at 180, it is MISSION_OVER. A missing
    // event script counts as time 0.
    Radio::SendEvent(share > 0.5f && gameTime < 180 ? Radio::EventType::MISSION_SUCCESS
                                                    : Radio::EventType::MISSION_OVER,
                     LocalFighter());
    co_await platform::DelaySeconds{0.5};
    // Hits reported just before another member learnt the verdict may still be on their way: the report
    // waits for every member's last one (a member that has left, or a wait of kReportsWaitSeconds, ends it).
    double waited = 0;
    // Looks again each frame and adds up the frame times, so the sequence goes on as soon as the
    // last member has closed, or after ten seconds at the latest.
    while (waited < kReportsWaitSeconds && !EveryMemberClosedReports(reportsClosed)) {
        co_await platform::NextFrame{};
        waited += platform::Engine::Require().GetTime().DeltaTime();
    }
    SendExitBattle();
}

platform::Task ArenaMain::ShowPVPVictory() {
    auto sequence = PVPResult(true, "23", 0);
    co_await sequence;
}

platform::Task ArenaMain::ShowPVPDefeat() {
    auto sequence = PVPResult(false, "24", -1);
    co_await sequence;
}

platform::Task ArenaMain::ShowPVPTimeOut() {
    auto sequence = PVPResult(false, "25", -1);
    co_await sequence;
}

// Shared end of a PVP match. The tip key picks both texts ("23" gives TipC_23 and TipS_23), and
// rankedCode is used only outside custom rooms. After four seconds a custom room opens its
// statistics, and any other match leaves through SendExitPVP.
platform::Task ArenaMain::PVPResult(bool won, const char* tipKey, int rankedCode) {
    if (!won)
        Pose(false);
    else if (myTeam != kSpectatorTeam)
        Pose(true);
    const std::string caption = Caption::Get(std::string("TipC_") + tipKey);
    const std::string sub = Caption::Get(std::string("TipS_") + tipKey);
    if (platform::Transform* parent = TipParent(msgBoxPanel))
        won ? UIUtility::Tip(caption, sub, parent) : UIUtility::TipNegative(caption, sub, parent);
    co_await platform::DelaySeconds{4};
    if (RelayManager::stageType() != StageType::PVPCustom) {
        // Stored before SendExitPVP: 0 for a win, -1 for a defeat or a time-out.
        pvpResult = rankedCode;
        SendExitPVP();
        co_return;
    }
    // The statistics window may call back long after this task has ended, so the callback holds a
    // handle and does nothing if the arena is gone.
    platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
    auto backToRoom = [self](platform::SceneObject&) {
        ArenaMain* arena = self.Get();
        if (!arena) return;
        MultiplayerClient& client = MultiplayerClient::Get();
        // Only the host reopens the room, undoing the hiding and closing done in RequestGameStart,
        // so that others can join the next round.
        if (client.IsRoomHost()) {
            client.SetRoomVisible(true);
            client.SetRoomOpen(true);
        }
        arena->UpdateRelayParam();
        platform::Scenes().LoadScene(RelayManager::kArenaScene);
    };
    // The window gets the way back as its callback. Without a window the same callback runs
    // directly, so the player is not stuck in the finished match.
    if (StageAnalyticsPanel* analytics = stageAnalyticsPanel.Get()) {
        analytics->Open(true, backToRoom);
    } else {
        platform::Log::Error("No statistics window; back to the room at once");
        backToRoom(Object());
    }
}

platform::Task ArenaMain::ShowTimeOut() {
    auto sequence = StageFailed("25");
    co_await sequence;
}

platform::Task ArenaMain::ShowDefeat() {
    auto sequence = StageFailed("22");
    co_await sequence;
}

// Shared end of a lost or timed-out stage: idle pose and announcer line, the tip one second later,
// and QuitGame after four more seconds. Unlike ShowReward, it doesn't wait for hit reports.
platform::Task ArenaMain::StageFailed(const char* tipKey) {
    Pose(false);
    Radio::SendEvent(Radio::EventType::MISSION_FAILED, LocalFighter());
    co_await platform::DelaySeconds{1};
    if (platform::Transform* parent = TipParent(msgBoxPanel))
        UIUtility::TipNegative(Caption::Get(std::string("TipC_") + tipKey),
                               Caption::Get(std::string("TipS_") + tipKey), parent);
    co_await platform::DelaySeconds{4};
    QuitGame();
}

// ---- The boss camera

platform::Task ArenaMain::BossCamera(platform::Handle<ActionActor> target, int cameraIndex) {
    // Runs only from GameStart. A second boss entering during a flight finds EventBossCamera and
    // gets no flight of its own, and a match that already has its result is left alone.
    if (GameState() != ArenaGameState::GameStart) co_return;
    platform::Camera* mainCamera = platform::Camera::Main();
    if (!mainCamera) co_return;
    // Held as a handle because the camera may be destroyed while the task is suspended.
    platform::Handle<platform::SceneObject> cameraObject = mainCamera->Object().GetHandle();
    // The starting position and rotation serve twice: as the start of the flight and as the place
    // the camera returns to at the end.
    const platform::Vector3 fromPosition = cameraObject->GetTransform().LocalPosition();
    const platform::Quaternion fromRotation = cameraObject->GetTransform().LocalRotation();
    // The index picks the anchor by name: 2 looks for "Camera2". Without such an object the flight
    // is skipped.
    platform::SceneObject* anchor = platform::Scenes().Find("Camera" + std::to_string(cameraIndex));
    if (!anchor) co_return;

    // Set only after the last early return, so no exit above can leave the match in
    // EventBossCamera.
    SetGameState(ArenaGameState::EventBossCamera);
    if (ActionActor* boss = target.Get()) boss->CurrentActionState(ActionActor::Appear);
    const platform::Vector3 toPosition = anchor->GetTransform().LocalPosition();
    const platform::Quaternion toRotation = anchor->GetTransform().LocalRotation();
    // The rig is switched off so that it doesn't move the camera during the flight.
    if (platform::CameraRig* rig = TPCameraController.Get()) rig->SetEnabled(false);
    const double start = Now();
    // The flight lasts one second, so the seconds elapsed serve directly as the blend factor:
    // after 0.25 s the camera is a quarter of the way.
    const double flightEnd = start + 1;

    // Looks the camera up again on each call, so a camera lost in mid-flight only skips the
    // movement.
    auto place = [&](float t) {
        if (platform::SceneObject* camera = cameraObject.Get()) {
            camera->GetTransform().SetLocalPosition(platform::Vector3::Lerp(fromPosition, toPosition, t));
            camera->GetTransform().SetLocalRotation(
                platform::Quaternion::Slerp(fromRotation, toRotation, std::min(t, 1.0f)));
        }
    };
    while (Now() < flightEnd) {
        place(static_cast<float>(Now() - start));
        co_await platform::NextFrame{};
    }
    // The last frame of the loop falls short of the end, at 0.98 for example; this puts the camera
    // exactly on the anchor.
    place(1);

    // The entrance clip starts once the camera has arrived, and the boss is looked up again
    // because it may have gone during the flight.
    if (ActionActor* boss = target.Get())
        if (auto* clips = boss->Object().GetComponentInChildren<platform::Animation>())
            clips->Play(boss->AppearAnimationName);
    co_await platform::DelaySeconds{2};

    if (ActionActor* boss = target.Get()) boss->CB_Idle();
    // The rig is switched on again whatever the match state is by now, so a result that arrived
    // during the flight doesn't leave the camera without its control.
    if (platform::CameraRig* rig = TPCameraController.Get()) rig->SetEnabled(true);
    if (platform::SceneObject* camera = cameraObject.Get()) {
        camera->GetTransform().SetLocalPosition(fromPosition);
        camera->GetTransform().SetLocalRotation(fromRotation);
    }
    // A result that arrived meanwhile stands.
    if (GameState() == ArenaGameState::EventBossCamera) SetGameState(ArenaGameState::GameStart);
}
