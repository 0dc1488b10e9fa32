#pragma once
// The least form of the detail windows of a weapon, an armour piece or a card: opened for a uuid (or a
// record) with the controllable flag, it shows the piece's name and, only when controllable, the owner's
// controls; Close hides it and calls the close callback with the window. The windows' own issues build
// their pages on this.
//
//   window->Open(weapon.uuid, true, [](WeaponInformation* w) { ... });
//   window->Close();
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/UILabel.h"

namespace platform {
class OperationTable;
class SceneObject;
class TemplateComponents;
}  // namespace platform

class StuffInformation : public platform::Component {
public:
    // Shows the piece's name.
    platform::Handle<platform::UILabel> nameLabel;
    // Shown only while the window is controllable.
    platform::Handle<platform::SceneObject> ownerControls;
    std::string uuid;
    bool controllable = false;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&StuffInformation::nameLabel, &StuffInformation::ownerControls);
    }

    void Close();

    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void Show(const std::string& pieceUuid, bool isControllable, const std::string& name);
    virtual void RunCloseCallback() = 0;

    // Registers the type under its name with the two parts "nameLabel" and "ownerControls".
    template <typename T>
    static void RegisterType(platform::TemplateComponents& types, const char* name);
};
