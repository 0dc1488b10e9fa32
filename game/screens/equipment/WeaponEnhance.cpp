/*
 * Each method passes the page to the shared standalone_enhance code and adds only the weapon
 * parts: Open supplies the selector and click callback, and a click supplies the confirm handle
 * and template name.
 */
#include "game/screens/equipment/WeaponEnhance.h"

#include "game/screens/equipment/StandaloneEnhanceImpl.h"

void WeaponEnhance::Open() {
    standalone_enhance::Open(*this, weaponSelector, &WeaponEnhance::ClickWeaponCallback);
}

void WeaponEnhance::Close() {
    standalone_enhance::Close(*this);
}

void WeaponEnhance::ClickWeaponCallback(UIItem* item) {
    standalone_enhance::Click(*this, enhanceConfirmPage, "WeaponEnhanceConfirm", item);
}

void WeaponEnhance::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Open", &WeaponEnhance::Open);
    ops.Add("Close", &WeaponEnhance::Close);
}
