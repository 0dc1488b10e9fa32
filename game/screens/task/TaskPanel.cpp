/*
 * Draws the task window's tabs from two sources, the static task table and the player's progress
 * list in ClientData, and sends claims to the server. Opening asks for the progress list; its
 * reply stores the list and flips the first tab's toggle, and a tab's toggle leads to
 * OpenSelector, which fills the cards. A card's button asks the player and then calls back into
 * the panel, which shares SendClaim with the receive-all button. Each claim reply replaces the
 * stored list before the tab is redrawn. Replies reach the window through handles, because it may
 * be gone by then, and the loading overlay is closed on either outcome.
 */
#include "game/screens/task/TaskPanel.h"

#include <algorithm>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/ClaimReply.h"
#include "game/screens/RemainingTime.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/server/ReplyLog.h"
#include "game/server/ServerAPI.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/api/RewardRecords.h"
#include "game/services/Caption.h"
#include "game/services/MiscUtilities.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/ToggleSwitch.h"

namespace {

// Null outside the lobby or when the handle no longer resolves, so callers test the result each
// time instead of keeping the pointer.
LoadingPanel* Busy() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->loadingPanel.Get() : nullptr;
}

// Without a lobby or a message box nothing is shown and onClose is dropped unrun. Cleanup that
// must happen, such as closing the overlay or the window, therefore belongs in the caller and not
// in onClose.
void ShowFailure(const std::string& text, MsgBoxPanel::Callback onClose) {
    if (LobbyMode* lobby = LobbyMode::instance())
        if (MsgBoxPanel* box = lobby->msgBoxPanel.Get()) box->Show("系統", text, nullptr, nullptr, std::move(onClose));
}

// The player's count for the task, 0 without a progress record.
int CountOf(int id) {
    const auto& list = ClientData::instance().taskList;
    if (!list) return 0;
    for (const TaskProgress& progress : *list)
        if (progress.id == id) return progress.count;
    return 0;
}

// Tells a task with a record at count 0 from a task with no record, which CountOf reports alike as
// 0. OpenSelector filters on this difference.
bool HasRecord(const std::vector<TaskProgress>& list, int id) {
    return std::any_of(list.begin(), list.end(), [&](const TaskProgress& p) { return p.id == id; });
}

// Reads an array of red, green, blue and an optional alpha. A missing key, a value that is not an
// array or one with fewer than 3 entries gives the default Color; a single entry that is absent or
// not a number becomes 1. So [0.5, 0.2, 0] yields alpha 1.
platform::Color ColorOf(const platform::Json& properties, const char* key) {
    platform::Color color;
    auto it = properties.find(key);
    if (it == properties.end() || !it->is_array() || it->size() < 3) return color;
    auto part = [&](size_t i, float fallback) {
        return i < it->size() && (*it)[i].is_number() ? (*it)[i].get<float>() : fallback;
    };
    return {part(0, 1), part(1, 1), part(2, 1), part(3, 1)};
}

}  // namespace

