/*
 * Runs the character creation screen, where the player picks gender, looks, voice and a starter
 * weapon, sees them on a 3D preview and sends them off with a name. Build makes the window and a
 * separate preview rig, both hidden; Show resets the choices and calls each Select method once to
 * fill the labels and the model. The looks' Select methods advance an id, dress the model through
 * SetupAvatar and write a caption. CreateAvatar sends the chosen ids, and its callback stores the
 * returned avatar; closing the success box runs CloseWin, which sets isDone.
 */
#include "game/lobby/avatar/AvatarMode.h"

#include <charconv>
#include <utility>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/WeaponData.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/StartupRecords.h"
#include "game/services/Caption.h"
#include "game/services/SystemSFX.h"
#include "game/services/VoiceProfile.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/startup/StartupWidgets.h"
#include "platform/core/Log.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Effects.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextureImage.h"

using platform::SceneObject;

namespace {

constexpr const char* kClickSound = "SFX/se_click";
constexpr platform::Color kGold{0.9f, 0.8f, 0, 1};
constexpr platform::Color kGrey{0.25f, 0.25f, 0.25f, 1};

// Item ids of the outfit the preview wears, one set for each gender; both sets share the same
// hands.
struct StarterClothes {
    int cloth, hands, boots, leggings;
};
constexpr StarterClothes kGirlClothes{2100011, 2300010, 2400011, 2200011};
constexpr StarterClothes kBoyClothes{2110011, 2300010, 2410011, 2210011};

// One animation under a common name, with a clip for each gender. The names "0" to "4" are weapon
// types written as text, because PlayWeaponClip looks them up that way; a further weapon type
// needs an entry here.
struct IdleClip {
    const char* name;
    const char* girl;
    const char* boy;
};
constexpr IdleClip kIdleClips[] = {
    {"CreateAvatarIdle", "PF_0_idle_01", "PF_0_idle_01"},
    {"0", "PF_1_idle", "PM_1_idle"},
    {"1", "PF_2_idle", "PM_2_idle"},
    {"2", "PF_3_idle", "PM_3_idle"},
    {"3", "PF_4_idle", "PM_4_idle"},
    {"4", "PF_5_idle", "PM_5_idle"},
};

// The weapon buttons' captions, by weapon type.
constexpr const char* kWeaponCaptions[] = {"大劍", "雙刃", "槍盾", "法杖", "步銃"};

// Camera places relative to the preview rig: near and at head height, or further back with the
// whole figure in view.
constexpr platform::Vector3 kZoomedIn{0, 1.6f, -2};
constexpr platform::Vector3 kZoomedOut{0, 0.9f, -7};

// Gives the next choice and wraps to 0 at the bound: with 5 choices 3 becomes 4 and 4 becomes 0. A
// start of -1 gives 0, which Show relies on, and a value already past the bound also returns to 0.
int Step(int value, int bound) {
    const int next = value + 1;
    return next >= bound || next < 0 ? 0 : next;
}

void Write(const platform::Handle<platform::TextLabel>& label, const std::string& text) {
    // A label that is missing or destroyed is skipped, so choices still work without it.
    if (platform::TextLabel* l = label.Get()) l->SetText(text);
}

void Paint(const platform::Handle<platform::TextLabel>& label, platform::Color color) {
    if (platform::TextLabel* l = label.Get()) l->SetColor(color);
}

// A button whose caption label is the one the window writes.
platform::Handle<platform::TextLabel> CaptionOf(platform::PushButton* button) {
    // A missing button or caption gives an empty handle, which Write and Paint accept.
    platform::Transform* label = button ? button->GetTransform().Find("Label") : nullptr;
    platform::TextLabel* l = label ? label->Object().GetComponent<platform::TextLabel>() : nullptr;
    return l ? l->HandleOf<platform::TextLabel>() : platform::Handle<platform::TextLabel>();
}

}  // namespace

