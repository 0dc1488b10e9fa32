#include "game/screens/result/StageAnalyticsPanel.h"

#include <cstdlib>

#include "game/arena/ArenaReferee.h"
#include "game/services/ui/UIUtility.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"

namespace {

using Type = StageAnalyticsDataObject::StageAnalyticsDataType;

int Total(const ArenaReferee& referee, Type type, const std::string& name) {
    switch (type) {
        case Type::Damage:
            return referee.GetTotalDamage(name);
        case Type::Heal:
            return referee.GetTotalHeal(name);
        case Type::BeDamaged:
            return referee.GetTotalBeDamaged(name);
        case Type::Unknown:
            break;
    }
    return 0;
}

}  // namespace

void StageAnalyticsDataObject::Setup(StageAnalyticsDataType rowType, const std::string& name) {
    type = rowType;
    targetName = name;
    Refresh();
}

void StageAnalyticsDataObject::Refresh() {
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee || !referee->playerList.Has(targetName) || type == Type::Unknown) return;
    for (const auto& [name, nickname] : referee->playerList) {
        const float total = static_cast<float>(std::abs(Total(*referee, type, name)));
        if (total > maxValue) maxValue = total;
        if (name == targetName) value = total;
    }
}

void StageAnalyticsPanel::Open(bool showBackMask, Callback close) {
    closeCallback = std::move(close);
    UIUtility::FadeIn(&Object(), 0, 0.25f, "SFX/alert");
    if (platform::SceneObject* mask = backMask.Get()) mask->SetActive(showBackMask);
    if (!isInit) Init();
    for (StageAnalyticsDataObject& row : rows)
        row.Refresh();
    Object().SetActive(true);
}

void StageAnalyticsPanel::Init() {
    isInit = true;
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee) return;
    for (const auto& [name, nickname] : referee->playerList) {
        if (!referee->actorNetwork.contains(name)) {
            platform::Log::Warning(name + " not in actorNetwork");
            continue;
        }
        for (Type type : {Type::Damage, Type::Heal, Type::BeDamaged})
            rows.emplace_back().Setup(type, name);
    }
}

void StageAnalyticsPanel::Close() {
    if (closeCallback) closeCallback(Object());
    Object().SetActive(false);
}

void StageAnalyticsPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &StageAnalyticsPanel::Close);
}
