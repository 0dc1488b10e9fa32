/*
 * Binds the armour window to the enhancement steps in enhance_confirm. The methods only forward to
 * those templates, which reach the armour strings, views and draw calls through the EnhanceTwin
 * specialization. A change to the steps themselves therefore belongs in the shared header.
 */
#include "game/screens/equipment/ArmorEnhanceConfirm.h"

#include "game/screens/equipment/EnhanceConfirmImpl.h"
#include "platform/engine/NamedOperations.h"

// Has to stand before the methods below, since a specialization must be declared before the first
// use that would instantiate the general template.
template <>
struct EnhanceTwin<ArmorEnhanceConfirm> {
    static constexpr const char* kCostType = "armor";
    static constexpr const char* kMaterialSetting = "enhanceArmorItemID";
    static constexpr const char* kAskTitle = "AskEnhanceArmorTitle";
    static constexpr const char* kAskMessage = "AskEnhanceArmorMsg";
    static constexpr const char* kFailedCaption = "responseUpgradeEnhanceArmorFailed";
    static ArmorObject* Origin(ArmorEnhanceConfirm& w) { return w.originArmorObject.Get(); }
    static ArmorObject* Next(ArmorEnhanceConfirm& w) { return w.newArmorObject.Get(); }
    // Empty when the view was set up with a uuid that the player's armour does not hold.
    static const std::optional<ClientDataRecords::Armor>& Bound(ArmorObject& v) { return v.originArmorData; }
    static void DrawOrigin(ArmorObject& v) { v.UpdateOriginArmorData(true); }
    // The view raises a copy of its own origin record by one level, so it must be set up with the
    // piece as it is now. At level 4 it draws 5; a record already raised would draw 6.
    static void DrawNext(ArmorObject& v) { v.UpdateEnhanceArmorData(true); }
};

void ArmorEnhanceConfirm::Open(const std::string& uuid, CloseCallback _closeCallback) {
    enhance_confirm::Open(*this, uuid, std::move(_closeCallback));
}

void ArmorEnhanceConfirm::Setup(const std::string& uuid, CloseCallback _closeCallback) {
    enhance_confirm::Setup(*this, uuid, std::move(_closeCallback));
}

void ArmorEnhanceConfirm::Close() {
    enhance_confirm::Close(*this);
}

int ArmorEnhanceConfirm::CalculateNeedGold() {
    return enhance_confirm::CalculateNeedGold(*this);
}

void ArmorEnhanceConfirm::AskEnhanceArmor() {
    enhance_confirm::Ask(*this);
}

void ArmorEnhanceConfirm::UpgradeEnhanceEquipmentCallback(const ServerResponseObject& response) {
    enhance_confirm::Reply(*this, response);
}

void ArmorEnhanceConfirm::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &ArmorEnhanceConfirm::Close);
    ops.Add("AskEnhanceArmor", &ArmorEnhanceConfirm::AskEnhanceArmor);
}
