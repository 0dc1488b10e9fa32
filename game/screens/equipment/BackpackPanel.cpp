/*
 * Both ways of opening end in the general Open: it stores each named tab's page, sub-kind and
 * click callback, then flips the first shown tab, whose handler fills the one shared list through
 * OpenSelector. The default map leads cell clicks to detail windows that are made once and kept.
 * When such a window closes, the tab is reselected and the clicked cell redrawn, or the list
 * rebuilt. Callbacks hold handles instead of pointers, because the backpack or the cell may be
 * gone by the time they run.
 */
#include "game/screens/equipment/BackpackPanel.h"

#include <vector>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/equipment/ArmorInformation.h"
#include "game/screens/equipment/CardInformation.h"
#include "game/screens/equipment/ItemInformation.h"
#include "game/screens/equipment/UIItem.h"
#include "game/screens/equipment/WeaponInformation.h"
#include "game/services/Caption.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ToggleSwitch.h"

using Page = UISelector::PageType;

namespace {

// Null outside the lobby or while its panel handle is empty, so callers test the result.
LoadingPanel* LobbyBusy() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->loadingPanel.Get() : nullptr;
}

platform::ToggleSwitch* ToggleOf(const platform::Handle<platform::SceneObject>& tab) {
    platform::SceneObject* object = tab.Get();
    return object ? object->GetComponent<platform::ToggleSwitch>() : nullptr;
}

// Off and then on, with or without the handler.
void Flip(platform::ToggleSwitch* toggle, bool notify) {
    // Passing through off makes the last step a real change even for a tab that is already on. A
    // null toggle is ignored.
    if (!toggle) return;
    toggle->Set(false, notify);
    toggle->Set(true, notify);
}

// A card list that has not been loaded counts as 0.
size_t CardCount() {
    const auto& cards = ClientData::instance().card;
    return cards ? cards->size() : 0;
}

}  // namespace

void BackpackPanel::WhenWoken() {
    MakeDefaultOpenTypes();
}

void BackpackPanel::MakeDefaultOpenTypes() {
    // A filled map marks the work as done. Without this check a later call would also run the
    // reset at the end and wipe the contents stored by the last opening.
    if (!defaultOpenTypes.empty()) return;
    platform::Handle<BackpackPanel> self = HandleOf<BackpackPanel>();
    // Turns a member function into a cell callback. The handle is resolved at the click, not here,
    // so a callback that outlives the backpack does nothing.
    auto to = [self](void (BackpackPanel::*handler)(UIItem*)) {
        return [self, handler](UIItem* item) {
            if (BackpackPanel* backpack = self.Get()) (backpack->*handler)(item);
        };
    };
    defaultOpenTypes = {
        {ClientDataType::Weapon, {Page::WeaponOverview, to(&BackpackPanel::ClickWeaponCallback), 0}},
        {ClientDataType::Armor, {Page::ArmorOverview, to(&BackpackPanel::ClickArmorCallback), 0}},
        {ClientDataType::Item, {Page::ItemOverview, to(&BackpackPanel::ClickItemCallback), 0}},
        {ClientDataType::Card, {Page::CardOverview, to(&BackpackPanel::ClickCardCallback), 0}},
    };
    // Until an opening names its tab, a content has no page and no callback.
    weaponContent = armorContent = cardContent = itemContent = SelectorContent(Page::Unknown, nullptr, 0);
}

void BackpackPanel::Open(CloseCallback callback, int depth, const std::string& closeText) {
    // Repeated here so that an opening before WhenWoken still finds the four tabs.
    MakeDefaultOpenTypes();
    // A copy: the general form reads the map while the tabs' handlers run.
    const OpenTypes defaults = defaultOpenTypes;
    Open(defaults, 0, std::move(callback), depth, closeText);
}

