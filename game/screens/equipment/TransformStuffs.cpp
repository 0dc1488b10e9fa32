#include "game/screens/equipment/TransformStuffs.h"

#include "platform/engine/Engine.h"

namespace {

struct TransformStuffsState {
    std::map<std::string, int> materialCount;
    std::string selectMaterialUserContent;
};

TransformStuffsState& State() {
    return platform::Engine::Require().Single<TransformStuffsState>();
}

}  // namespace

std::map<std::string, int>& TransformStuffs::materialCount() {
    return State().materialCount;
}

int TransformStuffs::GetMaterialCount(const std::string& userContent) {
    const auto& counts = materialCount();
    auto it = counts.find(userContent);
    return it == counts.end() ? 0 : it->second;
}

std::string& TransformStuffs::selectMaterialUserContent() {
    return State().selectMaterialUserContent;
}