AvatarMode* AvatarMode::Build(platform::SceneManager& scenes, SceneObject* parent) {
    using W = StartupWidgets;
    SceneObject* window = scenes.CreateObject("AvatarMode", parent);
    // Over the download page, under the message box.
    window->AddComponent<platform::WidgetPanel>()->SetDepth(20);
    auto* mode = window->AddComponent<AvatarMode>();
    mode->root = window->GetHandle();
    W::Backdrop(scenes, window, 0.8f);
    W::Label(scenes, window, "Title", 2, 36, {0, 310}, "建立角色");

    // The preview: its own camera and a far-away rig, drawn into the frame.
    auto* frame = W::Sprite(scenes, window, "PreviewFrame", 1, {360, 440}, {-320, 60});
    auto* texture = frame->Object().AddComponent<platform::TextureImage>();
    texture->SetDimensions(360, 440);
    mode->previewFrame = texture->HandleOf<platform::TextureImage>();
    // The rig has no parent, so showing or hiding the window does not affect it; Show and CloseWin
    // switch it separately.
    SceneObject* viewerRoot = scenes.CreateObject("AvatarModeViewer");
    auto* viewer = viewerRoot->AddComponent<ModelViewer>();
    SceneObject* rig = scenes.CreateObject("Rig", viewerRoot);
    SceneObject* cameraObject = scenes.CreateObject("Camera", rig);
    viewer->camera = cameraObject->AddComponent<platform::Camera>()->HandleOf<platform::Camera>();
    cameraObject->GetTransform().SetLocalPosition(kZoomedOut);
    viewer->anchorTrans = rig->GetHandle();
    // The effect at a weapon pick is later attached to this object, so it plays at the model's
    // place.
    viewer->avatarObject = scenes.CreateObject("Avatar", rig)->GetHandle();
    viewer->weaponObject = scenes.CreateObject("Weapon", rig)->GetHandle();
    viewer->armorObject = scenes.CreateObject("Armor", rig)->GetHandle();
    mode->modelViewer = viewer->HandleOf<ModelViewer>();
    mode->CameraTransform = cameraObject->GetHandle();
    W::Button(scenes, window, "ZoomInButton", "拉近", 2, {-460, -200}, {110, 56}, mode, "ZoomIn");
    W::Button(scenes, window, "ZoomOutButton", "拉遠", 2, {-330, -200}, {110, 56}, mode, "ZoomOut");
    W::Button(scenes, window, "RotateButton", "轉身", 2, {-200, -200}, {110, 56}, mode, "RotateActor");

    mode->girlLabel =
        CaptionOf(W::Button(scenes, window, "GirlButton", "女", 2, {220, 250}, {160, 60}, mode, "SwitchGenderToFemale"));
    mode->boyLabel =
        CaptionOf(W::Button(scenes, window, "BoyButton", "男", 2, {420, 250}, {160, 60}, mode, "SwitchGenderToMale"));
    // The screen starts as a girl.
    Paint(mode->girlLabel, kGold);
    Paint(mode->boyLabel, kGrey);
    mode->faceLabel = CaptionOf(W::Button(scenes, window, "FaceButton", "", 2, {320, 170}, {360, 56}, mode, "SelectFace"));
    mode->hairLabel = CaptionOf(W::Button(scenes, window, "HairButton", "", 2, {320, 100}, {360, 56}, mode, "SelectHair"));
    mode->hairColorLabel =
        CaptionOf(W::Button(scenes, window, "HairColorButton", "", 2, {320, 30}, {360, 56}, mode, "SelectHairColor"));
    mode->voiceLabel =
        CaptionOf(W::Button(scenes, window, "VoiceButton", "", 2, {320, -40}, {360, 56}, mode, "SelectVoice"));

    // Each button is named after its weapon id, which SelectWeapon reads back. Labels are stored
    // in the same order and looked up by weapon type, so kStarterWeapons has to be in type order
    // and hold no more entries than there are captions.
    for (size_t type = 0; type < kStarterWeapons.size(); ++type) {
        // The buttons stand 100 apart: type 0 at 120, type 4 at 520.
        const float x = 120 + 100 * static_cast<float>(type);
        platform::PushButton* button = W::Button(scenes, window, std::to_string(kStarterWeapons[type]),
                                               kWeaponCaptions[type], 2, {x, -120}, {90, 56}, mode,
                                               "SelectWeaponButton");
        mode->weaponLabel.push_back(CaptionOf(button));
    }
    mode->weaponIntro = W::Label(scenes, window, "WeaponIntro", 2, 22, {320, -185})->HandleOf<platform::TextLabel>();

    platform::AtlasImage* field = W::Sprite(scenes, window, "NameInput", 2, {420, 56}, {320, -250});
    // The sprite only draws the field; the collider is what lets a click reach the text input.
    field->Object().AddComponent<platform::UICollider>();
    auto* input = field->Object().AddComponent<platform::TextInput>();
    input->characterLimit = 12;
    input->label = W::Label(scenes, &field->Object(), "Label", 3, 26, {})->HandleOf<platform::TextLabel>();
    input->SetDefaultText("角色名稱");
    mode->nameInput = input->HandleOf<platform::TextInput>();
    W::Button(scenes, window, "CreateButton", "建立", 2, {320, -320}, {240, 60}, mode, "CreateAvatar");

    // A short flash over the preview at every weapon pick.
    mode->ChangeWeaponFX = scenes.CreateTemplate("ChangeWeaponFX");
    // Copies remove themselves after a second, so SelectWeapon can make one for each pick and
    // forget it.
    mode->ChangeWeaponFX->AddComponent<platform::AutoDestruct>()->lifetime = 1.0f;
    mode->ChangeWeaponFX->AddComponent<platform::ParticleSystem>();

    // Window and rig both start hidden and appear together in Show.
    window->SetActive(false);
    viewerRoot->SetActive(false);
    return mode;
}