void BackpackPanel::Open(const std::optional<OpenTypes>& openTypes, int index, CloseCallback callback, int depth,
                         const std::string& closeText) {
    // Only the room has a busy overlay; the battle scene goes without.
    if (LoadingPanel* busy = LobbyBusy()) busy->Open();
    if (platform::WidgetPanel* window = panel.Get()) {
        // The list follows the window in either case: depth 40 gives 40 for the window and 41 for
        // the list, while kKeepDepth on a window at 15 leaves 15 and gives the list 16.
        if (depth != kKeepDepth) window->SetDepth(depth);
        if (UISelector* list = selector.Get())
            if (platform::WidgetPanel* scroll = list->scrollViewPanel.Get()) scroll->SetDepth(window->Depth() + 1);
    }
    SetupCloseLabel(closeText.empty() ? Caption::Get("Cancel") : closeText);
    // Set before the tab is flipped below, because the tab's handler passes it on to the list.
    selectedIndex = index;
    // Replaces the callback of the previous opening; a null one means that closing notifies
    // nobody.
    closeCallback = std::move(callback);
    // Without a map the tabs stay as the last opening left them. An empty map is different: it
    // hides all four.
    if (openTypes) {
        // Pointers to the members, so the loop writes into the backpack's own contents and not
        // into copies.
        const std::pair<ClientDataType, std::pair<platform::Handle<platform::SceneObject>*, SelectorContent*>> tabs[] = {
            {ClientDataType::Weapon, {&weaponTab, &weaponContent}},
            {ClientDataType::Armor, {&armorTab, &armorContent}},
            {ClientDataType::Card, {&cardTab, &cardContent}},
            {ClientDataType::Item, {&itemTab, &itemContent}},
        };
        for (const auto& [kind, tab] : tabs) {
            platform::SceneObject* object = tab.first->Get();
            // A tab the template does not link is skipped together with its content.
            if (!object) continue;
            auto it = openTypes->find(kind);
            object->SetActive(it != openTypes->end());
            // Stored before the flip below, whose handler reads it. A tab left out of the map
            // keeps its old content but is hidden.
            if (it != openTypes->end()) *tab.second = it->second;
        }
    }
    if (platform::SceneObject* body = main.Get()) UIUtility::PopUp(body, 0.15f, "SFX/connect");
    Object().SetActive(true);
    if (platform::UILayout* grid = tabGrid.Get()) {
        // Comes after the loop has shown and hidden the tabs, so the grid is laid out for this
        // opening's set.
        grid->Reposition();
        const std::vector<platform::SceneObject*> children = grid->GetChildList();
        // Flipped with its handler, so the list is opened anew with the new content even when this
        // tab was already on from an earlier opening.
        if (!children.empty()) Flip(children.front()->GetComponent<platform::ToggleSwitch>(), true);
    }
    // Pairs with the overlay's opening at the top. No path between the two returns early; keep it
    // so, or the overlay stays up.
    if (LoadingPanel* busy = LobbyBusy()) busy->Close();
}

void BackpackPanel::OpenSelector(bool isActive, const platform::Handle<platform::SceneObject>& tab,
                                 const SelectorContent& content) {
    // A tab being switched off only changes its colour. The shared list is left to the tab being
    // switched on, which opens it with its own page and callback.
    if (isActive)
        if (UISelector* list = selector.Get())
            list->Open(content.pageType, content.subType, selectedIndex, content.clickCallback);
    ColourTab(tab, isActive ? selectedColor : unselectedColor);
}

// The four handlers differ only in the tab and the content they pass. The flag is the toggle's new
// state.
void BackpackPanel::OpenWeaponSelector(bool isActive) {
    OpenSelector(isActive, weaponTab, weaponContent);
}

void BackpackPanel::OpenArmorSelector(bool isActive) {
    OpenSelector(isActive, armorTab, armorContent);
}

void BackpackPanel::OpenCardSelector(bool isActive) {
    OpenSelector(isActive, cardTab, cardContent);
}

void BackpackPanel::OpenItemSelector(bool isActive) {
    OpenSelector(isActive, itemTab, itemContent);
}

void BackpackPanel::ColourTab(const platform::Handle<platform::SceneObject>& tab, const platform::Color& color) {
    platform::SceneObject* object = tab.Get();
    if (!object) return;
    // A tab may hold several labels, and each one found takes the colour.
    for (platform::TextLabel* label : object->GetComponentsInChildren<platform::TextLabel>(true))
        label->SetColor(color);
}

void BackpackPanel::ReselectQuietly(const platform::Handle<platform::SceneObject>& tab) {
    if (!tab) return;
    Flip(ToggleOf(tab), false);
    // The skipped handler would have set the colour, so it is set here. The list is not reopened,
    // which keeps its cells as they are.
    ColourTab(tab, selectedColor);
}

void BackpackPanel::Close() {
    // A copy is called, so the callback may replace closeCallback without destroying the function
    // that is running. The backpack is still shown during the call and hidden after it.
    if (CloseCallback callback = closeCallback) callback(this);
    Object().SetActive(false);
}

void BackpackPanel::SetupCloseLabel(const std::string& text) {
    if (platform::TextLabel* label = closeLabel.Get()) label->SetText(text);
}

template <typename T>
T* BackpackPanel::DetailWindow(platform::Handle<T>& kept, const char* templateName) {
    // The handle is empty before the first click and again if the window has been destroyed; in
    // both cases a new one is made.
    if (T* window = kept.Get()) return window;
    FileManager::TemplatePtr made = FileManager::LoadUI(templateName);
    if (!made) return nullptr;
    platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(Object(), *made);
    T* window = copy->GetComponent<T>();
    if (!window) {
        // A copy without the wanted component is removed, so nothing useless stays under the
        // backpack. The handle stays empty and the next click tries again.
        platform::Scenes().Destroy(copy);
        return nullptr;
    }
    kept = window->template HandleOf<T>();
    return window;
}

