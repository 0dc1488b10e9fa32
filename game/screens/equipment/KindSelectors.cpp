/*
 * Gives the general stuff list four narrower forms whose Open picks the page, and registers each
 * as a template type. All list behaviour stays in UISelector; these classes add no state.
 */
#include "game/screens/equipment/KindSelectors.h"

#include "game/screens/equipment/UISelectorCategoryPanel.h"
#include "game/screens/equipment/UISelectorSortPanel.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ToggleSwitch.h"

void UIItemSelector::Open(ItemSelectorType) {
    // The base class must be named here, because this class's own Open hides the base's and a
    // plain call with four arguments would not compile.
    UISelector::Open(PageType::ItemOverview, 0, 0, nullptr);
}

void UIWeaponSelector::Open() {
    UISelector::Open(PageType::WeaponOverview, 0, 0, nullptr);
}

void UIArmorSelector::Open() {
    UISelector::Open(PageType::ArmorOverview, 0, 0, nullptr);
}

UISelector::PageType UICardSelector::PageOf(CardSelectorType type) {
    // The default branch takes Overview and any number cast from outside the enum: 2 gives
    // SelectCardMaterial, while 1 and 7 both give CardOverview.
    switch (type) {
    case CardSelectorType::EquipCard: return PageType::EquipCard;
    case CardSelectorType::SelectMaterial: return PageType::SelectCardMaterial;
    default: return PageType::CardOverview;
    }
}

void UICardSelector::Open(CardSelectorType type) {
    UISelector::Open(PageOf(type), 0, 0, nullptr);
}

namespace {

template <typename T>
void RegisterAs(platform::TemplateComponents& types, const char* name) {
    types.Register(name, [](platform::SceneObject& object, const platform::Json& p,
                            const platform::AssetResolver&) -> platform::Status {
        // The component is created as the concrete class, so it can be found under its own type,
        // while LinkParts fills the parts inherited from UISelector.
        UISelector::LinkParts(object.AddComponent<T>(), object, p);
        return platform::Success();
    });
}

}  // namespace

void RegisterKindSelectorTypes(platform::TemplateComponents& types) {
    RegisterAs<UIItemSelector>(types, "UIItemSelector");
    RegisterAs<UIWeaponSelector>(types, "UIWeaponSelector");
    RegisterAs<UIArmorSelector>(types, "UIArmorSelector");
    RegisterAs<UICardSelector>(types, "UICardSelector");
}
