/*
 * Plays story scripts in the window's real layout and checks what a player would see and what is
 * left behind afterwards. The fixture loads the packs and a player record, and Open clones the
 * window and keeps a handle, since a story window destroys itself when it closes. Tests load a
 * script by name, as inline JSON or as nodes, then alternate calls such as Next with stepped
 * frames. The time scale and the static window count are shared beyond one window, so several
 * tests check that both return to their old values.
 */
#include "game/lobby/story/EventMode.h"

#include <gtest/gtest.h>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/startup/AssetBundleManager.h"
#include "game/testing/PackContent.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/WidgetRoot.h"
#include "platform/ui/UIScreenDump.h"

using Manager = AssetBundles::AssetBundleManager;
using Gender = ClientDataRecords::AvatarGender;
using platform::LogLevel;
using platform::SceneObject;

namespace {

// The story window made from the "EventMode" template of the fixture "ui" pack, on a bare scene with
// every fixture pack loaded, stepped frame by frame in virtual time.
class StoryWindowTest : public ::testing::Test {
protected:
    StoryWindowTest() : run(device.Path()) {
        EXPECT_EQ(content.error, "");
        platform::SceneManager& scenes = run->Scenes();
        scenes.RegisterScene("StoryStage", [](platform::Scene&) { platform::WidgetRoot::Create("UI Root"); });
        // The number given back is what a changeScene command names in its message.
        afterScene = scenes.RegisterScene("StoryAfter", [](platform::Scene&) {});
        scenes.LoadScene("StoryStage");
        run->Step();
        // The order is fixed: the address must be set before Initialize fetches the manifest, and
        // the packs can be prepared only once the manifest is there.
        Manager::SetSourceAssetBundleURL(content.CdnUrl());
        auto manifest = Manager::Initialize();
        EXPECT_TRUE(run.StepUntil([&] { return manifest->IsDone(); }));
        platform::TaskHandle prepare =
            CoroutineHub::GetInstance()->RunTask(Manager::PrepareAllAssetBundle());
        EXPECT_TRUE(run.StepUntil([&] { return !prepare.IsRunning(); }));
        ClientData& data = ClientData::instance();
        data.userdata.emplace();
        // The name replaces "<name>" in story lines, and the gender set below decides the title,
        // here the caption "TitleFemale".
        data.userdata->name = "Lin";
        data.avatardata.emplace();
        data.avatardata->gender = Gender::GIRL;
        // Start-up has logged its own lines; tests count and search only what comes after.
        run.Log().Clear();
    }

    // The raw pointer is good only until the window closes. After any step that may close it, ask
    // Window(), which then gives null.
    EventMode* Open() {
        FileManager::TemplatePtr made = FileManager::LoadUI(EventMode::kTemplate);
        EXPECT_NE(made, nullptr);
        if (!made) return nullptr;
        SceneObject* root = run->Scenes().Find("UI Root");
        SceneObject* object = run->Scenes().CloneObjectAsChild(*root, *made);
        window = object->GetComponent<EventMode>()->HandleOf<EventMode>();
        return window.Get();
    }
    EventMode* Window() { return window.Get(); }

    void Step(double seconds) { run->StepSeconds(seconds); }
    // Frames until the shown text is the whole line.
    void TypeOut() {
        // The wait also ends when the window is gone, so the condition never reads through null;
        // the check below then fails with the log attached.
        ASSERT_TRUE(run->StepUntil([&] { return !Window() || Window()->ShownText() == Window()->message; }, 2000));
        ASSERT_NE(Window(), nullptr) << run.Log().Dump();
    }
    // Until the window takes taps, then the whole line typed.
    void WaitForLine() {
        // Text alone is not enough: a tap is refused while `locking` is set, so tests that call
        // Next wait for both.
        ASSERT_TRUE(run->StepUntil(
            [&] { return !Window() || (!Window()->locking && !Window()->message.empty()); }, 2000));
        ASSERT_NE(Window(), nullptr) << run.Log().Dump();
        TypeOut();
    }
    // The backlog as "name|line" entries.
    std::vector<std::string> Backlog() {
        std::vector<std::string> lines;
        for (const auto& entry : Window()->LogPanel->UILogObjects)
            if (UILogObject* o = entry.Get()) lines.push_back(o->NameLabel->Text() + "|" + o->Label->Text());
        return lines;
    }
    std::vector<std::string> ShownCards() {
        std::vector<std::string> cards;
        // Inactive cards are left out, so the list holds only what can be chosen now. An entry
        // joins the object's name, a six-digit index, to the card's text.
        for (const auto& entry : Window()->EventOptionScrollView->Objects)
            if (BaseScrollViewObject* o = entry.Get(); o && o->Object().ActiveSelf())
                cards.push_back(o->Object().Name() + ":" + o->Object().GetComponent<EventOptionCard>()->message);
        return cards;
    }
    float TimeScale() { return run->GetTime().TimeScale(); }