void BackpackPanel::ClickWeaponCallback(UIItem* item) {
    // A null cell is caught first, so no window is made for it.
    WeaponInformation* window = item ? DetailWindow(weaponInformaitonPage, "WeaponInformation") : nullptr;
    if (!window) return;
    platform::Handle<BackpackPanel> self = HandleOf<BackpackPanel>();
    platform::Handle<UIItem> cell = item->HandleOf<UIItem>();
    window->Open(item->UserContent, true, [self, cell](WeaponInformation*) {
        if (BackpackPanel* backpack = self.Get()) backpack->ReselectQuietly(backpack->weaponTab);
        // Only the clicked cell is redrawn, for instance to show a lock that was set in the
        // window.
        if (UIItem* clicked = cell.Get()) clicked->Refresh();
    });
}

void BackpackPanel::ClickArmorCallback(UIItem* item) {
    ArmorInformation* window = item ? DetailWindow(armorInformaitonPage, "ArmorInformation") : nullptr;
    if (!window) return;
    platform::Handle<BackpackPanel> self = HandleOf<BackpackPanel>();
    platform::Handle<UIItem> cell = item->HandleOf<UIItem>();
    // Closes as the weapon window does, with the armour tab reselected.
    window->Open(item->UserContent, true, [self, cell](ArmorInformation*) {
        if (BackpackPanel* backpack = self.Get()) backpack->ReselectQuietly(backpack->armorTab);
        if (UIItem* clicked = cell.Get()) clicked->Refresh();
    });
}

void BackpackPanel::ClickCardCallback(UIItem* item) {
    CardInformation* window = item ? DetailWindow(cardInformaitonPage, "CardInformation") : nullptr;
    if (!window) return;
    platform::Handle<BackpackPanel> self = HandleOf<BackpackPanel>();
    platform::Handle<UIItem> cell = item->HandleOf<UIItem>();
    // Taken before the window opens and kept in the callback. With 2 cards now, 2 at closing means
    // a redraw of the clicked cell, and 1 means a rebuild of the list.
    const size_t before = CardCount();
    window->Open(item->UserContent, true, [self, cell, before](CardInformation*) {
        BackpackPanel* backpack = self.Get();
        if (!backpack) return;
        if (CardCount() != before) {
            // Cards were used up: the list is rebuilt through the tab's handler.
            Flip(ToggleOf(backpack->cardTab), true);
            // The rebuilt list already shows the current cards, so redrawing the old cell has no
            // use.
            return;
        }
        backpack->ReselectQuietly(backpack->cardTab);
        if (UIItem* clicked = cell.Get()) clicked->Refresh();
    });
}

void BackpackPanel::ClickItemCallback(UIItem* item) {
    ItemInformation* window = item ? DetailWindow(itemInformaitonPage, "ItemInformation") : nullptr;
    if (!window) return;
    platform::Handle<BackpackPanel> self = HandleOf<BackpackPanel>();
    // Stacks are opened by item id. Using a piece changes the counts while the window is still
    // open, so the list is updated from this callback instead of at closing.
    window->Open(
        item->ID,
        [self] {
            if (BackpackPanel* backpack = self.Get())
                if (UISelector* list = backpack->selector.Get()) list->UpdateList();
        },
        nullptr);
}

// The names are what bindings look up; renaming one here without its bindings cuts the tab or the
// button off.
void BackpackPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OpenWeaponSelector", &BackpackPanel::OpenWeaponSelector);
    ops.Add("OpenArmorSelector", &BackpackPanel::OpenArmorSelector);
    ops.Add("OpenCardSelector", &BackpackPanel::OpenCardSelector);
    ops.Add("OpenItemSelector", &BackpackPanel::OpenItemSelector);
    ops.Add("Close", &BackpackPanel::Close);
}

void BackpackPanel::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("BackpackPanel", [](platform::SceneObject& o, const platform::Json& p,
                                       const platform::AssetResolver&) -> platform::Status {
        using ScreenTemplates::Link;
        using ScreenTemplates::LinkObject;
        auto* b = o.AddComponent<BackpackPanel>();
        LinkObject(o, p, "main", b->main);
        Link(o, p, "panel", b->panel);
        Link(o, p, "selector", b->selector);
        Link(o, p, "closeLabel", b->closeLabel);
        Link(o, p, "tabGrid", b->tabGrid);
        LinkObject(o, p, "weaponTab", b->weaponTab);
        LinkObject(o, p, "armorTab", b->armorTab);
        LinkObject(o, p, "cardTab", b->cardTab);
        LinkObject(o, p, "itemTab", b->itemTab);
        auto colour = [&](const char* key, platform::Color& out) {
            auto it = p.find(key);
            // A missing key, or one that is not a string, leaves the default colour from the
            // header.
            if (it != p.end() && it->is_string()) platform::Color::FromHex(it->get<std::string>(), out);
        };
        colour("selectedColor", b->selectedColor);
        colour("unselectedColor", b->unselectedColor);
        return platform::Success();
    });
}
