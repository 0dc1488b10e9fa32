#pragma once
// The battle statistics window: per player of the battle, its damage dealt, healing and damage taken,
// each as a bar against the largest of its column and as a number, with the player's rank title and
// name coloured by side. It reads the referee's running totals, so it needs no server request. The rows
// are made on the first opening, one per player and column by index, and only refreshed afterwards.
//
//   analytics->Open(true, [](platform::SceneObject&) { /* closed */ });
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Task.h"

#include "platform/ui/CellGrid.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/CellTable.h"

namespace platform {
class TemplateComponents;
}

// One row of a column: one player and one statistic.
class StageAnalyticsDataObject : public platform::Component {
public:
    enum class StageAnalyticsDataType { Unknown = -1, Damage = 0, Heal = 1, BeDamaged = 2 };

    platform::Handle<platform::TextLabel> rankLabel;
    platform::Color playerNameColor = platform::Color::White();
    platform::Color otherNameColor = platform::Color::White();
    platform::Color enemyNameColor = platform::Color::White();
    platform::Handle<platform::TextLabel> nameLabel;
    platform::Handle<platform::ValueBar> valueBar;
    platform::Handle<platform::TextLabel> valueLabel;
    StageAnalyticsDataType type = StageAnalyticsDataType::Unknown;
    // "User" + the actor number.
    std::string targetName;
    // The largest absolute total of the column seen so far (never lowered), and this player's.
    float maxValue = 0;
    float value = 0;

    static constexpr auto CopyMembers() {
        using R = StageAnalyticsDataObject;
        return platform::CopyRemapped(&R::rankLabel, &R::nameLabel, &R::valueBar, &R::valueLabel);
    }

    void Setup(StageAnalyticsDataType _type, const std::string& _targetName);
    void Open(StageAnalyticsDataType _type, const std::string& _targetName);
    void Open();
    void Refresh();
    // The value label follows the bar while it moves.
    void UpdateValueLabel();

    static void DeclareOperations(platform::OperationTable& ops);

private:
    platform::Task RefreshTask();
};

class StageAnalyticsPanel : public platform::Component {
public:
    using Callback = std::function<void(platform::SceneObject&)>;

    platform::Handle<platform::SceneObject> main;
    platform::Handle<platform::SceneObject> backMask;
    platform::Handle<platform::ScrollList> dataScrollview;
    platform::Handle<platform::CellTable> dataTable;
    platform::Handle<StageAnalyticsDataObject> dataPrefab;
    platform::Handle<platform::CellGrid> damageGrid, healGrid, beDamagedGrid;
    bool isInit = false;
    Callback closeCallback;

    static constexpr auto CopyMembers() {
        using P = StageAnalyticsPanel;
        return platform::CopyRemapped(&P::main, &P::backMask, &P::dataScrollview, &P::dataTable,
                                      &P::dataPrefab, &P::damageGrid, &P::healGrid, &P::beDamagedGrid);
    }

    void Open(bool showBackMask, Callback _closeCallback);
    void Close();

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateTypes(platform::TemplateComponents& types);

private:
    void Init();
    platform::Task Refresh();
};
