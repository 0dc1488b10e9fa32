#pragma once
// Stuff lists that open one page kind of their own: the item overview, the weapon and armour overviews
// (the enhancement screens' lists) and the card pages (the card overview's list). Each opens with
// sub-kind 0, slot index 0 and no click callback.
//
//   cardList->Open(UICardSelector::CardSelectorType::SelectMaterial);   // SelectCardMaterial
//   weaponList->Open();                                                 // WeaponOverview
#include "game/screens/equipment/UISelector.h"

namespace platform {
class TemplateComponents;
}

class UIItemSelector : public UISelector {
public:
    enum class ItemSelectorType : int { Overview = 1 };
    void Open(ItemSelectorType type);
};

class UIWeaponSelector : public UISelector {
public:
    void Open();
};

class UIArmorSelector : public UISelector {
public:
    void Open();
};

class UICardSelector : public UISelector {
public:
    enum class CardSelectorType : int { EquipCard = 0, Overview = 1, SelectMaterial = 2 };
    // Overview and any value out of range open the card overview.
    void Open(CardSelectorType type);
    static PageType PageOf(CardSelectorType type);
};

// Registers the four under their class names, with the parts of "UISelector".
void RegisterKindSelectorTypes(platform::TemplateComponents& types);
