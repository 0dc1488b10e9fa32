#pragma once
// The armour enhancement window (the weapon twin is WeaponEnhanceConfirm; the steps they share are in
// EnhanceConfirmImpl.h): the piece at its level and one level on, the gold of the step ("armor" rows of
// EnhanceValueData), the enhancement material ("enhanceArmorItemID") with the player's stock, and the
// enhance button, which asks and sends "UpgradeEquipment" of type "enhancement". The server decides
// whether the step takes; either way the window reloads the collections the reply names and draws the
// piece again, staying open. `requireAmoutLabel` keeps its spelling and its template text.
//
//   confirm->Open(armor.uuid, [](ArmorEnhanceConfirm*) { /* the opener draws the piece again */ });
#include <functional>
#include <string>

#include "game/screens/equipment/UIItem.h"
#include "game/screens/equipment/ArmorObject.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/TextLabel.h"

namespace platform {
class OperationTable;
}  // namespace platform

class ServerResponseObject;

class ArmorEnhanceConfirm : public platform::Component {
public:
    using CloseCallback = std::function<void(ArmorEnhanceConfirm*)>;

    platform::Handle<platform::SceneObject> main;
    platform::Handle<ArmorObject> originArmorObject;
    platform::Handle<ArmorObject> newArmorObject;
    platform::Handle<UIItem> consumable;
    platform::Handle<platform::TextLabel> requireAmoutLabel;
    platform::Handle<platform::TextLabel> needGoldLabel;
    CloseCallback closeCallback;
    static constexpr auto CopyMembers() {
        using W = ArmorEnhanceConfirm;
        return platform::CopyRemapped(&W::main, &W::originArmorObject, &W::newArmorObject, &W::consumable,
                                      &W::requireAmoutLabel, &W::needGoldLabel);
    }

    void Open(const std::string& uuid, CloseCallback _closeCallback);
    void Setup(const std::string& uuid, CloseCallback _closeCallback);
    void Close();
    int CalculateNeedGold();
    void AskEnhanceArmor();
    void UpgradeEnhanceEquipmentCallback(const ServerResponseObject& response);

    static void DeclareOperations(platform::OperationTable& ops);
};
