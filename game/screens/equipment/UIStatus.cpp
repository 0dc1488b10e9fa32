/*
 * Turns one avatar map into what the status sheet shows. Setup reads the map through MapReader,
 * adds up what the weapon, the armour and the cards give in local totals, and then writes those
 * totals to the labels, icons and bars. It also leaves the passive ids in pskill, which
 * OpenPassiveSkillOverview later hands to the list view, so Setup has to run before that list
 * shows anything. UpdateSuitSet works apart from the map and takes the loadout names from
 * ClientData. The handles are linked by the function given to RegisterTemplateTypes, and one that
 * leads to nothing is skipped, so a template may leave widgets out.
 */
#include "game/screens/equipment/UIStatus.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/PassiveData.h"
#include "game/data/tables/SkillData.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/equipment/PassiveSkillView.h"
#include "game/services/Caption.h"
#include "game/services/MiscUtilities.h"
#include "game/services/ui/UIUtility.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

namespace {

using Records = ClientDataRecords;

// The value of MiscUtilities::EQType() at which the loadout list and the name edit button are
// withheld.
constexpr int kOtherPlayerMode = 1;
// The order carries meaning three times in Setup: each text builds the map keys ("CB_Hat",
// "CB_Hat_Quality"), position i fills equipment slot i + 1, and 1 << i picks the caption of the
// empty slot. Moving an entry shifts its icon and its caption together.
constexpr const char* kArmorParts[] = {"Hat", "Cloth", "Leggings", "Hands", "Boots", "Back", "Extra"};

// The map's values are decimal texts; a missing key or another text reads 0, with a warning.
class MapReader {
public:
    explicit MapReader(const std::string& json) {
        // With exceptions switched off, malformed text gives a discarded value instead of a throw.
        // That value is not an object, so the check below replaces it with an empty map and every
        // later read falls back to 0 or "".
        map_ = platform::Json::parse(json, nullptr, false);
        if (!map_.is_object()) {
            platform::Log::Warning("Status sheet: the avatar map is not a JSON object");
            map_ = platform::Json::object();
        }
    }
    // Accepts a JSON integer as well as a decimal text. "12" gives 12 and "-5" gives -5, while "",
    // "12a", "+5", "1.5" and a text too large for an int all end at the warning and give 0.
    int Int(const std::string& key) const {
        auto it = map_.find(key);
        if (it != map_.end()) {
            if (it->is_number_integer()) return it->get<int>();
            if (it->is_string()) {
                const std::string& text = it->get_ref<const std::string&>();
                int value = 0;
                auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
                // The end check makes the whole text count: from_chars alone would accept "12a" as
                // 12.
                if (error == std::errc() && end == text.data() + text.size()) return value;
            }
        }
        // Warns on every failed read, so a card id that both card loops of Setup ask for is
        // reported twice.
        platform::Log::Warning("Status sheet: \"" + key + "\" is missing or not a number, read as 0");
        return 0;
    }
    std::string Text(const std::string& key) const {
        auto it = map_.find(key);
        if (it != map_.end() && it->is_string()) return it->get<std::string>();
        platform::Log::Warning("Status sheet: \"" + key + "\" is missing");
        return "";
    }

private:
    platform::Json map_;
};

// Gives null for an index past the end as well as for an empty handle, so lists shorter than the
// slots they serve need no check of their own at the call.
template <typename T>
T* At(const std::vector<platform::Handle<T>>& list, size_t i) {
    return i < list.size() ? list[i].Get() : nullptr;
}

void SetText(const platform::Handle<platform::TextLabel>& label, const std::string& text) {
    if (platform::TextLabel* l = label.Get()) l->SetText(text);
}

void SetShown(platform::SceneObject* object, bool on) {
    if (object) object->SetActive(on);
}

void ShowIcon(platform::AtlasImage* icon, const std::string& atlasName, const std::string& spriteName) {
    if (!icon) return;
    // An earlier Setup may have disabled this icon through HideIcon, so it is enabled again before
    // the new picture is set.
    icon->SetEnabled(true);
    icon->SetAtlas(FileManager::LoadIcon(atlasName));
    icon->SetSpriteName(spriteName);
}

void HideIcon(platform::AtlasImage* icon) {
    // Disables only the image component. The object stays active, and the old atlas and sprite
    // remain until the next ShowIcon.
    if (icon) icon->SetEnabled(false);
}

// White has to be set each time because the same label may still have the grey of ShowEmptySlot.
// An enhancement of 3 gives "Name+3", and 0 or less gives the bare name.
void ShowSlotName(platform::TextLabel* label, const std::string& name, int enhancement) {
    if (!label) return;
    label->SetColor(platform::Color::White());
    label->SetText(enhancement >= 1 ? name + "+" + std::to_string(enhancement) : name);
}

void ShowEmptySlot(platform::TextLabel* label, const std::string& caption) {
    if (!label) return;
    label->SetColor(UIStatus::kEmptySlotColor);
    label->SetText(caption);
}

// At most seven significant digits, no trailing zeros.
std::string GeneralFormat(float value) {
    // Seven digits, a sign, a point and an exponent take far fewer than 32 characters. 0.25 prints
    // as "0.25", 2 as "2" and 12345678 as "1.234568e+07".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    return buffer;
}

}  // namespace

