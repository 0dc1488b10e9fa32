// The emote panel in the room, outside any realtime room: the emotes of the router's preview avatar.
#include "game/lobby/social/SocialView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/fighters/ActionActor.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/testing/ScreenBench.h"

namespace {

class EmotePanelTest : public ::testing::Test {
protected:
    EmotePanelTest() {
        bench.SignIn(0, "Tester");
        // A constructor cannot use ASSERT, so the result is kept and the tests assert it first.
        entered = bench.EnterRoom(0);
    }
    // The preview avatar as a display-mode build makes it: a switched-off fighter with its emotes.
    ActionActor* PreviewFighter() {
        // The two returns of this lambda must have the same type, hence the cast of the null
        // pointer.
        return bench.On(0, [] {
            AvatarController* avatar = LobbyMode::instance()->modelViewer->avatarController.Get();
            if (!avatar) return static_cast<ActionActor*>(nullptr);
            auto* fighter = avatar->Object().GetComponent<ActionActor>();
            // Reuses a fighter the avatar already has, so calling this twice does not add a second
            // component.
            if (!fighter) fighter = avatar->Object().AddComponent<ActionActor>();
            fighter->isNPC = false;
            fighter->LoadSocialAnimation();
            // Switching the component off does not hide it from GetComponent, so ChosenFighter
            // still finds it and a pick can set its state.
            fighter->SetEnabled(false);
            return fighter;
        });
    }
    // Opens the panel by the room's real button, then gives it 0.3 seconds before the view is
    // read.
    SocialView* OpenFromButton() {
        bench.Tap(0, "UI Root/UIRootUI/Buttons/SocialButton");
        bench.Seconds(0.3);
        return bench.On(0, [] { return LobbyMode::instance()->socialView.Get(); });
    }
    // The parent is asked because closing hides the panel root, not the list's own object.
    bool Shown(SocialView* view) {
        return bench.On(0, [&] { return view->GetTransform().Parent()->Object().ActiveInHierarchy(); });
    }

    ScreenBench bench;
    bool entered = false;
};

TEST_F(EmotePanelTest, ListsThePreviewsEmotesOnceAndAPickPlaysOneAndCloses) {
    ASSERT_TRUE(entered);
    ActionActor* fighter = PreviewFighter();
    ASSERT_NE(fighter, nullptr);
    ASSERT_EQ(fighter->SocialAnimation.size(), 3u);
    // The list keeps its base's order, the highest number first.
    const std::vector<std::string> listed = {"2: 跳舞", "1: 鞠躬", "0: 揮手"};

    SocialView* view = OpenFromButton();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(bench.Cells(0, view), listed);
    bench.On(0, [&] { view->Close(); });
    // The same view must come back: the panel is hidden and shown again, not built anew.
    ASSERT_EQ(OpenFromButton(), view);
    EXPECT_EQ(bench.Cells(0, view), listed) << "opening again adds nothing";
    // The cells are compared as text; this also counts the stored items, so a leftover that is not
    // shown would be noticed.
    EXPECT_EQ(bench.On(0, [&] { return view->GetObjects().size(); }), 3u);

    // The item is found by its uid, not by its row. The tap then goes through the item's button,
    // its uid and the view.
    const std::string second = bench.On(0, [&] { return bench.PathOf(view->GetObject("1")->Object()); });
    ASSERT_NE(bench.Tap(0, second), nullptr) << second;
    // Emote 1 is the state Social + 1, so emote 0 would be Social itself.
    EXPECT_EQ(fighter->CurrentActionState(), ActionActor::Social + 1);
    EXPECT_FALSE(Shown(view));
}

TEST_F(EmotePanelTest, WithoutAnyFighterTheListStaysEmptyAndAPickOnlyCloses) {
    ASSERT_TRUE(entered);
    bench.On(0, [] {
        ModelViewer& preview = *LobbyMode::instance()->modelViewer;
        // Destroying the avatar's object removes the last place ChosenFighter looks, as the client
        // is in no realtime room.
        if (AvatarController* avatar = preview.avatarController.Get()) platform::Scenes().Destroy(&avatar->Object());
    });
    // Gives the destruction time to take effect before the panel is opened.
    bench.Seconds(0.1);
    SocialView* view = OpenFromButton();
    ASSERT_NE(view, nullptr);
    // An empty list does not keep the panel from opening.
    EXPECT_TRUE(Shown(view));
    EXPECT_EQ(bench.Cells(0, view), std::vector<std::string>{});
    bench.On(0, [&] {
        EXPECT_EQ(SocialView::ChosenFighter(), nullptr);
        // The pick has no fighter to play on, yet it must still close the panel.
        view->DoSocial(0);
    });
    EXPECT_FALSE(Shown(view));
}

}  // namespace
