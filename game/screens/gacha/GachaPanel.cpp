/*
 * Runs the lottery window from the list request to the result scene. Opening asks the server for
 * the lotteries, builds the cards and switches one card's toggle on; that toggle's change, not the
 * setup code, fills the window with the selection. A draw goes from a question box to the server,
 * then through a refresh of the player's data if the reply names any, and on to the loading of the
 * result scene. Callbacks that touch the panel hold a Handle and resolve it on arrival, because
 * the panel may be gone by then. Rewards and scene operations sit in per-engine storage outside
 * the panel.
 */
#include "game/screens/gacha/GachaPanel.h"

#include <utility>

#include "game/data/player/ClientData.h"
#include "game/device/DownloadImgManager.h"
#include "game/device/WebViewPage.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/shop/ShopTemplates.h"
#include "game/server/ReplyLog.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/RewardRecords.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/ToggleSwitch.h"

namespace {

using Records = ClientDataRecords;
using ShopTemplates::Box;
using ShopTemplates::Busy;

// Belongs to the engine rather than to a panel. The static accessors of GachaPanel return
// references into it, which lets static methods such as GachaPerformanceCB work without a window.
struct GachaShared {
    // No value and an empty list differ: the first means that no draw has been stored yet, the
    // second that a draw succeeded without rewards.
    std::optional<std::vector<Records::Stuff>> rewardList;
    platform::SceneRef scene;
    platform::SceneLoadOperationPtr load;
    platform::SceneLoadOperationPtr unload;
};

GachaShared& Shared() {
    return platform::Engine::Require().Single<GachaShared>();
}

// A gem cost of 0 does not count, and a missing type compares unequal to "gem". UpdateGacha and
// Execute share this test, so a cost that keeps its buttons enabled without enough gems is also
// the one that gets the shortage message.
bool IsGemCost(const std::optional<Records::ConsumeData>& consume) {
    return consume && consume->type == "gem" && consume->amount > 0;
}

}  // namespace

std::optional<std::vector<Records::Stuff>>& GachaPanel::rewardList() {
    return Shared().rewardList;
}

platform::SceneRef& GachaPanel::gachaResultScene() {
    return Shared().scene;
}

platform::SceneLoadOperationPtr& GachaPanel::gachaResultSceneAsyncLoad() {
    return Shared().load;
}

platform::SceneLoadOperationPtr& GachaPanel::gachaResultSceneAsyncUnload() {
    return Shared().unload;
}

void GachaPanel::Open(CloseCallback closeCallback) {
    OpenWindow(std::move(closeCallback), kKeepDepth, false);
    UIUtility::PopUp(main.Get(), 0.15f, "SFX/connect");
    if (LoadingPanel* busy = Busy()) busy->Open();
    // Drops the selection of the previous opening before the request goes out, so Execute and
    // OpenInfomation do nothing until a card of the new list is selected.
    lotteryData.reset();
    platform::Handle<GachaPanel> self = HandleOf<GachaPanel>();
    ServerAPI::GetLotteryList([self](std::shared_ptr<ServerResponseObject> response) {
        if (GachaPanel* panel = self.Get()) panel->GetLotteryListCallback(*response);
    });
}

// Common end of a refused list and a refused draw. It closes the overlay that was opened before
// the request, so callers return straight after it instead of closing the overlay themselves.
void GachaPanel::Fail(const std::string& text) {
    if (MsgBoxPanel* box = Box()) box->Show("系統", text, nullptr, nullptr, [](platform::SceneObject&) {});
    if (LoadingPanel* busy = Busy()) busy->Close();
    Close();
}

void GachaPanel::GetLotteryListCallback(const ServerResponseObject& response) {
    std::string failure;
    auto reply = ShopTemplates::ReadReply<APIData::GetLotteryListResponse>(response, "responseGetLotteryListFailed", failure);
    if (!reply) return Fail(failure);
    // A reply without a list is stored as an empty one: SetupGacha then still clears the old
    // cards, and nothing gets selected.
    ClientData::instance().lotteryDataList = reply->list.value_or(std::vector<Records::LotteryData>{});
    SetupGacha();
    if (LoadingPanel* busy = Busy()) busy->Close();
}

