/*
 * Draws one armour piece as it is, one enhancement level on, or one quality step on. Setup stores
 * a copy of the record and draws nothing; an Update method then picks the stored record or a
 * raised copy, and UpdateData fills a Drawn for the shared drawing and sets the armour labels
 * itself. Setup must therefore come before any Update. After the lock is flipped, the player's
 * list is changed first and the view is loaded from it again.
 */
#include "game/screens/equipment/ArmorObject.h"

#include "game/data/player/ClientData.h"
#include "game/data/tables/ArmorData.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/services/Caption.h"
#include "game/services/MiscUtilities.h"
#include "platform/engine/TemplateComponents.h"

namespace {

// A label the template did not link is skipped, so a layout may leave some out.
void SetText(const platform::Handle<platform::TextLabel>& label, const std::string& text) {
    if (platform::TextLabel* l = label.Get()) l->SetText(text);
}

}  // namespace

// Takes the first record with this uuid. Without a match, or without a list, it stores an empty
// optional and so forgets the former piece; later Update calls then leave the screen as it was.
void ArmorObject::Setup(const std::string& armorUID) {
    const ClientDataRecords::Armor* found = nullptr;
    if (const auto& list = ClientData::instance().armor)
        for (const auto& w : *list)
            if (w.uuid == armorUID) {
                found = &w;
                break;
            }
    Setup(found ? std::optional<ClientDataRecords::Armor>(*found) : std::nullopt);
}

void ArmorObject::Setup(const std::optional<ClientDataRecords::Armor>& _originArmorData) {
    originArmorData = _originArmorData;
}

void ArmorObject::UpdateOriginArmorData(bool showHideStar) {
    UpdateData(true, showHideStar);
}

void ArmorObject::UpdateEnhanceArmorData(bool showHideStar) {
    if (!originArmorData) return;
    // Starts from the origin each time, so repeated calls do not add up: with enhancement 4 the
    // copy is 5 after the first call and still 5 after the second. The origin itself is untouched.
    newArmorData = *originArmorData;
    ++newArmorData->enhancement;
    UpdateData(false, showHideStar);
}

void ArmorObject::UpdateQualityUpArmorData(bool showHideStar) {
    if (!originArmorData) return;
    newArmorData = *originArmorData;
    ++newArmorData->quality;
    UpdateData(false, showHideStar);
}

// Both checks come before the first label or image is touched, so an empty record or an id without
// a table row leaves the earlier drawing whole.
void ArmorObject::UpdateData(bool isOrigin, bool showHideStar) {
    const std::optional<ClientDataRecords::Armor>& chosen = isOrigin ? originArmorData : newArmorData;
    if (!chosen) return;
    const ArmorData::ArmorDataInfo* row = ArmorData::GetInstance().GetArmorDataInfo(chosen->id);
    if (!row) return;
    // Taken from the chosen record, so a raised copy shows the figures of its raised level or
    // quality.
    const int hp = chosen->GetHP();
    const int def = chosen->GetDef();
    const int alpha = chosen->GetDefAlpha();
    const int beta = chosen->GetDefBeta();
    const int gamma = chosen->GetDefGamma();

    Drawn d;
    // Points into the member optional and not at a copy, so it holds only until that record is
    // replaced.
    d.record = &*chosen;
    d.kind = ClientDataType::Armor;
    d.rare = row->rare;
    d.qualityMax = row->qualityMax;
    d.name = Caption::GetArmorName(row->id);
    d.category = Caption::GetArmorType(row->type);
    d.info = Caption::GetArmorInfo(row->id);
    d.pskill[0] = row->pskill1;
    d.pskill[1] = row->pskill2;
    d.pskill[2] = row->pskill3;
    // Same order as pskill: index 0 goes with pskill1, index 2 with pskill3.
    d.passiveSettings[0] = "armorPassive1RequireQuality";
    d.passiveSettings[1] = "armorPassive2RequireQuality";
    d.passiveSettings[2] = "armorPassive3RequireQuality";
    if (ModelViewer* viewer = PreparePreview()) {
        // The table's numbers are cast straight to the enums, so the two numberings have to agree.
        viewer->SetupArmor(static_cast<ModelViewer::Gender>(row->gender),
                           static_cast<AvatarController::AvatarPart>(row->type), row->id, -1);
        DisplayModelViewer(true);
    }
    if (platform::AtlasImage* sprite = armorSprite.Get())
        MiscUtilities::ReplaceSprite(sprite, ClientDataType::Armor, row->id);
    DrawShared(d, showHideStar);
    SetText(genderLabel, Caption::GetGender(row->gender));
    SetText(hpLabel, std::to_string(hp));
    SetText(defLabel, std::to_string(def));
    SetText(defAlphaLabel, std::to_string(alpha));
    SetText(defBetaLabel, std::to_string(beta));
    SetText(defGammaLabel, std::to_string(gamma));
}

// The pointer leads into originArmorData; it is null without a piece and must not be kept across a
// Setup.
const ClientDataRecords::OwnedEquipment* ArmorObject::Origin() const {
    return originArmorData ? &*originArmorData : nullptr;
}

// Needs a stored piece, as the record is read without a test.
void ArmorObject::AfterLockFlipped() {
    // A copy, because Setup below replaces the record this string lives in.
    const std::string uuid = originArmorData->uuid;
    if (auto& list = ClientData::instance().armor)
        for (auto& w : *list)
            if (w.uuid == uuid) w.isLocked = !originArmorData->isLocked;
    // Loads the changed entry back; otherwise the view would keep the old state and the next flip
    // would write the same value again.
    Setup(uuid);
    UpdateOriginArmorData(true);
}

void ArmorObject::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("ArmorObject", [](platform::SceneObject& o, const platform::Json& p,
                                      const platform::AssetResolver&) -> platform::Status {
        using ScreenTemplates::Link;
        auto* v = o.AddComponent<ArmorObject>();
        // Links the parts common to equipment views; the lines after it add the armour ones, each
        // under a key equal to its member's name.
        LinkShared(o, p, *v);
        Link(o, p, "armorSprite", v->armorSprite);
        Link(o, p, "genderLabel", v->genderLabel);
        Link(o, p, "hpLabel", v->hpLabel);
        Link(o, p, "defLabel", v->defLabel);
        Link(o, p, "defAlphaLabel", v->defAlphaLabel);
        Link(o, p, "defBetaLabel", v->defBetaLabel);
        Link(o, p, "defGammaLabel", v->defGammaLabel);
        return platform::Success();
    });
}
