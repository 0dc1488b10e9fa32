/*
 * Checks the immediate-mode layer by stepping a headless engine and reading the commands each pass
 * left behind. A panel with two buttons and a label is the drawing component; clicks and callbacks
 * are scripted between steps and their effect is read after the next one.
 */
#include "platform/engine/ImmediateGui.h"

#include <gtest/gtest.h>

#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

class Panel : public GuiComponent {
public:
    int pauses = 0;
    std::string status = "idle";

    void DrawGui() override {
        if (GUI::Button({10, 10, 250, 20}, "Pause")) ++pauses;
        if (GUI::Button({10, 40, 250, 20}, "Play")) status = "playing";
        GUI::Label({270, 10, 200, 30}, "Status: " + status, {.fontSize = 14});
    }
};

class ImmediateGuiTest : public ::testing::Test {
protected:
    TestEngine engine;
    ImmediateGui& gui = ImmediateGui::Of(*engine);
    Panel* panel = CreateObject("Panel")->AddComponent<Panel>();
};

}  // namespace

TEST_F(ImmediateGuiTest, EveryPassRecordsWhatWasDrawnAndScriptedClicksPressOneButton) {
    engine->Step();
    ASSERT_EQ(gui.CommandCount(), 3u);
    const GuiCommand* label = gui.Find("Status: idle");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->kind, GuiCommand::Kind::Label);
    EXPECT_EQ(label->rect, (Rect{270, 10, 200, 30}));
    EXPECT_EQ(label->style.fontSize, 14);

    // Aims at (135, 50), inside the rectangle of Play alone; the failed lookup after it must leave
    // this pending click in place.
    ASSERT_TRUE(gui.ClickButton("Play"));
    EXPECT_FALSE(gui.ClickButton("No such button"));
    engine->Step();
    EXPECT_EQ(panel->status, "playing");
    EXPECT_TRUE(gui.Find("Play")->clicked);
    EXPECT_NE(gui.Find("Status: playing"), nullptr) << "drawn after the button in the same pass";
    engine->Step();
    EXPECT_FALSE(gui.Find("Play")->clicked) << "a click is answered once";

    gui.Click({5, 5});  // on no button
    engine->Step();
    EXPECT_EQ(panel->pauses, 0);
    gui.ClickButton("Pause");
    // With the panel off, no button takes the click, and the pass clears it at its end, so it
    // cannot surface once the panel is back.
    panel->SetEnabled(false);
    engine->Step();
    EXPECT_EQ(gui.CommandCount(), 0u) << "a disabled panel draws nothing";
    panel->SetEnabled(true);
    engine->Step();
    EXPECT_EQ(panel->pauses, 0) << "a click not answered in its pass is dropped";
}

TEST_F(ImmediateGuiTest, EndOfFrameCallbacksRunOnceAfterTheFrameAndMayDrawAQuad) {
    engine->Single<Screen>().SetResolution(640, 1136);
    auto fade = Material::Create("Custom/ScreenFade2");
    std::vector<long> ran;
    // Queued copies refer to this variable, so it must outlive the steps that run them.
    std::function<void()> draw = [&] {
        ran.push_back(engine->GetTime().FrameCount());
        fade->SetColor({0, 0, 0, 0.25f});
        GUI::DrawFullScreenQuad(fade);
        gui.AtEndOfFrame(draw);  // again at the end of the next frame
    };
    gui.AtEndOfFrame(draw);
    engine->Step();
    engine->Step();
    EXPECT_EQ(ran, (std::vector<long>{1, 2}));
    // Changed after drawing, so a quad that read the material late would show white here.
    fade->SetColor({1, 1, 1, 1});
    const GuiCommand* quad = nullptr;
    // The panel's three commands come first in the pass, then the quad, so the list has to be
    // searched for it.
    for (const GuiCommand& c : gui)
        if (c.kind == GuiCommand::Kind::FullScreenQuad) quad = &c;
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->rect, (Rect{0, 0, 640, 1136}));
    EXPECT_EQ(quad->material, fade);
    EXPECT_EQ(quad->materialColor, (Color{0, 0, 0, 0.25f})) << "the colour when drawn";
    EXPECT_EQ(gui.PassCount(), 2);
}