// The buttons made in Build name their method by these texts, so a name changed here has to change
// there too.
void AvatarMode::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("CreateAvatar", &AvatarMode::CreateAvatar);
    ops.Add("SelectFace", &AvatarMode::SelectFace);
    ops.Add("SelectHair", &AvatarMode::SelectHair);
    ops.Add("SelectHairColor", &AvatarMode::SelectHairColor);
    ops.Add("SelectVoice", &AvatarMode::SelectVoice);
    ops.Add("SelectWeaponButton", &AvatarMode::SelectWeaponButton);
    ops.Add("SwitchGenderToMale", &AvatarMode::SwitchGenderToMale);
    ops.Add("SwitchGenderToFemale", &AvatarMode::SwitchGenderToFemale);
    ops.Add("ZoomIn", &AvatarMode::ZoomIn);
    ops.Add("ZoomOut", &AvatarMode::ZoomOut);
    ops.Add("RotateActor", &AvatarMode::RotateActor);
}

MsgBoxPanel* AvatarMode::Box() const {
    return msgBoxPanel.Get();
}

std::string AvatarMode::ChoiceCaption(const std::string& prefix, Gender gender, int id) {
    // Makes the caption key: "Face_", a girl and id 2 give "Face_Female_2".
    return prefix + (gender == Gender::GIRL ? "Female_" : "Male_") + std::to_string(id);
}

int AvatarMode::WeaponTypeOf(int weaponID) {
    // Takes the hundred-thousands digit: 1234567 / 100000 is 12, and 12 % 10 gives type 2.
    return weaponID / 100000 % 10;
}

bool AvatarMode::IsAvalibleInputString(const std::string& text) {
    // Rejects only the empty name; the length is limited by the input field to 12 characters.
    return !text.empty();
}

ClientDataRecords::AvatarData AvatarMode::ParseStringToAvatarData(Gender gender, int face, int hair, int hairColor,
                                                                  int voice) {
    ClientDataRecords::AvatarData avatar;
    avatar.gender = gender;
    // The record holds its ids as text, so the numbers are converted here.
    avatar.faceID = std::to_string(face);
    avatar.hairID = std::to_string(hair);
    avatar.hairColorID = std::to_string(hairColor);
    avatar.voiceID = std::to_string(voice);
    return avatar;
}

void AvatarMode::Show() {
    isDone = false;
    // The preview's models wake only under an active rig.
    if (ModelViewer* viewer = modelViewer.Get()) viewer->Object().SetActive(true);
    // The model is created from the ids as they stand, before the next line sets them to -1, so
    // CreateAvatar never gets -1 from here.
    InitAvatar();
    // One step from -1 lands on 0, so the Select calls below both choose the first entry and write
    // its caption.
    faceID = hairID = hairColorID = voiceID = -1;
    InitVoice();
    // Called after InitVoice, since SelectVoice looks for its sample in the list filled there.
    SelectVoice();
    SelectFace();
    SelectHair();
    SelectHairColor();
    // The first weapon's button is reached from its caption, whose parent it is. If a link is
    // missing, SelectWeapon gets null and leaves the weapon as it was.
    SceneObject* first = nullptr;
    if (!weaponLabel.empty())
        if (platform::TextLabel* label = weaponLabel.front().Get())
            if (platform::Transform* button = label->GetTransform().Parent()) first = &button->Object();
    SelectWeapon(first);
    if (SceneObject* window = root.Get()) window->SetActive(true);
    if (ModelViewer* viewer = modelViewer.Get()) {
        // The preview is lined up with the camera that draws its frame; when none is found, the
        // viewer falls back to its own anchor.
        platform::WidgetCamera* ui = previewFrame ? platform::WidgetCamera::FindCameraFor(previewFrame->Object()) : nullptr;
        platform::Camera* uiCamera = ui ? ui->Object().GetComponent<platform::Camera>() : nullptr;
        if (uiCamera)
            viewer->SetupCamera(uiCamera, previewFrame.Get());
        else
            viewer->SetAnchor();
    }
    // Until now SelectVoice wrote its caption without playing, so the first showing is silent;
    // later calls play the sample.
    isFirstTime = false;
}