    // The member order matters: `run` is built from this folder's path, and it is destroyed before
    // both the folder and the packs.
    platform::testing::TempFolder device{"device"};
    PackContent content;
    PackContent::Run run;
    int afterScene = -1;
    platform::Handle<EventMode> window;
    int closes = 0;
    EventMode::CloseCallback countClose = [this](EventMode&) { ++closes; };
};

TEST_F(StoryWindowTest, AScriptWithoutNodesOpensAndClosesReportingOnce) {
    struct Case {
        const char* name;
        const char* json;  // null: by name
        bool error;
    };
    // A script that is missing and one that is an empty list both count as an empty story. Only
    // text that cannot be read as a list of nodes logs an error, yet the window closes in the same
    // way.
    const Case cases[] = {{"missing", nullptr, false},
                          {"empty", "[]", false},
                          {"broken", nullptr, true},
                          {"wrong kind", R"({"message":"x"})", true},
                          {"not JSON", "[{", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closes = 0;
        run.Log().Clear();
        EventMode* story = Open();
        if (c.json)
            story->LoadFromJsonString(c.json, countClose);
        else
            story->Load(c.name, countClose);
        Step(0.1);
        EXPECT_TRUE(story->LoadingGO->Object().ActiveSelf());
        // 0.8 s of loading, then the fade-in's first 0.45 s.
        Step(0.8 + 0.45 - 0.1 - 0.05);
        EXPECT_FALSE(story->isClose());
        EXPECT_EQ(EventMode::eventRefCount(), 1);
        Step(0.15);
        ASSERT_TRUE(story->isClose());
        // Closing has begun, but the callback comes only at its end, within the next half second.
        EXPECT_EQ(closes, 0);
        Step(0.5);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(Window(), nullptr);
        EXPECT_EQ(EventMode::eventRefCount(), 0);
        EXPECT_EQ(EventMode::instance(), nullptr);
        EXPECT_EQ(run.Log().AnyContains("cannot be read"), c.error) << run.Log().Dump();
    }
}

TEST_F(StoryWindowTest, ChoicesGenderLinksFastForwardAndRewind) {
    EventMode* story = Open();
    std::vector<std::string> told;
    story->Load("choices", countClose,
                [&](const std::string& tag, int index) { told.push_back(tag + "#" + std::to_string(index)); });
    EXPECT_EQ(EventMode::instance(), story);
    WaitForLine();
    const std::string title = Caption::Get("TitleFemale");
    EXPECT_EQ(story->NameLabel->Text(), title);
    EXPECT_EQ(story->Text->Text(), "Welcome, Lin.");
    EXPECT_EQ(story->CurrentFace, 3);
    EXPECT_NE(story->FaceLeft->MainTexture(), nullptr);
    EXPECT_NE(story->background->MainTexture(), nullptr);

    // Fast-forward triples the game's speed; the shake of "impact" holds the taps meanwhile.
    const float before = TimeScale();
    story->FastForward();
    EXPECT_EQ(TimeScale(), before * 3);
    EXPECT_EQ(story->ForwardLabel->Text(), Caption::Get("StopFastForward"));
    // Fast-forward goes on by itself to "impact" and then the choice, which switches it off.
    ASSERT_TRUE(run->StepUntil([&] { return !ShownCards().empty(); }, 600));
    EXPECT_FALSE(story->isFastForward());
    EXPECT_EQ(TimeScale(), before);
    EXPECT_EQ(ShownCards(), (std::vector<std::string>{"000000:Sorry.", "000001:I am busy."}));
    TypeOut();
    EXPECT_EQ(story->Text->Text(), "Welcome, Lin.") << "the line before a choice stays";
    story->Next();
    EXPECT_EQ(story->currentNode->tag, "ask") << "a tap does not pass a choice";

    // A tap on the second card makes that one choice, once.
    platform::UIDriver(*run.operator->()).Tap(platform::UIScreenDump::PathOf(story->EventOptionScrollView->Objects[1]->Object()));
    EXPECT_EQ(story->message, "Busy, madam?");
    WaitForLine();
    EXPECT_EQ(story->Text->Text(), "Busy, madam?");
    // The index counts options from 0, so the second card reports 1. A single entry proves that
    // the tap was not handled twice, by the card and by its button.
    EXPECT_EQ(told, std::vector<std::string>{"ask#1"});
    // The chosen option enters the backlog like a spoken line, under the speaker its node gives,
    // colour codes included.
    EXPECT_EQ(Backlog(), (std::vector<std::string>{title + "|Welcome, Lin.", "[ffcc00]Me[-]|I am busy.",
                                                   "Guide|Busy, madam?"}));

    // Rewind plays again from the first node with the portrait forgotten; the backlog keeps its lines.
    story->Rewind();
    // No frame has passed since Rewind, so the portrait is cleared in the call itself.
    EXPECT_EQ(story->FaceLeft->Alpha(), 0.0f);
    WaitForLine();
    Step(0.5);
    EXPECT_EQ(story->FaceLeft->Alpha(), 1.0f) << "the first portrait faded in again";
    // Three lines from the first pass and the first line played again. The second choice and its
    // answer therefore land at indexes 4 and 5 below.
    ASSERT_EQ(Backlog().size(), 4u);
    EXPECT_EQ(Backlog().back(), title + "|Welcome, Lin.");
    story->Next();
    ASSERT_TRUE(run->StepUntil([&] { return !ShownCards().empty(); }, 600));
    story->NextTo(0);
    WaitForLine();
    EXPECT_EQ(Backlog()[4], "Lin|Sorry.") << "a choice without a speaker is the player's";
    EXPECT_EQ(Backlog()[5], "Guide|No matter.");

    // Fast-forward to the end: the close gives the game its speed back.
    story->FastForward();
    ASSERT_TRUE(run->StepUntil([&] { return closes == 1; }, 2000));
    EXPECT_EQ(TimeScale(), before);
    // The callback still receives the window, so the object is looked for one frame later.
    run->Step();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(EventMode::eventRefCount(), 0);
}

TEST_F(StoryWindowTest, TheTypewriterShowsColourCodesWholeAndTapsFinishLines) {
    EventMode* story = Open();
    // At speed 0 each frame types one step, which lets the loop below record every stage.
    story->TypingSpeed = 0;
    story->LoadFromJsonString(R"([{"message":"ab[ff0000]cd[-]e"}, {"message":"x[y"}, {"message":"z"}])", countClose);
    ASSERT_TRUE(run->StepUntil([&] { return !story->locking && !story->message.empty(); }, 2000));
    std::vector<std::string> steps;
    // The limit of 20 ends the loop if the shown text never equals the line.
    while (story->ShownText() != story->message && steps.size() < 20) {
        run->Step();
        steps.push_back(story->ShownText());
    }
    // A colour code is taken in one step, and "[-]" is added while the colour is open, so no half
    // code is ever shown. The sixth step consumes the line's own "[-]" and looks like the fifth.
    // Five letters and two codes make seven steps.
    EXPECT_EQ(steps, (std::vector<std::string>{"a", "ab", "ab[ff0000][-]", "ab[ff0000]c[-]", "ab[ff0000]cd[-]",
                                               "ab[ff0000]cd[-]", "ab[ff0000]cd[-]e"}));

    // One character short: the tap goes on. More: it finishes the line first.
    story->Next();
    EXPECT_EQ(story->message, "x[y");
    // One frame shows only part of the four characters, so the tap completes the line instead of
    // leaving it.
    run->Step();
    story->Next();
    EXPECT_EQ(story->ShownText(), "x[y");
    EXPECT_EQ(story->message, "x[y");

    // An unpaired "[" keeps the closing code after the whole text, so fast-forward waits for a tap.
    story->Rewind();
    // The first tap completes the replayed first line, the second moves on to "x[y".
    story->Next();
    story->Next();
    story->FastForward();
    // Thirty frames are far more than the line needs. It stays because fast-forward waits for the
    // shown text to equal the message, and "x[y[-]" never does; the tap below sets the plain text
    // and so releases it.
    run->StepFrames(30);
    EXPECT_EQ(story->ShownText(), "x[y[-]");
    EXPECT_EQ(story->message, "x[y");
    story->Next();
    EXPECT_EQ(story->ShownText(), "x[y");
    run->StepFrames(2);
    EXPECT_EQ(story->message, "z") << "then fast-forward goes on";
}

TEST_F(StoryWindowTest, CommandsLockHideAndPlaceWithoutWaiting) {
    EventMode* story = Open();
    // The "image on" command below finds its picture under this name.
    platform::Resources::Current().Register("Story/Map", std::make_shared<platform::PixelTexture>());
    story->LoadFromJsonString(R"([
        {"command":"changeScene","message":"x1"}, {"command":"changeScene","message":"99"},
        {"command":"cutscene","param":"Opening","uncontrollableTime":1},
        {"command":"cutscene","uncontrollableTime":2},
        {"command":"hideUI"}, {"command":"image on","param":"Story/Map"},
        {"command":"cg","preloadCG":""}, {"command":"unknown"},
        {"message":"here"}, {"command":"image off"}, {"command":"openUI"}, {"message":"end"}])",
                              countClose);
    // All commands before "here" run without a tap. `locking` is already over here while
    // `uncontrollable` still holds, so the two are separate states.
    ASSERT_TRUE(run->StepUntil([&] { return !story->locking && !story->message.empty(); }, 2000));
    EXPECT_EQ(story->message, "here");
    // The second cutscene names no clip: it adds no object and only sets a new lock.
    ASSERT_EQ(story->CutScenePos->Children().size(), 1u);
    EXPECT_EQ(story->CutScenePos->Children()[0]->Name(), "Opening(Clone)");
    EXPECT_FALSE(story->background->Object().ActiveSelf());
    EXPECT_FALSE(story->ControllableUI[0]->ActiveSelf());
    EXPECT_TRUE(story->TexFrame->Object().ActiveSelf());
    EXPECT_NE(story->TexFrame->MainTexture(), nullptr);
    EXPECT_TRUE(run.Log().Contains(LogLevel::Error, "\"x1\" is not a whole number"));
    // Both scene changes are refused with this message, "x1" for not being a number and "99" as a
    // scene that is not there. The story goes on after each.
    EXPECT_EQ(run.Log().Count("Invalid change scene command!!"), 2);

    // The second lock replaced the first: input stays locked for its 2 s, and a tap does nothing.
    EXPECT_TRUE(story->uncontrollable);
    EXPECT_TRUE(story->UncontrollableMask->ActiveSelf());
    // With the line fully typed, the tap would move on if the lock did not refuse it.
    TypeOut();
    story->Next();
    story->ShowLogPanel();
    EXPECT_EQ(story->message, "here");
    EXPECT_FALSE(story->LogPanel->Object().ActiveSelf());
    Step(1.2);
    EXPECT_TRUE(story->uncontrollable) << "the first lock's second is over, the second lock's is not";
    ASSERT_TRUE(run->StepUntil([&] { return !story->uncontrollable; }, 200));
    EXPECT_FALSE(story->UncontrollableMask->ActiveSelf());

    // This one tap runs "image off" and "openUI" and arrives at the next line within the call.
    story->Next();
    EXPECT_EQ(story->message, "end");
    EXPECT_TRUE(story->ControllableUI[0]->ActiveSelf());
    Step(1.2);
    EXPECT_TRUE(story->TexFrame->Object().ActiveSelf());
    // The picture fades to 0.001 and not to zero, and its object stays active, so neither can be
    // used as a sign that no picture is shown.
    EXPECT_NEAR(story->TexFrame->Alpha(), 0.001f, 1e-6);
}

TEST_F(StoryWindowTest, ATimedHideShowsTheControlsAgain) {
    EventMode* story = Open();
    story->LoadFromJsonString(R"([{"command":"hideUI","uncontrollableTime":1}, {"message":"a"}])", countClose);
    WaitForLine();
    EXPECT_FALSE(story->ControllableUI[0]->ActiveSelf());
    // Longer than the 1 s given in the command. No openUI follows in the script, so the time alone
    // brings the controls back.
    Step(1.1);
    EXPECT_TRUE(story->ControllableUI[0]->ActiveSelf());
}

TEST_F(StoryWindowTest, ImpactShakesAndHoldsTaps) {
    EventMode* story = Open();
    story->LoadFromJsonString(R"([{"message":"a","faceID":0}, {"command":"impact"}, {"message":"b"}, {"message":"c"}])",
                              countClose);
    WaitForLine();
    // Taken before the shake, to prove that the portrait returns to exactly this place and does
    // not drift.
    const platform::Vector3 rest = story->FaceLeft->GetTransform().LocalPosition();
    story->Next();
    // "impact" does not wait: the same tap starts the shake and moves on to "b", which is typed
    // while the window shakes.
    EXPECT_EQ(story->message, "b");
    EXPECT_GT(story->ShakeTime, 0);
    // A finished line rules out that the tap below merely completes the text; only the shake can
    // hold it.
    TypeOut();
    story->Next();
    EXPECT_EQ(story->message, "b") << "no tap during a shake";
    ASSERT_TRUE(run->StepUntil([&] { return story->ShakeTime <= 0; }, 200));
    EXPECT_EQ(story->FaceLeft->GetTransform().LocalPosition(), rest);
    EXPECT_EQ(story->background->GetTransform().LocalPosition(), story->BGPos);
    story->Next();
    EXPECT_EQ(story->message, "c");
}

TEST_F(StoryWindowTest, AWindowThatGoesWithoutClosingGivesTheSpeedBack) {
    // A scene change while fast-forward is on.
    EventMode* story = Open();
    const float before = TimeScale();
    story->LoadFromJsonString(
        R"([{"message":"a"}, {"command":"changeScene","message":")" + std::to_string(afterScene) + R"("}])",
        countClose);
    WaitForLine();
    // Fast-forward leaves "a" by itself and runs into the scene change, so the window goes while
    // the game is still speeded up.
    story->FastForward();
    // The window hangs under "UI Root" and is destroyed along with it.
    ASSERT_TRUE(run->StepUntil([&] { return run->Scenes().Find("UI Root") == nullptr; }, 600));
    run->Step();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(closes, 0) << "no close sequence with a scene change";
    EXPECT_EQ(TimeScale(), before);
    EXPECT_EQ(EventMode::eventRefCount(), 0);
}

TEST_F(StoryWindowTest, LoadingOverAFastForwardedWindowResetsTheSpeed) {
    EventMode* story = Open();
    const float before = TimeScale();
    story->LoadFromJsonString(R"([{"message":"a"}, {"message":"b"}])", countClose);
    WaitForLine();
    story->FastForward();
    // No frame is stepped before the next two checks, so Load itself resets the speed and empties
    // the backlog.
    story->Load("choices", countClose);
    EXPECT_EQ(TimeScale(), before);
    EXPECT_TRUE(story->LogPanel->UILogObjects.empty());
    WaitForLine();
    // The same window was loaded twice and still counts once.
    EXPECT_EQ(EventMode::eventRefCount(), 1);
    story->Skip();
    // A second skip during the close must not start another one.
    story->Skip();
    ASSERT_TRUE(run->StepUntil([&] { return Window() == nullptr; }, 200));
    // Both loads were given this callback, so a total of 1 also shows that the replaced story
    // reported no close.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(EventMode::eventRefCount(), 0);
}

TEST_F(StoryWindowTest, TheBacklogRollsToItsEndWhenOpened) {
    EventMode* story = Open();
    // Nodes are passed in directly, without JSON. The first has no speaker, and its backlog name
    // stays empty; only a choice falls back to the player's name.
    story->ShowCustomEvent({std::make_shared<EventNode>("", "no speaker", -1),
                            std::make_shared<EventNode>("Guide", "<name> here", -1)});
    WaitForLine();
    story->Next();
    WaitForLine();
    UILogPanel* backlog = story->LogPanel.Get();
    EXPECT_EQ(Backlog(), (std::vector<std::string>{"|no speaker", "Guide|Lin here"}));
    int told = 0;
    backlog->Scroll->onChange.push_back(platform::EventAction([&] { ++told; }));
    story->ShowLogPanel();
    run->Step();
    UILogObject* entry = backlog->UILogObjects[0].Get();
    // While the bar is still rolling, entries are kept at the settling alpha. Both the bar's end
    // value and full alpha are expected 0.15 s later.
    EXPECT_FLOAT_EQ(entry->Label->Alpha(), UILogPanel::kSettlingAlpha);
    Step(0.15);
    EXPECT_EQ(backlog->Scroll->Value(), 1.0f);
    EXPECT_EQ(entry->Label->Alpha(), 1.0f);
    backlog->Close();
    EXPECT_FALSE(backlog->Object().ActiveSelf());

    // An empty backlog still rolls its bar to the end.
    backlog->Clear();
    told = 0;
    // Activating the object is enough to start the roll; ShowLogPanel is not needed for it.
    backlog->Object().SetActive(true);
    Step(0.15);
    // With no entries the bar must still report its change, and do so once.
    EXPECT_EQ(told, 1);
}

}  // namespace
