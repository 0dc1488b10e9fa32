/*
 * Checks which path each kind stands for and which events make a sound. Sounds are observed
 * through the audio play log, which holds clip names and not paths: "SFX/ok" shows up there as
 * "ok".
 */
#include "game/services/PlaySFX.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/services/BuiltInResources.h"
#include "platform/engine/Audio.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/UIDriver.h"
#include "platform/testing/UITestScreen.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

class PlaySFXTest : public ::testing::Test {
protected:
    PlaySFXTest() { RegisterBuiltInResources(*engine); }

    std::vector<std::string> Played() {
        std::vector<std::string> names;
        for (const PlayRecord& r : AudioSystem::Of(*engine).PlayLog())
            names.emplace_back(r.clipName);
        return names;
    }

    TestEngine engine;
};

}  // namespace

TEST_F(PlaySFXTest, EachKindNamesItsSound) {
    using T = PlaySFX::SFXType;
    struct Case {
        T type;
        const char* sound;
    };
    // 5 and -1 lie just outside the kinds and must give an empty path, not the custom one.
    for (Case c : {Case{T::Custom, "SFX/fx_custom"}, Case{T::Click, "SFX/se_click"}, Case{T::OK, "SFX/ok"},
                   Case{T::Switch, "SFX/se_switch"}, Case{T::Connect, "SFX/connect"},
                   Case{static_cast<T>(5), ""}, Case{static_cast<T>(-1), ""}}) {
        EXPECT_EQ(PlaySFX::SoundOf(c.type, "SFX/fx_custom"), c.sound) << static_cast<int>(c.type);
    }
}

TEST_F(PlaySFXTest, ASwitchSoundSetToPlayOnClickPlaysOnEveryClick) {
    UITestScreen screen;
    UIDriver driver(*engine);
    PushButton* gear = UITestScreen::Button(screen.root, "Gear", "", 0, {-200, 0});
    auto* sfx = gear->Object().AddComponent<PlaySFX>();
    sfx->type = PlaySFX::SFXType::Switch;
    sfx->onClick = true;
    PushButton* mute = UITestScreen::Button(screen.root, "Mute", "", 0, {200, 0});
    // onClick stays false by default, so the tap on this button must leave no entry among the
    // three from the other.
    mute->Object().AddComponent<PlaySFX>()->type = PlaySFX::SFXType::Click;  // clicks not asked for

    driver.Tap("UI Root/Gear");
    driver.Tap("UI Root/Mute");
    driver.Tap("UI Root/Gear");
    driver.Tap("UI Root/Gear");
    EXPECT_EQ(Played(), (std::vector<std::string>{"se_switch", "se_switch", "se_switch"}));
}

TEST_F(PlaySFXTest, ShowingAndHidingPlayOnlyWhenAsked) {
    struct Case {
        bool onEnable, onDisable;
        std::vector<std::string> played;
    };
    const Case cases[] = {
        {true, false, {"connect"}},
        {false, true, {"connect"}},
        {true, true, {"connect", "connect"}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        // All cases share one engine, so sounds of the case before must be cleared.
        AudioSystem::Of(*engine).ClearPlayLog();
        SceneObject* popIn = CreateObject("PopIn");
        // Hidden before the component is added, so that the flags are set by the time the object
        // is first shown.
        popIn->SetActive(false);
        auto* sfx = popIn->AddComponent<PlaySFX>();
        sfx->type = PlaySFX::SFXType::Connect;
        sfx->onEnable = c.onEnable;
        sfx->onDisable = c.onDisable;
        popIn->SetActive(true);
        // With both flags set, showing and hiding give one entry each, hence two in the third
        // case.
        popIn->SetActive(false);
        EXPECT_EQ(Played(), c.played) << c.onEnable << c.onDisable;
    }
}

TEST_F(PlaySFXTest, TheCustomKindPlaysItsOwnPath) {
    SceneObject* o = CreateObject("Banner");
    o->SetActive(false);
    auto* sfx = o->AddComponent<PlaySFX>();
    sfx->customSFX = "SFX/ok";
    sfx->onEnable = true;
    o->SetActive(true);
    // The path is read at each play, so the change counts from the next showing on. Nothing is
    // found under it, and the log keeps its single entry.
    sfx->customSFX = "SFX/missing";
    // Silent in any case, as onDisable was left false.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(Played(), (std::vector<std::string>{"ok"}));
}
