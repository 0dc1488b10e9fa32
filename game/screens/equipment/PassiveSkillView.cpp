/*
 * Fills the passive pop-up and registers its view and cell types under their template names.
 * Opening shows the window first, then turns the id list into cells through the base scroll view
 * and passes the new set back to the base. Each cell finds its own texts from its id, so a caller
 * supplies nothing but numbers.
 */
#include "game/screens/equipment/PassiveSkillView.h"

#include <set>
#include <string>

#include "game/screens/ScreenTemplateTypes.h"
#include "game/services/Caption.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

// The id is both the cell's uid and the caption suffix: 12 reads "PassiveName_12" and
// "PassiveInfo_12".
void PassiveSkillObject::Initialize(int index) {
    SetupUID(std::to_string(index));
    if (platform::TextLabel* name = nameLabel.Get()) name->SetText(Caption::Get("PassiveName_" + std::to_string(index)));
    if (platform::TextLabel* info = infoLabel.Get()) info->SetText(Caption::Get("PassiveInfo_" + std::to_string(index)));
}

void PassiveSkillView::Open(const std::vector<int>& skillIDList) {
    // A view without a parent is its own window. Close picks the window the same way, so both act
    // on one object.
    platform::SceneObject* window = Object().Parent() ? Object().Parent() : &Object();
    UIUtility::PopUp(window, 0.15f, "SFX/connect");
    window->SetActive(true);
    // The window is already showing here, so a missing grid or prefab leaves it open without a
    // refill.
    if (!Grid || !ObjectPrefab) return;
    std::set<int> taken;
    std::vector<BaseScrollViewObject*> cells;
    for (int id : skillIDList) {
        // The set rejects repeats while the list keeps its order: 5, 0, 5, 7 gives cells 5 and 7.
        if (id == 0 || !taken.insert(id).second) continue;
        auto* cell = dynamic_cast<PassiveSkillObject*>(CreateObject());
        if (!cell) continue;
        cell->Initialize(id);
        cells.push_back(cell);
    }
    RemoveOld(cells, 0);
    MergeUpdate(cells, 0);
}

void PassiveSkillView::Close() {
    platform::SceneObject* window = Object().Parent() ? Object().Parent() : &Object();
    window->SetActive(false);
}

void PassiveSkillView::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &PassiveSkillView::Close);
}

void PassiveSkillView::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    types.Register("PassiveSkillView", [](platform::SceneObject& o, const platform::Json& p,
                                          const platform::AssetResolver&) -> platform::Status {
        auto* v = o.AddComponent<PassiveSkillView>();
        Link(o, p, "ScrollView", v->ScrollView);
        Link(o, p, "Grid", v->Grid);
        Link(o, p, "ObjectPrefab", v->ObjectPrefab);
        return platform::Success();
    });
    types.Register("PassiveSkillObject", [](platform::SceneObject& o, const platform::Json& p,
                                            const platform::AssetResolver&) -> platform::Status {
        auto* c = o.AddComponent<PassiveSkillObject>();
        Link(o, p, "nameLabel", c->nameLabel);
        Link(o, p, "infoLabel", c->infoLabel);
        return platform::Success();
    });
}