// Fills the card for one row and shows it. The row is kept as a pointer, not copied, so it must
// stay valid as long as the card can be clicked. A null row is stored too, which turns
// OnButtonClick into a no-op, and the card's visibility is left alone.
void TaskCard::Open(const TaskData::TaskDataInfo* row, ClickCallback callback) {
    taskDataInfo = row;
    clickCallback = std::move(callback);
    if (!row) return;
    if (!row->gift.type.empty()) {
        MiscUtilities::ReplaceSprite(row->gift.type, row->gift.id, rewardSprite.Get());
        if (platform::TextLabel* label = rewardLabel.Get())
            label->SetText(Caption::GetGiftName(row->gift.type, row->gift.id) + "x" +
                           std::to_string(row->gift.amount));
    }
    if (platform::TextLabel* label = titleLabel.Get()) label->SetText(Caption::GetTaskName(row->id));
    if (platform::TextLabel* label = infoLabel.Get()) label->SetText(Caption::GetTaskInfo(row->id));
    if (ClientData::instance().taskList) {
        const int count = CountOf(row->id);
        if (platform::TextLabel* label = progressLabel.Get())
            label->SetText(std::to_string(count) + "/" + std::to_string(row->amount));
        // A row that needs 0 would divide by zero, so its bar is set to 0. Otherwise 3 of 4 gives
        // 0.75; the casts keep integer division from cutting that to 0.
        if (platform::ValueBar* bar = progressBar.Get())
            bar->SetValue(row->amount == 0 ? 0.0f : static_cast<float>(count) / static_cast<float>(row->amount));
    }
    if (platform::TextLabel* label = timeLabel.Get()) {
        const platform::DateTime now = ClientData::instance().serverTime();
        if (!row->time) {
            // A task without a time window is offered at any time.
            label->SetText(Caption::Get("TaskLeftNoTimeLimit"));
        } else if (!row->time->IsInTime(now)) {
            label->SetText(Caption::Get("TaskLeftNoTime"));
        } else if (row->time->dateEnd.value_or("").empty()) {
            // A window that has opened and has no end date, absent or empty, reads the same as
            // having no window at all.
            label->SetText(Caption::Get("TaskLeftNoTimeLimit"));
        } else if (auto end = row->time->GetEndTime()) {
            if (auto left = RemainingTimeText(*end, {"TaskLeftTimeDay", "TaskLeftTimeHour", "TaskLeftTimeMinute"}))
                label->SetText(*left);
        }
    }
    // Needed for new and reused cards alike: the prefab is inactive, and Clear or an earlier
    // redraw may have hidden this card.
    Object().SetActive(true);
}

// Does nothing while the task is incomplete; a task without a record counts as 0 and so is
// incomplete whenever it needs at least 1.
void TaskCard::OnButtonClick() {
    const TaskData::TaskDataInfo* row = taskDataInfo;
    if (!row || !clickCallback || CountOf(row->id) < row->amount) return;
    LobbyMode* lobby = LobbyMode::instance();
    MsgBoxPanel* box = lobby ? lobby->msgBoxPanel.Get() : nullptr;
    if (!box) return;
    // The callback and the row are captured by value and the card is not, so the answer still
    // concerns the row that was asked about even if the card is refilled or destroyed while the
    // box is open.
    ClickCallback callback = clickCallback;
    box->Show(Caption::Get("TaskTitle_TC"), Caption::Get("AskTaskReceive_Msg"),
              [callback, row](platform::SceneObject&) { callback(row); }, [](platform::SceneObject&) {});
}

// Shows the window empty under the loading overlay and requests the progress list; the cards are
// drawn only once GetTaskListCallback has accepted the reply.
void TaskPanel::Open(CloseCallback closeCallback, int depth) {
    if (LoadingPanel* busy = Busy()) busy->Open();
    if (platform::WidgetPanel* own = panel.Get()) {
        if (depth != kKeepDepth) own->SetDepth(depth);
        // The list has a panel of its own, kept one above the window's: with the window at depth
        // 10 the list gets 11. Reading own->Depth() back makes this hold for kKeepDepth as well.
        if (BaseScrollView* list = selector.Get(); list && list->ScrollView)
            if (platform::WidgetPanel* inner = list->ScrollView->Panel()) inner->SetDepth(own->Depth() + 1);
    }
    // Passes kKeepDepth because the depth, if one was given, has already been applied above.
    OpenWindow(std::move(closeCallback), kKeepDepth, false);
    // After the window is shown: the list's first waking sets its own (descending) order.
    if (BaseScrollView* list = selector.Get()) list->SetSort(&BaseScrollView::SortByNumericNameAscending);
    if (main) UIUtility::PopUp(main.Get(), 0.15f, "SFX/connect");
    // Hides cards left from an earlier opening, which would otherwise show old progress until the
    // reply arrives.
    Clear();
    // The reply can come after the window is destroyed. The handle then resolves to null, and the
    // callback only closes the overlay that Open put up.
    platform::Handle<TaskPanel> self = HandleOf<TaskPanel>();
    ServerAPI::GetTaskList([self](std::shared_ptr<ServerResponseObject> response) {
        if (TaskPanel* window = self.Get()) window->GetTaskListCallback(*response);
        else if (LoadingPanel* busy = Busy()) busy->Close();
    });
}