// A disabled bar counts as 0 whatever its width, because ShowExpBar(0) leaves a widget that may
// still report its minimum width.
int UIStatus::ExpBarWidth() const {
    const platform::AtlasImage* bar = Exp.Get();
    return bar && bar->Enabled() ? bar->Width() : 0;
}

// Can be called again for another loadout: each slot is written in both its filled and its empty
// form, so nothing of the former map stays on a linked widget. The totals are complete only after
// the weapon, armour and card steps, which is why the labels are written after them.
void UIStatus::Setup(const std::string& json) {
    const MapReader map(json);
    // The map's hit points are the starting value, and each worn armour piece adds its own below.
    // The attack value, in contrast, is shown exactly as the map gives it.
    int hp = map.Int("CB_PlayerHP");
    const int attack = map.Int("CB_ATK");
    int sp = 0, atkAlpha = 0, atkBeta = 0, atkGamma = 0;
    int def = 0, defAlpha = 0, defBeta = 0, defGamma = 0, toughness = 0;
    // Clears the ids of the former Setup. Without this a loadout with fewer passives would keep
    // the old ones at the tail.
    pskill.fill(0);
    size_t k = 0;
    auto addPassive = [&](int id) {
        // Skipping ids below 1 keeps the list free of gaps, which the name loop below relies on
        // when it stops at the first 0. A weapon, seven armour pieces and ten cards with three
        // passives each give at most 54 ids, within the 60 slots. Duplicates are kept.
        if (id >= 1 && k < pskill.size()) pskill[k++] = id;
    };

    Records::Weapon weapon;
    weapon.id = map.Int("CB_Weapon");
    weapon.enhancement = map.Int("CB_Weapon_Enhancement");
    weapon.quality = map.Int("CB_Weapon_Quality");
    // Skill points come from the weapon alone, so without one the sheet shows 0 for them.
    if (weapon.id != 0) {
        sp = weapon.GetSP();
        atkAlpha = weapon.GetAtkAlpha();
        atkBeta = weapon.GetAtkBeta();
        atkGamma = weapon.GetAtkGamma();
        addPassive(weapon.GetPassiveSkill1());
        addPassive(weapon.GetPassiveSkill2());
        addPassive(weapon.GetPassiveSkill3());
        ShowIcon(At(EquipIcon, 0), weapon.GetAtlasName(), weapon.GetIconName());
        ShowSlotName(At(EquipLabel, 0), Caption::GetWeaponName(weapon.id), weapon.enhancement);
    } else {
        HideIcon(At(EquipIcon, 0));
        ShowEmptySlot(At(EquipLabel, 0), Caption::Get("StatusWeapon"));
    }

    // Slot 0 belongs to the weapon, so part i goes to slot i + 1: the hat to 1, the extra piece to
    // 7.
    for (size_t i = 0; i < std::size(kArmorParts); ++i) {
        const std::string key = std::string("CB_") + kArmorParts[i];
        Records::Armor armor;
        armor.id = map.Int(key);
        armor.enhancement = map.Int(key + "_Enhancement");
        armor.quality = map.Int(key + "_Quality");
        if (armor.id != 0) {
            def += armor.GetDef();
            defAlpha += armor.GetDefAlpha();
            defBeta += armor.GetDefBeta();
            defGamma += armor.GetDefGamma();
            hp += armor.GetHP();
            toughness += armor.GetToughness();
            addPassive(armor.GetPassiveSkill1());
            addPassive(armor.GetPassiveSkill2());
            addPassive(armor.GetPassiveSkill3());
            ShowIcon(At(EquipIcon, i + 1), armor.GetAtlasName(), armor.GetIconName());
            ShowSlotName(At(EquipLabel, i + 1), Caption::GetArmorName(armor.id), armor.enhancement);
        } else {
            HideIcon(At(EquipIcon, i + 1));
            // The caption keys are powers of two: an empty hat slot asks for ArmorType_1, empty
            // boots (i = 4) for ArmorType_16.
            ShowEmptySlot(At(EquipLabel, i + 1), Caption::Get("ArmorType_" + std::to_string(1 << i)));
        }
    }

    // Values count the cards at limit 0 (their level capped at the row's base level).
    for (int n = 1; n <= 10; ++n) {
        const std::string key = "CB_Card" + std::to_string(n);
        Records::Card card;
        card.id = map.Int(key);
        card.SetExperience(map.Int(key + "_Exp"));
        // An empty card slot adds nothing and does not end the loop, so cards may sit in any of
        // the ten slots.
        if (card.id < 1) continue;
        atkAlpha += card.GetAtkAlpha();
        atkBeta += card.GetAtkBeta();
        atkGamma += card.GetAtkGamma();
        defAlpha += card.GetDefAlpha();
        defBeta += card.GetDefBeta();
        defGamma += card.GetDefGamma();
        addPassive(card.GetPassiveSkill1());
        addPassive(card.GetPassiveSkill2());
        addPassive(card.GetPassiveSkill3());
    }

    SetText(Name, map.Text("CB_Name"));

    // Only the two counters are filled in. The level, the rank and their thresholds are worked out
    // from them by UserData.
    Records::UserData user;
    user.experience = map.Int("CB_Exp");
    user.rankPoint = map.Int("CB_RankPoint");
    SetText(Lv, std::to_string(user.level()));
    {
        const int now = user.nowLevelExperience();
        const int next = user.nextLevelExperience();
        // Both differences are 64-bit so that the multiplication by kExpBarWidth below cannot
        // overflow; in 32 bits it would do so once the progress passed about 7.1 million.
        const long long into = static_cast<long long>(user.experience) - now;
        const long long span = static_cast<long long>(next) - now;
        // A next threshold not above the present one is the last level, not a division by its span.
        if (next >= 1 && span > 0) {
            // Shows progress within the level, not the total. With experience 1250 and thresholds
            // 1000 and 1500 the label reads "250/500" and the bar is 250 * 300 / 500 = 150 wide.
            SetText(ExpLabel, std::to_string(into) + "/" + std::to_string(span));
            // Experience past the level's end (a curve that stops early) fills the bar, no further.
            ShowExpBar(static_cast<int>(std::clamp<long long>(into * kExpBarWidth / span, 0, kExpBarWidth)));
        } else {
            // The last level has no span to show, so the label ends in "-" and the bar is hidden.
            SetText(ExpLabel, std::to_string(into) + "/-");
            ShowExpBar(0);
        }
    }
    {
        SetText(RankTitleLabel, Caption::Get("RankTitle_" + std::to_string(user.rankLevel())));
        const int now = user.nowRankLevelExperience();
        const int next = user.nextRankLevelExperience();
        const long long into = static_cast<long long>(user.rankPoint) - now;
        const long long span = static_cast<long long>(next) - now;
        // The same test as for the level, but the bar takes a fraction: 30 points into a span of
        // 120 give 0.25. The casts to double keep the division from being cut to a whole number.
        if (next >= 1 && span > 0) {
            SetText(RankLabel, std::to_string(into) + "/" + std::to_string(span));
            if (platform::ValueBar* bar = Rank.Get())
                bar->SetValue(static_cast<float>(static_cast<double>(into) / static_cast<double>(span)));
        } else {
            SetText(RankLabel, std::to_string(into));
            // The last rank shows a full bar, unlike the last level, whose bar is empty.
            if (platform::ValueBar* bar = Rank.Get()) bar->SetValue(1);
        }
    }

    // The map is not asked for these two; they are blanked so that no text from the template
    // shows.
    SetText(Title, "");
    SetText(Guild, "");

    SetText(Atk, std::to_string(attack));
    SetText(AlphaAtk, std::to_string(atkAlpha));
    SetText(BetaAtk, std::to_string(atkBeta));
    SetText(GammaAtk, std::to_string(atkGamma));
    SetText(Def, std::to_string(def));
    // Both values belong to the weapon, so without one they are written as 0 instead of being
    // asked of an empty record.
    if (weapon.id != 0) {
        SetText(DefRate, GeneralFormat(weapon.GetDefRate()));
        SetText(MoveSpeed, std::to_string(weapon.GetMoveSpeed()));
    } else {
        SetText(DefRate, "0");
        SetText(MoveSpeed, "0");
    }
    SetText(AlphaDef, std::to_string(defAlpha));
    SetText(BetaDef, std::to_string(defBeta));
    SetText(GammaDef, std::to_string(defGamma));
    SetText(MaxHP, std::to_string(hp));
    SetText(MaxSP, std::to_string(sp));
    SetText(Toughness, std::to_string(toughness));

    // The levels shown count the cards at limit 4, so they may exceed the level the values used.
    for (size_t i = 0; i < CardIcon.size(); ++i) {
        const std::string key = "CB_Card" + std::to_string(i + 1);
        const int id = map.Int(key);
        platform::AtlasImage* icon = CardIcon[i].Get();
        // An id below 1 skips the table lookup and takes the same path as an id without a row.
        const CardData::CardDataInfo* row = id >= 1 ? CardData::GetInstance().GetCardDataInfo(id) : nullptr;
        if (row) {
            ShowIcon(icon, row->atlasName, row->iconName);
            Records::Card card;
            card.id = id;
            card.SetLimit(4);
            card.SetExperience(map.Int(key + "_Exp"));
            if (platform::TextLabel* lv = At(CardLv, i)) lv->SetText(std::to_string(card.level()));
        } else {
            // A card without a row shows as an empty slot.
            HideIcon(icon);
            if (platform::TextLabel* lv = At(CardLv, i)) lv->SetText("0");
        }
    }

    std::string names;
    for (int id : pskill) {
        // Relies on addPassive having filled the list without gaps: the first 0 marks its end.
        if (id == 0) break;
        const PassiveData::PassiveDataInfo* row = PassiveData::GetInstance().GetPassiveInfo(id);
        // An id without a row is still passed to the caption lookup, so it keeps its line in the
        // list.
        names += Caption::GetPassiveName(row ? row->id : id) + "\n";
    }
    SetText(PSkill, names);

    static constexpr const char* kSlots[] = {"SkillID_Q", "SkillID_W", "SkillID_E", "SkillID_R"};
    // Clears the whole list first, since the loop below reaches only the four slots and the
    // template may hold more labels.
    for (const auto& label : SkillLabel)
        SetText(label, "");
    const auto& skills = SkillData::GetInstance().GetSkillInfos();
    for (size_t slot = 0; slot < std::size(kSlots); ++slot) {
        const int component = map.Int(kSlots[slot]);
        std::string name;
        // The map holds a skillID, while the caption is looked up by the row's id, so the table is
        // searched for the match. The first matching row wins; without a match or a table the name
        // stays empty.
        if (skills)
            for (const auto& row : *skills)
                if (row.skillID == component) {
                    name = Caption::GetSkillName(row.id);
                    break;
                }
        if (platform::TextLabel* label = At(SkillLabel, slot)) label->SetText(name);
    }
}

