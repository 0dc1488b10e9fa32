/*
 * Fetches the player's gifts, shows them as cards and claims them. The panel requests the list and
 * passes it to the view, which merges it into its cards; a card and the view's claim-all button
 * send their uuids through the same helper, and the reply returns to the view for another merge.
 * The busy overlay opens before each request, and each path a reply can take has to close it.
 * Replies arrive later, so callbacks hold handles and check that the panel or view still exists.
 */
#include "game/screens/gift/GiftPanel.h"

#include <set>

#include "game/data/player/ClientData.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/ClaimReply.h"
#include "game/screens/RemainingTime.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/server/ServerAPI.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/api/RewardRecords.h"
#include "game/services/Caption.h"
#include "game/services/MiscUtilities.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

namespace {

// Does nothing without a lobby or its loading panel, so callers needn't check either.
void OpenBusy() {
    if (LobbyMode* lobby = LobbyMode::instance())
        if (LoadingPanel* busy = lobby->loadingPanel.Get()) busy->Open();
}

void CloseBusy() {
    if (LobbyMode* lobby = LobbyMode::instance())
        if (LoadingPanel* busy = lobby->loadingPanel.Get()) busy->Close();
}

// A failure box with one button; `onClose` may be missing.
void ShowFailure(const std::string& text, MsgBoxPanel::Callback onClose) {
    // Without a lobby or a message box nothing is shown and onClose isn't called. A missing
    // onClose is replaced by an empty function, so the box gets a callable one.
    if (LobbyMode* lobby = LobbyMode::instance())
        if (MsgBoxPanel* box = lobby->msgBoxPanel.Get())
            box->Show("系統", text, nullptr, nullptr,
                      onClose ? std::move(onClose) : MsgBoxPanel::Callback([](platform::SceneObject&) {}));
}

// The claim reply of a card and of the view alike: a failure box leaves everything as it was.
void OnClaimReply(const ServerResponseObject& response, platform::Handle<GiftView> view) {
    auto judged = ServerAPI::Judge<APIData::ReceiveGiftsResult>(response);
    // An empty text means success here, and only then is judged.record read below.
    const std::string failure = ClaimReply::Failure(judged, "receiveGiftFailed");
    if (!failure.empty()) {
        ShowFailure(failure, nullptr);
        CloseBusy();
        return;
    }
    // On success the overlay stays open, as UpdateReceiveData may still have to refresh player
    // data and closes it itself. If the view is gone, nobody else would, so it is closed here.
    if (GiftView* shown = view.Get()) shown->UpdateReceiveData(*judged.record);
    else CloseBusy();
}

void SendClaim(std::vector<std::string> uuids, platform::Handle<GiftView> view) {
    OpenBusy();
    ServerAPI::ReceiveGifts(std::move(uuids), [view](std::shared_ptr<ServerResponseObject> response) {
        OnClaimReply(*response, view);
    });
}

}  // namespace

// Compares the list with the cards by uuid. With cards A and B and a list of B, C, C, card B stays
// untouched, A is removed, and C gets one new card.
void GiftView::Open(const std::vector<GiftDataObject>& list) {
    Object().SetActive(true);
    giftList = list;
    if (giftList.empty()) Clear();
    std::set<std::string> inBox;
    for (const GiftDataObject& gift : giftList)
        inBox.insert(gift.uuid);
    // Starts with the gifts that already have a card, then takes in each new uuid, so one set
    // keeps out both existing cards and duplicates.
    std::set<std::string> shown;
    std::vector<std::string> gone;
    for (const auto& entry : GetObjects()) {
        if (!entry) continue;
        if (inBox.contains(entry->uid)) shown.insert(entry->uid);
        else gone.push_back(entry->uid);
    }
    std::vector<BaseScrollViewObject*> fresh;
    for (const GiftDataObject& gift : giftList) {
        // A uuid listed twice gets one card.
        if (!shown.insert(gift.uuid).second) continue;
        // The prefab must carry a GiftObject; anything else is left out of the merge.
        auto* card = dynamic_cast<GiftObject*>(CreateObject());
        if (!card) continue;
        card->Initialize(gift);
        fresh.push_back(card);
    }
    RemoveList(gone);
    MergeUpdate(fresh, 2);
    // Judged by the cards after the merge, not by giftList, so the hint matches what is on screen.
    if (platform::TextLabel* tips = noGiftListTips.Get()) tips->Object().SetActive(GetObjects().empty());
}