// Checks go from the outside in: connection, empty body, then the judged content. Success returns
// early; every other path sets a failure text and falls through to the shared ending, which shows
// it and closes both overlay and window.
void TaskPanel::GetTaskListCallback(const ServerResponseObject& response) {
    std::string failure;
    if (response.IsFailed || response.IsDisconnect) {
        failure = Caption::Get("responseFailedOrDisconnect");
    } else if (response.Result.empty()) {
        failure = Caption::Get("responseIsNullOrEmpty");
    } else {
        ReplyLog::Warning(response.Result);
        auto judged = ServerAPI::Judge<APIData::GetTaskListResponse>(response);
        if (judged.verdict == ServerAPI::Verdict::Success) {
            // A successful reply without a list is stored as an empty list, not as no list, so the
            // tabs draw with no cards.
            ClientData::instance().taskList = judged.record->taskList.value_or(std::vector<TaskProgress>{});
            if (platform::UILayout* grid = tabGrid.Get()) {
                grid->Reposition();
                const std::vector<platform::SceneObject*> tabs = grid->GetChildList();
                if (!tabs.empty())
                    if (auto* toggle = tabs.front()->GetComponent<platform::ToggleSwitch>()) {
                        // Switching off first makes the next call a real change even if the toggle
                        // was already on. The first draw depends on it, since this method does not
                        // call OpenSelector itself.
                        toggle->Set(false, true);
                        toggle->Set(true, true);
                    }
            }
            if (LoadingPanel* busy = Busy()) busy->Close();
            return;
        }
        failure = Caption::Get("responseGetTaskListResponseFailed");
        // The record can be null when the verdict is not Success, so it is tested before the
        // server's own text is appended.
        if (judged.record && !judged.record->result.empty()) failure += "\n" + judged.record->result;
    }
    ShowFailure(failure, [](platform::SceneObject&) {});
    if (LoadingPanel* busy = Busy()) busy->Close();
    Close();
}

// Runs for the tab being left as well as the one entered. Only the entered tab sets currentType
// and redraws; the other just gets its labels recoloured, so the order of the two calls does not
// matter.
void TaskPanel::OpenTab(platform::SceneObject* tab, TaskType type, bool isActive) {
    if (isActive) {
        currentType = type;
        OpenSelector();
    }
    if (!tab) return;
    for (platform::TextLabel* label : tab->GetComponentsInChildren<platform::TextLabel>(true))
        label->SetColor(isActive ? selectedColor : unselectedColor);
}

void TaskPanel::OpenDailySelector(bool isActive) {
    OpenTab(dailyTab.Get(), TaskType::Daily, isActive);
}
void TaskPanel::OpenWeeklySelector(bool isActive) {
    OpenTab(weeklyTab.Get(), TaskType::Weekly, isActive);
}
void TaskPanel::OpenNoLimitSelector(bool isActive) {
    OpenTab(noLimitTab.Get(), TaskType::NoLimit, isActive);
}
void TaskPanel::OpenLimitSelector(bool isActive) {
    OpenTab(limitTab.Get(), TaskType::Limit, isActive);
}

void TaskPanel::OpenSelector(TaskType type) {
    currentType = type;
    OpenSelector();
}

