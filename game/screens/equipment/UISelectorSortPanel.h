#pragma once
// The stuff list's sort panel, made once per list from the UI template "UISelectorSortPanel": it shows
// the sort buttons of the page's data kind; a button applies its kind to the list that opened the panel.
//
//   panel->Open(list, UISelector::PageType::WeaponOverview);   // the weapon buttons
#include <vector>

#include "game/screens/equipment/UISelector.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/CellGrid.h"

namespace platform {
class SceneObject;
class TemplateComponents;
}  // namespace platform

class UISelectorSortButton : public platform::Component {
public:
    UISelector::SortType type = UISelector::SortType::GetTime;
    platform::Handle<UISelector> selector;

    void OnButtonClick();
    static void DeclareOperations(platform::OperationTable& ops);
};

class UISelectorSortPanel : public platform::Component {
public:
    platform::Handle<platform::SceneObject> main;
    platform::Handle<UISelector> selector;
    UISelector::PageType pageType = UISelector::PageType::Unknown;
    platform::Handle<platform::UILayout> buttonGrid;
    // Never read; kept as the template gives it.
    std::vector<platform::Handle<UISelectorSortButton>> transformStuff;
    std::vector<platform::Handle<UISelectorSortButton>> item;
    std::vector<platform::Handle<UISelectorSortButton>> weapon;
    std::vector<platform::Handle<UISelectorSortButton>> armor;
    std::vector<platform::Handle<UISelectorSortButton>> card;
    static constexpr auto CopyMembers() {
        using P = UISelectorSortPanel;
        return platform::CopyRemapped(&P::main, &P::selector, &P::buttonGrid, &P::transformStuff, &P::item,
                                      &P::weapon, &P::armor, &P::card);
    }

    void Open(UISelector* list, UISelector::PageType page);
    void Close();
    void OpenButton(const std::vector<platform::Handle<UISelectorSortButton>>& buttons);

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateType(platform::TemplateComponents& types);
};
