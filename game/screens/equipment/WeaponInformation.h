#pragma once
// The weapon and armour detail windows (least form, StuffInformation.h), opened by the lobby's router from
// the UI templates "WeaponInformation" and "ArmorInformation".
//
//   lobby->OpenWeaponInformation(uuid, controllable, [](WeaponInformation* window) { ... });
#include <functional>
#include <string>

#include "game/data/player/ClientData.h"
#include "game/screens/equipment/StuffInformation.h"

class WeaponInformation : public StuffInformation {
public:
    using CloseCallback = std::function<void(WeaponInformation*)>;
    CloseCallback closeCallback;

    void Open(const std::string& weaponUID, bool controllable, CloseCallback callback);
    void Open(const ClientData::Weapon& weaponData, bool controllable, CloseCallback callback);

    // Registers both windows' template types.
    static void RegisterTemplateTypes(platform::TemplateComponents& types);

protected:
    void RunCloseCallback() override;
};

class ArmorInformation : public StuffInformation {
public:
    using CloseCallback = std::function<void(ArmorInformation*)>;
    CloseCallback closeCallback;

    void Open(const std::string& armorUID, bool controllable, CloseCallback callback);
    void Open(const ClientData::Armor& armorData, bool controllable, CloseCallback callback);

protected:
    void RunCloseCallback() override;
};
