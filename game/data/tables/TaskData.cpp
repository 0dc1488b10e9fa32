/*
 * Fills the task table from JSON text and answers lookups by id or by kind. A row's kind is worked
 * out from its type text once the reader has filled the row, so the searches compare an enum. The
 * pointers handed out lead into the table and dangle after the next successful load.
 */
#include "game/data/tables/TaskData.h"

#include <utility>

#include "platform/engine/Engine.h"

void TaskData::TaskDataInfo::SetType(std::optional<std::string> type) {
    _type = std::move(type);
    if (_type == "daily")
        taskType = TaskType::Daily;
    else if (_type == "weekly")
        taskType = TaskType::Weekly;
    else if (_type == "noLimit")
        taskType = TaskType::NoLimit;
    else if (_type == "limit")
        taskType = TaskType::Limit;
    else
        taskType = TaskType::Unknown;
}

void TaskData::TaskDataInfo::AfterJsonRead(TaskDataInfo& row, const platform::Json& json) {
    // A row without the key skips the setter and keeps Daily; a null or "" does reach it and ends
    // as Unknown.
    if (json.contains("type")) row.SetType(row._type);
}

TaskData& TaskData::GetInstance() {
    return platform::Engine::Require().Single<TaskData>();
}

platform::Status TaskData::SetTaskDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const TaskData::TaskDataInfo* TaskData::GetTaskDataInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const TaskDataInfo& r) { return r.id == id; }, "Missing Task Infomation: ", id);
}

std::vector<const TaskData::TaskDataInfo*> TaskData::GetTaskDataInfos(TaskType searchType) const {
    std::vector<const TaskDataInfo*> rows;
    if (!Table) return rows;
    for (const TaskDataInfo& row : *Table)
        if (row.taskType == searchType) rows.push_back(&row);
    return rows;
}