// Takes the uuids from giftList, not from the cards, so the claim covers the list as last
// received.
void GiftView::ReceiveAllGift() {
    std::vector<std::string> uuids;
    for (const GiftDataObject& gift : giftList)
        uuids.push_back(gift.uuid);
    SendClaim(std::move(uuids), HandleOf<GiftView>());
}

void GiftView::UpdateReceiveData(const APIData::ReceiveGiftsResult& reply) {
    // A reply without a list counts as an empty box and removes every card. It is copied because
    // the refresh callback below may run after the reply is gone.
    std::vector<GiftDataObject> left = reply.giftList.value_or(std::vector<GiftDataObject>{});
    // With nothing to refresh, the cards can be merged at once and the overlay closed.
    if (!reply.updateList || reply.updateList->empty()) {
        Open(left);
        CloseBusy();
        return;
    }
    // Player data is refreshed before the cards are merged. The overlay stays open until one of
    // the two callbacks runs, and each closes it, even when the view no longer exists.
    platform::Handle<GiftView> self = HandleOf<GiftView>();
    // A refresh that fails shows its own box; the cards stay unmerged and the overlay still closes.
    ServerAPI::GetUserData(
        *reply.updateList, false,
        [self, left] {
            if (GiftView* view = self.Get()) view->Open(left);
            CloseBusy();
        },
        [] { CloseBusy(); });
}

// Fills one card from its gift; a label that isn't linked is skipped. The deadline comes last
// because its cases end in early returns.
void GiftObject::Initialize(const GiftDataObject& shown) {
    // Kept as a copy, since ReceiveGift needs the uuid long after the caller's list is gone.
    gift = shown;
    // GiftView::Open finds existing cards by this uid, so it must be the gift's uuid.
    SetupUID(gift.uuid);
    if (platform::TextLabel* label = fromLabel.Get()) label->SetText(gift.from);
    if (platform::TextLabel* label = messageLabel.Get()) label->SetText(gift.message);
    MiscUtilities::ReplaceSprite(gift.type, gift.id, giftSprite.Get());
    if (platform::TextLabel* label = giftLabel.Get())
        label->SetText(Caption::GetGiftName(gift.type, gift.id) + "x" + std::to_string(gift.amount));
    platform::TextLabel* deadline = endTimeLabel.Get();
    if (!deadline) return;
    // Checked before the end time is read, so a gift without a deadline is never compared with the
    // clock and can't show as expired.
    if (gift.IsNoEndTime()) {
        deadline->SetText(Caption::Get("ReceiveEndTimeNone"));
        return;
    }
    const platform::DateTime end = gift.GetEndTime();
    // Measured against the server's time, not the device's. A deadline equal to the current time
    // already counts as past.
    if (end <= ClientData::instance().serverTime()) {
        deadline->SetText(Caption::Get("ReceiveLeftNoTime"));
        return;
    }
    // When no text comes back, the label keeps what it had.
    if (auto left = RemainingTimeText(end, {"ReceiveLeftTimeDay", "ReceiveLeftTimeHour", "ReceiveLeftTimeMinute"}))
        deadline->SetText(*left);
}

// Climbs the parents to the nearest GiftView and keeps its handle. A card outside any view leaves
// the handle empty and searches again at the next claim.
void GiftObject::InitialGiftView() {
    if (giftView) return;
    for (platform::SceneObject* up = Object().Parent(); up; up = up->Parent())
        if (GiftView* view = up->GetComponent<GiftView>()) {
            giftView = view->HandleOf<GiftView>();
            return;
        }
}

void GiftObject::ReceiveGift() {
    // Looked up at the claim, not when the card is filled. Without a view the claim is still sent,
    // and the reply then just closes the overlay.
    InitialGiftView();
    SendClaim({gift.uuid}, giftView);
}

