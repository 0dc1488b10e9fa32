/*
 * Lists the skills of one weapon kind, shows the selected one, and takes it through confirmation
 * or an upgrade. A card's click arrives in SelectSkill, and the handle kept there is what
 * confirming and upgrading work on. An upgrade runs from the question box to the server request,
 * the reply check, the player data refresh and the card refresh, with the busy overlay up from Yes
 * until an ending closes it. Callbacks hold a handle to the overview instead of a pointer, since
 * it may be destroyed while a box or a request is open.
 */
#include "game/screens/equipment/BattleSkillOverview.h"

#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigStringData.h"
#include "game/data/tables/UpgradeCostTypeData.h"
#include "game/device/WebViewFrame.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/server/ReplyLog.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/EquipmentRecords.h"
#include "game/server/ServerResponseObject.h"
#include "game/services/Caption.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/WidgetBase.h"

namespace {

// Looked up again at each use, so no callback holds on to the panel across a server call; null
// when there is no lobby or no panel.
LoadingPanel* Busy() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->loadingPanel.Get() : nullptr;
}

MsgBoxPanel* Box() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->msgBoxPanel.Get() : nullptr;
}

void Enable(const platform::Handle<platform::PushButton>& button, bool on) {
    if (platform::PushButton* b = button.Get()) b->SetIsEnabled(on);
}

}  // namespace

void BattleSkillOverview::Open(int _index, int _occupation, ConfirmSkillCallback _confirmSkillCallback) {
    if (WebViewFrame* frame = previewWebView.Get())
        if (platform::WidgetCamera* camera = platform::WidgetCamera::FindCameraFor(Object()))
            frame->targetCamera = camera->HandleOf<platform::WidgetCamera>();
    if (platform::SceneObject* body = main.Get()) UIUtility::PopUp(body, 0.15f, "SFX/connect");
    Object().SetActive(true);
    CloseUpgrade();
    ClearSkillInfo();
    skillSlotIndex = _index;
    confirmSkillCallback = std::move(_confirmSkillCallback);
    skillOccupation = _occupation;
    if (platform::TextLabel* info = skillInfoLabel.Get()) info->SetText("");
    // The previous opening's cards are destroyed below: nothing may keep pointing at one.
    currentSkillCard = {};
    // ClearSkillInfo switches off just the upgrade button, so confirming has to be switched off
    // here until a card is selected.
    Enable(confirmButton, false);

    BaseScrollView* list = skillSelector.Get();
    if (!list) return;
    list->Clear();
    std::vector<BaseScrollViewObject*> cards;
    platform::Handle<BattleSkillOverview> self = HandleOf<BattleSkillOverview>();
    if (const auto& rows = SkillData::GetInstance().GetSkillInfos())
        for (const auto& row : *rows) {
            if (row.occupation != skillOccupation) continue;
            auto* card = dynamic_cast<BattleSkillCard*>(list->CreateObject());
            if (!card) continue;
            // The row id names the card in the list, so it can be found again by it, row 4000001
            // as "4000001".
            card->SetupUID(std::to_string(row.id));
            card->Open(&row, [self](BattleSkillCard* clicked) {
                if (BattleSkillOverview* overview = self.Get()) overview->SelectSkill(clicked);
            });
            cards.push_back(card);
        }
    list->MergeUpdate(cards, 1);
}

// Both parts are checked because a card set up from a skill without a table row has the skill but
// no row data, and OpenUpgrade dereferences both.
BattleSkillCard* BattleSkillOverview::LearnedCurrentCard() const {
    BattleSkillCard* card = currentSkillCard.Get();
    return card && card->skill() && card->skillDataInfo() ? card : nullptr;
}

void BattleSkillOverview::ConfirmSkill() {
    BattleSkillCard* card = LearnedCurrentCard();
    if (!card) return;
    // Hands over the skill id, not the card: slot 2 with skill 4000001 gives (2, 4000001). An
    // empty callback is skipped and the overview still closes.
    if (confirmSkillCallback) confirmSkillCallback(skillSlotIndex, card->skill()->skillID);
    Close();
}

void BattleSkillOverview::Close() {
    CloseUpgrade();
    ClearSkillInfo();
    Object().SetActive(false);
}

void BattleSkillOverview::CloseUpgrade() {
    if (platform::SceneObject* ask = askUpgradeObject.Get()) ask->SetActive(false);
}

// Drops the old selection and shows the new one's details, but leaves the new card's look alone:
// the card marks itself once its click callback has returned. Clicking the selected card again
// therefore turns it off here and on again there.
void BattleSkillOverview::SelectSkill(BattleSkillCard* skillCard) {
    ClearSkillInfo();
    if (BattleSkillCard* previous = currentSkillCard.Get()) previous->SelectCard(false);
    currentSkillCard = skillCard ? skillCard->HandleOf<BattleSkillCard>() : platform::Handle<BattleSkillCard>{};
    if (skillCard && skillCard->skillDataInfo()) SetupSkillInfo(*skillCard->skillDataInfo(), skillCard->skill());
}

