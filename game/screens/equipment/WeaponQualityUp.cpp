#include "game/screens/equipment/WeaponQualityUp.h"

#include "platform/engine/Engine.h"

namespace {

struct WeaponQualityUpState {
    std::map<std::string, int> materialCount;
};

}  // namespace

std::map<std::string, int>& WeaponQualityUp::materialCount() {
    return platform::Engine::Require().Single<WeaponQualityUpState>().materialCount;
}

int WeaponQualityUp::GetMaterialCount(const std::string& uid) {
    const auto& counts = materialCount();
    auto it = counts.find(uid);
    return it == counts.end() ? 0 : it->second;
}
