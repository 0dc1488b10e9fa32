// The battle controller's part in buffs: aura hand-outs by fighter name and the HUD's buff icons.
#include "game/arena/ArenaMain.h"
#include "game/data/assets/FileManager.h"
#include "game/data/tables/BuffData.h"
#include "game/fighters/ActionActor.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/AtlasImage.h"

namespace {

// Applies buff changes to fighters looked up by scene name, and shows a fighter's buff records as
// icons in one of three HUD rows. Adding and removing share one lookup, which gives null for an
// unknown name, an object without the actor component or a fighter that is Down, so in those cases
// the call does nothing.
ActionActor* LivingFighter(const std::string& name) {
    platform::SceneObject* object = platform::Scenes().Find(name);
    auto* fighter = object ? object->GetComponent<ActionActor>() : nullptr;
    return fighter && fighter->CurrentActionState() != ActionActor::Down ? fighter : nullptr;
}

}  // namespace

void ArenaMain::AddBuff(const std::string&, const std::string& targetName, int buffID) {
    if (ActionActor* fighter = LivingFighter(targetName)) fighter->AddBuff(buffID, 1);
}

void ArenaMain::RemoveBuff(const std::string&, const std::string& targetName, int buffID) {
    if (ActionActor* fighter = LivingFighter(targetName)) fighter->RemoveBuff(buffID);
}

void ArenaMain::RefreshBuffUI(int slot, ActionActor& fighter) {
    if (slot < 0 || slot > 2) return;
    auto& icons = slot == 0 ? buffIcons : slot == 1 ? buffIcons_ally1 : buffIcons_ally2;
    size_t shown = 0;
    for (const BuffRecord& record : fighter.buffPool) {
        if (shown == icons.size()) break;
        const BuffData::BuffDataInfo* row = BuffData::GetInstance().GetBuffInfo(record.ID);
        // A skipped record does not advance the count, so icons stay packed from index 0: hidden,
        // shown, shown fills icons 0 and 1.
        if (!row || !row->isShowIcon) continue;
        platform::AtlasImage* icon = icons[shown].Get();
        if (!icon) continue;
        icon->SetAtlas(FileManager::LoadIcon(row->atlasName));
        icon->SetSpriteName(row->iconName);
        icon->Object().SetActive(true);
        ++shown;
    }
    // The remaining icons may still show buffs from an earlier refresh.
    for (size_t i = shown; i < icons.size(); ++i)
        if (platform::AtlasImage* icon = icons[i].Get()) icon->Object().SetActive(false);
}
