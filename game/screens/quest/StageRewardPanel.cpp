/*
 * Runs the reward show as one coroutine that suspends between its visible steps. ShowReward makes
 * the window visible, stores both callbacks and awaits LootsView::Show, which takes the stage and
 * star counters from ArenaMain, the clock from ArenaEvent and the reward from ClientData, so these
 * must be filled before the call. The finish callback belongs to ClickConfirm, not to the end of
 * the show. RegisterTemplateTypes fills the handles from template data, and Show skips a label or
 * object whose handle is empty.
 */
#include "game/screens/quest/StageRewardPanel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaMain.h"
#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/ItemData.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/equipment/UIItem.h"
#include "game/services/Caption.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

// Each part is truncated, not rounded: 83.456 gives 83 / 60 = 1 minute, 83 % 60 = 23 seconds and
// 8345 % 100 = 45 hundredths. Minutes do not roll over into hours.
std::string LootsView::TimeText(float seconds) {
    const int minutes = static_cast<int>(seconds / 60);
    const int wholeSeconds = static_cast<int>(seconds) % 60;
    const int hundredths = static_cast<int>(seconds * 100) % 100;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d.%02d", minutes, wholeSeconds, hundredths);
    return text;
}

// The plus one keeps small rewards moving: for 10 the share truncates to 0 and the step is 1. The
// cap also holds a finished count at its reward while the other one is still running.
int LootsView::CountStep(int shown, int reward) {
    const int step = static_cast<int>(static_cast<float>(reward) * 0.5f * 0.05f) + 1;
    return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(shown) + step, reward));
}

platform::Task LootsView::Show() {
    // The cell prefab is loaded once and reused by later shows. Without it the show ends here,
    // before a label or star is touched.
    if (!ObjectPrefab) {
        FileManager::TemplatePtr made = FileManager::LoadUI("UIItemReward");
        if (!made) co_return;
        if (auto* cell = made->GetComponent<UIItem>()) ObjectPrefab = cell->HandleOf<BaseScrollViewObject>();
        if (!ObjectPrefab) co_return;
    }
    ArenaMain* arena = ArenaMain::Instance();
    if (!arena) co_return;
    if (platform::SceneObject* confirm = ConfirmObject.Get()) confirm->SetActive(true);
    for (auto& star : GotStarObject)
        if (platform::SceneObject* s = star.Get()) s->SetActive(false);

    // The view describes three conditions; a stage with fewer leaves the rest empty.
    const StageInfoData::StageInfoDataInfo stage = arena->stageInfo.value_or(StageInfoData::StageInfoDataInfo{});
    // The pointers lead into the local copy of the stage, which lives in the coroutine frame, so
    // they still hold for the star checks after the waits. Index i ties a condition to its
    // parameters, label, counter and star object.
    const std::vector<int>* params[3] = {&stage.conditionParam1, &stage.conditionParam2, &stage.conditionParam3};
    platform::TextLabel* starLabels[3] = {StarConditionLabel1.Get(), StarConditionLabel2.Get(), StarConditionLabel3.Get()};
    for (size_t i = 0; i < 3; ++i)
        if (starLabels[i])
            starLabels[i]->SetText(i < stage.starCondition.size()
                                       ? Caption::GetStarConditionDescription(static_cast<int>(stage.starCondition[i]),
                                                                              *params[i])
                                       : "");

    const ArenaEvent* script = ArenaEvent::Instance();
    if (platform::TextLabel* time = TimeLabel.Get()) time->SetText(TimeText(script ? script->gameTime : 0));

    const ClientData& data = ClientData::instance();
    const std::optional<ClientData::BattleReward> reward =
        data.exitBattleResult ? data.exitBattleResult->finalRewards : std::nullopt;
    const int E = reward ? reward->experience : 0;
    const int G = reward ? reward->gold : 0;
    int shownExp = 0;
    int shownGold = 0;
    // With something to count, the first pass below replaces these totals before any wait; they
    // stay only when the loop does not run.
    if (platform::TextLabel* l = EXP.Get()) l->SetText(std::to_string(E));
    if (platform::TextLabel* l = Gold.Get()) l->SetText(std::to_string(G));
    // Both counts share one loop that lasts as long as the slower: 100 experience takes 34 passes
    // of 3, about 0.85 s, while 40 gold is done after 20 passes of 2.
    while (shownExp < E || shownGold < G) {
        shownExp = CountStep(shownExp, E);
        shownGold = CountStep(shownGold, G);
        if (platform::TextLabel* l = EXP.Get()) l->SetText(std::to_string(shownExp));
        if (platform::TextLabel* l = Gold.Get()) l->SetText(std::to_string(shownGold));
        SystemSFX::GetInstance()->Play("SFX/se_click");
        co_await platform::DelaySeconds{0.025f};
    }

    if (data.userdata) {
        const int next = data.userdata->nextLevelExperience();
        // A next-level value of 0 gives no tip. The held experience plus this reward is compared
        // in 64 bits: 250 held and 100 won reach a threshold of 300.
        if (next != 0 && static_cast<int64_t>(data.userdata->experience) + E >= next)
            if (MsgBoxPanel* box = arena->msgBoxPanel.Get())
                UIUtility::Tip(Caption::Get("TipC_3"), Caption::Get("TipS_3"), box->GetTransform().Parent());
    }
    co_await platform::DelaySeconds{1.5f};

    const int counters[3] = {arena->StarConditionCount1, arena->StarConditionCount2, arena->StarConditionCount3};
    for (size_t i = 0; i < 3 && i < stage.starCondition.size(); ++i) {
        const bool won = arena->IsGotStar(stage.starCondition[i], *params[i], counters[i]);
        // A star not won costs no pause, so the next won star follows at once.
        if (!won) continue;
        if (i < GotStarObject.size())
            if (platform::SceneObject* s = GotStarObject[i].Get()) s->SetActive(true);
        co_await platform::DelaySeconds{0.3f};
    }
    co_await platform::DelaySeconds{0.5f};

    if (reward && reward->loots)
        for (size_t x = 0; x < reward->loots->size(); ++x) {
            const ClientData::Stuff& loot = (*reward->loots)[x];
            const ItemData::ItemDataInfo* row = ItemData::GetInstance().GetItemInfo(loot.id);
            if (!row) continue;
            auto* cell = dynamic_cast<UIItem*>(CreateObject());
            if (!cell) continue;
            // The uid is the position in the loot list, not a running count of cells: if entry 1
            // has no item row, the cells get uids 0 and 2.
            cell->SetupUID(std::to_string(x));
            cell->Setup(UISelector::PageType::Unknown, static_cast<int>(x), std::to_string(loot.id), 10000 - row->id,
                        nullptr, "");
            cell->SetupUI(row->rare, false, Caption::GetItemName(row->id), ClientDataType::Item, loot.id,
                          std::to_string(loot.amount), false, false, false);
            AddObject(cell);
            if (platform::SceneObject* fx = FX.Get()) {
                platform::SceneObject* copy = platform::Scenes().CloneObject(*fx, &cell->Object());
                // The effect copy is a child of the cell, so these local values centre it on the
                // cell's origin at normal scale.
                copy->GetTransform().SetLocalPosition({0, 0, 0});
                copy->GetTransform().SetLocalScale({1, 1, 1});
                copy->SetActive(true);
            }
            // Refreshing inside the loop, before the pause, is what brings the cells in one at a
            // time.
            Refresh(0);
            co_await platform::DelaySeconds{0.15f};
        }
    if (platform::SceneObject* confirm = ConfirmObject.Get()) confirm->SetActive(true);
}

