/*
 * Ties the shared quality-up window to armour: the traits below supply the record, table row,
 * views and texts, and the window's own operations only forward to the shared code.
 */
#include "game/screens/equipment/ArmorQualityUp.h"

#include "game/data/tables/ArmorData.h"
#include "game/screens/equipment/QualityUpImpl.h"
#include "platform/engine/NamedOperations.h"

// Must stand before the explicit instantiation below, since a specialization has to be declared
// before its first use.
template <>
struct QualityTwin<ArmorQualityUp> {
    using RowType = ArmorData::ArmorDataInfo;
    static constexpr UISelector::PageType kMaterialPage = UISelector::PageType::SelectArmorQualityUpMaterial;
    static constexpr const char* kAskMessage = "AskArmorQualityUpMsg";
    static constexpr const char* kFailedCaption = "responseUpgradeQualityArmorFailed";
    // Returned by reference, so an assignment through it lands in the window's own record.
    static std::optional<ClientDataRecords::Armor>& Target(ArmorQualityUp& w) { return w.targetArmorData; }
    static const auto& List() { return ClientData::instance().armor; }
    static const RowType* Row(int id) { return ArmorData::GetInstance().GetArmorDataInfo(id); }
    static ArmorObject* TargetView(ArmorQualityUp& w) { return w.targetArmorObject.Get(); }
    static ArmorObject* InfoOrigin(ArmorQualityUp& w) { return w.originArmor.Get(); }
    static ArmorObject* InfoNew(ArmorQualityUp& w) { return w.newArmor.Get(); }
    static void DrawCurrent(ArmorObject& v) { v.UpdateOriginArmorData(true); }
    static void DrawNext(ArmorObject& v) { v.UpdateQualityUpArmorData(true); }
    static void SetupPreview(ModelViewer& viewer, const RowType& row) {
        // The casts rely on the row numbering gender and type as the viewer's enums do.
        viewer.SetupArmor(static_cast<ModelViewer::Gender>(row.gender), static_cast<AvatarController::AvatarPart>(row.type),
                          row.id, -1);
    }
};

// The one instantiation that units seeing the header's extern template link to.
template class QualityUpWindow<ArmorQualityUp>;

void ArmorQualityUp::AskArmorQualityUp() {
    quality_up::Ask(*this);
}

void ArmorQualityUp::DeclareOperations(platform::OperationTable& ops) {
    DeclareQualityUpOperations<ArmorQualityUp>(ops);
    ops.Add("AskArmorQualityUp", &ArmorQualityUp::AskArmorQualityUp);
}