// Rebuilds the current tab from the table and the stored progress, without asking the server.
// Cards already in the list are refilled by position, new ones are created when they run out, and
// surplus ones are hidden.
void TaskPanel::OpenSelector() {
    BaseScrollView* list = selector.Get();
    if (!list) return;
    // Runs until a prefab is set: the template is cloned under the list and its TaskCard becomes
    // the prefab. A template without that component is destroyed again, and the next redraw
    // retries.
    if (!list->ObjectPrefab) {
        FileManager::TemplatePtr made = FileManager::LoadUI("Task Object");
        if (!made) return;
        platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(list->Object(), *made);
        TaskCard* card = copy->GetComponent<TaskCard>();
        if (!card) {
            platform::Scenes().Destroy(copy);
            return;
        }
        // The prefab is a live child of the list, so it is made inactive to keep it from appearing
        // as an extra card.
        copy->SetActive(false);
        list->ObjectPrefab = card->HandleOf<BaseScrollViewObject>();
    }
    const std::vector<const TaskData::TaskDataInfo*> rows = TaskData::GetInstance().GetTaskDataInfos(currentType);
    const auto& progress = ClientData::instance().taskList;
    size_t shown = 0;
    if (progress) {
        const platform::DateTime now = ClientData::instance().serverTime();
        platform::Handle<TaskPanel> self = HandleOf<TaskPanel>();
        for (const TaskData::TaskDataInfo* row : rows) {
            if (!row || !HasRecord(*progress, row->id)) continue;
            if (row->time && !row->time->IsInTime(now)) continue;
            // A pre-task of -1 means there is none. Otherwise the row waits until its pre-task has
            // left the progress list: task 12 with pre-task 11 stays hidden as long as 11 has a
            // record, complete or not.
            if (row->preTask != -1 && HasRecord(*progress, row->preTask)) continue;
            // Indexed by the number shown so far, not by the row's place in the table, so skipped
            // rows leave no gaps.
            auto* card = dynamic_cast<TaskCard*>(list->GetObject(static_cast<int>(shown)));
            if (!card) card = dynamic_cast<TaskCard*>(list->CreateObject());
            if (!card) break;
            card->SetupUID(std::to_string(row->id));
            card->Open(row, [self](const TaskData::TaskDataInfo* claimed) {
                if (TaskPanel* window = self.Get()) window->ReceiveTaskGift(claimed);
            });
            list->AddObject(card);
            ++shown;
        }
    }
    auto& cards = list->GetObjects();
    // If the previous tab filled 5 cards and this one fills 3, the cards at 3 and 4 are hidden
    // here. With no progress list shown is 0 and all are hidden.
    for (size_t i = shown; i < cards.size(); ++i)
        if (cards[i]) cards[i]->Object().SetActive(false);
    list->Refresh(1);
}

void TaskPanel::Clear() {
    if (BaseScrollView* list = selector.Get())
        for (const auto& card : list->GetObjects())
            if (card) card->Object().SetActive(false);
}

// Tests the count again because the stored list may have been replaced while the question was
// open.
void TaskPanel::ReceiveTaskGift(const TaskData::TaskDataInfo* row) {
    if (!row || CountOf(row->id) < row->amount) return;
    SendClaim({row->id});
}

void TaskPanel::ReceiveAllTaskGift() {
    const std::vector<const TaskData::TaskDataInfo*> rows = TaskData::GetInstance().GetTaskDataInfos(currentType);
    if (rows.empty()) return;
    std::vector<int> ids;
    for (const TaskData::TaskDataInfo* row : rows) {
        if (!row) continue;
        // Only a tab whose every task is complete is claimed.
        if (CountOf(row->id) < row->amount) return;
        ids.push_back(row->id);
    }
    if (ids.empty()) return;
    SendClaim(std::move(ids));
}

// Opens the overlay for both kinds of claim. ReceiveTaskGiftCallback takes over closing it, or the
// lambda does when the window is gone.
void TaskPanel::SendClaim(std::vector<int> ids) {
    if (LoadingPanel* busy = Busy()) busy->Open();
    platform::Handle<TaskPanel> self = HandleOf<TaskPanel>();
    ServerAPI::ReceiveTaskGift(std::move(ids), [self](std::shared_ptr<ServerResponseObject> response) {
        if (TaskPanel* window = self.Get()) window->ReceiveTaskGiftCallback(*response);
        else if (LoadingPanel* busy = Busy()) busy->Close();
    });
}

