#include "game/arena/ArenaReferee.h"

#include "game/realtime/ArenaNetwork.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {
struct ArenaRefereeSlot {
    platform::Handle<ArenaReferee> instance;
};
}  // namespace

ArenaReferee* ArenaReferee::Instance() {
    return platform::Engine::Require().Single<ArenaRefereeSlot>().instance.Get();
}

void ArenaReferee::Awake() {
    platform::Engine::Require().Single<ArenaRefereeSlot>().instance = HandleOf<ArenaReferee>();
}

void ArenaReferee::RegisterActor(const std::string& actorName, ArenaNetwork* component) {
    if (actorNetwork.count(actorName)) platform::Log::Error("Duplicate Register Actor ! : " + actorName);
    actorNetwork[actorName] =
        component ? component->HandleOf<ArenaNetwork>() : platform::Handle<ArenaNetwork>();
}

ArenaNetwork* ArenaReferee::Find(const std::string& actorName) const {
    auto it = actorNetwork.find(actorName);
    return it == actorNetwork.end() ? nullptr : it->second.Get();
}

int ArenaReferee::GetTotalDamage(const std::string& actorName) const {
    auto it = totalDamage.find(actorName);
    return it == totalDamage.end() ? 0 : it->second;
}

int ArenaReferee::GetTotalHeal(const std::string& actorName) const {
    auto it = totalHeal.find(actorName);
    return it == totalHeal.end() ? 0 : it->second;
}

void ArenaReferee::ShowDamageLog() const {
    for (const auto& [name, total] : totalDamage)
        platform::Log::Info("Damage " + name + " : " + std::to_string(total));
    for (const auto& [name, total] : totalHeal)
        platform::Log::Info("Heal " + name + " : " + std::to_string(total));
}
