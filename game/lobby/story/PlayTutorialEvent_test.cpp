// The first-time story trigger and the story test controls, in the room against the stand-in game
// server.
#include "game/lobby/story/PlayTutorialEvent.h"

#include <gtest/gtest.h>

#include <string>

#include "game/data/storage/ClientFlag.h"
#include "game/data/tables/ConfigStringData.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/story/EventMode.h"
#include "game/lobby/story/EventModeTest.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/testing/ScreenBench.h"

namespace {

// Every test starts with player 0 signed in and in the room, and with two story settings loaded:
// one naming the script "choices", one present but blank.
class TutorialTest : public ::testing::Test {
protected:
    TutorialTest() {
        bench.SignIn(0, "Tester");
        // Kept as a flag because a constructor cannot use ASSERT; each test checks it first,
        // before anything dereferences the room.
        entered = bench.EnterRoom(0);
        bench.On(0, [] {
            EXPECT_TRUE(ConfigStringData::GetInstance().SetConfigStringDataInfo(
                R"([{"key": "Tutorial_Lobby", "content": "choices"}, {"key": "Tutorial_Blank", "content": ""}])"));
        });
    }
    // A trigger placed in the room; it runs when it starts, on the next frame.
    PlayTutorialEvent* Place(const std::string& key, bool waitLoaded = true) {
        // Key and waitLoaded are set in the same call that adds the component, because Start reads
        // them on the next frame.
        PlayTutorialEvent* trigger = bench.On(0, [&] {
            auto* made = bench.Engine(0).Scenes().CreateObject("Tutorial")->AddComponent<PlayTutorialEvent>();
            made->key = key;
            made->waitLoaded = waitLoaded;
            return made;
        });
        bench.Seconds(0.1);
        return trigger;
    }
    bool Showing() {
        return bench.On(0, [] { return EventMode::instance() != nullptr; });
    }
    int Counter(const std::string& key) {
        return bench.On(0, [&] { return ClientFlag::Get(key); });
    }
    // Does nothing when no story is open. The second afterwards gives the window time to go.
    void CloseStory() {
        bench.On(0, [] {
            if (EventMode* story = EventMode::instance()) story->Close();
        });
        bench.Seconds(1);
    }
    // Goes through the living room, so it must not be called once LobbyMode has been destroyed.
    LoadingPanel& Overlay() {
        return *bench.On(0, [] { return LobbyMode::instance()->loadingPanel.Get(); });
    }