void GachaPanel::SetupGacha() {
    BaseScrollView* list = gachaSelector.Get();
    if (list) list->Clear();
    const auto& lotteries = ClientData::instance().lotteryDataList;
    if (!lotteries || !list) return;
    for (const Records::LotteryData& lottery : *lotteries) {
        auto* card = dynamic_cast<GachaCard*>(list->CreateObject());
        if (!card) continue;
        card->SetupUID(std::to_string(lottery.id));
        // Has to come before a toggle is switched on. SelectGacha passes on the card's
        // lotteryData, so a card not yet opened would empty the window's selection, and Open
        // paints the name in the unselected colour, which would undo the highlight if it ran
        // later.
        card->Open(lottery);
        list->AddObject(card);
    }
    list->Refresh(1);
    auto& cards = list->GetObjects();
    // Walks from the back and stops at the first card that has a toggle: with lotteries added as
    // 1, 2, 3, card 3 is tried first. Switching the toggle on reaches UpdateGacha through
    // GachaCard::SelectGacha. If no card has one, lotteryData stays empty.
    for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
        auto* card = dynamic_cast<GachaCard*>(it->Get());
        auto* toggle = card ? card->Object().GetComponent<platform::ToggleSwitch>() : nullptr;
        if (!toggle) continue;
        toggle->Set(true, true);
        break;
    }
}

// Ignores the off change of the card being left, so it cannot overwrite the new selection
// whichever of the two changes arrives first.
void GachaPanel::SelectGacha(GachaCard* card, bool on) {
    if (on && card) UpdateGacha(card->lotteryData);
}

void GachaPanel::UpdateGacha(const std::optional<Records::LotteryData>& lottery) {
    // A copy first: the argument may be this window's own selection.
    std::optional<Records::LotteryData> chosen = lottery;
    lotteryData = std::move(chosen);
    // Without a lottery the selection is emptied, but the widgets keep what they showed last.
    if (!lotteryData) return;
    const Records::LotteryData& selected = *lotteryData;
    if (platform::TextureImage* banner = gachaBanner.Get()) {
        // Blanks the picture first, so the former lottery's banner does not stand beside the new
        // prices while the download runs.
        banner->SetMainTexture(nullptr);
        DownloadImgManager::GetInstance()->DownloadImg(selected.banner, banner, nullptr, true);
    }
    if (platform::TextLabel* label = nGachaLabel.Get())
        label->SetText(Caption::Get("GachaNExecute", {std::to_string(kComboDraws)}));

    const auto& consume = selected.consume;
    // An amount of 0 is treated like a missing cost: the four price widgets are hidden instead of
    // showing 0.
    const bool hasCost = consume && consume->amount > 0;
    auto show = [&](auto& handle) {
        if (auto* widget = handle.Get()) widget->Object().SetActive(hasCost);
    };
    show(gachaConsumeSprite);
    show(gachaAmountLabel);
    show(nGachaConsumeSprite);
    show(nGachaAmountLabel);
    if (hasCost) {
        const std::string type = consume->type.value_or("");
        if (platform::AtlasImage* sprite = gachaConsumeSprite.Get()) MiscUtilities::ReplaceSprite(type, consume->id, sprite);
        if (platform::AtlasImage* sprite = nGachaConsumeSprite.Get())
            MiscUtilities::ReplaceSprite(type, consume->id, sprite);
        if (platform::TextLabel* label = gachaAmountLabel.Get()) label->SetText(std::to_string(consume->amount));
        // Widened before multiplying, because a price that fits 32 bits may not fit them ten times
        // over: 300000000 x 10 is above 2147483647.
        if (platform::TextLabel* label = nGachaAmountLabel.Get())
            label->SetText(std::to_string(static_cast<int64_t>(consume->amount) * kComboDraws));
    }

    const ClientData& data = ClientData::instance();
    const bool gem = IsGemCost(consume);
    // Gem lotteries stay enabled whatever the balance, since Execute answers a shortage with a
    // message. Other kinds depend on the balance: at 500 gold a draw, 1000 gold enables the single
    // draw but not the ten, which needs 5000.
    if (platform::PushButton* button = gachaButton.Get()) button->SetIsEnabled(gem || data.ConsumeEnough(consume, 1));
    if (platform::PushButton* button = nGachaButton.Get())
        button->SetIsEnabled(gem || data.ConsumeEnough(consume, kComboDraws));
    if (Marquee* text = marquee.Get()) text->Setup(Caption::GetLotteryMarquee(selected.id), true);
}

void GachaPanel::ExecuteGacha() {
    Execute(1);
}

void GachaPanel::ExecuteNGacha() {
    Execute(kComboDraws);
}

