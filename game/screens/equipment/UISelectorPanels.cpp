/*
 * Builds and drives the two pop-up panels of the stuff list, one choosing a category and one
 * choosing a sort kind. Opening either hides the grid's children, picks one button set from the
 * page, hands each button in it the list's handle and switches it on. A click then goes from the
 * button straight to that list, not back through the panel. The template registrations at the end
 * fill in the button sets and each button's number, which Open relies on.
 */
#include <algorithm>

#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/equipment/UISelectorCategoryPanel.h"
#include "game/screens/equipment/UISelectorSortPanel.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

using Page = UISelector::PageType;

namespace {

// Switches off every child of the grid, so that Open can show one family by switching on that set
// alone. Without it, buttons from the page opened before would stay visible.
void HideButtons(platform::UILayout* grid) {
    if (!grid) return;
    for (const auto& child : grid->Object().Children())
        child->SetActive(false);
}

// One registration serves both panel classes because they give their template-linked members the
// same names; a member renamed in one class breaks this for it.
template <typename Panel>
void RegisterPanel(platform::TemplateComponents& types, const char* name) {
    types.Register(name, [](platform::SceneObject& object, const platform::Json& p,
                            const platform::AssetResolver&) -> platform::Status {
        auto* panel = object.AddComponent<Panel>();
        ScreenTemplates::LinkObject(object, p, "main", panel->main);
        ScreenTemplates::Link(object, p, "buttonGrid", panel->buttonGrid);
        ScreenTemplates::LinkList(object, p, "transformStuff", panel->transformStuff);
        ScreenTemplates::LinkList(object, p, "item", panel->item);
        ScreenTemplates::LinkList(object, p, "weapon", panel->weapon);
        ScreenTemplates::LinkList(object, p, "armor", panel->armor);
        ScreenTemplates::LinkList(object, p, "card", panel->card);
        return platform::Success();
    });
}

}  // namespace

void UISelectorCategoryPanel::Open(UISelector* list, Page page) {
    if (platform::SceneObject* popping = main.Get()) UIUtility::PopUp(popping, 0.15f, "SFX/connect");
    Object().SetActive(true);
    // A null list clears the handle, and the loop below copies that to the buttons, so their
    // clicks reach no list.
    selector = list ? list->HandleOf<UISelector>() : platform::Handle<UISelector>();
    pageType = page;
    HideButtons(buttonGrid.Get());
    const std::vector<platform::Handle<UISelectorCategoryButton>>* set = nullptr;
    switch (page) {
    case Page::EquipCard:
    case Page::CardOverview:
    case Page::SelectCardMaterial: set = &card; break;
    // The quality-up material pages choose among items, so they get the item buttons despite the
    // weapon and armour in their names.
    case Page::SelectWeaponQualityUpMaterial:
    case Page::SelectArmorQualityUpMaterial:
    case Page::ItemOverview: set = &item; break;
    case Page::ArmorOverview:
    case Page::EquipArmor:
    case Page::SelectArmorQualityUpTarget:
    case Page::TearArmor: set = &armor; break;
    case Page::SelectTransformStuffsMaterial: set = &transformStuff; break;
    case Page::WeaponOverview:
    case Page::EquipWeapon:
    case Page::SelectWeaponQualityUpTarget:
    case Page::TearWeapon: set = &weapon; break;
    default: break;
    }
    if (set)
        for (const auto& button : *set)
            if (UISelectorCategoryButton* b = button.Get()) {
                // Each button keeps its own handle and reads it on a click, so it has to be set
                // again on every Open.
                b->selector = selector;
                b->Object().SetActive(true);
            }
    // Buttons are ordered by sub-kind, whatever their order in the template: category 2 compares
    // as -1 against category 5 and goes before it. Reposition comes last, once the page's buttons
    // are on and the comparison is set.
    if (platform::UILayout* grid = buttonGrid.Get()) {
        grid->SetSort([](platform::SceneObject& a, platform::SceneObject& b) {
            auto* x = a.GetComponent<UISelectorCategoryButton>();
            auto* y = b.GetComponent<UISelectorCategoryButton>();
            if (!x || !y) return 0;
            return x->category < y->category ? -1 : (x->category > y->category ? 1 : 0);
        });
        grid->Reposition();
    }
}