// Takes a width already limited to 0 to kExpBarWidth; the height is kept as the template set it.
void UIStatus::ShowExpBar(int width) {
    platform::AtlasImage* bar = Exp.Get();
    if (!bar) return;
    // The toolkit keeps widgets at least 2 wide: an empty bar is not drawn at all.
    bar->SetDimensions(width, bar->Height());
    bar->SetEnabled(width > 0);
}

// Expects wearingSuitSet to count from 0: with 2 the third "on" image is shown and the third "off"
// image hidden. A value outside the buttons leaves all of them off.
void UIStatus::UpdateSuitSet(int wearingSuitSet, const std::string& rSuitSetName) {
    SetText(SuitSetLabel, rSuitSetName);
    if (platform::TextInput* input = SuitSetNameEditorInput.Get()) input->SetValue(rSuitSetName);
    // The loadouts below come from this client's own data, so in this mode only the name set above
    // is updated and the list is not touched.
    if (MiscUtilities::EQType() == kOtherPlayerMode) {
        SetShown(SuitSetNameEditButton.Get(), false);
        return;
    }
    SetShown(SuitSetNameEditButton.Get(), true);
    const auto& suitSets = ClientData::instance().suitSet;
    for (size_t i = 0; i < SuitSetOn.size(); ++i) {
        const bool worn = static_cast<int>(i) == wearingSuitSet;
        if (platform::AtlasImage* on = SuitSetOn[i].Get()) on->Object().SetActive(worn);
        if (platform::AtlasImage* off = At(SuitSetOff, i)) off->Object().SetActive(!worn);
        // A list shorter than the template's buttons leaves the rest as they are.
        if (platform::TextLabel* name = At(SuitSetName, i); name && suitSets && i < suitSets->size())
            name->SetText((*suitSets)[i].name);
    }
}

