#pragma once
// The status scene "15_Status", loaded additively over the room, the 3D lobby or the battle scene, and its
// controller. It shows the character model wearing the worn loadout beside the status sheet and lets the
// player choose the weapon, the armour piece of each body part, the cards and the four battle skills
// (mode 0 only), switch and rename loadouts (modes 0 and 2), and open the detail window of any worn piece
// through the host (the room's router, or the battle controller, never controllable there). Every change
// goes into the player cache at once and is sent with "ChangeSuitSet"; leaving sends the worn loadout
// a last time, unloads the scene and republishes the player to the battle room and the lobby. Mode 1
// shows another player's loadout read-only.
//
// The scene's controls pass their own object; its name carries the slot: an armour control is named by
// the body part's bit value ("1" to "64"), the weapon's detail control "Weapon", a card control by its
// slot from "1", a loadout control by its index from "0". Names are read strictly; a name that is no
// slot of the lists is ignored with a warning.
//
//   CoroutineHub::GetInstance()->RunTask(MiscUtilities::OpenEquipmentScene(false, std::nullopt, 0));
//   EditMode::GetInstance()->ExitEditMode();   // sends, then unloads on the reply
#include <memory>
#include <optional>
#include <string>

#include "game/data/player/ClientData.h"
#include "game/screens/equipment/BackpackPanel.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Task.h"

namespace platform {
class Scene;
class SceneObject;
}  // namespace platform

class AvatarController;
class BattleSkillOverview;
class MsgBoxPanel;
class ServerResponseObject;
class UIItem;
class UIStatus;

class EditMode : public platform::Component {
public:
    // The controller of the loaded status scene; null when none is loaded.
    static EditMode* GetInstance();

    platform::Handle<AvatarController> AC;
    platform::Handle<BackpackPanel> backpackPanel;
    platform::Handle<UIStatus> Status;
    platform::Handle<platform::SceneObject> ChangeSkillObject;
    platform::Handle<BattleSkillOverview> ChangeSkillPanel;
    platform::Handle<MsgBoxPanel> msgBoxPanel;
    BackpackPanel::OpenTypes backpackTabs;
    int selectorParam = 0;
    bool isQuit = false;

    // The scene: its camera, the first model and its placement, the sheet, the skill-list parent, the
    // message box and the controls bound to this controller.
    static void BuildScene(platform::Scene& scene);
    static void DeclareOperations(platform::OperationTable& ops);

    // --- Bound to the scene's controls
    void OpenWeaponSelector();
    void OpenArmorSelector(platform::SceneObject* indexGO);
    void OpenCardSelector(platform::SceneObject* indexGO);
    void OpenBattleSkillPanel_Q() { OpenBattleSkillPanel(0); }
    void OpenBattleSkillPanel_W() { OpenBattleSkillPanel(1); }
    void OpenBattleSkillPanel_E() { OpenBattleSkillPanel(2); }
    void OpenBattleSkillPanel_R() { OpenBattleSkillPanel(3); }
    void OpenBattleSkillPanel(int index);
    void OpenInformation(platform::SceneObject* GO);
    void OpenCardInformation(platform::SceneObject* GO);
    void OpenCardOverview();
    // Wears the loadout; nothing is sent until the next change or the leaving.
    void OpenSuitSet(platform::SceneObject* GO);
    void ChangeSuitSetName();
    void ExitEditMode();
    // Reloads the loadouts under a "Loading" notice, which this flow leaves open.
    void GetUserDataAgain(platform::SceneObject* go);

    // --- Used by the sheet, the lists and the detail windows
    void Refresh();
    void CreateAvatar();
    void ChangeBattleSkill(int index, int id);
    void SelectWeaponCallback(UIItem* item);
    void SelectArmorCallback(UIItem* item);
    void SelectCardCallback(UIItem* item);
    void ChangeSuitSetToServer(platform::SceneObject* go);
    void ChangeSuitSetToServer(platform::SceneObject* go, bool r_isQuit);
    void ChangeSuitSetCallback(std::shared_ptr<ServerResponseObject> response);
    void GetUserDataCallback();
    void BackPackClose() {}

protected:
    void WhenWoken() override;
    void Start() override;

private:
    static bool OwnMode(int mode) { return mode == 0 || mode == 2; }
    // The worn loadout of the cache; null, with a warning, when the index names none.
    ClientData::SuitSet* WornSuitSet();
    // The other player's worn loadout; null without one.
    const ClientData::SuitSet* OtherWornSuitSet() const;
    // The worn loadout in mode 0, with a weapon (else the notice); null otherwise.
    const ClientData::SuitSet* EditableWornSuitSet();
    // After a choice: the backpack closes, the model (when it shows the change) and the sheet are redrawn,
    // and the loadout is sent.
    void Changed(bool rebuildModel);
    void OpenBackpack();
    void CloseBackpack();
    // The notice with a single close button.
    void ShowNotice(const char* captionKey);
    // Sends again from the retry box: its own progress notice shows once the box has closed.
    void Resend();
    platform::Task ShowProgressNextFrame(const char* captionKey);
    // A refused send: the server's text, and one button that reloads the loadouts.
    void ShowRefusal(const std::string& text);
    void ReloadAfterRefusal(std::string text);
    void Leave();

    // Sends without a reply yet.
    int sendsInFlight_ = 0;
    bool reloading_ = false;
};
