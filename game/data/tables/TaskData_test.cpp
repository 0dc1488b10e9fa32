/*
 * Loads small JSON texts into the task table and checks what the lookups return. The cases cover
 * the step from type text to kind, the defaults of absent keys, the nested reward, the warning for
 * a missing id and the lists by kind. The fixture is built anew for each test, so a test loads its
 * own rows first.
 */
#include "game/data/tables/TaskData.h"

#include <gtest/gtest.h>

#include "platform/testing/TestEngine.h"

namespace {

using TaskType = TaskData::TaskType;

class TaskDataTest : public ::testing::Test {
protected:
    // Must stay above `tasks`: members are initialised in declaration order, and GetInstance
    // requires an engine.
    platform::testing::TestEngine engine;
    TaskData& tasks = TaskData::GetInstance();
};

TEST_F(TaskDataTest, TheKindFollowsTheTypeText) {
    ASSERT_TRUE(tasks.SetTaskDataInfo(R"([
        {"id": 1, "type": "daily"}, {"id": 2, "type": "weekly"}, {"id": 3, "type": "noLimit"},
        {"id": 4, "type": "limit"}, {"id": 5, "type": "Daily"}, {"id": 6}, {"id": 7, "type": null},
        {"id": 8, "type": ""}])"));
    // Ids 5 to 8 are the edge cases. "Daily" differs in case, null and "" are present but match no
    // name, and id 6 alone has no key, so it alone falls back to Daily.
    const std::pair<int, TaskType> expected[] = {
        {1, TaskType::Daily},   {2, TaskType::Weekly}, {3, TaskType::NoLimit}, {4, TaskType::Limit},
        {5, TaskType::Unknown}, {6, TaskType::Daily},  {7, TaskType::Unknown}, {8, TaskType::Unknown},
    };
    for (const auto& [id, type] : expected)
        EXPECT_EQ(tasks.GetTaskDataInfo(id)->taskType, type) << id;
    // The text is stored as read even when it maps to Unknown.
    EXPECT_EQ(tasks.GetTaskDataInfo(5)->GetType(), "Daily");
    EXPECT_FALSE(tasks.GetTaskDataInfo(6)->GetType());
}

TEST_F(TaskDataTest, AbsentKeysKeepTheTaskDefaults) {
    ASSERT_TRUE(tasks.SetTaskDataInfo(R"([{"id": 1}, {"id": 2, "preTask": 1, "time": {"dateBegin": ""}}])"));
    const TaskData::TaskDataInfo* first = tasks.GetTaskDataInfo(1);
    EXPECT_EQ(first->preTask, -1);
    EXPECT_FALSE(first->time);
    EXPECT_EQ(tasks.GetTaskDataInfo(2)->preTask, 1);
    // An object with a single key still makes a period, whose other date stays absent.
    ASSERT_TRUE(tasks.GetTaskDataInfo(2)->time);
    EXPECT_EQ(tasks.GetTaskDataInfo(2)->time->dateBegin, "");
    EXPECT_FALSE(tasks.GetTaskDataInfo(2)->time->dateEnd);
}

TEST_F(TaskDataTest, TheRewardIsReadWithTheRow) {
    ASSERT_TRUE(tasks.SetTaskDataInfo(R"([{"id": 1, "condition": "battle", "param1": "win", "param2": 8000001,
        "amount": 3, "gift": {"type": "item", "id": 10000001, "amount": 2}, "experience": 30}, {"id": 2}])"));
    const TaskData::TaskDataInfo* row = tasks.GetTaskDataInfo(1);
    EXPECT_EQ(row->condition, "battle");
    EXPECT_EQ(row->param1, "win");
    EXPECT_EQ(row->param2, 8000001);
    EXPECT_EQ(row->amount, 3);
    EXPECT_EQ(row->gift.type, "item");
    EXPECT_EQ(row->gift.id, 10000001);
    EXPECT_EQ(row->gift.amount, 2);
    EXPECT_EQ(row->experience, 30);
    EXPECT_EQ(tasks.GetTaskDataInfo(2)->gift.amount, 0);
    EXPECT_EQ(tasks.GetTaskDataInfo(3), nullptr);
    // Logged by the lookup of id 3 just above, with the key appended to the message.
    EXPECT_TRUE(engine.Log().Contains(platform::LogLevel::Warning, "Missing Task Infomation: 3"));
}

TEST_F(TaskDataTest, ListsByKind) {
    EXPECT_TRUE(tasks.GetTaskDataInfos(TaskType::Daily).empty());
    ASSERT_TRUE(tasks.SetTaskDataInfo(
        R"([{"id": 1, "type": "weekly"}, {"id": 2, "type": "daily"}, {"id": 3, "type": "weekly"}])"));
    std::vector<const TaskData::TaskDataInfo*> weekly = tasks.GetTaskDataInfos(TaskType::Weekly);
    ASSERT_EQ(weekly.size(), 2u);
    EXPECT_EQ(weekly[0]->id, 1);
    EXPECT_EQ(weekly[1]->id, 3);
    // The list holds addresses of the table's own rows, not copies.
    EXPECT_EQ(weekly[0], &(*tasks.GetTaskDataInfos())[0]);
    // Emptying the caller's list leaves the table alone, so asking again finds both rows.
    weekly.clear();
    EXPECT_EQ(tasks.GetTaskDataInfos(TaskType::Weekly).size(), 2u);
    EXPECT_TRUE(tasks.GetTaskDataInfos(TaskType::Limit).empty());
}

}  // namespace
