#include "game/screens/equipment/CardEnhance.h"

#include "platform/engine/Engine.h"

namespace {

struct CardEnhanceState {
    std::string currentCardUID;
    std::vector<std::string> eatCardUIDs;
};

CardEnhanceState& State() {
    return platform::Engine::Require().Single<CardEnhanceState>();
}

}  // namespace

std::string& CardEnhance::currentCardUID() {
    return State().currentCardUID;
}

std::vector<std::string>& CardEnhance::eatCardUIDs() {
    return State().eatCardUIDs;
}
