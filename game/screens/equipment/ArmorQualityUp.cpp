#include "game/screens/equipment/ArmorQualityUp.h"

#include "platform/engine/Engine.h"

namespace {

struct ArmorQualityUpState {
    std::map<std::string, int> materialCount;
};

}  // namespace

std::map<std::string, int>& ArmorQualityUp::materialCount() {
    return platform::Engine::Require().Single<ArmorQualityUpState>().materialCount;
}

int ArmorQualityUp::GetMaterialCount(const std::string& uid) {
    const auto& counts = materialCount();
    auto it = counts.find(uid);
    return it == counts.end() ? 0 : it->second;
}