void TaskPanel::ReceiveTaskGiftCallback(const ServerResponseObject& response) {
    auto judged = ServerAPI::Judge<APIData::ReceiveTaskGiftResponse>(response);
    const std::string failure = ClaimReply::Failure(judged, "responseReceiveTaskGiftResponseFailed");
    if (!failure.empty()) {
        ShowFailure(failure, [](platform::SceneObject&) {});
        if (LoadingPanel* busy = Busy()) busy->Close();
        // The window stays open after a failed claim, unlike after a failed list request, and the
        // cards keep their state.
        return;
    }
    // Must precede any redraw, as OpenSelector and CountOf read this list.
    ClientData::instance().taskList = judged.record->taskList.value_or(std::vector<TaskProgress>{});
    if (!judged.record->updateList || judged.record->updateList->empty()) {
        OpenSelector();
        if (LoadingPanel* busy = Busy()) busy->Close();
        return;
    }
    // The claim changed other player data, so the redraw and the closing of the overlay wait for
    // that data to be fetched.
    platform::Handle<TaskPanel> self = HandleOf<TaskPanel>();
    // A refresh that fails shows its own box; the tab is not redrawn and the overlay still closes.
    ServerAPI::GetUserData(
        *judged.record->updateList, false,
        [self] {
            if (TaskPanel* window = self.Get()) window->OpenSelector();
            if (LoadingPanel* busy = Busy()) busy->Close();
        },
        [] {
            if (LoadingPanel* busy = Busy()) busy->Close();
        });
}

void TaskCard::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnButtonClick", &TaskCard::OnButtonClick);
}

void TaskPanel::DeclareOperations(platform::OperationTable& ops) {
    // These strings are what the operations are registered under; renaming a method does not
    // change them.
    ops.Add("Close", &TaskPanel::Close);
    ops.Add("OpenDailySelector", &TaskPanel::OpenDailySelector);
    ops.Add("OpenWeeklySelector", &TaskPanel::OpenWeeklySelector);
    ops.Add("OpenNoLimitSelector", &TaskPanel::OpenNoLimitSelector);
    ops.Add("OpenLimitSelector", &TaskPanel::OpenLimitSelector);
    ops.Add("ReceiveAllTaskGift", &TaskPanel::ReceiveAllTaskGift);
}

// Each factory adds its component and fills the handles from the template property of the same
// name. The list's ObjectPrefab is not linked here, which is why OpenSelector loads it on demand.
void TaskPanel::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkObject;
    types.Register("TaskPanel", [](platform::SceneObject& o, const platform::Json& p,
                                   const platform::AssetResolver&) -> platform::Status {
        auto* w = o.AddComponent<TaskPanel>();
        LinkObject(o, p, "main", w->main);
        Link(o, p, "panel", w->panel);
        Link(o, p, "selector", w->selector);
        Link(o, p, "tabGrid", w->tabGrid);
        LinkObject(o, p, "dailyTab", w->dailyTab);
        LinkObject(o, p, "weeklyTab", w->weeklyTab);
        LinkObject(o, p, "noLimitTab", w->noLimitTab);
        LinkObject(o, p, "limitTab", w->limitTab);
        w->selectedColor = ColorOf(p, "selectedColor");
        w->unselectedColor = ColorOf(p, "unselectedColor");
        return platform::Success();
    });
    types.Register("TaskListView", [](platform::SceneObject& o, const platform::Json& p,
                                      const platform::AssetResolver&) -> platform::Status {
        auto* v = o.AddComponent<BaseScrollView>();
        Link(o, p, "Grid", v->Grid);
        Link(o, p, "ScrollView", v->ScrollView);
        return platform::Success();
    });
    types.Register("TaskCard", [](platform::SceneObject& o, const platform::Json& p,
                                  const platform::AssetResolver&) -> platform::Status {
        auto* c = o.AddComponent<TaskCard>();
        Link(o, p, "rewardSprite", c->rewardSprite);
        Link(o, p, "titleLabel", c->titleLabel);
        Link(o, p, "infoLabel", c->infoLabel);
        Link(o, p, "rewardLabel", c->rewardLabel);
        Link(o, p, "progressLabel", c->progressLabel);
        Link(o, p, "timeLabel", c->timeLabel);
        Link(o, p, "progressBar", c->progressBar);
        return platform::Success();
    });
}
