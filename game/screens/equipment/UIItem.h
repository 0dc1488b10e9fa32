#pragma once
// The stuff cell: one item stack, weapon, armour piece or card wherever stuff is shown. Set up from a
// page kind (or a data kind, which picks its overview page), it redraws itself from the player cache and
// the tables by the rules of its page kind: rarity frame, name (" +" and the enhancement for equipment),
// icon, amount, equipped mark, disabled cover, selection and lock marks. A click calls the callback
// unless the cell is disabled; a long press in the lobby opens the piece's detail window, controllable
// only for the signed-in player's own stuff, and redraws the cell when that window closes.
//
//   cell->Setup(UISelector::PageType::EquipWeapon, slot, weapon.uuid, weapon.id, onPick, ClientData::instance().UID);
//   cell->SetupUI(3, false, "獎勵", ClientData::DataType::Item, 10000001, "x2", false, false, false);
//   cell->SetupEmpty();   // the take-off cell
//
// Any display part may be missing from a template; its step is skipped.
#include <functional>
#include <string>

#include "game/data/player/DataType.h"
#include "game/screens/equipment/UISelector.h"
#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/engine/Handle.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/AtlasImage.h"

namespace platform {
class SceneObject;
class TemplateComponents;
}  // namespace platform

class UIItem : public BaseScrollViewObject {
public:
    using ButtonClickCallback = UISelector::ButtonClickCallback;

    platform::Handle<platform::AtlasImage> RareSprite;
    platform::Handle<platform::AtlasImage> SelectedSprite;
    platform::Handle<platform::TextLabel> Label;
    platform::Handle<platform::AtlasImage> Image;
    platform::Handle<platform::TextLabel> AmountLabel;
    platform::Handle<platform::SceneObject> EquippingObject;
    bool isDisable = false;
    platform::Handle<platform::SceneObject> DisableObject;
    platform::Handle<platform::SceneObject> LockObject;
    bool IsTakeOff = false;
    UISelector::PageType TypeID = UISelector::PageType::Unknown;
    int TypeIndex = 0;
    int ID = 0;
    std::string UserContent;
    ButtonClickCallback clickCallback;
    bool selected = false;
    std::string ownerUID;
    static constexpr auto CopyMembers() {
        using I = UIItem;
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&I::RareSprite, &I::SelectedSprite, &I::Label, &I::Image,
                                                     &I::AmountLabel, &I::EquippingObject, &I::DisableObject,
                                                     &I::LockObject),
                              platform::CopyFresh(&I::activated_));
    }

    void Setup(ClientDataType dataType, int selectIndex, const std::string& userContent, int id,
               ButtonClickCallback callback, const std::string& ownerUID);
    void Setup(UISelector::PageType selectType, int selectIndex, const std::string& userContent, int id,
               ButtonClickCallback callback, const std::string& ownerUID);
    void Refresh();
    void SetupEmpty();
    void SetupUI(int rare, bool selected, const std::string& name, ClientDataType dataType, int id,
                 const std::string& amount, bool isEquipping, bool isDisable, bool isLock);
    bool ChangeSelectedState();
    void OnButtonClickWithCallback(UIItem* item);
    // The toolkit's press and long-press notifications.
    void OnPress(bool isDown);
    void OnLongPress();

    void SetupRare(int rare);
    void SetupSelected(bool state);
    void SetupName(const std::string& text);
    void SetupImage(ClientDataType dataType, int id);
    void SetupAmount(const std::string& text);
    void SetupEquipping(bool on);
    void SetupDisable(bool on);
    void SetupLock(bool on);

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateType(platform::TemplateComponents& types);

protected:
    void WhenEnabled() override;
    // The first activation's step; the template variant has none.
    virtual void FirstActivation();

private:
    void RefreshCard();
    void RefreshWeapon();
    void RefreshArmor();
    void RefreshItem();
    void RefreshTransformStuffsMaterial();

    bool activated_ = false;
};

// A variant of the cell kept for templates: its own amount label, and nothing runs when it activates.
class UIItemItem : public UIItem {
public:
    platform::Handle<platform::TextLabel> AmountLabel;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(UIItem::CopyMembers(), platform::CopyRemapped(&UIItemItem::AmountLabel));
    }

    void Setup(int selectIndex, const std::string& userContent);

protected:
    void FirstActivation() override {}
};
