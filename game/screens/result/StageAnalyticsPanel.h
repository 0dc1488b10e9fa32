#pragma once
// The battle statistics window: per player of the battle, its damage dealt, healing and damage taken,
// each as a bar against the largest of its column. So far the figures and the window's opening and
// closing; the rows' names, rank titles and colours come with the statistics screen.
//
//   analytics->Open(true, nullptr);
//   analytics->rows[0].value;     // the first player's damage dealt, as an absolute value
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

// One bar: one player and one statistic.
class StageAnalyticsDataObject {
public:
    enum class StageAnalyticsDataType { Unknown = -1, Damage = 0, Heal = 1, BeDamaged = 2 };
    StageAnalyticsDataType type = StageAnalyticsDataType::Unknown;
    // "User" + the actor number.
    std::string targetName;
    // The largest absolute total of the column seen so far (never lowered), and this player's.
    float maxValue = 0;
    float value = 0;
    // value / maxValue, 0 while the maximum is 0.
    float Bar() const { return maxValue == 0 ? 0 : value / maxValue; }

    void Setup(StageAnalyticsDataType rowType, const std::string& name);
    void Refresh();
};

class StageAnalyticsPanel : public platform::Component {
public:
    using Callback = std::function<void(platform::SceneObject&)>;

    platform::Handle<platform::SceneObject> backMask;
    bool isInit = false;
    Callback closeCallback;
    // Damage, healing and damage-taken rows of each player, in the referee's player order.
    std::vector<StageAnalyticsDataObject> rows;

    void Open(bool showBackMask, Callback close);
    void Close();
    static void DeclareOperations(platform::OperationTable& ops);

private:
    void Init();
};
