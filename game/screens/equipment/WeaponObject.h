#pragma once
// The information view of one weapon (the twin of ArmorObject; shared drawing in EquipmentObject): it
// draws the bound record, or a copy of it one enhancement level or one quality step higher, which never
// reaches the player's cache or the server. Stats: SP, the defence rate in "0.00", and the three attacks
// with the enhancement and quality additions.
//
//   view->Setup(weapon.uuid);                 // the player's record; Setup(record) binds a given one
//   view->UpdateOriginWeaponData(true);
//   view->UpdateQualityUpWeaponData(true);    // the next quality step, drawn from a copy
#include <optional>
#include <string>

#include "game/data/player/ClientDataRecords.h"
#include "game/screens/equipment/EquipmentObject.h"

class WeaponObject : public EquipmentObject {
public:
    platform::Handle<platform::AtlasImage> weaponSprite;
    platform::Handle<platform::TextLabel> spLabel, defRateLabel, atkAlphaLabel, atkBetaLabel, atkGammaLabel;
    // The bound record: a copy; a lock flip is written through to the player's record with its uuid.
    std::optional<ClientDataRecords::Weapon> originWeaponData;
    // The preview copy of the next-level operations.
    std::optional<ClientDataRecords::Weapon> newWeaponData;
    static constexpr auto CopyMembers() {
        using W = WeaponObject;
        return std::tuple_cat(EquipmentObject::CopyMembers(),
                              platform::CopyRemapped(&W::weaponSprite, &W::spLabel, &W::defRateLabel,
                                                     &W::atkAlphaLabel, &W::atkBetaLabel, &W::atkGammaLabel));
    }

    // The player's record with that uuid (none when there is no such record).
    void Setup(const std::string& weaponUID);
    void Setup(const std::optional<ClientDataRecords::Weapon>& _originWeaponData);
    void UpdateOriginWeaponData(bool showHideStar);
    void UpdateEnhanceWeaponData(bool showHideStar);
    void UpdateQualityUpWeaponData(bool showHideStar);
    // Draws the origin record or the preview copy; nothing when it or its table row is missing.
    void UpdateData(bool isOrigin, bool showHideStar);

    static void RegisterTemplateType(platform::TemplateComponents& types);

protected:
    const ClientDataRecords::OwnedEquipment* Origin() const override;
    void AfterLockFlipped() override;
    const char* LockFailedCaption() const override { return "responseLockStuffsWeaponFailed"; }
};
