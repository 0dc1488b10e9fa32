#pragma once
// The backpack: up to four tabs (weapons, armour pieces, cards, items) over one stuff list. Every open
// call says which tabs to show and, for each, the list's page kind, sub-kind and the cells' click
// callback; the first shown tab opens at once. With its four default tabs it is the player's inventory,
// a click opening the stuff's detail window (made once, as a child of the backpack); picker screens
// open it with tabs of their own.
//
//   backpack->Open([](BackpackPanel*) { ... }, -5566, "");            // the inventory
//   backpack->Open({{ClientDataType::Weapon,
//                    {UISelector::PageType::EquipWeapon, onPick, 0}}}, slot, nullptr, -5566, "");
//
// Depth -5566 keeps the window's depth; an empty close text shows the caption "Cancel". Tabs an open
// call does not name are hidden and keep their earlier contents.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "game/data/player/DataType.h"
// Complete types for the copy's remapping, wherever the backpack is added.
#include "game/screens/equipment/ArmorInformation.h"
#include "game/screens/equipment/CardInformation.h"
#include "game/screens/equipment/ItemInformation.h"
#include "game/screens/equipment/WeaponInformation.h"
#include "game/screens/equipment/UISelector.h"
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class OperationTable;
class SceneObject;
class TemplateComponents;
class TextLabel;
class UILayout;
class WidgetPanel;
}  // namespace platform

class UIItem;

class BackpackPanel : public platform::Component {
public:
    static constexpr int kKeepDepth = -5566;

    struct SelectorContent {
        UISelector::PageType pageType = UISelector::PageType::Unknown;
        UISelector::ButtonClickCallback clickCallback;
        int subType = 0;

        SelectorContent() = default;
        SelectorContent(UISelector::PageType type, UISelector::ButtonClickCallback callback, int sub)
            : pageType(type), clickCallback(std::move(callback)), subType(sub) {}
    };
    using OpenTypes = std::map<ClientDataType, SelectorContent>;
    using CloseCallback = std::function<void(BackpackPanel*)>;

    platform::Handle<platform::SceneObject> main;
    platform::Handle<platform::WidgetPanel> panel;
    platform::Handle<UISelector> selector;
    platform::Handle<platform::TextLabel> closeLabel;
    platform::Handle<platform::UILayout> tabGrid;
    platform::Handle<platform::SceneObject> weaponTab;
    SelectorContent weaponContent;
    platform::Handle<platform::SceneObject> armorTab;
    SelectorContent armorContent;
    platform::Handle<platform::SceneObject> cardTab;
    SelectorContent cardContent;
    platform::Handle<platform::SceneObject> itemTab;
    SelectorContent itemContent;
    platform::Color selectedColor = platform::Color::White();
    platform::Color unselectedColor{0.6f, 0.6f, 0.6f, 1};
    int selectedIndex = 0;
    CloseCallback closeCallback;
    OpenTypes defaultOpenTypes;
    platform::Handle<WeaponInformation> weaponInformaitonPage;
    platform::Handle<ArmorInformation> armorInformaitonPage;
    platform::Handle<CardInformation> cardInformaitonPage;
    platform::Handle<ItemInformation> itemInformaitonPage;
    static constexpr auto CopyMembers() {
        using B = BackpackPanel;
        return std::tuple_cat(platform::CopyRemapped(&B::main, &B::panel, &B::selector, &B::closeLabel, &B::tabGrid,
                                                     &B::weaponTab, &B::armorTab, &B::cardTab, &B::itemTab,
                                                     &B::weaponInformaitonPage, &B::armorInformaitonPage,
                                                     &B::cardInformaitonPage, &B::itemInformaitonPage),
                              // Their callbacks name the window they were made for.
                              platform::CopyFresh(&B::weaponContent, &B::armorContent, &B::cardContent,
                                                  &B::itemContent, &B::closeCallback, &B::defaultOpenTypes));
    }

    void Open(CloseCallback closeCallback, int depth, const std::string& closeText);
    void Open(const std::optional<OpenTypes>& openTypes, int index, CloseCallback closeCallback, int depth,
              const std::string& closeText);
    void OpenWeaponSelector(bool isActive);
    void OpenArmorSelector(bool isActive);
    void OpenCardSelector(bool isActive);
    void OpenItemSelector(bool isActive);
    void Close();
    void SetupCloseLabel(const std::string& text);

    void ClickWeaponCallback(UIItem* item);
    void ClickArmorCallback(UIItem* item);
    void ClickCardCallback(UIItem* item);
    void ClickItemCallback(UIItem* item);

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateType(platform::TemplateComponents& types);

protected:
    void WhenWoken() override;

private:
    void MakeDefaultOpenTypes();
    void OpenSelector(bool isActive, const platform::Handle<platform::SceneObject>& tab, const SelectorContent& content);
    void ColourTab(const platform::Handle<platform::SceneObject>& tab, const platform::Color& color);
    // Switches the tab's toggle off and on without its handler and colours it as chosen.
    void ReselectQuietly(const platform::Handle<platform::SceneObject>& tab);
    // The detail window of type T under the backpack, made from its template on first use.
    template <typename T>
    T* DetailWindow(platform::Handle<T>& kept, const char* templateName);
};