// The window appears at once, with the cards it had before, and the overlay covers the wait for
// the list. If the panel is gone when the reply comes, the callback closes the overlay itself.
void GiftPanel::Open() {
    OpenWindow(nullptr, kKeepDepth, false);
    if (mainObject) UIUtility::PopUp(mainObject.Get(), 0.15f, "SFX/connect");
    OpenBusy();
    platform::Handle<GiftPanel> self = HandleOf<GiftPanel>();
    ServerAPI::GetGiftList([self](std::shared_ptr<ServerResponseObject> response) {
        if (GiftPanel* panel = self.Get()) panel->GetGiftListCallback(*response);
        else CloseBusy();
    });
}

void GiftPanel::Close() {
    SystemSFX::GetInstance()->Play("SFX/se_switch");
    // Qualified because a plain Close here would call this method again without end.
    ScreenWindow::Close();
}

// Only a success with an empty result text fills the view, where a missing list counts as an empty
// box. Every other outcome builds a failure text and ends in the box below.
void GiftPanel::GetGiftListCallback(const ServerResponseObject& response) {
    auto judged = ServerAPI::Judge<APIData::GetGiftListResult>(response);
    std::string failure;
    if (judged.verdict == ServerAPI::Verdict::FailedOrDisconnect) {
        failure = Caption::Get("error_response_failed_or_disconnect");
    } else if (judged.verdict == ServerAPI::Verdict::Empty) {
        failure = Caption::Get("error_response_empty");
    } else if (judged.verdict == ServerAPI::Verdict::Success && judged.record->result.empty()) {
        if (GiftView* view = giftView.Get())
            view->Open(judged.record->giftList.value_or(std::vector<GiftDataObject>{}));
        CloseBusy();
        return;
    } else {
        // A refusal fails even with an empty text.
        failure = Caption::Get("error_recevie_gift_failed");
        // The server's own text, if there is one, goes on a second line under the general caption.
        // The record is checked because this branch also takes verdicts other than success.
        if (judged.record && !judged.record->result.empty()) failure += "\n" + judged.record->result;
    }
    platform::Handle<GiftPanel> self = HandleOf<GiftPanel>();
    // Closing the box closes the panel too, as there is no list to show. The handle covers a panel
    // that is gone by then.
    ShowFailure(failure, [self](platform::SceneObject&) {
        if (GiftPanel* panel = self.Get()) panel->Close();
    });
    // Closed right away, without waiting for the player to answer the box.
    CloseBusy();
}

void GiftView::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("ReceiveAllGift", &GiftView::ReceiveAllGift);
}

void GiftObject::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("ReceiveGift", &GiftObject::ReceiveGift);
}

void GiftPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Open", &GiftPanel::Open);
    ops.Add("Close", &GiftPanel::Close);
}

void GiftPanel::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkObject;
    // The quoted keys are the names used in the template data, so renaming a field here doesn't
    // change them, and renaming a key breaks its link.
    types.Register("GiftPanel", [](platform::SceneObject& o, const platform::Json& p,
                                   const platform::AssetResolver&) -> platform::Status {
        auto* w = o.AddComponent<GiftPanel>();
        LinkObject(o, p, "mainObject", w->mainObject);
        Link(o, p, "giftView", w->giftView);
        return platform::Success();
    });
    types.Register("GiftView", [](platform::SceneObject& o, const platform::Json& p,
                                  const platform::AssetResolver&) -> platform::Status {
        auto* v = o.AddComponent<GiftView>();
        Link(o, p, "Grid", v->Grid);
        // Supplies the cards: Open uses only created objects that are a GiftObject.
        Link(o, p, "ObjectPrefab", v->ObjectPrefab);
        Link(o, p, "noGiftListTips", v->noGiftListTips);
        return platform::Success();
    });
    types.Register("GiftObject", [](platform::SceneObject& o, const platform::Json& p,
                                    const platform::AssetResolver&) -> platform::Status {
        // giftView isn't linked here; the card finds it through its parents when it is claimed.
        auto* c = o.AddComponent<GiftObject>();
        Link(o, p, "fromLabel", c->fromLabel);
        Link(o, p, "messageLabel", c->messageLabel);
        Link(o, p, "giftSprite", c->giftSprite);
        Link(o, p, "giftLabel", c->giftLabel);
        Link(o, p, "endTimeLabel", c->endTimeLabel);
        return platform::Success();
    });
}
