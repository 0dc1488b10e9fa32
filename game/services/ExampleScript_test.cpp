/*
 * Drives the music test panel through the GUI commands it records: finds buttons by caption,
 * clicks them, steps the engine and compares labels and the state of the MusicPlayer. The fixture
 * registers both clips before it adds the panel, so the play buttons have something to find. The
 * single test is one sequence in which each press builds on the music state left by the one
 * before, so its steps cannot be reordered freely.
 */
#include "game/services/ExampleScript.h"

#include <gtest/gtest.h>

#include "game/services/MusicManager.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

class ExampleScriptTest : public ::testing::Test {
protected:
    // The registered names equal the ones the play buttons pass to MusicManager.
    ExampleScriptTest() {
        auto clip = [](const std::string& name, float length) {
            auto made = std::make_shared<AudioClip>();
            made->name = name;
            made->length = length;
            return made;
        };
        Resources::Of(*engine).Register("Dark Descent", clip("Dark Descent", 120.0f));
        Resources::Of(*engine).Register("The Dark Amulet", clip("The Dark Amulet", 90.0f));
        CreateObject("Example")->AddComponent<ExampleScript>();
    }

    TestEngine engine;
    // Declared after the engine because its initializer uses it, and members are initialized in
    // order of declaration.
    ImmediateGui& gui = ImmediateGui::Of(*engine);

    // The step after the click gives the panel a frame in which to act on it, so callers can check
    // the result straight away.
    void Press(const char* text) {
        ASSERT_TRUE(gui.ClickButton(text)) << text;
        engine->Step();
    }
    // Keeps the order of drawing: music name first, then volume, then whether it plays.
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (const GuiCommand& c : gui)
            if (c.kind == GuiCommand::Kind::Label) out.push_back(c.text);
        return out;
    }
};

}  // namespace

TEST_F(ExampleScriptTest, TenButtonsDriveTheMusicAndThreeLabelsShowIt) {
    // The panel has to be drawn once before there are commands to find.
    engine->Step();
    const char* texts[] = {"Play Music 1 (fade in/out: 5s/5s)",
                           "Play Music 2 (fade in/out: 1s/1s)",
                           "Play Music 2 (fade in/out: 3s/0.5s)",
                           "Pause",
                           "Unpause/Play",
                           "Stop the music (fadeOut of 3s)",
                           "Set volume to 25% immediately",
                           "Set volume to 25% over 3s",
                           "Set volume to 100% immediately",
                           "Set volume to 100% over 1s"};
    for (int i = 0; i < 10; ++i) {
        const GuiCommand* b = gui.Find(texts[i]);
        ASSERT_NE(b, nullptr) << texts[i];
        EXPECT_EQ(b->kind, GuiCommand::Kind::Button);
        // Buttons stand 30 apart from 10 on, so the last one, with i = 9, is at 280.
        EXPECT_EQ(b->rect, (Rect{10, 10.0f + 30 * i, 250, 20}));
    }
    EXPECT_TRUE(Labels().empty()) << "no clip yet";

    Press("Play Music 1 (fade in/out: 5s/5s)");
    MusicPlayer* player = MusicManager::getMusicPlayer();
    EXPECT_EQ(player->status, MusicPlayer::MusicPlayerStatus::FadingIn);
    EXPECT_EQ(player->fadeIn, 5);
    engine->StepSeconds(1);
    auto labels = Labels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0], "Music: Dark Descent");
    // One second into five, a straight ramp to full volume would give 0.2, so the fade starts more
    // slowly than that. Only the beginning of the text is compared, which leaves the later digits
    // open.
    EXPECT_EQ(labels[1].rfind("Volume: 0.03", 0), 0u) << "a second into a 5 s fade-in: " << labels[1];
    EXPECT_EQ(labels[2], "Is playing: True");
    EXPECT_EQ(gui.Find("Music: Dark Descent")->rect, (Rect{270, 10, 200, 30}));

    // The third button passes a fade-out of 5 s, whatever its caption says.
    Press("Play Music 2 (fade in/out: 3s/0.5s)");
    EXPECT_EQ(player->status, MusicPlayer::MusicPlayerStatus::FadingOut);
    EXPECT_EQ(player->fadeOut, 5);
    EXPECT_EQ(player->fadeIn, 0.5f);
    // Music is already playing, so the new clip waits here while the old one fades out.
    EXPECT_EQ(player->nextclip->name, "The Dark Amulet");

    Press("Set volume to 25% immediately");
    EXPECT_EQ(player->volume, 0.25f);
    Press("Pause");
    // One more frame passes before the label is read, so that it shows the source after the pause.
    engine->Step();
    EXPECT_EQ(Labels()[2], "Is playing: False");
    Press("Unpause/Play");
    engine->Step();
    EXPECT_EQ(Labels()[2], "Is playing: True");
}
