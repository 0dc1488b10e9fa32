/*
 * Builds the battle page's HUD objects in code and wires their labels, images and sound sources
 * into the handles of the components that drive them. The small helpers each add one component and
 * return its handle. BuildBattleWidgets leaves its components running, while BuildSingerPanels
 * switches both of its panels off once they are wired. The cast panel is built before the beat
 * panel because the clicker keeps a handle to it.
 */
#include "game/arena/BattleWidgets.h"

#include <utility>

#include "game/arena/ComboManager.h"
#include "game/arena/ConvertRatePanel.h"
#include "game/arena/Radio.h"
#include "game/arena/SongActivePanel.h"
#include "game/arena/SyncPanel.h"
#include "game/fighters/ui/Clicker.h"
#include "platform/engine/Audio.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/DragSlider.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextureImage.h"

namespace {
platform::Handle<platform::TextLabel> Label(platform::SceneObject& parent, const char* name) {
    return platform::Scenes().CreateObject(name, &parent)->AddComponent<platform::TextLabel>()->HandleOf<platform::TextLabel>();
}
platform::Handle<platform::TextureImage> Texture(platform::SceneObject& parent, const char* name) {
    return platform::Scenes()
        .CreateObject(name, &parent)
        ->AddComponent<platform::TextureImage>()
        ->HandleOf<platform::TextureImage>();
}
// Adds to the given object itself, whereas Label and Texture create a child first. Playing on
// waking is turned off, so opening a panel does not start its sounds.
platform::Handle<platform::SoundSource> Source(platform::SceneObject& object) {
    auto* source = object.AddComponent<platform::SoundSource>();
    source->SetPlayWhenWoken(false);
    return source->HandleOf<platform::SoundSource>();
}
}  // namespace

void BuildBattleWidgets(platform::SceneObject& battlePage) {
    platform::SceneManager& scenes = platform::Scenes();

    auto* radio = scenes.CreateObject("Radio", &battlePage)->AddComponent<Radio>();
    platform::SceneObject* box = scenes.CreateObject("RadioObject", &radio->Object());
    radio->RadioObject = box->AddComponent<platform::AtlasImage>()->HandleOf<platform::AtlasImage>();
    // Both labels hang under the box, not under the radio, so they appear and vanish with it.
    radio->NameLabel = Label(*box, "NameLabel");
    radio->MsgLabel = Label(*box, "MsgLabel");

    auto* combo = scenes.CreateObject("ComboManager", &battlePage)->AddComponent<ComboManager>();
    combo->Sprite = scenes.CreateObject("Sprite", &combo->Object())->GetHandle();
    combo->Combo = Label(combo->Object(), "Combo");
    combo->DMG = Label(combo->Object(), "DMG");
    // Must follow the three assignments above: SetEnable works through those handles and skips
    // empty ones, so an earlier call would leave the pieces visible. The manager's own object
    // stays active and keeps its Update.
    combo->SetEnable(false);

    auto* gauges = scenes.CreateObject("ConvertRatePanel", &battlePage)->AddComponent<ConvertRatePanel>();
    gauges->labelAlpha = Label(gauges->Object(), "labelAlpha");
    gauges->labelBeta = Label(gauges->Object(), "labelBeta");
    gauges->labelGamma = Label(gauges->Object(), "labelGamma");

    auto* sync = scenes.CreateObject("SyncPanel", &battlePage)->AddComponent<SyncPanel>();
    sync->Sync = Label(sync->Object(), "Sync");
}

platform::Handle<Clicker> BuildSingerPanels(platform::SceneObject& battlePage) {
    platform::SceneManager& scenes = platform::Scenes();

    platform::SceneObject* castObject = scenes.CreateObject("SongActivePanel", &battlePage);
    auto* cast = castObject->AddComponent<SongActivePanel>();
    cast->Label = Label(*castObject, "Label");
    cast->Tex = Texture(*castObject, "Tex");
    // One switch on the panel's object hides the label and the image with it.
    castObject->SetActive(false);

    platform::SceneObject* panel = scenes.CreateObject("MusicGameMain", &battlePage);
    auto* clicker = panel->AddComponent<Clicker>();
    clicker->SongActivePanel = cast->HandleOf<SongActivePanel>();
    clicker->Samples = Label(*panel, "Samples");
    clicker->DebugInfo = Label(*panel, "DebugInfo");
    clicker->AlphaInfo = Label(*panel, "AlphaInfo");
    clicker->BetaInfo = Label(*panel, "BetaInfo");
    clicker->GammaInfo = Label(*panel, "GammaInfo");
    clicker->PowerBar =
        scenes.CreateObject("PowerBar", panel)->AddComponent<platform::AtlasImage>()->HandleOf<platform::AtlasImage>();
    clicker->Outsider = Texture(*panel, "Outsider");
    clicker->Inner = Texture(*panel, "Inner");
    // Each pair carries a pointer to the clicker's field, so the loop stores the new handle in the
    // clicker itself; a copied handle would leave the field empty.
    for (auto [name, fx] : {std::pair{"AlphaFX", &clicker->AlphaFX}, std::pair{"BetaFX", &clicker->BetaFX},
                            std::pair{"GammaFX", &clicker->GammaFX}}) {
        platform::SceneObject* effect = scenes.CreateObject(name, panel);
        // Switched off individually, so opening the panel does not show the three effects; each
        // waits to be switched on by itself.
        effect->SetActive(false);
        *fx = effect->GetHandle();
    }
    clicker->BGM = Source(*panel);
    // The second source gets a child object of its own, while the music source sits on the panel.
    clicker->Miss = Source(*scenes.CreateObject("Tap", panel));
    auto* latency = scenes.CreateObject("Latancy", panel)->AddComponent<platform::DragSlider>();
    latency->SetValue(0.5f);
    clicker->Latancy = latency->HandleOf<platform::DragSlider>();
    panel->SetActive(false);
    return clicker->HandleOf<Clicker>();
}
