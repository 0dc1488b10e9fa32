#pragma once
// The pop-up list of the passives a loadout grants: one cell per distinct non-zero passive id, named by
// the id, showing the passive's name and description. The pop-up window is the view's parent object.
//
//   view->Open(std::vector<int>(sheet->pskill.begin(), sheet->pskill.end()));
//   view->Close();
#include <vector>

#include "game/services/ui/BaseScrollView.h"
#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/engine/Handle.h"
#include "platform/ui/TextLabel.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform

class PassiveSkillObject : public BaseScrollViewObject {
public:
    platform::Handle<platform::TextLabel> nameLabel;
    platform::Handle<platform::TextLabel> infoLabel;
    static constexpr auto CopyMembers() {
        using O = PassiveSkillObject;
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(), platform::CopyRemapped(&O::nameLabel, &O::infoLabel));
    }

    // `index` is the passive's id.
    void Initialize(int index);
};

class PassiveSkillView : public BaseScrollView {
public:
    void Open(const std::vector<int>& skillIDList);
    void Close();

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateTypes(platform::TemplateComponents& types);
};
