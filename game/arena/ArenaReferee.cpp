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
