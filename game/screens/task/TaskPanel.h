#pragma once
// The task window: four tabs (daily, weekly, without limit, limited) of the task table's rows that the
// player's progress lists, that are within their time window and whose pre-task is gone from the
// progress, each card with its reward, progress and time left; a complete task is claimed after a
// question, and receive-all claims the whole tab once every task of it is complete.
//
//   panel->Open(nullptr, ScreenWindow::kKeepDepth);   // asks "GetTaskList", then the first tab draws
//   card->OnButtonClick();                             // asks, then ReceiveTaskGift(row)
#include <functional>
#include <vector>

#include "game/data/tables/TaskData.h"
#include "game/screens/ScreenWindow.h"
#include "game/services/ui/BaseScrollView.h"
#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/core/Math.h"
#include "platform/engine/Handle.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/AtlasImage.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform
class ServerResponseObject;

class TaskCard : public BaseScrollViewObject {
public:
    using ClickCallback = std::function<void(const TaskData::TaskDataInfo*)>;

    platform::Handle<platform::AtlasImage> rewardSprite;
    platform::Handle<platform::TextLabel> titleLabel;
    platform::Handle<platform::TextLabel> infoLabel;
    platform::Handle<platform::TextLabel> rewardLabel;
    platform::Handle<platform::TextLabel> progressLabel;
    platform::Handle<platform::TextLabel> timeLabel;
    platform::Handle<platform::ValueBar> progressBar;
    const TaskData::TaskDataInfo* taskDataInfo = nullptr;
    ClickCallback clickCallback;

    static constexpr auto CopyMembers() {
        using C = TaskCard;
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&C::rewardSprite, &C::titleLabel, &C::infoLabel,
                                                     &C::rewardLabel, &C::progressLabel, &C::timeLabel,
                                                     &C::progressBar));
    }

    void Open(const TaskData::TaskDataInfo* row, ClickCallback callback);
    // The receive button: asks, when the task is complete, then runs the click callback.
    void OnButtonClick();

    static void DeclareOperations(platform::OperationTable& ops);
};

class TaskPanel : public ScreenWindow {
public:
    using TaskType = TaskData::TaskType;

    platform::Handle<platform::SceneObject> main;
    platform::Handle<platform::WidgetPanel> panel;
    platform::Handle<BaseScrollView> selector;
    platform::Handle<platform::UILayout> tabGrid;
    platform::Handle<platform::SceneObject> dailyTab;
    platform::Handle<platform::SceneObject> weeklyTab;
    platform::Handle<platform::SceneObject> noLimitTab;
    platform::Handle<platform::SceneObject> limitTab;
    TaskType currentType = TaskType::Daily;
    platform::Color selectedColor;
    platform::Color unselectedColor;

    static constexpr auto CopyMembers() {
        using T = TaskPanel;
        return platform::CopyRemapped(&T::main, &T::panel, &T::selector, &T::tabGrid, &T::dailyTab, &T::weeklyTab,
                                      &T::noLimitTab, &T::limitTab);
    }

    void Open(CloseCallback closeCallback, int depth);
    void OpenDailySelector(bool isActive);
    void OpenWeeklySelector(bool isActive);
    void OpenNoLimitSelector(bool isActive);
    void OpenLimitSelector(bool isActive);
    void OpenSelector(TaskType type);
    // Redraws the current tab.
    void OpenSelector();
    void ReceiveTaskGift(const TaskData::TaskDataInfo* row);
    void ReceiveAllTaskGift();
    // Hides every card.
    void Clear();
    void GetTaskListCallback(const ServerResponseObject& response);
    void ReceiveTaskGiftCallback(const ServerResponseObject& response);

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateTypes(platform::TemplateComponents& types);

private:
    void OpenTab(platform::SceneObject* tab, TaskType type, bool isActive);
    void SendClaim(std::vector<int> ids);
};
