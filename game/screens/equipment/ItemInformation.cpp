/*
 * Shows one item's details and runs the use of one piece as a chain of asynchronous steps:
 * question, request, reply check, refresh of the player's data, then the opener's callback. The
 * busy overlay is opened when the player agrees, and every way out of the chain closes it once.
 * Callbacks that may run after the window is gone hold a handle to it, so a destroyed window is
 * skipped and the overlay still comes down.
 */
#include "game/screens/equipment/ItemInformation.h"

#include "game/data/player/ClientData.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/equipment/DetailBoxes.h"
#include "game/server/ReplyLog.h"
#include "game/server/ServerAPI.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/api/EquipmentRecords.h"
#include "game/services/Caption.h"
#include "game/services/ui/UIUtility.h"
#include "platform/core/JsonRecord.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

void ItemInformation::Open(int id, UseCallback _useCallback, CloseCallback _closeCallback) {
    useCallback = std::move(_useCallback);
    closeCallback = std::move(_closeCallback);
    if (platform::SceneObject* body = main.Get()) UIUtility::PopUp(body, 0.15f, "SFX/connect");
    Object().SetActive(true);
    if (UIItem* cell = itemObj.Get())
        cell->Setup(UISelector::PageType::ItemOverview, 0, std::to_string(id), id, nullptr, "");
    const ItemData::ItemDataInfo* row = ItemData::GetInstance().GetItemInfo(id);
    // The row is copied into IDI. For an id without a row IDI is empty, and AskUseItem then does
    // nothing.
    IDI = row ? std::optional(*row) : std::nullopt;
    if (!IDI) return;
    if (platform::TextLabel* label = descLabel.Get()) label->SetText(Caption::Get("ItemInfo_" + std::to_string(id)));
    if (platform::PushButton* button = useButton.Get()) button->Object().SetActive(IDI->usage > 0);
}

void ItemInformation::Close() {
    // The callback is called through a copy, because it may assign closeCallback and would
    // otherwise destroy the function that is running. The window is hidden after it returns, so a
    // callback that reopens this window would see it hidden again.
    if (CloseCallback callback = closeCallback) callback(this);
    Object().SetActive(false);
}

void ItemInformation::AskUseItem() {
    MsgBoxPanel* box = DetailBoxes::LobbyBox();
    if (!IDI || !box) return;
    // The id is captured by value, so the request names the item the question was about, whatever
    // the window shows when the answer comes.
    const int id = IDI->id;
    platform::Handle<ItemInformation> self = HandleOf<ItemInformation>();
    box->Show(Caption::Get("AskUseItemTitle"),
              Caption::Get("AskUseItemMsg", {Caption::Get("ItemName_" + std::to_string(id))}),
              [self, id](platform::SceneObject&) {
                  DetailBoxes::BusyOpen();
                  ServerAPI::UseItem("use", id, 1, [self](std::shared_ptr<ServerResponseObject> response) {
                      if (ItemInformation* window = self.Get()) window->UseItemCallback(*response);
                      else DetailBoxes::BusyClose();
                  });
              },
              [](platform::SceneObject&) {});
}

void ItemInformation::ShowFailure(const std::string& text) {
    platform::Handle<ItemInformation> self = HandleOf<ItemInformation>();
    // The window closes from the notice's button and not here, so it stays open behind the
    // message, while the overlay comes down at once.
    DetailBoxes::SystemNotice(text, [self](platform::SceneObject&) {
        if (ItemInformation* window = self.Get()) window->Close();
    });
    DetailBoxes::BusyClose();
}

void ItemInformation::UseItemCallback(const ServerResponseObject& SRO) {
    if (SRO.IsFailed || SRO.IsDisconnect) {
        ShowFailure(Caption::Get("error_response_failed_or_disconnect"));
        return;
    }
    if (SRO.Result.empty()) {
        ShowFailure(Caption::Get("error_response_empty"));
        return;
    }
    // The record can be absent at either level, read or *read, and both must be checked before
    // errorCode is. The server's text is added only when there is a record: the reply "null" shows
    // the failure line alone, while errorCode -7 with an empty result shows that line followed by
    // a newline.
    auto read = platform::FromJsonTextOrNull<APIData::UseItemResult>(SRO.Result);
    if (!read || !*read || (**read).errorCode < 0) {
        ReplyLog::Warning(SRO.Result);
        std::string text = Caption::Get("UseItemFailed");
        if (read && *read) text += "\n" + (**read).result;
        ShowFailure(text);
        return;
    }
    // A missing updateList counts as an empty one. There is then nothing to fetch, so the opener
    // is told at once and the window stays open without a look at the amount.
    const std::vector<std::string> updates = (**read).updateList.value_or(std::vector<std::string>{});
    if (updates.empty()) {
        if (UseCallback callback = useCallback) callback();
        DetailBoxes::BusyClose();
        return;
    }
    platform::Handle<ItemInformation> self = HandleOf<ItemInformation>();
    // The overlay stays up through the refresh; a failed refresh shows its own box and closes it here.
    ServerAPI::GetUserData(
        updates, false,
        [self] {
            if (ItemInformation* window = self.Get()) window->RefreshDone();
            else DetailBoxes::BusyClose();
        },
        [] { DetailBoxes::BusyClose(); });
}

void ItemInformation::RefreshDone() {
    // The opener is told only after the refresh, so it reads the new amounts. With two pieces
    // held, one use leaves 1 and the window stays; the next leaves 0 and Close also runs the close
    // callback.
    if (UseCallback callback = useCallback) callback();
    DetailBoxes::BusyClose();
    if (IDI && ClientData::instance().ItemAmount(IDI->id) <= 0) Close();
}

void ItemInformation::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &ItemInformation::Close);
    ops.Add("AskUseItem", &ItemInformation::AskUseItem);
}

void ItemInformation::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("ItemInformation", [](platform::SceneObject& o, const platform::Json& p,
                                         const platform::AssetResolver&) -> platform::Status {
        using ScreenTemplates::Link;
        auto* w = o.AddComponent<ItemInformation>();
        ScreenTemplates::LinkObject(o, p, "main", w->main);
        Link(o, p, "itemObj", w->itemObj);
        Link(o, p, "descLabel", w->descLabel);
        Link(o, p, "useButton", w->useButton);
        return platform::Success();
    });
}
