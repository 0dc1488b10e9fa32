#include "game/arena/Radio.h"

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "platform/engine/Engine.h"

namespace {
// Class-wide: carried from one battle to the next.
struct RadioState {
    platform::Handle<Radio> ins;
    double lowHPTimeTag = 0;
};
}  // namespace

Radio* Radio::Instance() {
    return platform::Engine::Require().Single<RadioState>().ins.Get();
}

void Radio::Start() {
    platform::Engine::Require().Single<RadioState>().ins = HandleOf<Radio>();
}

void Radio::SendEvent(EventType e, ActionActor*) {
    platform::Engine& engine = platform::Engine::Require();
    RadioState& state = engine.Single<RadioState>();
    ArenaReferee* referee = ArenaReferee::Instance();
    if (ArenaMain::Instance() && referee && referee->isPVP) return;
    Radio* radio = state.ins.Get();
    if (!radio) return;
    if (e == EventType::LOW_HP) {
        double now = engine.GetTime().GameTime();
        if (now - state.lowHPTimeTag <= 10) return;
        state.lowHPTimeTag = now;
    }
    radio->queue.push_back(e);
}
