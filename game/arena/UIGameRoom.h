#pragma once
// The battle scene's screen. Before the battle it is the waiting room: three player slots with far-away
// 3D previews, ready marks, team-switch, kick and view buttons, the chat box, the room tip line and the
// stage's labels and picture. At the end of the warm-up Go closes a door over it, swaps the room page for
// the battle page (the spectator page for team 5566) and reports the local player ready. During the
// battle it holds the five skill buttons, the minimap followers, the clock labels and the page that
// parents boards and floating numbers. Who fills the slots and when is the match controller's business.
// Chat lines and nicknames come from peers: the chat box and the name labels show markup as typed.
//
//   if (UIGameRoom* room = UIGameRoom::GetInstance()) room->AddChat("玩家 P1 加入了。");
//   room->AddPlayer(0, actor, gender, "P1", 12, hat, cloth, hands, boots, leggings, 1, "SWORD_001",
//                   eyes, hair, hairColor, false);
//   room->KickPlayer(&kickButton0);      // buttons are named after their slot: "0", "1", "2"
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/fighters/ui/SkillIcon.h"
#include "game/services/fx/FollowTargetFixed.h"
#include "game/services/fx/FollowTargetRotation.h"
#include "game/services/fx/FollowTwoTargetRotationYtoZ.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Task.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/TextureImage.h"
#include "platform/ui/WidgetBase.h"

class ActionActor;
class ModelViewer;
class SocialView;
namespace platform {
class SceneManager;
namespace net {
class NetPlayer;
}
}  // namespace platform

class UIGameRoom : public platform::Component {
public:
    static constexpr int kSpectatorTeam = 5566;
    static constexpr int kSingerClass = 4;
    // Chat lines the box keeps.
    static constexpr int kChatLines = 10;

    // Registered when its object wakes; null when the screen is absent.
    static UIGameRoom* GetInstance();

    // The floating-number template and the battle page that holds boards and numbers.
    std::shared_ptr<platform::SceneObject> DamagePrefab;
    platform::Handle<platform::SceneObject> BattlePage;
    // The five skill buttons, slots Q … T.
    platform::Handle<SkillIcon> SkillIconQ, SkillIconW, SkillIconE, SkillIconR, SkillIconT;
    // The minimap: its centre follows the fighter, a rig copies the main camera's turn, the arrow turns by
    // both.
    platform::Handle<FollowTargetFixed> MiniMapTarget;
    platform::Handle<FollowTargetRotation> MiniMapRotation;
    platform::Handle<FollowTwoTargetRotationYtoZ> MiniMapSelfRotation;

    // The pages: loading (start-up scene only), the waiting room, the fighting HUD, the spectator's HUD
    // and the door over the change.
    platform::Handle<platform::SceneObject> LoadingPage, GameRoomPage, DirectorPage, DoorPage;
    platform::Handle<platform::ValueBar> LoadingBar;

    // The UI camera and the slot frames the previews keep to; the preview template and the live
    // previews, one per slot.
    platform::Handle<platform::Camera> Camera_;
    platform::Handle<platform::WidgetBase> DisplayView1, DisplayView2, DisplayView3;
    std::shared_ptr<platform::SceneObject> ModelViewerPrefab;
    // A preview as the slots use it: its own camera and a rig with the avatar, weapon and armour parents.
    static std::shared_ptr<platform::SceneObject> MakePreviewTemplate(platform::SceneManager& scenes);
    std::array<platform::Handle<ModelViewer>, 3> previews;

    // The room tip line (filled by the match controller), the chat box and its input.
    platform::Handle<platform::TextLabel> Marquee_, ChatTextArea;
    platform::Handle<platform::TextInput> ChatTextInput;

    // The stage's labels and picture.
    platform::Handle<platform::TextLabel> StageTitle, StageIntro, StageLV, StageLocation;
    platform::Handle<platform::TextureImage> StageImg;

