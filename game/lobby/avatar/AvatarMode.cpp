#include "game/lobby/avatar/AvatarMode.h"

#include <utility>

#include "game/data/player/ClientData.h"
#include "game/data/tables/WeaponData.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/StartupRecords.h"
#include "game/services/Caption.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/startup/StartupWidgets.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UISprite.h"

namespace {

// The first weapon the table offers (rows of type 0 are "no weapon"); 0 without a table.
int FirstWeapon() {
    const auto& table = WeaponData::GetInstance().GetTable();
    if (!table) return 0;
    for (const auto& row : *table)
        if (row.type != 0) return row.id;
    return 0;
}

}  // namespace

AvatarMode* AvatarMode::Build(platform::SceneManager& scenes, platform::SceneObject* parent) {
    using W = StartupWidgets;
    platform::SceneObject* window = scenes.CreateObject("AvatarMode", parent);
    // Over the download page, under the message box.
    window->AddComponent<platform::UIPanel>()->SetDepth(20);
    auto* mode = window->AddComponent<AvatarMode>();
    mode->root = window->GetHandle();
    W::Backdrop(scenes, window, 0.8f);
    W::Label(scenes, window, "Title", 2, 36, {0, 200}, "建立角色");

    platform::UISprite* field = W::Sprite(scenes, window, "NameInput", 2, {420, 56}, {0, 40});
    field->Object().AddComponent<platform::UICollider>();
    auto* input = field->Object().AddComponent<platform::UIInput>();
    input->characterLimit = 12;
    input->label = W::Label(scenes, &field->Object(), "Label", 3, 26, {})->HandleOf<platform::UILabel>();
    input->SetDefaultText("角色名稱");
    mode->nameInput = input->HandleOf<platform::UIInput>();

    W::Button(scenes, window, "CreateButton", "建立", 2, {0, -120}, {240, 80}, mode, "CreateAvatar");
    window->SetActive(false);
    return mode;
}

void AvatarMode::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("CreateAvatar", &AvatarMode::CreateAvatar);
}

MsgBoxPanel* AvatarMode::Box() const {
    return msgBoxPanel.Get();
}

void AvatarMode::Show() {
    isDone = false;
    // The first of every choice.
    voiceID = faceID = hairID = hairColorID = 0;
    weaponID = FirstWeapon();
    if (platform::SceneObject* window = root.Get()) window->SetActive(true);
}

void AvatarMode::CreateAvatar() {
    MsgBoxPanel* box = Box();
    if (box) box->Show(Caption::Get("create_avatar_title"), Caption::Get("create_avatar_msg"));
    const std::string name = nameInput ? nameInput->Value() : "";
    if (name.empty()) {
        if (box) box->Show(Caption::Get("create_avatar_title"), Caption::Get("warning_name_empty"), nullptr);
        return;
    }
    ClientData::AvatarData avatar;
    avatar.gender = static_cast<ClientData::AvatarGender>(gender);
    avatar.faceID = std::to_string(faceID);
    avatar.hairID = std::to_string(hairID);
    avatar.hairColorID = std::to_string(hairColorID);
    avatar.voiceID = std::to_string(voiceID);
    platform::Handle<AvatarMode> self = HandleOf<AvatarMode>();
    ServerAPI::CreateAvatar(
        [self](std::shared_ptr<ServerResponseObject> response) {
            if (AvatarMode* mode = self.Get()) mode->CreateAvatarCallback(std::move(response));
        },
        avatar, name, weaponID);
}

void AvatarMode::CreateAvatarCallback(std::shared_ptr<ServerResponseObject> response) {
    MsgBoxPanel* box = Box();
    auto show = [&](const std::string& title, const std::string& text,
                    MsgBoxPanel::Callback onClose = nullptr) {
        if (box) box->Show(title, text, nullptr, nullptr, std::move(onClose));
    };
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
            if (judged.record) text += "\n" + judged.record->result;
            show(Caption::Get("create_avatar_title"), text);
            return;
        }
        case ServerAPI::Verdict::Success: {
            ClientData::instance().avatardata = judged.record->avatarData;
            platform::Handle<AvatarMode> self = HandleOf<AvatarMode>();
            show(Caption::Get("create_avatar_title"), Caption::Get("create_avatar_success"),
                 [self](platform::SceneObject&) {
                     if (AvatarMode* mode = self.Get()) mode->CloseWin();
                 });
            return;
        }
    }
}

void AvatarMode::CloseWin() {
    isDone = true;
    if (platform::SceneObject* window = root.Get()) window->SetActive(false);
    platform::Log::Info("Character made");
}
