#pragma once
// The character-creation window of a new player, in the download scene. For now the least the download
// scene needs: Show opens it with the first choices (a girl with look 0 of every kind and the first weapon
// of the table), a name field and a button that sends "CreateAvatar"; the window closes, and reports
// isDone, once the success box is closed. The choosing screen with its 3D preview comes later.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {
class SceneManager;
class SceneObject;
class UIInput;
}  // namespace platform

class MsgBoxPanel;
class ServerResponseObject;

class AvatarMode : public platform::Component {
public:
    static constexpr const char* kCreateButtonPath = "UI Root/AvatarMode/CreateButton";
    static constexpr const char* kNameInputPath = "UI Root/AvatarMode/NameInput";

    // False from Show until the window closes after the character was made.
    bool isDone = false;
    // Choices; -1 until Show.
    int gender = 0;
    int faceID = -1;
    int hairID = -1;
    int hairColorID = -1;
    int voiceID = -1;
    int weaponID = 0;

    // The window's root, shown by Show and hidden by CloseWin.
    platform::Handle<platform::SceneObject> root;
    platform::Handle<platform::UIInput> nameInput;
    platform::Handle<MsgBoxPanel> msgBoxPanel;

    // The window, hidden, under `parent`; the component sits on its root.
    static AvatarMode* Build(platform::SceneManager& scenes, platform::SceneObject* parent);

    void Show();
    // Sends the character with the name typed.
    void CreateAvatar();
    void CreateAvatarCallback(std::shared_ptr<ServerResponseObject> response);
    void CloseWin();

    static void DeclareOperations(platform::OperationTable& ops);

private:
    MsgBoxPanel* Box() const;
};