void GachaPanel::Execute(int draws) {
    if (!lotteryData) return;
    // The id and cost are copied here, so the request sent after Yes is for the lottery the
    // question named, even if the selection changes meanwhile.
    const int id = lotteryData->id;
    const auto consume = lotteryData->consume;
    const bool combo = draws != 1;
    if (ClientData::instance().ConsumeEnough(consume, draws)) {
        MsgBoxPanel* box = Box();
        if (!box) return;
        // A lottery without a cost asks with an empty cost name and 0.
        std::vector<std::string> params = {
            consume ? Caption::GetStuffName(consume->type, consume->id) : "",
            std::to_string(consume ? static_cast<int64_t>(consume->amount) * draws : 0)};
        // Only the ten-draw text takes a third parameter. A cost of 10 gems gives the cost name,
        // "100" and "10".
        if (combo) params.push_back(std::to_string(kComboDraws));
        platform::Handle<GachaPanel> self = HandleOf<GachaPanel>();
        box->Show(
            Caption::Get("AskExecuteGachaTitle"),
            Caption::Get(combo ? "AskExecuteNGachaMsg" : "AskExecuteGachaMsg", params),
            [self, id, combo, draws](platform::SceneObject&) {
                // Covers the wait for the server. The matching Close is in LotteryCallback on
                // success and in Fail on refusal.
                if (LoadingPanel* busy = Busy()) busy->Open();
                ServerAPI::Lottery(id, combo, draws, [self](std::shared_ptr<ServerResponseObject> response) {
                    if (GachaPanel* panel = self.Get()) panel->LotteryCallback(*response);
                });
            },
            [](platform::SceneObject&) {});
        return;
    }
    // Reached when the balance does not cover the draw. Other costs end here silently, because
    // UpdateGacha disables their buttons.
    if (IsGemCost(consume))
        if (MsgBoxPanel* box = Box())
            box->Show(Caption::Get("AskExecuteGachaTitle"), Caption::Get("GachaGemNotEnough"), nullptr, nullptr,
                      [](platform::SceneObject&) {});
}

void GachaPanel::LotteryCallback(const ServerResponseObject& response) {
    std::string failure;
    auto reply = ShopTemplates::ReadReply<APIData::LotteryResponse>(response, "responseLotteryFailed", failure);
    if (!reply) return Fail(failure);
    // A success without rewards shows nothing rather than the previous draw's rewards again.
    rewardList() = reply->rewardList.value_or(std::vector<Records::Stuff>{});
    const auto& updates = reply->updateList;
    if (updates && !updates->empty()) {
        // A second Open for the second request. The Close at the end of this method answers the
        // draw's Open, and the Close in whichever refresh callback runs answers this one.
        if (LoadingPanel* busy = Busy()) busy->Open();
        platform::Handle<GachaPanel> self = HandleOf<GachaPanel>();
        // A failed refresh shows its own box; the overlay opened for it closes then too.
        ServerAPI::GetUserData(
            *updates, false,
            [self] {
                // The show waits for the refreshed data, so the UpdateGacha at the end of
                // LoadResultScene judges the buttons by the new balance.
                if (GachaPanel* panel = self.Get()) panel->StartLoadResultScene();
                if (LoadingPanel* busy = Busy()) busy->Close();
            },
            [] {
                if (LoadingPanel* busy = Busy()) busy->Close();
            });
    } else {
        StartLoadResultScene();
    }
    if (LoadingPanel* busy = Busy()) busy->Close();
}

void GachaPanel::StartLoadResultScene() {
    CoroutineHub::GetInstance()->RunTask(LoadResultScene(HandleOf<GachaPanel>()));
}

// Static and given a Handle, because the load spans frames and the window may disappear meanwhile.
// The scene is still made active then; only the repaint of the window is skipped.
platform::Task GachaPanel::LoadResultScene(platform::Handle<GachaPanel> panel) {
    platform::SceneManager& scenes = platform::Scenes();
    platform::SceneLoadOperationPtr operation = scenes.LoadSceneAsync(kResultScene, platform::LoadSceneMode::Additive);
    gachaResultSceneAsyncLoad() = operation;
    if (!operation) co_return;
    operation->SetAllowSceneActivation(true);
    while (!operation->IsDone())
        co_await platform::NextFrame{};
    if (platform::Scene* scene = scenes.GetSceneByName(kResultScene)) {
        gachaResultScene() = scenes.RefOf(*scene);
        scenes.SetActiveScene(gachaResultScene());
    }
    if (LoadingPanel* busy = Busy()) busy->Close();
    if (GachaPanel* window = panel.Get()) {
        // Repaints the unchanged selection for the sake of the buttons: with 1000 gold at 500 a
        // draw, the single draw must go dark after the second one.
        std::optional<Records::LotteryData> selected = window->lotteryData;
        window->UpdateGacha(selected);
    }
}

void GachaPanel::GachaPerformanceCB(bool isSkip) {
    const auto& rewards = rewardList();
    if (isSkip && rewards) {
        std::string summary;
        for (const Records::Stuff& reward : *rewards)
            summary += Caption::GetDataName(reward.id) + " x" + std::to_string(reward.amount) + "\n";
        // Removes the line break after the last reward. The check matters because an empty reward
        // list leaves no text, and pop_back on an empty string is undefined.
        if (!summary.empty()) summary.pop_back();
        LobbyMode* lobby = LobbyMode::instance();
        if (MsgBoxPanel* box = lobby ? lobby->fixedMsgBoxPanel.Get() : nullptr)
            box->Show(Caption::Get("GachaResultTitle"), summary, nullptr, nullptr, [](platform::SceneObject&) {});
    }
    CoroutineHub::GetInstance()->RunTask(UnloadResultScene());
}

