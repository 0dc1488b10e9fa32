#include "game/arena/BattleWidgets.h"

#include "game/arena/ComboManager.h"
#include "game/arena/ConvertRatePanel.h"
#include "game/arena/Radio.h"
#include "game/arena/SyncPanel.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

namespace {
platform::Handle<platform::UILabel> Label(platform::SceneObject& parent, const char* name) {
    return platform::Scenes().CreateObject(name, &parent)->AddComponent<platform::UILabel>()->HandleOf<platform::UILabel>();
}
}  // namespace

void BuildBattleWidgets(platform::SceneObject& battlePage) {
    platform::SceneManager& scenes = platform::Scenes();

    auto* radio = scenes.CreateObject("Radio", &battlePage)->AddComponent<Radio>();
    platform::SceneObject* box = scenes.CreateObject("RadioObject", &radio->Object());
    radio->RadioObject = box->AddComponent<platform::UISprite>()->HandleOf<platform::UISprite>();
    radio->NameLabel = Label(*box, "NameLabel");
    radio->MsgLabel = Label(*box, "MsgLabel");

    auto* combo = scenes.CreateObject("ComboManager", &battlePage)->AddComponent<ComboManager>();
    combo->Sprite = scenes.CreateObject("Sprite", &combo->Object())->GetHandle();
    combo->Combo = Label(combo->Object(), "Combo");
    combo->DMG = Label(combo->Object(), "DMG");
    combo->SetEnable(false);

    auto* gauges = scenes.CreateObject("ConvertRatePanel", &battlePage)->AddComponent<ConvertRatePanel>();
    gauges->labelAlpha = Label(gauges->Object(), "labelAlpha");
    gauges->labelBeta = Label(gauges->Object(), "labelBeta");
    gauges->labelGamma = Label(gauges->Object(), "labelGamma");

    auto* sync = scenes.CreateObject("SyncPanel", &battlePage)->AddComponent<SyncPanel>();
    sync->Sync = Label(sync->Object(), "Sync");
}
