#pragma once
// The status sheet of the status scene: a fighter's values as a worn loadout makes them, worked out from
// an avatar map alone (the player's own or another player's, the sheet does not know which): name, level
// and experience bar, rank title and bar, hit and skill points, the attack and defence of the three
// elements, the worn weapon and armour pieces with icons and names, the cards with their levels, the
// four battle skills and the passives the loadout grants. It also holds the loadout list, the loadout
// name editor and the pop-up list of the passives.
//
//   sheet->Setup(ClientData::instance().GetAvatarJson());
//   sheet->UpdateSuitSet(ClientData::instance().wearingSuitSet, "出征");
//   sheet->OpenPassiveSkillOverview();   // the passives of the last Setup
//
// A map key that is missing or not a number reads 0 with a warning. A level or rank whose next
// threshold is not above the present one is drawn as the last level or rank.
#include <array>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/AtlasImage.h"

namespace platform {
class OperationTable;
class SceneObject;
class TemplateComponents;
}  // namespace platform

class PassiveSkillView;

class UIStatus : public platform::Component {
public:
    static constexpr int kPassiveSlots = 60;
    // The colour of an empty slot's label.
    static constexpr platform::Color kEmptySlotColor{0.5f, 0.5f, 0.5f, 1};

    platform::Handle<platform::TextLabel> Name, Lv, Title, Guild;
    // The experience bar: its width is the progress, 0 to kExpBarWidth.
    platform::Handle<platform::AtlasImage> Exp;
    platform::Handle<platform::TextLabel> ExpLabel;
    platform::Handle<platform::ValueBar> Rank;
    platform::Handle<platform::TextLabel> RankTitleLabel, RankLabel;
    platform::Handle<platform::TextLabel> MaxHP, MaxSP, Atk, AlphaAtk, BetaAtk, GammaAtk, MoveSpeed, Def, AlphaDef,
        BetaDef, GammaDef, DefRate, Toughness;
    platform::Handle<platform::TextLabel> PSkill;
    // At most ten card slots, slot 1 first; CardLv as long as CardIcon.
    std::vector<platform::Handle<platform::AtlasImage>> CardIcon;
    std::vector<platform::Handle<platform::TextLabel>> CardLv;
    // Index 0 the weapon, 1 to 7 the armour parts hat, cloth, leggings, hands, boots, back, extra.
    std::vector<platform::Handle<platform::AtlasImage>> EquipIcon;
    std::vector<platform::Handle<platform::TextLabel>> EquipLabel;
    // Q, W, E, R.
    std::vector<platform::Handle<platform::TextLabel>> SkillLabel;
    platform::Handle<platform::SceneObject> SuitSetPanel;
    platform::Handle<platform::TextLabel> SuitSetLabel;
    std::vector<platform::Handle<platform::AtlasImage>> SuitSetOn, SuitSetOff;
    std::vector<platform::Handle<platform::TextLabel>> SuitSetName;
    platform::Handle<platform::SceneObject> SuitSetNameEditButton;
    platform::Handle<platform::SceneObject> SuitSetNameEditor;
    platform::Handle<platform::TextInput> SuitSetNameEditorInput;
    platform::Handle<PassiveSkillView> passiveSkillView;
    // The passive ids of the last Setup from index 0 without gaps, 0 after the last.
    std::array<int, kPassiveSlots> pskill{};
    static constexpr auto CopyMembers() {
        using S = UIStatus;
        return std::tuple_cat(
            platform::CopyRemapped(&S::Name, &S::Lv, &S::Title, &S::Guild, &S::Exp, &S::ExpLabel, &S::Rank,
                                   &S::RankTitleLabel, &S::RankLabel, &S::MaxHP, &S::MaxSP, &S::Atk, &S::AlphaAtk,
                                   &S::BetaAtk, &S::GammaAtk, &S::MoveSpeed, &S::Def, &S::AlphaDef, &S::BetaDef),
            platform::CopyRemapped(&S::GammaDef, &S::DefRate, &S::Toughness, &S::PSkill, &S::CardIcon, &S::CardLv,
                                   &S::EquipIcon, &S::EquipLabel, &S::SkillLabel, &S::SuitSetPanel,
                                   &S::SuitSetLabel, &S::SuitSetOn, &S::SuitSetOff, &S::SuitSetName,
                                   &S::SuitSetNameEditButton, &S::SuitSetNameEditor, &S::SuitSetNameEditorInput,
                                   &S::passiveSkillView));
    }

    static constexpr int kExpBarWidth = 300;

    void Setup(const std::string& json);
    void UpdateSuitSet(int wearingSuitSet, const std::string& rSuitSetName);
    void OpenSuitSet();
    void CloseSuitSet();
    void OpenSuitSetNameEditor();
    void CloseSuitSetNameEditor();
    void OpenPassiveSkillOverview();

    static void DeclareOperations(platform::OperationTable& ops);
    // Registers "UIStatus", "PassiveSkillView" and "PassiveSkillObject".
    static void RegisterTemplateTypes(platform::TemplateComponents& types);

    // The experience bar's drawn width.
    int ExpBarWidth() const;

protected:
    void WhenEnabled() override;

private:
    void ShowExpBar(int width);
};
