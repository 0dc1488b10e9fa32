#include "game/screens/quest/QuestOverview.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace {
struct QuestOverviewSlot {
    platform::Handle<QuestOverview> instance;
};
}  // namespace

QuestOverview* QuestOverview::Registered() {
    QuestOverview* overview = platform::Engine::Require().Single<QuestOverviewSlot>().instance.Get();
    return overview && !overview->IsDestroyed() ? overview : nullptr;
}

void QuestOverview::Awake() {
    platform::Engine::Require().Single<QuestOverviewSlot>().instance = HandleOf<QuestOverview>();
}

void QuestOverview::Open(CloseCallback closeCallback) {
    OpenWindow(std::move(closeCallback), kKeepDepth, true);
}