    // Slot 0 uses the fields numbered 1, and so on: the name label, the level and weapon labels (each
    // shown and hidden with its parent frame), the actor number (-1 empty) and the two ready marks (0 not
    // ready, 1 ready).
    platform::Handle<platform::TextLabel> Player1Name, Player2Name, Player3Name;
    platform::Handle<platform::TextLabel> Player1Lv, Player2Lv, Player3Lv;
    platform::Handle<platform::TextLabel> Player1Weapon, Player2Weapon, Player3Weapon;
    int Player1ID = -1, Player2ID = -1, Player3ID = -1;
    std::array<platform::Handle<platform::SceneObject>, 2> Player1Ready, Player2Ready, Player3Ready;
    // By slot: the empty-slot picture and the kick button; every team-switch button.
    std::array<platform::Handle<platform::SceneObject>, 3> NoSignal, KickPlayerButton;
    std::vector<platform::Handle<platform::SceneObject>> SwitchTeamButton;

    // The game-clock labels the HUD writes.
    platform::Handle<platform::TextLabel> GameTimeLabel, GameTime2Label;

    // The emote panel, made on first use.
    platform::Handle<SocialView> socialView;

    static constexpr auto CopyMembers() {
        using R = UIGameRoom;
        return platform::CopyRemapped(
            &R::BattlePage, &R::SkillIconQ, &R::SkillIconW, &R::SkillIconE, &R::SkillIconR, &R::SkillIconT,
            &R::MiniMapTarget, &R::MiniMapRotation, &R::MiniMapSelfRotation, &R::LoadingPage, &R::GameRoomPage,
            &R::DirectorPage, &R::DoorPage, &R::LoadingBar, &R::Camera_, &R::DisplayView1, &R::DisplayView2,
            &R::DisplayView3, &R::Marquee_, &R::ChatTextArea, &R::ChatTextInput, &R::StageTitle, &R::StageIntro,
            &R::StageLV, &R::StageLocation, &R::StageImg, &R::Player1Name, &R::Player2Name, &R::Player3Name,
            &R::Player1Lv, &R::Player2Lv, &R::Player3Lv, &R::Player1Weapon, &R::Player2Weapon,
            &R::Player3Weapon, &R::Player1Ready, &R::Player2Ready, &R::Player3Ready, &R::NoSignal,
            &R::KickPlayerButton, &R::SwitchTeamButton, &R::GameTimeLabel, &R::GameTime2Label);
    }

    // Binds the skill buttons and the minimap to the own fighter.
    void SetSkill(ActionActor* fighter);

    // Appends a line; the box keeps the last kChatLines.
    void AddChat(const std::string& msg);
    // Fills slot `pos` (0 to 2, others ignored) with a member's room properties.
    void AddPlayer(int pos, int id, int Gender, const std::string& name, int lv, int HatID, int ClothID,
                   int HandsID, int BootsID, int LeggingsID, int WeaponType, const std::string& WeaponName,
                   int EyesID, int HairID, int HairColor, bool Ready);
    void DeletePlayer(int pos);
    // The ready marks and pose of the slot that holds actor `id`; the master client's slot shows neither
    // mark and stands ready.
    void PlayerReady(int id, int gender, int weaponType, bool Ready);
    // The actor number in slot `pos`, -1 when empty or out of range.
    int SlotActor(int pos) const;

    // The change from room to battle; it ends by reporting the local player ready to the controller.
    void Go();

    // The buttons. `GO` is the pressed button, named after its slot.
    void OnChatButton();
    void SwitchToTeam0();
    void SwitchToTeam1();
    void SwitchToTeam5566();
    void KickPlayer(platform::SceneObject* GO);
    void ViewPlayer(platform::SceneObject* GO);
    void CopyRoomName();
    void OpenChat();
    void OpenSocialPanel();
    // The reply of ViewPlayer's player-data request.
    void OnViewPlayer();

    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void WhenWoken() override;
    void Start() override;

private:
    platform::Task GameRoom();
    platform::Task _Go();
    void SwitchTeam(int team, const char* line);
    std::shared_ptr<platform::net::NetPlayer> MemberOf(const platform::SceneObject* GO) const;
    void ShowStage();
};
