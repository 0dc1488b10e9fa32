#include "game/data/player/ClientData.h"

#include "platform/engine/Engine.h"

ClientData& ClientData::instance() {
    return platform::Engine::Require().Single<ClientData>();
}
