/*
 * Drives the detail windows for weapons, armour and cards over one shared base. Opening by uuid
 * looks the record up in ClientData and passes it to the record overload, which stores the close
 * callback, fetches the caption by id and calls Show. Closing runs in the base, which hides the
 * window and then lets the derived class call its own callback.
 */
#include "game/screens/equipment/StuffInformation.h"

#include <utility>

#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/equipment/CardInformation.h"
#include "game/screens/equipment/WeaponInformation.h"
#include "game/services/Caption.h"
#include "game/services/SystemSFX.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

namespace {

// Scans in list order and returns the first match, or null when the list is absent or holds no
// such uuid. The pointer leads into the list itself, so it must not be kept across a change to
// that list.
template <typename Record>
const Record* ByUuid(const std::optional<std::vector<Record>>& list, const std::string& uuid) {
    if (!list) return nullptr;
    for (const auto& r : *list)
        if (r.uuid == uuid) return &r;
    return nullptr;
}

}  // namespace

void StuffInformation::Show(const std::string& pieceUuid, bool isControllable, const std::string& name) {
    uuid = pieceUuid;
    controllable = isControllable;
    Object().SetActive(true);
    if (platform::UILabel* label = nameLabel.Get()) label->SetText(name);
    if (platform::SceneObject* controls = ownerControls.Get()) controls->SetActive(controllable);
}

void StuffInformation::Close() {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    Object().SetActive(false);
    // Runs last, with the window already hidden, so a callback that opens the window again is not
    // undone here.
    RunCloseCallback();
}

void StuffInformation::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &StuffInformation::Close);
}

template <typename T>
void StuffInformation::RegisterType(platform::TemplateComponents& types, const char* name) {
    types.Register(name, [](platform::SceneObject& object, const platform::Json& p,
                            const platform::AssetResolver&) -> platform::Status {
        auto* window = object.AddComponent<T>();
        ScreenTemplates::Link(object, p, "nameLabel", window->nameLabel);
        ScreenTemplates::LinkObject(object, p, "ownerControls", window->ownerControls);
        return platform::Success();
    });
}

void WeaponInformation::Open(const std::string& weaponUID, bool isControllable, CloseCallback callback) {
    const auto* weapon = ByUuid(ClientData::instance().weapon, weaponUID);
    if (weapon) {
        Open(*weapon, isControllable, std::move(callback));
        return;
    }
    // An unknown uuid still opens the window, with an empty name, and the callback is kept so that
    // Close still reports to the caller.
    closeCallback = std::move(callback);
    Show(weaponUID, isControllable, "");
}

void WeaponInformation::Open(const ClientData::Weapon& weaponData, bool isControllable, CloseCallback callback) {
    closeCallback = std::move(callback);
    Show(weaponData.uuid, isControllable, Caption::GetWeaponName(weaponData.id));
}

void WeaponInformation::RunCloseCallback() {
    // The callback is optional; an empty one is skipped.
    if (closeCallback) closeCallback(this);
}

void ArmorInformation::Open(const std::string& armorUID, bool isControllable, CloseCallback callback) {
    const auto* armor = ByUuid(ClientData::instance().armor, armorUID);
    if (armor) {
        Open(*armor, isControllable, std::move(callback));
        return;
    }
    // As with weapons, a missing record gives a nameless window that still closes normally.
    closeCallback = std::move(callback);
    Show(armorUID, isControllable, "");
}

void ArmorInformation::Open(const ClientData::Armor& armorData, bool isControllable, CloseCallback callback) {
    closeCallback = std::move(callback);
    Show(armorData.uuid, isControllable, Caption::GetArmorName(armorData.id));
}

void ArmorInformation::RunCloseCallback() {
    if (closeCallback) closeCallback(this);
}

void CardInformation::Open(const std::string& cardUID, bool isControllable, CloseCallback callback) {
    const auto* card = ByUuid(ClientData::instance().card, cardUID);
    if (card) {
        Open(*card, isControllable, std::move(callback));
        return;
    }
    closeCallback = std::move(callback);
    Show(cardUID, isControllable, "");
}

void CardInformation::Open(const ClientData::Card& cardData, bool isControllable, CloseCallback callback) {
    closeCallback = std::move(callback);
    Show(cardData.uuid, isControllable, Caption::GetCardName(cardData.id));
}

void CardInformation::RunCloseCallback() {
    if (closeCallback) closeCallback(this);
}

// One call covers the armour and card windows too, since RegisterType has its body only in this
// source.
void WeaponInformation::RegisterTemplateTypes(platform::TemplateComponents& types) {
    RegisterType<WeaponInformation>(types, "WeaponInformation");
    RegisterType<ArmorInformation>(types, "ArmorInformation");
    RegisterType<CardInformation>(types, "CardInformation");
}
