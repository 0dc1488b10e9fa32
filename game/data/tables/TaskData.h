#pragma once
// Daily, weekly and other tasks ("Task.json"). Unset until the first load.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/tables/TableRows.h"
#include "game/data/tables/TimePeriod.h"
#include "game/screens/GiftDataObject.h"

class TaskData {
public:
    class TaskDataInfo {
    public:
        enum class TaskType : int { Unknown = -1, Daily = 0, Weekly = 1, NoLimit = 2, Limit = 3 };

        int id = 0;
        // Follows the "type" text; Daily when a row has none.
        TaskType taskType = TaskType::Daily;
        // The kind as text ("daily", "weekly", "noLimit", "limit"); set through SetType.
        std::optional<std::string> _type;
        // When the task is offered; a row without one is always offered.
        std::optional<TimePeriod> time;
        // What has to be done, as a condition name, and its parameters.
        std::string condition;
        std::string param1;
        int param2 = 0;
        int param3 = 0;
        int param4 = 0;
        // Progress count that completes the task.
        int amount = 0;
        // The reward.
        GiftDataObject gift;
        int experience = 0;
        // The task that must come first; -1 for none.
        int preTask = -1;

        const std::optional<std::string>& GetType() const { return _type; }
        // Stores the text and sets `taskType`: exact, case-sensitive names; anything else (or nothing) is
        // Unknown.
        void SetType(std::optional<std::string> type);

        static constexpr auto JsonMembers() {
            using R = TaskDataInfo;
            return std::make_tuple(
                platform::JsonField("id", &R::id), platform::JsonField("type", &R::_type),
                platform::JsonField("time", &R::time), platform::JsonField("condition", &R::condition),
                platform::JsonField("param1", &R::param1), platform::JsonField("param2", &R::param2),
                platform::JsonField("param3", &R::param3), platform::JsonField("param4", &R::param4),
                platform::JsonField("amount", &R::amount), platform::JsonField("gift", &R::gift),
                platform::JsonField("experience", &R::experience),
                platform::JsonField("preTask", &R::preTask));
        }
        // The file's "type" goes through the setter, like any other assignment.
        static void AfterJsonRead(TaskDataInfo& row, const platform::Json& json);
    };
    using TaskType = TaskDataInfo::TaskType;

    static TaskData& GetInstance();

    platform::Status SetTaskDataInfo(std::string_view json);
    const TaskDataInfo* GetTaskDataInfo(int id) const;
    // A new list of the rows of that kind, in table order; empty while the table is unset.
    std::vector<const TaskDataInfo*> GetTaskDataInfos(TaskType searchType) const;
    // The list itself.
    const TableList<TaskDataInfo>& GetTaskDataInfos() const { return Table; }

private:
    TableList<TaskDataInfo> Table;
};
