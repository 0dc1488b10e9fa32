/*
 * Copies the local singer's gauges into three labels on each frame that passes the checks in
 * Update: match state, class and a registered network object. When a check fails the labels keep
 * their last text. Waking records the panel in an engine-wide slot, from which GetInstance reads
 * it.
 */
#include "game/arena/ConvertRatePanel.h"

#include <string>

#include "game/arena/ArenaReferee.h"
#include "game/realtime/ArenaNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/TextLabel.h"

namespace {
struct ConvertRatePanelSlot {
    platform::Handle<ConvertRatePanel> ins;
};
}  // namespace

ConvertRatePanel* ConvertRatePanel::GetInstance() {
    platform::Engine* engine = platform::Engine::Current();
    auto* slot = engine ? engine->Find<ConvertRatePanelSlot>() : nullptr;
    return slot ? slot->ins.Get() : nullptr;
}

void ConvertRatePanel::WhenWoken() {
    platform::Engine::Require().Single<ConvertRatePanelSlot>().ins = HandleOf<ConvertRatePanel>();
}

void ConvertRatePanel::Update() {
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee ||
        (referee->GameState != ArenaGameState::Ready && referee->GameState != ArenaGameState::GameStart))
        return;
    const auto& me = platform::net::MultiplayerClient::Get().LocalPlayer();
    int32_t myClass = 0;
    // A player whose class is not set yet counts as no singer.
    if (!me.TryGetProperty("Class", myClass) || myClass != 4) return;
    // The key is "User" and the actor number, so actor 3 is looked up as "User3".
    ArenaNetwork* singer = referee->Find("User" + std::to_string(me.ActorNumber()));
    if (!singer) return;
    // Writes the status value as it comes, without scaling, and skips a label that is not wired.
    auto show = [&](const platform::Handle<platform::TextLabel>& label, const char* key) {
        if (platform::TextLabel* l = label.Get()) l->SetText(std::to_string(singer->Status(key)) + "%");
    };
    show(labelAlpha, "Alpha");
    show(labelBeta, "Beta");
    show(labelGamma, "Gamma");
}
