/*
 * Binds a copy of one weapon record and draws it, either as it is or raised by one enhancement
 * level or quality step. Setup only stores the record; nothing changes on screen until one of the
 * Update methods runs, and all of them end in UpdateData. That method gathers the table row,
 * captions and stats, hands the common part to DrawShared and writes the weapon's own labels.
 * After a lock flip the cache is changed first and the view is bound to it again.
 */
#include "game/screens/equipment/WeaponObject.h"

#include <cstdio>

#include "game/data/player/ClientData.h"
#include "game/data/tables/WeaponData.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/services/Caption.h"
#include "game/services/MiscUtilities.h"
#include "platform/engine/TemplateComponents.h"

namespace {

// A template may leave a label out; its text is then skipped.
void SetText(const platform::Handle<platform::TextLabel>& label, const std::string& text) {
    if (platform::TextLabel* l = label.Get()) l->SetText(text);
}

// Keeps trailing zeros, so 0.7 becomes "0.70". snprintf cuts the text at the buffer's size.
std::string TwoDecimals(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

}  // namespace

void WeaponObject::Setup(const std::string& weaponUID) {
    const ClientDataRecords::Weapon* found = nullptr;
    if (const auto& list = ClientData::instance().weapon)
        for (const auto& w : *list)
            if (w.uuid == weaponUID) {
                found = &w;
                break;
            }
    // The record is copied while the pointer into the cache is still good. No list or no match
    // binds nothing, and later draws return early.
    Setup(found ? std::optional<ClientDataRecords::Weapon>(*found) : std::nullopt);
}

void WeaponObject::Setup(const std::optional<ClientDataRecords::Weapon>& _originWeaponData) {
    originWeaponData = _originWeaponData;
}

void WeaponObject::UpdateOriginWeaponData(bool showHideStar) {
    UpdateData(true, showHideStar);
}

void WeaponObject::UpdateEnhanceWeaponData(bool showHideStar) {
    if (!originWeaponData) return;
    // Copied afresh on each call, so repeated calls do not add up: a +3 weapon is drawn as +4
    // every time.
    newWeaponData = *originWeaponData;
    ++newWeaponData->enhancement;
    UpdateData(false, showHideStar);
}

void WeaponObject::UpdateQualityUpWeaponData(bool showHideStar) {
    if (!originWeaponData) return;
    // The enhancement comes from the bound record too, so an earlier +1 preview does not carry
    // over.
    newWeaponData = *originWeaponData;
    ++newWeaponData->quality;
    UpdateData(false, showHideStar);
}

void WeaponObject::UpdateData(bool isOrigin, bool showHideStar) {
    const std::optional<ClientDataRecords::Weapon>& chosen = isOrigin ? originWeaponData : newWeaponData;
    if (!chosen) return;
    const WeaponData::WeaponDataInfo* row = WeaponData::GetInstance().GetWeaponDataInfo(chosen->id);
    // On a missing record or row the view keeps what it showed before.
    if (!row) return;
    const int sp = chosen->GetSP();
    const float defRate = chosen->GetDefRate();
    const int alpha = chosen->GetAtkAlpha();
    const int beta = chosen->GetAtkBeta();
    const int gamma = chosen->GetAtkGamma();

    Drawn d;
    // Points into the member optional, which must not be reassigned until DrawShared has returned.
    d.record = &*chosen;
    d.kind = ClientDataType::Weapon;
    d.rare = row->rare;
    d.qualityMax = row->qualityMax;
    d.name = Caption::GetWeaponName(row->id);
    d.category = Caption::GetWeaponType(row->type);
    d.info = Caption::GetWeaponInfo(row->id);
    d.pskill[0] = row->pskill1;
    d.pskill[1] = row->pskill2;
    d.pskill[2] = row->pskill3;
    d.passiveSettings[0] = "weaponPassive1RequireQuality";
    d.passiveSettings[1] = "weaponPassive2RequireQuality";
    d.passiveSettings[2] = "weaponPassive3RequireQuality";
    // Without a viewer the model is left out, and the texts are still drawn.
    if (ModelViewer* viewer = PreparePreview()) {
        viewer->SetupWeapon(row->prefabName);
        DisplayModelViewer(true);
    }
    if (platform::AtlasImage* sprite = weaponSprite.Get())
        MiscUtilities::ReplaceSprite(sprite, ClientDataType::Weapon, row->id);
    DrawShared(d, showHideStar);
    SetText(spLabel, std::to_string(sp));
    SetText(defRateLabel, TwoDecimals(defRate));
    SetText(atkAlphaLabel, std::to_string(alpha));
    SetText(atkBetaLabel, std::to_string(beta));
    SetText(atkGammaLabel, std::to_string(gamma));
}

const ClientDataRecords::OwnedEquipment* WeaponObject::Origin() const {
    return originWeaponData ? &*originWeaponData : nullptr;
}

void WeaponObject::AfterLockFlipped() {
    // Copied before Setup replaces the record that holds it. The cached lock is set to the
    // opposite of the bound one, so the bound record must be present and still hold the old state
    // here.
    const std::string uuid = originWeaponData->uuid;
    if (auto& list = ClientData::instance().weapon)
        for (auto& w : *list)
            if (w.uuid == uuid) w.isLocked = !originWeaponData->isLocked;
    Setup(uuid);
    UpdateOriginWeaponData(true);
}

void WeaponObject::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("WeaponObject", [](platform::SceneObject& o, const platform::Json& p,
                                      const platform::AssetResolver&) -> platform::Status {
        using ScreenTemplates::Link;
        auto* v = o.AddComponent<WeaponObject>();
        LinkShared(o, p, *v);
        Link(o, p, "weaponSprite", v->weaponSprite);
        Link(o, p, "spLabel", v->spLabel);
        Link(o, p, "defRateLabel", v->defRateLabel);
        Link(o, p, "atkAlphaLabel", v->atkAlphaLabel);
        Link(o, p, "atkBetaLabel", v->atkBetaLabel);
        Link(o, p, "atkGammaLabel", v->atkGammaLabel);
        return platform::Success();
    });
}
