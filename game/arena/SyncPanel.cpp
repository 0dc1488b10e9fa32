/*
 * Show is static and finds the panel through an engine-held slot that WhenWoken fills. It only
 * stores the target; Update then raises the shown number by one per frame until both meet.
 */
#include "game/arena/SyncPanel.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"

namespace {
struct SyncPanelSlot {
    platform::Handle<SyncPanel> ins;
};
}  // namespace

SyncPanel* SyncPanel::GetInstance() {
    platform::Engine* engine = platform::Engine::Current();
    auto* slot = engine ? engine->Find<SyncPanelSlot>() : nullptr;
    return slot ? slot->ins.Get() : nullptr;
}

void SyncPanel::WhenWoken() {
    platform::Engine::Require().Single<SyncPanelSlot>().ins = HandleOf<SyncPanel>();
}

void SyncPanel::Show(int sync) {
    SyncPanel* panel = GetInstance();
    if (!panel) return;
    panel->syncRate = sync;
    // A lower positive rate leaves the figure standing: Show(40) after 75 keeps "75%". Zero or
    // less restarts the count.
    if (sync <= 0) {
        panel->fakeSyncRate = 0;
        if (platform::TextLabel* label = panel->Sync.Get()) label->SetText("0%");
    }
    panel->Object().SetActive(sync >= 0);
}

void SyncPanel::Update() {
    if (fakeSyncRate >= syncRate) return;
    ++fakeSyncRate;
    if (platform::TextLabel* label = Sync.Get()) label->SetText(std::to_string(fakeSyncRate) + "%");
}