// Starts the unload and ends without waiting for it. Code that needs to know when the scene is
// gone has to ask the stored operation.
platform::Task GachaPanel::UnloadResultScene() {
    gachaResultSceneAsyncUnload() = platform::Scenes().UnloadSceneAsync(kResultScene);
    co_return;
}

void GachaPanel::OpenInfomation() {
    if (!lotteryData) return;
    LobbyMode* lobby = LobbyMode::instance();
    if (WebViewPage* page = lobby ? lobby->webViewRoot.Get() : nullptr) page->OpenWebview(lotteryData->web, nullptr);
}

void GachaCard::Open(const std::optional<Records::LotteryData>& lottery) {
    // Stored before the check, so opening a card with no lottery also clears what SelectGacha
    // would hand to the window.
    lotteryData = lottery;
    if (!lotteryData) return;
    Object().SetActive(true);
    if (platform::TextLabel* label = nameLabel.Get()) {
        label->SetText(Caption::GetLotteryName(lotteryData->id));
        label->SetColor(unselectedColor);
    }
    if (platform::TextLabel* label = timeLimitLabel.Get())
        label->SetText(ShopTemplates::EndDateText(lotteryData->IsNoEndTime(), lotteryData->time,
                                                  lotteryData->GetEndTime(), "GachaNoTimeLimit",
                                                  "GachaTimeLimitFormat"));
}

void GachaCard::OnButtonClick(bool on) {
    if (platform::TextLabel* label = nameLabel.Get()) label->SetColor(on ? selectedColor : unselectedColor);
}

// Finds the window by climbing the scene tree, so the card keeps no pointer to it. A card outside
// a GachaPanel does nothing.
void GachaCard::SelectGacha(bool on) {
    if (auto* panel = Object().GetComponentInParent<GachaPanel>()) panel->SelectGacha(this, on);
}

// The strings are the names by which a template's widgets reach these methods. Renaming one here
// without the template breaks the binding. Both methods take the toggle's new state.
void GachaCard::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnButtonClick", &GachaCard::OnButtonClick);
    ops.Add("SelectGacha", &GachaCard::SelectGacha);
}

void GachaPanel::DeclareOperations(platform::OperationTable& ops) {
    // Inherited from the window base class; listed here so that a button of the template can call
    // it.
    ops.Add("Close", &GachaPanel::Close);
    ops.Add("ExecuteGacha", &GachaPanel::ExecuteGacha);
    ops.Add("ExecuteNGacha", &GachaPanel::ExecuteNGacha);
    ops.Add("OpenInfomation", &GachaPanel::OpenInfomation);
}

void GachaPanel::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkObject;
    types.Register("GachaPanel", [](platform::SceneObject& o, const platform::Json& p,
                                    const platform::AssetResolver&) -> platform::Status {
        auto* w = o.AddComponent<GachaPanel>();
        // The keys must match those in the template's JSON. main is a plain scene object, hence
        // LinkObject; the other entries are components.
        LinkObject(o, p, "main", w->main);
        Link(o, p, "gachaSelector", w->gachaSelector);
        Link(o, p, "gachaBanner", w->gachaBanner);
        Link(o, p, "nGachaLabel", w->nGachaLabel);
        Link(o, p, "nGachaConsumeSprite", w->nGachaConsumeSprite);
        Link(o, p, "nGachaAmountLabel", w->nGachaAmountLabel);
        Link(o, p, "nGachaButton", w->nGachaButton);
        Link(o, p, "gachaButton", w->gachaButton);
        Link(o, p, "gachaConsumeSprite", w->gachaConsumeSprite);
        Link(o, p, "gachaAmountLabel", w->gachaAmountLabel);
        Link(o, p, "marquee", w->marquee);
        return platform::Success();
    });
    types.Register("GachaCard", [](platform::SceneObject& o, const platform::Json& p,
                                   const platform::AssetResolver&) -> platform::Status {
        auto* c = o.AddComponent<GachaCard>();
        Link(o, p, "nameLabel", c->nameLabel);
        Link(o, p, "timeLimitLabel", c->timeLimitLabel);
        // Hands over the member's current value, white by default, along with the key.
        c->selectedColor = ShopTemplates::ColorOf(p, "selectedColor", c->selectedColor);
        c->unselectedColor = ShopTemplates::ColorOf(p, "unselectedColor", c->unselectedColor);
        return platform::Success();
    });
}
