#pragma once
// The weapon detail window: its WeaponObject view of one weapon (the player's by uuid, or a record the
// opener holds), the quality-up button enabled below the row's `qualityMax`, the controls shown only
// while controllable, and the two buttons that open the enhancement and quality-up windows for the
// shown weapon (made on first use from "WeaponEnhanceConfirm" and "WeaponQualityUp"; without those
// templates the buttons only click). When a child window closes the window shows the piece again as the
// player's cache now holds it. The armour twin is ArmorInformation.
//
//   window->Open(weapon.uuid, true, [](WeaponInformation* w) { ... });
//   window->Open(otherPlayersWeapon, false, nullptr);
#include <functional>
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "game/screens/equipment/WeaponEnhanceConfirm.h"
#include "game/screens/equipment/WeaponObject.h"
#include "game/screens/equipment/WeaponQualityUp.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/PushButton.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform

class WeaponInformation : public platform::Component {
public:
    using CloseCallback = std::function<void(WeaponInformation*)>;

    platform::Handle<platform::SceneObject> main;
    platform::Handle<WeaponObject> weaponObject;
    // Its action is the template's.
    platform::Handle<platform::PushButton> enhanceButton;
    platform::Handle<platform::PushButton> qualityUpButton;
    platform::Handle<WeaponEnhanceConfirm> weaponEnhanceConfirm;
    platform::Handle<WeaponQualityUp> weaponQualityUp;
    std::vector<platform::Handle<platform::SceneObject>> controllableObjects;
    CloseCallback closeCallback;
    std::string weaponUID;
    bool controllable = false;
    static constexpr auto CopyMembers() {
        using W = WeaponInformation;
        return platform::CopyRemapped(&W::main, &W::weaponObject, &W::enhanceButton, &W::qualityUpButton,
                                      &W::weaponEnhanceConfirm, &W::weaponQualityUp, &W::controllableObjects);
    }

    void Open(const ClientDataRecords::Weapon& _weaponData, bool _controllable, CloseCallback _closeCallback);
    void Open(const std::string& _weaponUID, bool _controllable, CloseCallback _closeCallback);
    void Setup(const ClientDataRecords::Weapon& _weaponData, bool _controllable, CloseCallback _closeCallback);
    void Setup(const std::string& _weaponUID, bool _controllable, CloseCallback _closeCallback);
    void Close();
    void OpenEnhancePage();
    void OpenQualityUpePage();

    static void DeclareOperations(platform::OperationTable& ops);
    // Registers "WeaponInformation", "ArmorInformation" and their views' types.
    static void RegisterTemplateTypes(platform::TemplateComponents& types);

private:
    void Fill(const std::optional<ClientDataRecords::Weapon>& record, bool _controllable,
              CloseCallback _closeCallback);
};
