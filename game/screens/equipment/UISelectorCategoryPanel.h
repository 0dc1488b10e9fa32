#pragma once
// The stuff list's category panel, made once per list from the UI template "UISelectorCategoryPanel": it
// shows the category buttons of the page's family in the order of their sub-kinds; a button filters the
// list that opened the panel by its sub-kind.
//
//   panel->Open(list, UISelector::PageType::ArmorOverview);   // the armour buttons
#include <vector>

#include "game/screens/equipment/UISelector.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/CellGrid.h"

namespace platform {
class SceneObject;
class TemplateComponents;
}  // namespace platform

class UISelectorCategoryButton : public platform::Component {
public:
    // The sub-kind the button selects.
    int category = 0;
    platform::Handle<UISelector> selector;

    void OnButtonClick();
    static void DeclareOperations(platform::OperationTable& ops);
};

class UISelectorCategoryPanel : public platform::Component {
public:
    platform::Handle<platform::SceneObject> main;
    platform::Handle<UISelector> selector;
    UISelector::PageType pageType = UISelector::PageType::Unknown;
    platform::Handle<platform::UILayout> buttonGrid;
    std::vector<platform::Handle<UISelectorCategoryButton>> transformStuff;
    std::vector<platform::Handle<UISelectorCategoryButton>> item;
    std::vector<platform::Handle<UISelectorCategoryButton>> weapon;
    std::vector<platform::Handle<UISelectorCategoryButton>> armor;
    std::vector<platform::Handle<UISelectorCategoryButton>> card;
    static constexpr auto CopyMembers() {
        using P = UISelectorCategoryPanel;
        return platform::CopyRemapped(&P::main, &P::selector, &P::buttonGrid, &P::transformStuff, &P::item,
                                      &P::weapon, &P::armor, &P::card);
    }

    void Open(UISelector* list, UISelector::PageType page);
    void Close();

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateType(platform::TemplateComponents& types);
};
