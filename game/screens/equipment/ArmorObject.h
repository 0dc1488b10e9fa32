#pragma once
// The information view of one armour piece (the twin of WeaponObject; shared drawing in
// EquipmentObject): the gender line, HP, and defence with its three kinds, each with the enhancement and
// quality additions. The preview puts the piece on a bare avatar.
//
//   view->Setup(armor.uuid);
//   view->UpdateOriginArmorData(true);
//   view->UpdateEnhanceArmorData(true);       // one enhancement level higher, drawn from a copy
#include <optional>
#include <string>

#include "game/data/player/ClientDataRecords.h"
#include "game/screens/equipment/EquipmentObject.h"

class ArmorObject : public EquipmentObject {
public:
    platform::Handle<platform::AtlasImage> armorSprite;
    platform::Handle<platform::TextLabel> genderLabel;
    platform::Handle<platform::TextLabel> hpLabel, defLabel, defAlphaLabel, defBetaLabel, defGammaLabel;
    std::optional<ClientDataRecords::Armor> originArmorData;
    std::optional<ClientDataRecords::Armor> newArmorData;
    static constexpr auto CopyMembers() {
        using A = ArmorObject;
        return std::tuple_cat(EquipmentObject::CopyMembers(),
                              platform::CopyRemapped(&A::armorSprite, &A::genderLabel, &A::hpLabel, &A::defLabel,
                                                     &A::defAlphaLabel, &A::defBetaLabel, &A::defGammaLabel));
    }

    void Setup(const std::string& armorUID);
    void Setup(const std::optional<ClientDataRecords::Armor>& _originArmorData);
    void UpdateOriginArmorData(bool showHideStar);
    void UpdateEnhanceArmorData(bool showHideStar);
    void UpdateQualityUpArmorData(bool showHideStar);
    void UpdateData(bool isOrigin, bool showHideStar);

    static void RegisterTemplateType(platform::TemplateComponents& types);

protected:
    const ClientDataRecords::OwnedEquipment* Origin() const override;
    void AfterLockFlipped() override;
    const char* LockFailedCaption() const override { return "responseLockStuffsArmorFailed"; }
};
