/*
 * Hands each step of the page to the shared standalone_enhance functions and supplies what is
 * particular to armour: the selector, the click handler, the window handle and its template name.
 */
#include "game/screens/equipment/ArmorEnhance.h"

#include "game/screens/equipment/StandaloneEnhanceImpl.h"

void ArmorEnhance::Open() {
    standalone_enhance::Open(*this, armorSelector, &ArmorEnhance::ClickArmorCallback);
}

void ArmorEnhance::Close() {
    standalone_enhance::Close(*this);
}

void ArmorEnhance::ClickArmorCallback(UIItem* item) {
    standalone_enhance::Click(*this, enhanceConfirmPage, "ArmorEnhanceConfirm", item);
}

void ArmorEnhance::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Open", &ArmorEnhance::Open);
    ops.Add("Close", &ArmorEnhance::Close);
}
