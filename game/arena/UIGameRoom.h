#pragma once
// The room and battle screen. So far its registration, which the battle tips test for, the five skill
// buttons it binds to the own fighter, the battle page that holds the overhead boards, the room tip line,
// the chat box and the three player slots with their names and ready marks (the slots' 3D previews and
// the screen's buttons and pages come with the room screen).
//
//   if (UIGameRoom* room = UIGameRoom::GetInstance()) room->AddChat("玩家 P1 加入了。");
#include <array>
#include <memory>
#include <string>

#include "game/fighters/ui/SkillIcon.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Task.h"

class ActionActor;
namespace platform {
class UILabel;
}

class UIGameRoom : public platform::Component {
public:
    // Registered when its object wakes; null when the screen is absent.
    static UIGameRoom* GetInstance();

    // The floating-number template and the battle page that holds boards and numbers.
    std::shared_ptr<platform::SceneObject> DamagePrefab;
    platform::Handle<platform::SceneObject> BattlePage;
    // The five skill buttons, slots Q … T.
    platform::Handle<SkillIcon> SkillIconQ, SkillIconW, SkillIconE, SkillIconR, SkillIconT;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&UIGameRoom::BattlePage, &UIGameRoom::SkillIconQ,
                                      &UIGameRoom::SkillIconW, &UIGameRoom::SkillIconE,
                                      &UIGameRoom::SkillIconR, &UIGameRoom::SkillIconT);
    }

    // Binds the skill buttons to the own fighter.
    void SetSkill(ActionActor* fighter);

    // The room tip line (filled by the match controller) and the chat box.
    platform::Handle<platform::UILabel> Marquee_, ChatTextArea;
    // Slot 0 uses the fields numbered 1, and so on: the name label, the actor number (-1 empty) and the
    // two ready marks (0 not ready, 1 ready).
    platform::Handle<platform::UILabel> Player1Name, Player2Name, Player3Name;
    int Player1ID = -1, Player2ID = -1, Player3ID = -1;
    std::array<platform::Handle<platform::SceneObject>, 2> Player1Ready, Player2Ready, Player3Ready;

    // The game-clock labels the HUD writes.
    platform::Handle<platform::UILabel> GameTimeLabel, GameTime2Label;

    // Appends a line; the box keeps the last 10.
    void AddChat(const std::string& msg);
    // Fills slot `pos` (0 to 2, others ignored) with a member's room properties.
    void AddPlayer(int pos, int id, int Gender, const std::string& name, int lv, int HatID, int ClothID,
                   int HandsID, int BootsID, int LeggingsID, int WeaponType, const std::string& WeaponName,
                   int EyesID, int HairID, int HairColor, bool Ready);
    void DeletePlayer(int pos);
    // The ready marks of the slot that holds actor `id`; the master client's slot shows neither.
    void PlayerReady(int id, int gender, int weaponType, bool Ready);
    // The actor number in slot `pos`, -1 when empty or out of range.
    int SlotActor(int pos) const;

    // The pages: the waiting room, the fighting HUD, the spectator's HUD and the door over the change.
    platform::Handle<platform::SceneObject> GameRoomPage, DirectorPage, DoorPage;
    // The change from room to battle; it ends by reporting the local player ready to the controller.
    void Go();

protected:
    void Awake() override;

private:
    platform::Task _Go();
};