// Only hides the panel. The object and its links stay, so the next Open can use them again.
void UISelectorCategoryPanel::Close() {
    Object().SetActive(false);
}

// The category alone is passed on; closing the panel is left to the list, as nothing here does it.
void UISelectorCategoryButton::OnButtonClick() {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    if (UISelector* list = selector.Get()) list->SelectCategory(category);
}

void UISelectorCategoryButton::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnButtonClick", &UISelectorCategoryButton::OnButtonClick);
}

void UISelectorCategoryPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &UISelectorCategoryPanel::Close);
}

void UISelectorCategoryPanel::RegisterTemplateType(platform::TemplateComponents& types) {
    RegisterPanel<UISelectorCategoryPanel>(types, "UISelectorCategoryPanel");
    types.Register("UISelectorCategoryButton", [](platform::SceneObject& object, const platform::Json& p,
                                                  const platform::AssetResolver&) -> platform::Status {
        // A template without "category" gives sub-kind 0. The button's selector stays unset until
        // a panel opens.
        object.AddComponent<UISelectorCategoryButton>()->category = ScreenTemplates::IntOf(p, "category", 0);
        return platform::Success();
    });
}

// Works like the category panel's Open, but picks the buttons by data kind, as different pages of
// one kind offer the same sort kinds.
void UISelectorSortPanel::Open(UISelector* list, Page page) {
    if (platform::SceneObject* popping = main.Get()) UIUtility::PopUp(popping, 0.15f, "SFX/connect");
    Object().SetActive(true);
    selector = list ? list->HandleOf<UISelector>() : platform::Handle<UISelector>();
    pageType = page;
    HideButtons(buttonGrid.Get());
    ClientDataType kind = ClientDataType::Unknown;
    // Here the sub-kind is itself the number of the data kind. It is checked against 0 to 2 before
    // the cast; with sub-kind 5, or no list, the kind stays Unknown and no button is shown.
    if (page == Page::SelectTransformStuffsMaterial) {
        const int sub = list ? list->SelectSubType() : -1;
        if (sub >= 0 && sub <= 2) kind = static_cast<ClientDataType>(sub);
    } else if (list && static_cast<int>(page) >= 0 && static_cast<int>(page) <= 14) {
        // SortDataType looks at the list's own page, not at the page argument, so callers must
        // pass the page the list is on, as OpenSortPanel does.
        kind = list->SortDataType();
    }
    switch (kind) {
    case ClientDataType::Item: OpenButton(item); break;
    case ClientDataType::Weapon: OpenButton(weapon); break;
    case ClientDataType::Armor: OpenButton(armor); break;
    case ClientDataType::Card: OpenButton(card); break;
    default: break;
    }
    if (platform::UILayout* grid = buttonGrid.Get()) grid->Reposition();
}

void UISelectorSortPanel::Close() {
    Object().SetActive(false);
}

// Expects the selector to be set and the grid's buttons hidden already; it only adds to what is
// visible.
void UISelectorSortPanel::OpenButton(const std::vector<platform::Handle<UISelectorSortButton>>& buttons) {
    for (const auto& button : buttons)
        if (UISelectorSortButton* b = button.Get()) {
            b->selector = selector;
            b->Object().SetActive(true);
        }
}

void UISelectorSortButton::OnButtonClick() {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    // SelectSort closes this panel itself before it refills the list.
    if (UISelector* list = selector.Get()) list->SelectSort(type);
}

void UISelectorSortButton::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnButtonClick", &UISelectorSortButton::OnButtonClick);
}

void UISelectorSortPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &UISelectorSortPanel::Close);
}

void UISelectorSortPanel::RegisterTemplateType(platform::TemplateComponents& types) {
    RegisterPanel<UISelectorSortPanel>(types, "UISelectorSortPanel");
    // "type" names the component in a template, so the button's kind is "sortType" there.
    types.Register("UISelectorSortButton", [](platform::SceneObject& object, const platform::Json& p,
                                              const platform::AssetResolver&) -> platform::Status {
        // A missing "sortType" reads as 0, which is GetTime.
        object.AddComponent<UISelectorSortButton>()->type =
            static_cast<UISelector::SortType>(ScreenTemplates::IntOf(p, "sortType", 0));
        return platform::Success();
    });
}
