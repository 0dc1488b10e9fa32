#include "game/screens/equipment/WeaponQualityUp.h"

#include "game/data/tables/WeaponData.h"
#include "game/screens/equipment/QualityUpImpl.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NamedOperations.h"

namespace {

struct WeaponQualityUpState {
    std::map<std::string, int> materialCount;
};

}  // namespace

template <>
struct QualityTwin<WeaponQualityUp> {
    using RowType = WeaponData::WeaponDataInfo;
    static constexpr UISelector::PageType kMaterialPage = UISelector::PageType::SelectWeaponQualityUpMaterial;
    static constexpr const char* kAskMessage = "AskWeaponQualityUpMsg";
    static constexpr const char* kFailedCaption = "responseUpgradeQualityWeaponFailed";
    static std::optional<ClientDataRecords::Weapon>& Target(WeaponQualityUp& w) { return w.targetWeaponData; }
    static const auto& List() { return ClientData::instance().weapon; }
    static const RowType* Row(int id) { return WeaponData::GetInstance().GetWeaponDataInfo(id); }
    static WeaponObject* TargetView(WeaponQualityUp& w) { return w.targetWeaponObject.Get(); }
    static WeaponObject* InfoOrigin(WeaponQualityUp& w) { return w.originWeapon.Get(); }
    static WeaponObject* InfoNew(WeaponQualityUp& w) { return w.newWeapon.Get(); }
    static void DrawCurrent(WeaponObject& v) { v.UpdateOriginWeaponData(true); }
    static void DrawNext(WeaponObject& v) { v.UpdateQualityUpWeaponData(true); }
    static void SetupPreview(ModelViewer& viewer, const RowType& row) { viewer.SetupWeapon(row.prefabName); }
};

std::map<std::string, int>& WeaponQualityUp::materialCount() {
    return platform::Engine::Require().Single<WeaponQualityUpState>().materialCount;
}

int WeaponQualityUp::GetMaterialCount(const std::string& uid) {
    const auto& counts = materialCount();
    auto it = counts.find(uid);
    return it == counts.end() ? 0 : it->second;
}

void WeaponQualityUp::Awake() {
    quality_up::Awake(*this);
}

void WeaponQualityUp::Open(const std::string& weaponUID, CloseCallback _closeCallback) {
    quality_up::Open(*this, weaponUID, std::move(_closeCallback));
}

void WeaponQualityUp::OpenMain() {
    quality_up::OpenMain(*this);
}

int WeaponQualityUp::CalculateNeedGold() {
    return quality_up::CalculateNeedGold(*this);
}

void WeaponQualityUp::OpenSelectMaterial(int index) {
    quality_up::OpenSelectMaterial(*this, index);
}

void WeaponQualityUp::SelectMaterialCallback(UIItem* item) {
    quality_up::SelectMaterialCallback(*this, item);
}

void WeaponQualityUp::OpenInformation() {
    quality_up::OpenInformation(*this);
}

void WeaponQualityUp::CloseInformation() {
    quality_up::CloseInformation(*this);
}

void WeaponQualityUp::AskWeaponQualityUp() {
    quality_up::Ask(*this);
}

void WeaponQualityUp::UpgradeQualityEquipmentCallback(const ServerResponseObject& response) {
    quality_up::Reply(*this, response);
}

void WeaponQualityUp::Close() {
    quality_up::Close(*this);
}

void WeaponQualityUp::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OpenSelectMaterial", &WeaponQualityUp::OpenSelectMaterial);
    ops.Add("OpenInformation", &WeaponQualityUp::OpenInformation);
    ops.Add("CloseInformation", &WeaponQualityUp::CloseInformation);
    ops.Add("AskWeaponQualityUp", &WeaponQualityUp::AskWeaponQualityUp);
    ops.Add("Close", &WeaponQualityUp::Close);
}
