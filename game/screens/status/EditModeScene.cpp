// The status scene "15_Status" as its controller finds it: a camera of its own, the first character model
// (a bare model whose parent and placement every rebuilt model takes), the status sheet from the UI
// template "UIStatus", the parent of the battle-skill list, a message box of its own, and the controls.
// The controls stand at the screen's two sides, clear of the host's backpack and detail windows, which
// take touches only where this scene has no control (its UI camera is asked before the host's).
#include <string>

#include "game/data/assets/FileManager.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/screens/equipment/UIStatus.h"
#include "game/screens/status/EditMode.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UITemplates.h"
#include "platform/core/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/WidgetRoot.h"
#include "platform/ui/AtlasImage.h"

using platform::SceneObject;

namespace {

constexpr int kDepth = 30;
constexpr float kRowStep = 50;
constexpr float kTopRow = 300;

SceneObject* Child(SceneObject* parent, const std::string& name, platform::Vector3 at = {}) {
    SceneObject* object = platform::Scenes().CreateObject(name, parent);
    object->GetTransform().SetLocalPosition(at);
    return object;
}

void MakeButton(SceneObject& object, EditMode* target, const std::string& operation, bool passSelf, int width,
                int height) {
    if (!object.GetComponent<platform::AtlasImage>()) {
        auto* sprite = object.AddComponent<platform::AtlasImage>();
        sprite->SetDepth(2);
        sprite->SetDimensions(width, height);
    }
    if (!object.GetComponent<platform::UICollider>()) object.AddComponent<platform::UICollider>();
    auto* button = object.GetComponent<platform::PushButton>();
    if (!button) button = object.AddComponent<platform::PushButton>();
    button->onClick.push_back(passSelf ? platform::EventAction(target, operation, &object)
                                       : platform::EventAction(target, operation));
}

// A small control with a caption; `passSelf` hands the control's object to the operation.
SceneObject* Control(SceneObject* parent, const std::string& name, const std::string& caption,
                     platform::Vector3 at, EditMode* target, const std::string& operation, bool passSelf) {
    SceneObject* object = Child(parent, name, at);
    MakeButton(*object, target, operation, passSelf, 50, 40);
    auto* label = Child(object, "Label")->AddComponent<platform::TextLabel>();
    label->SetDepth(3);
    label->SetText(caption);
    return object;
}

platform::Vector3 Row(float x, int row) {
    return {x, kTopRow - kRowStep * static_cast<float>(row), 0};
}

// One column per kind: the weapon and the seven armour parts, the ten card slots, the four skills.
void SlotColumns(SceneObject* group, EditMode* mode, float x, const char* weaponOp, const char* armorOp,
                 const char* cardOp, bool withSkills) {
    Control(group, "Weapon", "武器", Row(x, 0), mode, weaponOp, std::string(weaponOp) == "OpenInformation");
    SceneObject* armour = Child(group, "Armor");
    int row = 1;
    for (int part = AvatarController::HAT; part <= AvatarController::EXTRA; part <<= 1, ++row)
        Control(armour, std::to_string(part), AvatarController::PartName(part), Row(x, row), mode, armorOp,
                true);
    SceneObject* cards = Child(group, "Card");
    for (int slot = 1; slot <= 10; ++slot)
        Control(cards, std::to_string(slot), "卡" + std::to_string(slot), Row(x + 60, slot - 1), mode, cardOp,
                true);
    if (!withSkills) return;
    SceneObject* skills = Child(group, "Skill");
    const char* letters[] = {"Q", "W", "E", "R"};
    for (int i = 0; i < 4; ++i)
        Control(skills, letters[i], letters[i], Row(x + 120, i), mode,
                std::string("OpenBattleSkillPanel_") + letters[i], false);
}

}  // namespace

void EditMode::BuildScene(platform::Scene&) {
    platform::SceneManager& scenes = platform::Scenes();
    platform::SceneManager::WakeBatch batch(scenes);

    SceneObject* cameraObject = scenes.CreateObject("Main Camera");
    cameraObject->SetTag(platform::Camera::kMainCameraTag);
    cameraObject->GetTransform().SetLocalPosition({0, 1, -4});
    cameraObject->AddComponent<platform::Camera>()->depth = 1;

    // The first model stands where every rebuilt one will.
    SceneObject* stage = scenes.CreateObject("ModelStage");
    SceneObject* first = Child(stage, "Avatar");
    first->GetTransform().SetLocalRotation(platform::Quaternion::Euler(0, 180, 0));
    auto* model = first->AddComponent<AvatarController>();

    SceneObject* root = platform::WidgetRoot::Create("Status Root");
    root->GetComponent<platform::WidgetPanel>()->SetDepth(kDepth);
    // Over any host (the room, the 3D lobby, the battle scene) the scene's controls take touches first.
    if (auto* touches = root->GetComponentInChildren<platform::WidgetCamera>()) touches->depth = 1;
    SceneObject* controller = Child(root, "EditMode");
    auto* mode = controller->AddComponent<EditMode>();
    mode->AC = model->HandleOf<AvatarController>();

    if (FileManager::TemplatePtr sheetTemplate = FileManager::LoadUI("UIStatus")) {
        SceneObject* sheetObject = scenes.CloneObjectAsChild(*root, *sheetTemplate);
        sheetObject->SetName("Status");
        if (auto* sheet = sheetObject->GetComponent<UIStatus>()) {
            mode->Status = sheet->HandleOf<UIStatus>();
            // The loadout list's entries are named by index; the name editor gets its confirm control.
            if (platform::Transform* list = sheetObject->GetTransform().Find("SuitSet"))
                for (const auto& entry : list->Object().Children())
                    MakeButton(*entry, mode, "OpenSuitSet", true, 180, 60);
            if (platform::Transform* editor = sheetObject->GetTransform().Find("Editor"))
                Control(&editor->Object(), "Confirm", "確定", {-220, 0, 0}, mode, "ChangeSuitSetName", false);
        }
    } else {
        platform::Log::Warning("15_Status: no template UIStatus");
    }

    mode->ChangeSkillObject = Child(root, "ChangeSkill")->GetHandle();

    SlotColumns(Child(root, "Choose"), mode, -620, "OpenWeaponSelector", "OpenArmorSelector",
                "OpenCardSelector", true);
    SlotColumns(Child(root, "Detail"), mode, 440, "OpenInformation", "OpenInformation", "OpenCardInformation",
                false);
    SceneObject* actions = Child(root, "Actions");
    Control(actions, "Exit", "離開", Row(620, 0), mode, "ExitEditMode", false);
    Control(actions, "CardOverview", "卡片", Row(620, 1), mode, "OpenCardOverview", false);
    Control(actions, "Reload", "重讀", Row(620, 2), mode, "GetUserDataAgain", true);

    if (auto boxTemplate = platform::Resources::Current().LoadTemplate(UITemplates::kMsgBox)) {
        SceneObject* box = scenes.CloneObjectAsChild(*root, *boxTemplate);
        mode->msgBoxPanel = box->GetComponent<MsgBoxPanel>()->HandleOf<MsgBoxPanel>();
    } else {
        platform::Log::Error("The message box template is not registered");
    }
}
