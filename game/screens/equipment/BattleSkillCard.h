#pragma once
// One entry of the battle skill list: a Skill row with the player's learned skill of that row, when
// there is one. A learned skill shows its level; one not learned shows what it takes to learn it (a
// level, an item, or that it cannot be learned). The card's button selects it and tells its window.
//
//   card->Open(row, [](BattleSkillCard* c) { ... });   // from the row; the learned skill is looked up
//   card->SelectCard(true);
#include <functional>
#include <optional>

#include "game/data/player/ClientDataRecords.h"
#include "game/data/tables/SkillData.h"
#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/engine/Handle.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetBase.h"

namespace platform {
class OperationTable;
class SceneObject;
}  // namespace platform

class BattleSkillCard : public BaseScrollViewObject {
public:
    using ClickCallback = std::function<void(BattleSkillCard*)>;

    platform::Handle<platform::TextLabel> lvLabel, lvValueLabel;
    platform::Handle<platform::TextLabel> nameLabel, typeLabel, spLabel;
    platform::Handle<platform::WidgetBase> selectedObj, unselectedObj;
    platform::Handle<platform::TextLabel> unLearnedLabel;
    bool isSelected = false;
    static constexpr auto CopyMembers() {
        using C = BattleSkillCard;
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&C::lvLabel, &C::lvValueLabel, &C::nameLabel, &C::typeLabel,
                                                     &C::spLabel, &C::selectedObj, &C::unselectedObj,
                                                     &C::unLearnedLabel),
                              platform::CopyFresh(&C::skill_, &C::skillDataInfo_, &C::clickCallback_));
    }

    // The player's learned skill of the row, or nothing.
    const std::optional<ClientDataRecords::Skill>& skill() const { return skill_; }
    const std::optional<SkillData::SkillDataInfo>& skillDataInfo() const { return skillDataInfo_; }

    void Open(const SkillData::SkillDataInfo* row, ClickCallback callback);
    void Open(const ClientDataRecords::Skill& learned, ClickCallback callback);
    void Setup(const SkillData::SkillDataInfo* row, ClickCallback callback);
    void Setup(const ClientDataRecords::Skill& learned, ClickCallback callback);
    void Clear();
    bool SelectCard(bool selected);
    void OnButtonClick();
    const ClickCallback& clickCallback() const { return clickCallback_; }

    static void DeclareOperations(platform::OperationTable& ops);

private:
    std::optional<ClientDataRecords::Skill> skill_;
    std::optional<SkillData::SkillDataInfo> skillDataInfo_;
    ClickCallback clickCallback_;
};