// The callbacks are stored before the view is checked and before the first wait, so the buttons
// have them even without a view or while the show is still running.
platform::Task StageRewardPanel::ShowReward(Callback finish, Callback analytics) {
    Object().SetActive(true);
    finishCallback = std::move(finish);
    analyticsCallback = std::move(analytics);
    LootsView* view = lootsView.Get();
    if (!view) co_return;
    platform::Task show = view->Show();
    co_await show;
}

void StageRewardPanel::ClickAnalytics() {
    if (analyticsCallback) analyticsCallback(Object());
}

// The window is already hidden when the callback runs. The callback is kept, and a show still in
// progress is not cancelled here.
void StageRewardPanel::ClickConfirm() {
    Object().SetActive(false);
    if (finishCallback) finishCallback(Object());
}

// The strings are the lookup names of the button handlers; renaming a method does not require
// changing them.
void StageRewardPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("ClickAnalytics", &StageRewardPanel::ClickAnalytics);
    ops.Add("ClickConfirm", &StageRewardPanel::ClickConfirm);
}

void StageRewardPanel::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkObject;
    types.Register("StageRewardPanel", [](platform::SceneObject& o, const platform::Json& p,
                                          const platform::AssetResolver&) -> platform::Status {
        Link(o, p, "lootsView", o.AddComponent<StageRewardPanel>()->lootsView);
        return platform::Success();
    });
    types.Register("LootsView", [](platform::SceneObject& o, const platform::Json& p,
                                   const platform::AssetResolver&) -> platform::Status {
        auto* v = o.AddComponent<LootsView>();
        Link(o, p, "Grid", v->Grid);
        // The order of this list matters: entry i is the star for condition i.
        ScreenTemplates::LinkObjectList(o, p, "GotStarObject", v->GotStarObject);
        LinkObject(o, p, "ConfirmObject", v->ConfirmObject);
        Link(o, p, "EXP", v->EXP);
        Link(o, p, "Gold", v->Gold);
        Link(o, p, "TimeLabel", v->TimeLabel);
        LinkObject(o, p, "FX", v->FX);
        Link(o, p, "StarConditionLabel1", v->StarConditionLabel1);
        Link(o, p, "StarConditionLabel2", v->StarConditionLabel2);
        Link(o, p, "StarConditionLabel3", v->StarConditionLabel3);
        return platform::Success();
    });
}
