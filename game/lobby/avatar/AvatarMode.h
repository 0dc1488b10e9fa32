#pragma once
// The character-creation window of a new player, in the download scene: a gender, a face, a hair style,
// a hair colour, a voice and a starting weapon, seen on a 3D preview dressed in fixed starter clothes; a
// name; "CreateAvatar" sends it. The download scene waits for isDone, set once the success box is closed.
// `IsAvalibleInputString` keeps its historical spelling.
//
//   AvatarMode* mode = AvatarMode::Build(scenes, uiRoot);
//   mode->msgBoxPanel = box;
//   mode->Show();                // every choice at 0, the first weapon button picked
//   mode->SwitchGenderToMale();  // each choice steps on by one under the boy's bounds
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {
class SceneManager;
class SceneObject;
class TextInput;
class TextLabel;
class TextureImage;
}  // namespace platform

class ModelViewer;
class MsgBoxPanel;
class ServerResponseObject;
class VoiceProfile;

class AvatarMode : public platform::Component {
public:
    using Gender = ClientDataRecords::AvatarGender;

    static constexpr const char* kCreateButtonPath = "UI Root/AvatarMode/CreateButton";
    static constexpr const char* kNameInputPath = "UI Root/AvatarMode/NameInput";
    static constexpr const char* kWindowPath = "UI Root/AvatarMode";
    // The weapon buttons, one per weapon type in label order, each named by its weapon id.
    static constexpr std::array<int, 5> kStarterWeapons = {1000006, 1100006, 1200006, 1300006, 1400006};
    static constexpr int kDefaultWeapon = 1000006;

    // Bounds (one past the last value) of the steppers.
    static constexpr int kFaceCount = 7;
    static constexpr int kHairCount = 12;
    static constexpr int kGirlHairColorCount = 7;
    static constexpr int kBoyHairColorCount = 5;
    static constexpr int kVoiceCount = 4;

    // True once the character was made and the success box closed.
    bool isDone = false;
    // True until the first Show ends; no voice sample plays meanwhile.
    bool isFirstTime = true;
    Gender gender = Gender::GIRL;
    int faceID = -1;
    int hairID = -1;
    int hairColorID = -1;
    int voiceID = -1;
    int weaponID = kDefaultWeapon;
    int lastWeaponType = 0;

    // The window's root, shown by Show and hidden by CloseWin.
    platform::Handle<platform::SceneObject> root;
    // Made and shown at every weapon pick.
    std::shared_ptr<platform::SceneObject> ChangeWeaponFX;
    platform::Handle<platform::TextInput> nameInput;
    platform::Handle<platform::TextLabel> weaponIntro;
    // Indexed by weapon type; each sits under its weapon button.
    std::vector<platform::Handle<platform::TextLabel>> weaponLabel;
    platform::Handle<platform::TextLabel> boyLabel, girlLabel;
    platform::Handle<platform::TextLabel> voiceLabel, faceLabel, hairLabel, hairColorLabel;
    // The preview camera, moved by the zoom.
    platform::Handle<platform::SceneObject> CameraTransform;
    platform::Handle<ModelViewer> modelViewer;
    platform::Handle<platform::TextureImage> previewFrame;
    platform::Handle<MsgBoxPanel> msgBoxPanel;
    // By voice file name ("VF_000" … "VM_003").
    std::map<std::string, platform::Handle<VoiceProfile>> voiceList;

    // The window, hidden, under `parent`; the component sits on its root. The preview goes to the scene
    // root.
    static AvatarMode* Build(platform::SceneManager& scenes, platform::SceneObject* parent);

    void Show();
    void SelectFace();
    void SelectHair();
    void SelectHairColor();
    void SelectVoice();
    // Picks the weapon whose id is the button's name.
    void SelectWeapon(platform::SceneObject* button);
    void SwitchGenderToMale();
    void SwitchGenderToFemale();
    void ZoomIn();
    void ZoomOut();
    void RotateActor();
    // Sends the character with the name typed.
    void CreateAvatar();
    void CreateAvatarCallback(std::shared_ptr<ServerResponseObject> response);
    void CloseWin();

    void InitAvatar();
    void SetupAvatar();
    void InitVoice();
    static bool IsAvalibleInputString(const std::string& text);
    static ClientDataRecords::AvatarData ParseStringToAvatarData(Gender gender, int face, int hair, int hairColor,
                                                                 int voice);

    // The caption key of a choice's label: prefix + gender word + id.
    static std::string ChoiceCaption(const std::string& prefix, Gender gender, int id);
    // (id / 100000) mod 10.
    static int WeaponTypeOf(int weaponID);

    static void DeclareOperations(platform::OperationTable& ops);

private:
    MsgBoxPanel* Box() const;
    void SelectWeaponButton();
    void SwitchGender(Gender to);
    void PlayWeaponClip();
};
