/*
 * Adapts the shared quality-up window to weapons: QualityTwin names the cache list, table row,
 * views, captions and draw calls that the shared templates use, and the window itself only adds
 * its confirm question.
 */
#include "game/screens/equipment/WeaponQualityUp.h"

#include "game/data/tables/WeaponData.h"
#include "game/screens/equipment/QualityUpImpl.h"
#include "platform/engine/NamedOperations.h"

// Must stand before the instantiation below, which needs the complete specialization.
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
    // The current and the next view can be bound to the same record; only the draw call differs,
    // quality 2 against a copy at 3.
    static void DrawCurrent(WeaponObject& v) { v.UpdateOriginWeaponData(true); }
    static void DrawNext(WeaponObject& v) { v.UpdateQualityUpWeaponData(true); }
    static void SetupPreview(ModelViewer& viewer, const RowType& row) { viewer.SetupWeapon(row.prefabName); }
};

// The one instantiation that the header's `extern template` relies on; without it, users of the
// header would fail to link.
template class QualityUpWindow<WeaponQualityUp>;

void WeaponQualityUp::AskWeaponQualityUp() {
    quality_up::Ask(*this);
}

void WeaponQualityUp::DeclareOperations(platform::OperationTable& ops) {
    // The shared operations are added first, then the one whose name is the weapon's own.
    DeclareQualityUpOperations<WeaponQualityUp>(ops);
    ops.Add("AskWeaponQualityUp", &WeaponQualityUp::AskWeaponQualityUp);
}