void BattleSkillOverview::SetupSkillInfo(const SkillData::SkillDataInfo& skillDataInfo,
                                         const std::optional<ClientDataRecords::Skill>& skill) {
    if (WebViewFrame* frame = previewWebView.Get()) {
        const ConfigStringData& config = ConfigStringData::GetInstance();
        frame->ShowURL(config.GetConfig("SkillPreviewURL") + std::to_string(skillDataInfo.id) +
                       config.GetConfig("SkillPreviewURLExt"));
    }
    if (platform::TextLabel* info = skillInfoLabel.Get()) info->SetText(Caption::GetSkillInfo(skillDataInfo.id));
    // Level 1 of 5 can be upgraded, level 1 of 1 cannot, and a skill not learned can be neither
    // upgraded nor confirmed.
    Enable(upgradeButton, skill && skill->level < skillDataInfo.maxLevel);
    Enable(confirmButton, skill.has_value());
}

// Leaves the confirm button as it is; SetupSkillInfo and Open set that one.
void BattleSkillOverview::ClearSkillInfo() {
    ShowWebView(false);
    if (platform::TextLabel* info = skillInfoLabel.Get()) info->SetText("");
    Enable(upgradeButton, false);
}

void BattleSkillOverview::ShowWebView(bool visible) {
    if (WebViewFrame* frame = previewWebView.Get()) frame->SetVisibility(visible, true);
}

// Asks without comparing the level with the maximum: the button is off at the top level, but a
// direct call still gets the question and the server decides.
void BattleSkillOverview::OpenUpgrade() {
    BattleSkillCard* card = LearnedCurrentCard();
    if (!card) return;
    if (platform::SceneObject* ask = askUpgradeObject.Get()) ask->SetActive(true);
    const ClientDataRecords::Skill learned = *card->skill();
    // Cost rows are keyed by cost type and current level, so the row for level 1 holds the price
    // of reaching level 2. Without such a row no question is asked.
    const auto* cost = UpgradeCostTypeData::GetInstance().GetUpgradeCostTypeInfo(
        card->skillDataInfo()->upgradeCostType, learned.level);
    if (!cost) return;
    std::string lines;
    if (cost->consumeGold > 0) lines += Caption::Get("gold") + " x" + std::to_string(cost->consumeGold) + "\n";
    if (cost->consumeItemAmount > 0)
        lines += Caption::GetItemName(cost->consumeItemID) + " x" + std::to_string(cost->consumeItemAmount) + "\n";
    std::string message;
    // With nothing to pay, the list of costs is left out and the message is the bare question.
    if (!lines.empty()) message = Caption::Get("AskUpgradeSkillMsg1", {lines});
    message += Caption::Get("AskUpgradeSkillMsg2");
    // The page would cover the box.
    ShowWebView(false);
    MsgBoxPanel* box = Box();
    if (!box) return;
    platform::Handle<BattleSkillOverview> self = HandleOf<BattleSkillOverview>();
    // Copied out because the answer comes later, when the card may show something else or be gone.
    const int skillID = learned.skillID;
    box->Show(
        Caption::Get("AskUpgradeSkillTitle"), message,
        [self, skillID](platform::SceneObject&) {
            if (LoadingPanel* busy = Busy()) busy->Open();
            ServerAPI::UpgradeSkillByItem(skillID, [self](std::shared_ptr<ServerResponseObject> response) {
                if (BattleSkillOverview* overview = self.Get()) overview->UpgradeSkillByItemCallback(*response);
                else if (LoadingPanel* busy = Busy()) busy->Close();
            });
        },
        [self](platform::SceneObject&) {
            if (BattleSkillOverview* overview = self.Get()) overview->ShowWebView(true);
        });
}

// Checks from the outside in: transport, then an empty body, then the server's verdict, so that
// Judge sees only a reply with text. Each failure ends in ShowFailure, which also closes the
// overlay.
void BattleSkillOverview::UpgradeSkillByItemCallback(const ServerResponseObject& response) {
    if (response.IsFailed || response.IsDisconnect) return ShowFailure(Caption::Get("responseFailedOrDisconnect"));
    if (response.Result.empty()) return ShowFailure(Caption::Get("responseIsNullOrEmpty"));
    ReplyLog::Warning(response.Result);
    auto judged = ServerAPI::Judge<APIData::UpgradeSkillByItemResponse>(response);
    if (judged.verdict != ServerAPI::Verdict::Success) {
        std::string text = Caption::Get("responseUpgradeSkillByItemFailed");
        // A reply that could not be read may leave no record, so the server's reason is added only
        // when there is one.
        if (judged.record && !judged.record->result.empty()) text += "\n" + judged.record->result;
        return ShowFailure(text);
    }
    if (LoadingPanel* busy = Busy()) {
        busy->Open();
        busy->Close();
    }
    platform::Handle<BattleSkillOverview> self = HandleOf<BattleSkillOverview>();
    // The reply's update list goes into the refresh. The card is updated in the success callback
    // because it reads its new level from ClientData.
    ServerAPI::GetUserData(
        judged.record->updateList, false,
        [self] {
            if (BattleSkillOverview* overview = self.Get()) overview->RefreshUpgradedCard();
            else if (LoadingPanel* busy = Busy()) busy->Close();
        },
        // The refresh showed its own error box; the level Yes raised still goes.
        [] {
            if (LoadingPanel* busy = Busy()) busy->Close();
        });
}