    ScreenBench bench;
    bool entered = false;
};

TEST_F(TutorialTest, TheStoryPlaysOnceAndLaterStartsOnlyCount) {
    ASSERT_TRUE(entered);
    // Three ways to have no story: no key, a key without a setting, and a setting with empty text.
    for (const char* key : {"", "Tutorial_Missing", "Tutorial_Blank"}) {
        PlayTutorialEvent* trigger = Place(key);
        EXPECT_FALSE(Showing()) << key;
        // Read as text to show that nothing was stored for the key at all.
        EXPECT_EQ(bench.On(0, [&] { return ClientFlag::GetStr(key); }), "") << "no counter for " << key;
        bench.On(0, [&] { EXPECT_EQ(trigger->storyFile, ""); });
    }

    Place("Tutorial_Lobby");
    EXPECT_EQ(Counter("Tutorial_Lobby"), 1);
    EXPECT_TRUE(Showing()) << "no busy overlay: the story opens at once";
    CloseStory();
    ASSERT_FALSE(Showing());
    // Each pass places a new trigger: the counter goes from 1 to 2 and then 3, while the story
    // stays shut.
    for (int again : {2, 3}) {
        Place("Tutorial_Lobby");
        EXPECT_EQ(Counter("Tutorial_Lobby"), again);
        EXPECT_FALSE(Showing());
    }
}

TEST_F(TutorialTest, TheStoryWaitsForTheBusyOverlayUnlessToldNot) {
    ASSERT_TRUE(entered);
    // Opened before the trigger is placed, so the waiting task finds it active on its first look.
    bench.On(0, [&] { Overlay().Open(); });
    Place("Tutorial_Lobby");
    EXPECT_EQ(Counter("Tutorial_Lobby"), 1) << "counted before the story shows";
    bench.Seconds(1);
    EXPECT_FALSE(Showing());
    bench.On(0, [&] { Overlay().Close(); });
    // Steps until the story shows, since the overlay need not vanish in the frame it is told to
    // close.
    ASSERT_TRUE(bench.StepUntil([&] { return Showing(); }));
    bench.On(0, [&] { EXPECT_FALSE(Overlay().Object().ActiveSelf()); });
    CloseStory();

    bench.On(0, [&] {
        // Back to zero, so the next trigger counts as the first again.
        ClientFlag::Set("Tutorial_Lobby", 0);
        Overlay().Open();
    });
    // The overlay is open again, but with waitLoaded off the task skips the loop.
    Place("Tutorial_Lobby", false);
    EXPECT_TRUE(Showing()) << "not waiting";
    bench.On(0, [&] { Overlay().Close(); });
}

TEST_F(TutorialTest, ATriggerWhoseRoomGoesDuringTheWaitOpensNothing) {
    ASSERT_TRUE(entered);
    // Taken while the room lives: Overlay() could not reach the panel after the room is destroyed.
    platform::Handle<LoadingPanel> overlay = bench.On(0, [&] { return Overlay().HandleOf<LoadingPanel>(); });
    bench.On(0, [&] { overlay->Open(); });
    Place("Tutorial_Lobby");
    bench.On(0, [&] { bench.Engine(0).Scenes().Destroy(&LobbyMode::instance()->Object()); });
    bench.Seconds(0.1);
    // The wait ends whether the overlay went with the room or fades now.
    bench.On(0, [&] {
        if (LoadingPanel* panel = overlay.Get()) panel->Close();
    });
    bench.Seconds(1);
    EXPECT_EQ(bench.On(0, [] { return LobbyMode::instance(); }), nullptr);
    EXPECT_FALSE(Showing());
    // The count was stored before the wait, so it stays although no story opened.
    EXPECT_EQ(Counter("Tutorial_Lobby"), 1);
}

TEST_F(TutorialTest, TheTestControlsOpenTheirStoryByNameAndDoNothingWithoutOne) {
    ASSERT_TRUE(entered);
    EventModeTest* test = bench.On(0, [&] {
        return bench.Engine(0).Scenes().CreateObject("StoryTest")->AddComponent<EventModeTest>();
    });
    bench.On(0, [&] {
        // eventName is still empty, so neither control may open anything.
        test->TestEventMode();
        test->TestEventModeAtLobby();
    });
    bench.Seconds(0.5);
    EXPECT_FALSE(Showing()) << "no name, no story";

    bench.On(0, [&] {
        test->eventName = "choices";
        test->TestEventMode();
    });
    bench.Seconds(0.5);
    // Fetched after half a second, because the window is not expected to be there at once.
    EventMode* own = bench.On(0, [&] { return test->eventMode.Get(); });
    ASSERT_NE(own, nullptr);
    bench.On(0, [&] {
        EXPECT_EQ(own->GetTransform().Parent(), &test->GetTransform());
        EXPECT_FALSE(own->EventList().empty()) << "the script is loaded";
        // A second call while the window lives must keep the same one, not make another.
        test->TestEventMode();
        EXPECT_EQ(test->eventMode.Get(), own) << "the living window is used again";
    });
    CloseStory();

    bench.On(0, [&] { test->TestEventModeAtLobby(); });
    bench.Seconds(0.5);
    EXPECT_TRUE(Showing()) << "through the room";
    // The handle resolves to null once its window is destroyed.
    EXPECT_EQ(bench.On(0, [&] { return test->eventMode.Get(); }), nullptr) << "the own window has gone";
    CloseStory();

    // Without the room, the lobby control has nothing to open the story in, although eventName is
    // still set.
    bench.On(0, [&] { bench.Engine(0).Scenes().Destroy(&LobbyMode::instance()->Object()); });
    bench.Seconds(0.1);
    bench.On(0, [&] { test->TestEventModeAtLobby(); });
    bench.Seconds(0.5);
    EXPECT_FALSE(Showing()) << "no room, no story";
}

}  // namespace
