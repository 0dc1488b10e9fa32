/*
 * Fills one skill card from a table row and the player's learned skill, and switches its selected
 * look. Opening clears the card, sets it up and then activates it, while setting it up alone keeps
 * the current selection. The overload for a learned skill looks up its row and continues in the
 * row overload, so the labels are filled in one place. A click runs the stored callback first and
 * marks the card afterwards.
 */
#include "game/screens/equipment/BattleSkillCard.h"

#include <string>

#include "game/data/player/ClientData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/services/Caption.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"

namespace {

void SetText(const platform::Handle<platform::TextLabel>& label, const std::string& text) {
    if (platform::TextLabel* l = label.Get()) l->SetText(text);
}

}  // namespace

void BattleSkillCard::Open(const SkillData::SkillDataInfo* row, ClickCallback callback) {
    Clear();
    Setup(row, std::move(callback));
    Object().SetActive(true);
}

void BattleSkillCard::Open(const ClientDataRecords::Skill& learned, ClickCallback callback) {
    Clear();
    Setup(learned, std::move(callback));
    Object().SetActive(true);
}

void BattleSkillCard::Setup(const ClientDataRecords::Skill& learned, ClickCallback callback) {
    // Stored before the row overload runs: the ids then match, so the lookup there is skipped and
    // this level is shown, even when the card held an older level of the same skill.
    skill_ = learned;
    Setup(SkillData::GetInstance().GetSkillInfo(learned.skillID), std::move(callback));
}

void BattleSkillCard::Setup(const SkillData::SkillDataInfo* row, ClickCallback callback) {
    if (row) skillDataInfo_ = *row;
    else skillDataInfo_.reset();
    clickCallback_ = std::move(callback);
    // Without a row the labels keep their text, and skillDataInfo() is empty even if skill_ is
    // set.
    if (!row) return;
    // A skill_ left from another row must not lend its level to this one, so it is dropped and
    // searched for by id.
    if (!skill_ || skill_->skillID != row->id) {
        skill_.reset();
        if (const auto& learned = ClientData::instance().skill)
            for (const auto& s : *learned)
                if (s.skillID == row->id) {
                    skill_ = s;
                    break;
                }
    }
    const bool learned = skill_.has_value();
    if (platform::TextLabel* lv = lvLabel.Get()) lv->Object().SetActive(learned);
    SetText(lvValueLabel, learned ? std::to_string(skill_->level) : "");
    SetText(nameLabel, Caption::GetSkillName(row->id));
    SetText(typeLabel, Caption::GetWeaponType(row->occupation));
    if (const auto* component = SkillComponentData::GetInstance().GetSkillComponentInfo(row->skillID))
        SetText(spLabel, component->useSP > 0 ? std::to_string(component->useSP) : "0");
    if (platform::TextLabel* requirement = unLearnedLabel.Get()) {
        requirement->Object().SetActive(!learned);
        if (!learned) {
            // A level of 0 or more wins over an item: (10, -1) asks for level 10, (-1, -1) reads
            // as closed, and (-1, 10000003) names the item.
            if (row->learnLevel >= 0)
                requirement->SetText(Caption::Get("BattleSkillLearnLV", {std::to_string(row->learnLevel)}));
            else if (row->learnItem < 0)
                requirement->SetText(Caption::Get("BattleSkillLearnClose"));
            else
                requirement->SetText(Caption::Get("BattleSkillLearnItem", {Caption::GetItemName(row->learnItem)}));
        }
    }
    // Run last because the depth of the selected look depends on whether the requirement was just
    // shown or hidden.
    SelectCard(isSelected);
}

void BattleSkillCard::Clear() {
    isSelected = false;
    clickCallback_ = nullptr;
    skill_.reset();
    SetText(lvLabel, Caption::Get("BattleSkillLV_None"));
    SetText(lvValueLabel, "");
    SetText(nameLabel, Caption::Get("none"));
    SetText(typeLabel, Caption::Get("none"));
    SetText(spLabel, "0");
}

bool BattleSkillCard::SelectCard(bool selected) {
    isSelected = selected;
    if (platform::WidgetBase* on = selectedObj.Get()) {
        platform::TextLabel* requirement = unLearnedLabel.Get();
        platform::WidgetBase* off = unselectedObj.Get();
        // Drawn just under a shown requirement, else just over the unselected look.
        if (requirement && requirement->Object().ActiveSelf()) on->SetDepth(requirement->Depth() - 1);
        else if (off) on->SetDepth(off->Depth() + 1);
        else on->SetDepth(1);
        on->Object().SetActive(isSelected);
    }
    if (platform::WidgetBase* off = unselectedObj.Get()) off->Object().SetActive(!isSelected);
    return isSelected;
}

void BattleSkillCard::OnButtonClick() {
    // The callback may rebuild the list; keep a copy and the card alive through the call.
    platform::Handle<BattleSkillCard> self = HandleOf<BattleSkillCard>();
    if (ClickCallback callback = clickCallback_) callback(this);
    // The callback may have deselected this very card as the previous choice, so it is marked
    // after the call.
    if (BattleSkillCard* card = self.Get()) card->SelectCard(true);
}

void BattleSkillCard::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnButtonClick", &BattleSkillCard::OnButtonClick);
}
