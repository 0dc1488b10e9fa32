#pragma once
// The weapon enhancement window (the armour twin is ArmorEnhanceConfirm; the steps they share are in
// EnhanceConfirmImpl.h): the weapon at its level and one level on, the gold of the step ("weapon" rows of
// EnhanceValueData), the enhancement material ("enhanceWeaponItemID") with the player's stock, and the
// enhance button, which asks and sends "UpgradeEquipment" of type "enhancement". The server decides
// whether the step takes; either way the window reloads the collections the reply names and draws the
// piece again, staying open. `requireAmoutLabel` keeps its spelling and its template text.
//
//   confirm->Open(weapon.uuid, [](WeaponEnhanceConfirm*) { /* the opener draws the piece again */ });
#include <functional>
#include <string>

#include "game/screens/equipment/UIItem.h"
#include "game/screens/equipment/WeaponObject.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/TextLabel.h"

namespace platform {
class OperationTable;
}  // namespace platform

class ServerResponseObject;

class WeaponEnhanceConfirm : public platform::Component {
public:
    using CloseCallback = std::function<void(WeaponEnhanceConfirm*)>;

    platform::Handle<platform::SceneObject> main;
    platform::Handle<WeaponObject> originWeaponObject;
    platform::Handle<WeaponObject> newWeaponObject;
    platform::Handle<UIItem> consumable;
    platform::Handle<platform::TextLabel> requireAmoutLabel;
    platform::Handle<platform::TextLabel> needGoldLabel;
    CloseCallback closeCallback;
    static constexpr auto CopyMembers() {
        using W = WeaponEnhanceConfirm;
        return platform::CopyRemapped(&W::main, &W::originWeaponObject, &W::newWeaponObject, &W::consumable,
                                      &W::requireAmoutLabel, &W::needGoldLabel);
    }

    void Open(const std::string& uuid, CloseCallback _closeCallback);
    void Setup(const std::string& uuid, CloseCallback _closeCallback);
    void Close();
    int CalculateNeedGold();
    void AskEnhanceWeapon();
    void UpgradeEnhanceEquipmentCallback(const ServerResponseObject& response);

    static void DeclareOperations(platform::OperationTable& ops);
};
