/*
 * Takes an enhancement window from opening to the server's answer, for a window type with its own
 * traits. Open fills the window through Setup and then shows it; Ask puts up the lobby's box,
 * whose first callback raises the busy overlay and sends the piece's uuid with the material's id.
 * Reply reads an answer, shows a tip and sets the window up again once the update list has been
 * handled. The record bound to the origin view links these steps: without it the cost is 0 and
 * nothing is sent.
 */
#pragma once
// The steps the weapon and the armour enhancement windows share, written once over the twin's traits
// (`EnhanceTwin<Window>`: its views, record, cost row type, material setting, captions). Included only
// by the two windows' sources.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/EnhanceValueData.h"
#include "game/data/tables/ItemData.h"
#include "game/screens/equipment/DetailBoxes.h"
#include "game/screens/equipment/UpgradeWindows.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/EquipmentRecords.h"
#include "game/services/Caption.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/SceneObject.h"

// Declared without a body, so a window type lacking its own specialisation fails to compile where
// a trait is used.
template <typename Window>
struct EnhanceTwin;

namespace enhance_confirm {

template <typename Window>
void Setup(Window& window, const std::string& uuid, typename Window::CloseCallback closeCallback) {
    using T = EnhanceTwin<Window>;
    window.closeCallback = std::move(closeCallback);
    if (auto* origin = T::Origin(window)) {
        origin->Setup(uuid);
        T::DrawOrigin(*origin);
    }
    if (auto* next = T::Next(window)) {
        next->Setup(uuid);
        T::DrawNext(*next);
    }
    // Has to follow the origin view's Setup, because the cost is read from the record bound there;
    // earlier it would be the previous piece's cost.
    if (platform::TextLabel* gold = window.needGoldLabel.Get()) gold->SetText(std::to_string(window.CalculateNeedGold()));
    if (UIItem* cell = window.consumable.Get()) {
        const int id = ConfigIntData::GetInstance().GetConfig(T::kMaterialSetting);
        if (const ItemData::ItemDataInfo* row = ItemData::GetInstance().GetItemInfo(id)) {
            // The cell shows how many the player owns, not how many the enhancement takes.
            const int owned = ClientData::instance().ItemAmount(id);
            cell->SetupUI(row->rare, false, Caption::Get("ItemName_" + std::to_string(id)), ClientDataType::Item, id,
                          std::to_string(owned), false, false, false);
        } else {
            // An id without an item row empties the cell, so the last material drawn does not stay
            // in it.
            cell->SetupEmpty();
        }
    }
}

template <typename Window>
void Open(Window& window, const std::string& uuid, typename Window::CloseCallback closeCallback) {
    // Filled before it is activated, so the window does not come up with the last piece's values.
    Setup(window, uuid, std::move(closeCallback));
    if (platform::SceneObject* body = window.main.Get()) UIUtility::PopUp(body, 0.15f, "SFX/connect");
    window.Object().SetActive(true);
}

// The cost row is found by the piece's present level: a piece at +3 looks up 3, not 4. A result of
// 0 can also mean that no piece is bound or that the level has no row.
template <typename Window>
int CalculateNeedGold(Window& window) {
    using T = EnhanceTwin<Window>;
    auto* origin = T::Origin(window);
    if (!origin || !T::Bound(*origin)) return 0;
    const auto* need = EnhanceValueData::GetInstance().GetEnhanceValueNeed(T::kCostType, T::Bound(*origin)->enhancement);
    return need ? need->goldCost : 0;
}

template <typename Window>
void Close(Window& window) {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    // The callback is copied first, so it stays alive while it runs even if it replaces the
    // window's own. It runs while the window is still active.
    if (typename Window::CloseCallback callback = window.closeCallback) callback(&window);
    window.Object().SetActive(false);
}

template <typename Window>
void Ask(Window& window) {
    using T = EnhanceTwin<Window>;
    MsgBoxPanel* box = DetailBoxes::LobbyBox();
    if (!box) return;
    // The box and the server both answer later, when the window may be gone, so the callbacks hold
    // a handle and resolve it again.
    platform::Handle<Window> self = window.template HandleOf<Window>();
    box->Show(Caption::Get(T::kAskTitle), Caption::Get(T::kAskMessage),
              [self](platform::SceneObject&) {
                  Window* w = self.Get();
                  if (!w) return;
                  auto* origin = T::Origin(*w);
                  if (!origin || !T::Bound(*origin)) return;
                  // The operation leaves the material out of the request.
                  std::vector<int> materials;
                  if (UIItem* cell = w->consumable.Get()) materials.push_back(cell->ID);
                  DetailBoxes::BusyOpen();
                  ServerAPI::UpgradeEnhanceEquipment(T::Bound(*origin)->uuid, std::move(materials),
                                                     [self](std::shared_ptr<ServerResponseObject> response) {
                                                         // The overlay went up before the request; with no
                                                         // window left to take the reply, it has to come down
                                                         // here.
                                                         if (Window* again = self.Get())
                                                             again->UpgradeEnhanceEquipmentCallback(*response);
                                                         else DetailBoxes::BusyClose();
                                                     });
              },
              [](platform::SceneObject&) {});
}

template <typename Window>
void Reply(Window& window, const ServerResponseObject& response) {
    using T = EnhanceTwin<Window>;
    auto reply = UpgradeWindows::ReadReply<APIData::UpgradeEquipmentResponse>(response, T::kFailedCaption);
    if (!reply) {
        DetailBoxes::BusyClose();
        return;
    }
    // A failed attempt is still a readable reply: it gets the negative tip, and its update list is
    // handled just like a success.
    if (reply->upgradeSuccess) UIUtility::Tip(Caption::Get("TipC_6"), Caption::Get("TipS_6"), UpgradeWindows::TipParent());
    else UIUtility::TipNegative(Caption::Get("TipC_7"), Caption::Get("TipS_7"), UpgradeWindows::TipParent());
    platform::Handle<Window> self = window.template HandleOf<Window>();
    UpgradeWindows::RefreshThenClose(reply->updateList, [self] {
        Window* w = self.Get();
        if (!w) return;
        auto* origin = T::Origin(*w);
        if (origin && T::Bound(*origin)) w->Setup(T::Bound(*origin)->uuid, w->closeCallback);
    });
}

}  // namespace enhance_confirm
