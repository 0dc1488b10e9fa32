#pragma once
// The battle skill list of the status scene: every Skill row of the worn weapon's kind, learned or not,
// for one of the four skill slots. Selecting a skill shows its description and its preview page in the
// web view frame; a learned skill can be confirmed for the slot or upgraded on the game server
// ("UpgradeSkillByItem") after a question that names the cost. It uses the room's message box and busy
// overlay.
//
//   overview->Open(slot, weapon.GetType(), [](int slot, int skillID) { ... });
//   overview->SelectSkill(card);   // every card's click
//   overview->OpenUpgrade();       // the upgrade button
//
// Each opening rebuilds the list and forgets the previous selection; confirming and upgrading need a
// selected learned skill.
#include <functional>
#include <memory>

#include "game/screens/equipment/BattleSkillCard.h"
#include "game/services/ui/BaseScrollView.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextLabel.h"

namespace platform {
class OperationTable;
class SceneObject;
class TemplateComponents;
}  // namespace platform

class ServerResponseObject;
class WebViewFrame;

class BattleSkillOverview : public platform::Component {
public:
    using ConfirmSkillCallback = std::function<void(int slotIndex, int skillID)>;

    platform::Handle<platform::SceneObject> main;
    platform::Handle<WebViewFrame> previewWebView;
    platform::Handle<platform::TextLabel> skillInfoLabel;
    platform::Handle<BaseScrollView> skillSelector;
    platform::Handle<platform::PushButton> upgradeButton, confirmButton;
    platform::Handle<platform::SceneObject> askUpgradeObject;
    ConfirmSkillCallback confirmSkillCallback;
    platform::Handle<BattleSkillCard> currentSkillCard;
    int skillSlotIndex = 0;
    int skillOccupation = 0;
    static constexpr auto CopyMembers() {
        using O = BattleSkillOverview;
        return std::tuple_cat(platform::CopyRemapped(&O::main, &O::previewWebView, &O::skillInfoLabel,
                                                     &O::skillSelector, &O::upgradeButton, &O::confirmButton,
                                                     &O::askUpgradeObject, &O::currentSkillCard),
                              platform::CopyFresh(&O::confirmSkillCallback));
    }

    void Open(int _index, int _occupation, ConfirmSkillCallback _confirmSkillCallback);
    void ConfirmSkill();
    void Close();
    void OpenUpgrade();
    void CloseUpgrade();
    void SelectSkill(BattleSkillCard* skillCard);
    void SetupSkillInfo(const SkillData::SkillDataInfo& skillDataInfo,
                        const std::optional<ClientDataRecords::Skill>& skill);
    void ClearSkillInfo();
    void UpgradeSkillByItemCallback(const ServerResponseObject& response);

    static void DeclareOperations(platform::OperationTable& ops);
    // Registers "BattleSkillOverview", "BattleSkillList", "BattleSkillCard" and "WebViewFrame".
    static void RegisterTemplateTypes(platform::TemplateComponents& types);

private:
    // The selected card when it still exists and holds a learned skill.
    BattleSkillCard* LearnedCurrentCard() const;
    void ShowWebView(bool visible);
    void ShowFailure(const std::string& text);
    void RefreshUpgradedCard();
};