void AvatarMode::InitAvatar() {
    // Makes the model itself; clothes, weapon and idle clips come from SetupAvatar, which
    // therefore has to follow.
    if (ModelViewer* viewer = modelViewer.Get()) viewer->CreateAvatar(gender, faceID, hairID, hairColorID);
}

void AvatarMode::SetupAvatar() {
    ModelViewer* viewer = modelViewer.Get();
    if (!viewer) return;
    // Stays empty when the weapon table has no row for the id, and the model is then dressed with
    // an empty weapon name.
    std::string weaponName;
    if (const WeaponData::WeaponDataInfo* row = WeaponData::GetInstance().GetWeaponDataInfo(weaponID))
        weaponName = row->prefabName;
    const StarterClothes& clothes = gender == Gender::BOY ? kBoyClothes : kGirlClothes;
    viewer->SetupAvatar(0, clothes.cloth, clothes.hands, clothes.boots, clothes.leggings, weaponName, faceID,
                        hairID, hairColorID);
    AvatarController* avatar = viewer->avatarController.Get();
    // The clothes are already on at this point; without a controller or an animation component
    // only the idle clips are left out.
    if (!avatar || !avatar->animationComponent) return;
    // A clip that fails to load is skipped, and the others are still added.
    for (const IdleClip& idle : kIdleClips)
        if (platform::AnimationClipDataPtr clip = FileManager::LoadAnimation(gender == Gender::BOY ? idle.boy : idle.girl))
            avatar->animationComponent->AddClip(clip, idle.name);
    // The clips are played by name, so this comes after they have been added.
    PlayWeaponClip();
}

void AvatarMode::PlayWeaponClip() {
    ModelViewer* viewer = modelViewer.Get();
    AvatarController* avatar = viewer ? viewer->avatarController.Get() : nullptr;
    // Weapon type 2 plays the clip named "2", which is "PF_3_idle" for a girl and "PM_3_idle" for
    // a boy.
    if (avatar) avatar->PlayAnimation(std::to_string(lastWeaponType));
}

void AvatarMode::InitVoice() {
    // The copies from an earlier showing are destroyed before the list is refilled; clearing the
    // handles alone would leave those objects in the scene.
    for (auto& [name, profile] : voiceList)
        if (VoiceProfile* kept = profile.Get()) platform::Scenes().Destroy(&kept->Object());
    voiceList.clear();
    // Loads the voices of both genders at once, so a gender switch needs no loading. Number 0
    // gives "VF_000" and "VM_000".
    for (const char* prefix : {"VF_00", "VM_00"})
        for (int n = 0; n < kVoiceCount; ++n) {
            const std::string name = prefix + std::to_string(n);
            FileManager::TemplatePtr voice = FileManager::LoadVoice(name);
            // A voice that cannot be loaded gets no entry, and SelectVoice then shows its caption
            // without a sound.
            if (!voice) continue;
            SceneObject* copy = platform::Scenes().CloneObject(*voice);
            if (VoiceProfile* profile = copy->GetComponent<VoiceProfile>())
                voiceList[name] = profile->HandleOf<VoiceProfile>();
        }
}

void AvatarMode::SelectFace() {
    // The id moves first, because both the model and the caption are made from it.
    faceID = Step(faceID, kFaceCount);
    SetupAvatar();
    Write(faceLabel, Caption::Get(ChoiceCaption("Face_", gender, faceID)));
}

void AvatarMode::SelectHair() {
    hairID = Step(hairID, kHairCount);
    SetupAvatar();
    Write(hairLabel, Caption::Get(ChoiceCaption("Hair_", gender, hairID)));
}

