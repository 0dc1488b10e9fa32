#include "game/screens/equipment/ArmorQualityUp.h"

#include "game/data/tables/ArmorData.h"
#include "game/screens/equipment/QualityUpImpl.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NamedOperations.h"

namespace {

struct ArmorQualityUpState {
    std::map<std::string, int> materialCount;
};

}  // namespace

template <>
struct QualityTwin<ArmorQualityUp> {
    using RowType = ArmorData::ArmorDataInfo;
    static constexpr UISelector::PageType kMaterialPage = UISelector::PageType::SelectArmorQualityUpMaterial;
    static constexpr const char* kAskMessage = "AskArmorQualityUpMsg";
    static constexpr const char* kFailedCaption = "responseUpgradeQualityArmorFailed";
    static std::optional<ClientDataRecords::Armor>& Target(ArmorQualityUp& w) { return w.targetArmorData; }
    static const auto& List() { return ClientData::instance().armor; }
    static const RowType* Row(int id) { return ArmorData::GetInstance().GetArmorDataInfo(id); }
    static ArmorObject* TargetView(ArmorQualityUp& w) { return w.targetArmorObject.Get(); }
    static ArmorObject* InfoOrigin(ArmorQualityUp& w) { return w.originArmor.Get(); }
    static ArmorObject* InfoNew(ArmorQualityUp& w) { return w.newArmor.Get(); }
    static void DrawCurrent(ArmorObject& v) { v.UpdateOriginArmorData(true); }
    static void DrawNext(ArmorObject& v) { v.UpdateQualityUpArmorData(true); }
    static void SetupPreview(ModelViewer& viewer, const RowType& row) {
        viewer.SetupArmor(static_cast<ModelViewer::Gender>(row.gender), static_cast<AvatarController::AvatarPart>(row.type),
                          row.id, -1);
    }
};

std::map<std::string, int>& ArmorQualityUp::materialCount() {
    return platform::Engine::Require().Single<ArmorQualityUpState>().materialCount;
}

int ArmorQualityUp::GetMaterialCount(const std::string& uid) {
    const auto& counts = materialCount();
    auto it = counts.find(uid);
    return it == counts.end() ? 0 : it->second;
}

void ArmorQualityUp::Awake() {
    quality_up::Awake(*this);
}

void ArmorQualityUp::Open(const std::string& armorUID, CloseCallback _closeCallback) {
    quality_up::Open(*this, armorUID, std::move(_closeCallback));
}

void ArmorQualityUp::OpenMain() {
    quality_up::OpenMain(*this);
}

int ArmorQualityUp::CalculateNeedGold() {
    return quality_up::CalculateNeedGold(*this);
}

void ArmorQualityUp::OpenSelectMaterial(int index) {
    quality_up::OpenSelectMaterial(*this, index);
}

void ArmorQualityUp::SelectMaterialCallback(UIItem* item) {
    quality_up::SelectMaterialCallback(*this, item);
}

void ArmorQualityUp::OpenInformation() {
    quality_up::OpenInformation(*this);
}

void ArmorQualityUp::CloseInformation() {
    quality_up::CloseInformation(*this);
}

void ArmorQualityUp::AskArmorQualityUp() {
    quality_up::Ask(*this);
}

void ArmorQualityUp::UpgradeQualityEquipmentCallback(const ServerResponseObject& response) {
    quality_up::Reply(*this, response);
}

void ArmorQualityUp::Close() {
    quality_up::Close(*this);
}

void ArmorQualityUp::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OpenSelectMaterial", &ArmorQualityUp::OpenSelectMaterial);
    ops.Add("OpenInformation", &ArmorQualityUp::OpenInformation);
    ops.Add("CloseInformation", &ArmorQualityUp::CloseInformation);
    ops.Add("AskArmorQualityUp", &ArmorQualityUp::AskArmorQualityUp);
    ops.Add("Close", &ArmorQualityUp::Close);
}
