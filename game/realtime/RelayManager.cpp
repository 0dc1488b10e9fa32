#include "game/realtime/RelayManager.h"

#include "platform/engine/Engine.h"

namespace {
struct RelayStage {
    RelayManager::StageType stageType = RelayManager::StageType::None;
};
}  // namespace

RelayManager::StageType& RelayManager::stageType() {
    return platform::Engine::Require().Single<RelayStage>().stageType;
}