void UIStatus::WhenEnabled() {
    UIUtility::PopUp(&Object(), 0.15f, "SFX/connect");
}

void UIStatus::OpenSuitSet() {
    // The same mode test as in UpdateSuitSet, which leaves the list unfilled in that mode.
    if (MiscUtilities::EQType() == kOtherPlayerMode) return;
    platform::SceneObject* panel = SuitSetPanel.Get();
    if (!panel) return;
    UIUtility::PopUp(panel, 0.15f, "SFX/connect");
    panel->SetActive(true);
}

void UIStatus::CloseSuitSet() {
    SetShown(SuitSetPanel.Get(), false);
}

// Does not fill the input itself; the name in it was put there by the last UpdateSuitSet.
void UIStatus::OpenSuitSetNameEditor() {
    platform::SceneObject* editor = SuitSetNameEditor.Get();
    if (!editor) return;
    UIUtility::PopUp(editor, 0.15f, "SFX/connect");
    editor->SetActive(true);
}

void UIStatus::CloseSuitSetNameEditor() {
    SetShown(SuitSetNameEditor.Get(), false);
}

// Hands over a copy of all 60 slots, including the zeros after the last id. Before the first Setup
// they are all 0.
void UIStatus::OpenPassiveSkillOverview() {
    if (PassiveSkillView* view = passiveSkillView.Get())
        view->Open(std::vector<int>(pskill.begin(), pskill.end()));
}