void AvatarMode::SelectHairColor() {
    // The number of hair colours depends on the gender. After a switch to the gender with fewer,
    // an id past its end wraps to 0.
    hairColorID = Step(hairColorID, gender == Gender::GIRL ? kGirlHairColorCount : kBoyHairColorCount);
    SetupAvatar();
    Write(hairColorLabel, Caption::Get(ChoiceCaption("Hair_Color_", gender, hairColorID)));
}

void AvatarMode::SelectVoice() {
    voiceID = Step(voiceID, kVoiceCount);
    Write(voiceLabel, Caption::Get(ChoiceCaption("Voice_", gender, voiceID)));
    if (isFirstTime) return;
    // The file name for this gender and id is the key under which InitVoice stored the profile.
    auto found = voiceList.find(ClientDataRecords::AvatarData::GetCVFile(gender, std::to_string(voiceID)));
    if (found == voiceList.end()) return;
    if (VoiceProfile* profile = found->second.Get()) profile->PlayAvatar();
}

void AvatarMode::SelectWeaponButton() {
    // The click passes no argument, so the weapon is known from the button being handled. Outside
    // a click there is none, and SelectWeapon ignores the null.
    platform::PushButton* button = platform::PushButton::Current();
    SelectWeapon(button ? &button->Object() : nullptr);
}

void AvatarMode::SelectWeapon(SceneObject* button) {
    if (!button) return;
    const std::string& name = button->Name();
    int id = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    // The whole name has to be a number: "12a" stops the parse after 12, before the end of the
    // text, and is turned away like a name with no digits.
    if (error != std::errc() || end != name.data() + name.size()) {
        platform::Log::Warning("The weapon button \"" + name + "\" names no weapon id");
        return;
    }
    // A pick the screen cannot show changes nothing: the preview and the labels stay as they were.
    const int type = WeaponTypeOf(id);
    // Checked before anything is stored, because the type indexes weaponLabel further down.
    if (type >= static_cast<int>(weaponLabel.size())) {
        platform::Log::Warning("The weapon " + name + " is of a type without a label: " + std::to_string(type));
        return;
    }
    // An id that is missing from the weapon table is dropped without a message, and the earlier
    // pick stays.
    if (!WeaponData::GetInstance().GetWeaponDataInfo(id)) return;
    weaponID = id;
    lastWeaponType = type;
    // All captions go grey before the picked one turns gold, so no record of the earlier pick is
    // needed.
    for (const auto& label : weaponLabel)
        Paint(label, kGrey);
    Paint(weaponLabel[static_cast<size_t>(type)], kGold);
    Write(weaponIntro, Caption::Get("WeaponIntro_" + std::to_string(type)));
    // A fresh model is made first and then dressed, so it carries the weapon just stored in
    // weaponID.
    InitAvatar();
    SetupAvatar();
    PlayWeaponClip();
    if (ChangeWeaponFX) {
        ModelViewer* viewer = modelViewer.Get();
        // The effect hangs on the avatar object when there is one; otherwise the copy stands free
        // in the scene.
        SceneObject* holder = viewer ? viewer->avatarObject.Get() : nullptr;
        SceneObject* fx = holder ? platform::Scenes().CloneObjectAsChild(*holder, *ChangeWeaponFX)
                                 : platform::Scenes().CloneObject(*ChangeWeaponFX);
        // Switched on here, so the effect shows whatever active state the copy took from its
        // template.
        fx->SetActive(true);
    }
}

void AvatarMode::SwitchGenderToMale() {
    SwitchGender(Gender::BOY);
}

void AvatarMode::SwitchGenderToFemale() {
    SwitchGender(Gender::GIRL);
}

void AvatarMode::SwitchGender(Gender to) {
    if (SystemSFX* sfx = SystemSFX::GetInstance()) sfx->Play(kClickSound);
    // Set before the calls below, because the captions, the count of hair colours, the voice and
    // the clothes all depend on it.
    gender = to;
    // Each of these calls also moves its choice one step on, so face 0 becomes face 1 along with
    // the switch.
    SelectVoice();
    SelectFace();
    SelectHair();
    SelectHairColor();
    // The Select calls dressed the model that was there; it is now made again for the new gender
    // and dressed once more.
    InitAvatar();
    SetupAvatar();
    Paint(gender == Gender::BOY ? boyLabel : girlLabel, kGold);
    Paint(gender == Gender::BOY ? girlLabel : boyLabel, kGrey);
}

