/*
 * Binds the shared enhancement steps to weapons. Every non-static method forwards itself to
 * enhance_confirm, while the EnhanceTwin specialization supplies the weapon strings, the two
 * weapon views and the calls that draw them.
 */
#include "game/screens/equipment/WeaponEnhanceConfirm.h"

#include "game/screens/equipment/EnhanceConfirmImpl.h"
#include "platform/engine/NamedOperations.h"

// This specialization has to stay above the methods below, because C++ requires it to be declared
// before any use that would instantiate the template for this window.
template <>
struct EnhanceTwin<WeaponEnhanceConfirm> {
    static constexpr const char* kCostType = "weapon";
    static constexpr const char* kMaterialSetting = "enhanceWeaponItemID";
    static constexpr const char* kAskTitle = "AskEnhanceWeaponTitle";
    static constexpr const char* kAskMessage = "AskEnhanceWeaponMsg";
    static constexpr const char* kFailedCaption = "responseUpgradeEnhanceWeaponFailed";
    static WeaponObject* Origin(WeaponEnhanceConfirm& w) { return w.originWeaponObject.Get(); }
    static WeaponObject* Next(WeaponEnhanceConfirm& w) { return w.newWeaponObject.Get(); }
    // Returned by reference, so the optional is read in place and is valid only while the view
    // exists.
    static const std::optional<ClientDataRecords::Weapon>& Bound(WeaponObject& v) { return v.originWeaponData; }
    static void DrawOrigin(WeaponObject& v) { v.UpdateOriginWeaponData(true); }
    static void DrawNext(WeaponObject& v) { v.UpdateEnhanceWeaponData(true); }
};

void WeaponEnhanceConfirm::Open(const std::string& uuid, CloseCallback _closeCallback) {
    // The callback arrives by value and is moved on, so it must not be used here after this call.
    enhance_confirm::Open(*this, uuid, std::move(_closeCallback));
}

void WeaponEnhanceConfirm::Setup(const std::string& uuid, CloseCallback _closeCallback) {
    enhance_confirm::Setup(*this, uuid, std::move(_closeCallback));
}

void WeaponEnhanceConfirm::Close() {
    enhance_confirm::Close(*this);
}

int WeaponEnhanceConfirm::CalculateNeedGold() {
    return enhance_confirm::CalculateNeedGold(*this);
}

void WeaponEnhanceConfirm::AskEnhanceWeapon() {
    enhance_confirm::Ask(*this);
}

void WeaponEnhanceConfirm::UpgradeEnhanceEquipmentCallback(const ServerResponseObject& response) {
    enhance_confirm::Reply(*this, response);
}

void WeaponEnhanceConfirm::DeclareOperations(platform::OperationTable& ops) {
    // Just these two can be reached by name; opening, setup and the server reply go through C++
    // calls.
    ops.Add("Close", &WeaponEnhanceConfirm::Close);
    ops.Add("AskEnhanceWeapon", &WeaponEnhanceConfirm::AskEnhanceWeapon);
}