// The texts are the names by which the operations are looked up, so a renamed method should keep
// its text unless those who use the name change too.
void UIStatus::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OpenSuitSet", &UIStatus::OpenSuitSet);
    ops.Add("CloseSuitSet", &UIStatus::CloseSuitSet);
    ops.Add("OpenSuitSetNameEditor", &UIStatus::OpenSuitSetNameEditor);
    ops.Add("CloseSuitSetNameEditor", &UIStatus::CloseSuitSetNameEditor);
    ops.Add("OpenPassiveSkillOverview", &UIStatus::OpenPassiveSkillOverview);
}

void UIStatus::RegisterTemplateTypes(platform::TemplateComponents& types) {
    types.Register("UIStatus", [](platform::SceneObject& o, const platform::Json& p,
                                  const platform::AssetResolver&) -> platform::Status {
        using ScreenTemplates::Link;
        using ScreenTemplates::LinkList;
        using ScreenTemplates::LinkObject;
        // Each key below is spelled like its field. A new handle field needs a link here and an
        // entry in CopyMembers, as the present ones have.
        auto* s = o.AddComponent<UIStatus>();
        const std::pair<const char*, platform::Handle<platform::TextLabel>*> labels[] = {
            {"Name", &s->Name},
            {"Lv", &s->Lv},
            {"Title", &s->Title},
            {"Guild", &s->Guild},
            {"ExpLabel", &s->ExpLabel},
            {"RankTitleLabel", &s->RankTitleLabel},
            {"RankLabel", &s->RankLabel},
            {"MaxHP", &s->MaxHP},
            {"MaxSP", &s->MaxSP},
            {"Atk", &s->Atk},
            {"AlphaAtk", &s->AlphaAtk},
            {"BetaAtk", &s->BetaAtk},
            {"GammaAtk", &s->GammaAtk},
            {"MoveSpeed", &s->MoveSpeed},
            {"Def", &s->Def},
            {"AlphaDef", &s->AlphaDef},
            {"BetaDef", &s->BetaDef},
            {"GammaDef", &s->GammaDef},
            {"DefRate", &s->DefRate},
            {"Toughness", &s->Toughness},
            {"PSkill", &s->PSkill},
            {"SuitSetLabel", &s->SuitSetLabel},
        };
        // The table holds only the single text labels, which share one type. Bars, lists, objects
        // and the input have other types and are linked one by one after it.
        for (const auto& [key, field] : labels)
            Link(o, p, key, *field);
        Link(o, p, "Exp", s->Exp);
        Link(o, p, "Rank", s->Rank);
        LinkList(o, p, "CardIcon", s->CardIcon);
        LinkList(o, p, "CardLv", s->CardLv);
        LinkList(o, p, "EquipIcon", s->EquipIcon);
        LinkList(o, p, "EquipLabel", s->EquipLabel);
        LinkList(o, p, "SkillLabel", s->SkillLabel);
        LinkObject(o, p, "SuitSetPanel", s->SuitSetPanel);
        LinkList(o, p, "SuitSetOn", s->SuitSetOn);
        LinkList(o, p, "SuitSetOff", s->SuitSetOff);
        LinkList(o, p, "SuitSetName", s->SuitSetName);
        LinkObject(o, p, "SuitSetNameEditButton", s->SuitSetNameEditButton);
        LinkObject(o, p, "SuitSetNameEditor", s->SuitSetNameEditor);
        Link(o, p, "SuitSetNameEditorInput", s->SuitSetNameEditorInput);
        Link(o, p, "passiveSkillView", s->passiveSkillView);
        return platform::Success();
    });
    PassiveSkillView::RegisterTemplateTypes(types);
}