void AvatarMode::ZoomIn() {
    // Sets a fixed position instead of adding a step, so pressing again changes nothing.
    if (SceneObject* camera = CameraTransform.Get()) camera->GetTransform().SetLocalPosition(kZoomedIn);
}

void AvatarMode::ZoomOut() {
    if (SceneObject* camera = CameraTransform.Get()) camera->GetTransform().SetLocalPosition(kZoomedOut);
}

void AvatarMode::RotateActor() {
    ModelViewer* viewer = modelViewer.Get();
    AvatarController* avatar = viewer ? viewer->avatarController.Get() : nullptr;
    // Each press is a half turn, so a second one brings the model back to face the camera.
    if (avatar) avatar->GetTransform().Rotate({0, 180, 0});
}

void AvatarMode::CreateAvatar() {
    MsgBoxPanel* box = Box();
    // This message stands while the request is on its way; the warning below or the callback then
    // replaces it.
    if (box) box->Show(Caption::Get("create_avatar_title"), Caption::Get("create_avatar_msg"));
    if (SystemSFX* sfx = SystemSFX::GetInstance()) sfx->Play(kClickSound);
    // A missing input field counts as an empty name and leads to the same warning.
    const std::string name = nameInput ? nameInput->Value() : "";
    if (!IsAvalibleInputString(name)) {
        if (box) box->Show(Caption::Get("create_avatar_title"), Caption::Get("warning_name_empty"), nullptr);
        // Nothing is sent without a name, and the screen stays open for another try.
        return;
    }
    // The server may answer after the screen is destroyed; the handle then yields null and the
    // answer is dropped.
    platform::Handle<AvatarMode> self = HandleOf<AvatarMode>();
    ServerAPI::CreateAvatar(
        [self](std::shared_ptr<ServerResponseObject> response) {
            if (AvatarMode* mode = self.Get()) mode->CreateAvatarCallback(std::move(response));
        },
        ParseStringToAvatarData(gender, faceID, hairID, hairColorID, voiceID), name, weaponID);
}

void AvatarMode::CreateAvatarCallback(std::shared_ptr<ServerResponseObject> response) {
    MsgBoxPanel* box = Box();
    // Shows an outcome with an optional action for when the player closes the box; without a box
    // it does nothing.
    auto show = [&](const std::string& title, const std::string& text, MsgBoxPanel::Callback onClose = nullptr) {
        if (box) box->Show(title, text, nullptr, nullptr, std::move(onClose));
    };
    // Sorts the answer into four outcomes. The three failures show a message and leave the window
    // open with the choices kept.
    auto judged = ServerAPI::Judge<APIData::LoginResult>(*response);
    switch (judged.verdict) {
        case ServerAPI::Verdict::FailedOrDisconnect:
            show(Caption::Get("Error"), Caption::Get("responseFailedOrDisconnect"));
            return;
        case ServerAPI::Verdict::Empty:
            show(Caption::Get("Error"), Caption::Get("responseIsNullOrEmpty"));
            return;
        case ServerAPI::Verdict::Refused: {
            std::string text = Caption::Get("create_avatar_failed");
            // A refusal may come without a record; when there is one, the server's own words go on
            // a second line.
            if (judged.record) text += "\n" + judged.record->result;
            show(Caption::Get("create_avatar_title"), text);
            return;
        }
        case ServerAPI::Verdict::Success: {
            // The window closes when the player closes the success box, not when the answer
            // arrives, so the message can be read first.
            platform::Handle<AvatarMode> self = HandleOf<AvatarMode>();
            show(Caption::Get("create_avatar_title"), Caption::Get("create_avatar_success"),
                 [self](SceneObject&) {
                     if (AvatarMode* mode = self.Get()) mode->CloseWin();
                 });
            // Stored at once, without waiting for the box, so the avatar is in the cache before
            // CloseWin sets isDone.
            ClientData::instance().avatardata = judged.record->avatarData;
            return;
        }
    }
}

void AvatarMode::CloseWin() {
    // Show clears this flag, so it tells whether the latest showing has ended with a created
    // character.
    isDone = true;
    if (SceneObject* window = root.Get()) window->SetActive(false);
    // The rig lies outside the window, so hiding the window alone would leave the preview's camera
    // and models active.
    if (ModelViewer* viewer = modelViewer.Get()) viewer->Object().SetActive(false);
    platform::Log::Info("Character made");
}
