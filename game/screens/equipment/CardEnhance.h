#pragma once
// The card-enhancement window: the target card in its card view, its level now and after, the
// experience bar after, the text of every change the chosen materials would make, the material cells and
// the gold cost. Materials are picked in the window's own backpack on the card-material page, at most as
// many as there are cells; the enhance button checks the gold, warns of rare materials, asks and sends
// "EatCards"; after the refresh the window opens again on the target with no materials.
//
// Class-wide, in the current engine from the class's first use: the target card's uuid and the chosen
// material uuids, which the stuff list and its cells read on the card-material page; "" and empty until a
// window opens, kept after it closes until the next Open.
//
//   enhance->Open(card.uuid, [](CardEnhance*) { /* the detail draws the card again */ });
//   CardEnhance::currentCardUID();      // the page leaves the target out
//   CardEnhance::eatCardUIDs();         // its cells show the chosen ones marked
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/equipment/CardObject.h"
#include "game/screens/equipment/UIItem.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/ScrollList.h"

namespace platform {
class OperationTable;
}  // namespace platform

class BackpackPanel;
class ServerResponseObject;
// The backpack set-up (its type lives with the backpack, whose header includes this one).
struct CardEnhanceTabs;

class CardEnhance : public platform::Component {
public:
    using CloseCallback = std::function<void(CardEnhance*)>;
    static constexpr int kNoGold = 2147483647;

    platform::Handle<platform::WidgetPanel> panel;
    platform::Handle<platform::SceneObject> mainObject;
    platform::Handle<platform::SceneObject> cardTrans;
    // Made on first use from "CardObject" under cardTrans.
    platform::Handle<CardObject> cardObj;
    std::vector<platform::Handle<UIItem>> materials;
    platform::Handle<platform::TextLabel> originLevelLabel, afterLevelLabel;
    platform::Handle<platform::ValueBar> expProgressBar;
    platform::Handle<platform::WidgetPanel> resultContentPanel;
    platform::Handle<platform::ScrollList> resultContentScrollView;
    platform::Handle<platform::TextLabel> resultContentLabel;
    platform::Handle<platform::TextLabel> needGoldLabel;
    platform::Handle<platform::PushButton> confirmButton;
    // Made on first use from "BackpackPanel" as a child of the window.
    platform::Handle<BackpackPanel> backpackPanel;
    // The card ids of the chosen materials, in step with eatCardUIDs.
    std::vector<int> eatCardIDs;
    int maxMaterialAmount = 0;
    std::shared_ptr<CardEnhanceTabs> backpackTabs;
    CloseCallback closeCallback;
    static constexpr auto CopyMembers() {
        using C = CardEnhance;
        return std::tuple_cat(
            platform::CopyRemapped(&C::panel, &C::mainObject, &C::cardTrans, &C::materials, &C::originLevelLabel,
                                   &C::afterLevelLabel, &C::expProgressBar, &C::resultContentPanel,
                                   &C::resultContentScrollView, &C::resultContentLabel, &C::needGoldLabel,
                                   &C::confirmButton),
            platform::CopyFresh(&C::cardObj, &C::backpackPanel, &C::eatCardIDs, &C::backpackTabs, &C::closeCallback));
    }

    // The uuid of the card being fed; "" until a window opens.
    static std::string& currentCardUID();
    // The uuids of the chosen materials, in the order chosen.
    static std::vector<std::string>& eatCardUIDs();

    void Open(const std::string& cardUID, CloseCallback _closeCallback);
    void OpenMain();
    void OpenSelectMaterials();
    void SelectMaterialCallback(UIItem* item);
    int CalculateNeedGold();
    void ClickConfirmButton();
    void EatCardsCallback(const ServerResponseObject& response);
    void Close();

    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void WhenWoken() override;

private:
    std::string ChangeText() const;
};