// Closes the overlay even when there is no box to show. The page comes back through the last
// callback, when the box is dismissed.
void BattleSkillOverview::ShowFailure(const std::string& text) {
    if (MsgBoxPanel* box = Box()) {
        platform::Handle<BattleSkillOverview> self = HandleOf<BattleSkillOverview>();
        box->Show("系統", text, nullptr, nullptr, [self](platform::SceneObject&) {
            if (BattleSkillOverview* overview = self.Get()) overview->ShowWebView(true);
        });
    }
    if (LoadingPanel* busy = Busy()) busy->Close();
}

void BattleSkillOverview::RefreshUpgradedCard() {
    if (BattleSkillCard* card = LearnedCurrentCard()) {
        const int skillID = card->skill()->skillID;
        if (const auto& learned = ClientData::instance().skill)
            for (const auto& s : *learned)
                if (s.skillID == skillID) {
                    // A copy, because Setup stores its argument in the member this reference comes
                    // from; passing an empty callback would leave the card deaf to clicks.
                    BattleSkillCard::ClickCallback callback = card->clickCallback();
                    // Setup instead of Open, which would clear the selection. Passing the fresh
                    // record matters too: from the row alone the card would keep the old level, as
                    // the ids match.
                    card->Setup(s, std::move(callback));
                    break;
                }
    }
    if (MsgBoxPanel* box = Box()) {
        platform::Handle<BattleSkillOverview> self = HandleOf<BattleSkillOverview>();
        box->Show(Caption::Get("UpgradeSkillResultTitle"), Caption::Get("UpgradeSkillResultMsg"), nullptr, nullptr,
                  [self](platform::SceneObject&) {
                      if (BattleSkillOverview* overview = self.Get()) overview->ShowWebView(true);
                  });
    }
    if (LoadingPanel* busy = Busy()) busy->Close();
}

void BattleSkillOverview::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("ConfirmSkill", &BattleSkillOverview::ConfirmSkill);
    ops.Add("Close", &BattleSkillOverview::Close);
    ops.Add("OpenUpgrade", &BattleSkillOverview::OpenUpgrade);
    ops.Add("CloseUpgrade", &BattleSkillOverview::CloseUpgrade);
}

// Each entry adds a component to the object and fills its handles from the template, so the quoted
// keys have to agree with the template data.
void BattleSkillOverview::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkObject;
    types.Register("BattleSkillOverview", [](platform::SceneObject& o, const platform::Json& p,
                                             const platform::AssetResolver&) -> platform::Status {
        auto* w = o.AddComponent<BattleSkillOverview>();
        LinkObject(o, p, "main", w->main);
        Link(o, p, "previewWebView", w->previewWebView);
        Link(o, p, "skillInfoLabel", w->skillInfoLabel);
        Link(o, p, "skillSelector", w->skillSelector);
        Link(o, p, "upgradeButton", w->upgradeButton);
        Link(o, p, "confirmButton", w->confirmButton);
        LinkObject(o, p, "askUpgradeObject", w->askUpgradeObject);
        return platform::Success();
    });
    // The list is a plain BaseScrollView under a name of its own; its objects come from
    // ObjectPrefab, and Open skips one that is no BattleSkillCard.
    types.Register("BattleSkillList", [](platform::SceneObject& o, const platform::Json& p,
                                         const platform::AssetResolver&) -> platform::Status {
        auto* v = o.AddComponent<BaseScrollView>();
        Link(o, p, "ScrollView", v->ScrollView);
        Link(o, p, "Grid", v->Grid);
        Link(o, p, "ObjectPrefab", v->ObjectPrefab);
        return platform::Success();
    });
    types.Register("BattleSkillCard", [](platform::SceneObject& o, const platform::Json& p,
                                         const platform::AssetResolver&) -> platform::Status {
        auto* c = o.AddComponent<BattleSkillCard>();
        Link(o, p, "lvLabel", c->lvLabel);
        Link(o, p, "lvValueLabel", c->lvValueLabel);
        Link(o, p, "nameLabel", c->nameLabel);
        Link(o, p, "typeLabel", c->typeLabel);
        Link(o, p, "spLabel", c->spLabel);
        Link(o, p, "selectedObj", c->selectedObj);
        Link(o, p, "unselectedObj", c->unselectedObj);
        Link(o, p, "unLearnedLabel", c->unLearnedLabel);
        return platform::Success();
    });
    types.Register("WebViewFrame", [](platform::SceneObject& o, const platform::Json& p,
                                      const platform::AssetResolver&) -> platform::Status {
        auto* f = o.AddComponent<WebViewFrame>();
        Link(o, p, "frame", f->frame);
        return platform::Success();
    });
}
