#include "game/screens/task/TaskPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/services/Caption.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "game/testing/ServerClock.h"

namespace {

using Lines = std::vector<std::string>;
using Reply = GameServer::Reply;
using platform::DateTime;

// The task window of the room against the stand-in. The fixture's tasks: 1 (daily, log in once, always
// open), 2 (daily, three forest wins, no time window), 3 (weekly, after 1), 4 (without limit) and 5
// (limited to January 2017).
class TaskWindowTest : public ::testing::Test {
protected:
    TaskWindowTest() {
        seq = bench.SignIn(0, "Tester");
        bench.stand.SetClock(DateTime::FromParts(2026, 3, 1, 12).ToUnixSeconds(8) * 1000);
        // EXPECT is used here because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(bench.EnterRoom(0));
        window = bench.Place<TaskPanel>(0, "TaskPanel");
        EXPECT_NE(window, nullptr);
    }

    // The caller must read before ahead of the action that triggers the call; read afterwards, it
    // could already include that call and the wait would not end. A timeout fails the test but
    // returns only from this helper, so the calling test carries on.
    void Settle(const std::string& function, int before) {
        ASSERT_TRUE(bench.StepUntil([&] { return Calls(function) > before && bench.BusyCount(0) == 0; }));
        bench.Seconds(0.5);
    }
    void OpenWindow() {
        const int before = Calls("GetTaskList");
        bench.On(0, [&] { window->Open(nullptr, ScreenWindow::kKeepDepth); });
        Settle("GetTaskList", before);
    }
    Lines Cards() { return bench.Cells(0, window->selector.Get()); }
    // A card's line as the screen shows it.
    std::string Line(int id, const std::string& reward, const std::string& progress, const std::string& time) {
        const std::string title = bench.On(0, [&] { return Caption::GetTaskName(id); });
        const std::string info = bench.On(0, [&] { return Caption::GetTaskInfo(id); });
        std::string line = std::to_string(id) + ":";
        // Empty parts are skipped so that no double space appears. Task 1 gives "1:", then its
        // title and info, then "金幣x500 1/1 不限時 領取".
        for (const std::string& part : {title, info, reward, progress, time, std::string("領取")})
            if (!part.empty()) line += " " + part;
        return line;
    }
    std::string Under(const std::string& below) { return bench.PathOf(window->Object()) + "/" + below; }
    // A card's object is found under the grid by the task id, so task 2 has a path ending in
    // "/2/Receive".
    std::string ReceivePath(int id) {
        return bench.PathOf(window->selector->Grid->Object()) + "/" + std::to_string(id) + "/Receive";
    }
    void Tab(const std::string& name) {
        ASSERT_NE(bench.Tap(0, Under("Main/Tabs/" + name)), nullptr);
        bench.Seconds(0.5);
    }
    // Gives "" while the box is hidden. An open box gives at least the "|", so the two states
    // cannot be confused.
    std::string BoxText() {
        return bench.On(0, [] {
            MsgBoxPanel* box = LobbyMode::instance()->msgBoxPanel.Get();
            return box->Object().ActiveInHierarchy() ? box->Title->Text() + "|" + box->Message->Text() : "";
        });
    }
    enum class Press { Yes, No, Ok };
    void PressBox(Press which) {
        const std::string path = bench.On(0, [&] {
            MsgBoxPanel* box = LobbyMode::instance()->msgBoxPanel.Get();
            // Ok has no button of its own in this mapping: it taps the cancel button.
            platform::SceneObject* button = which == Press::Yes  ? box->YesButton.Get()
                                            : which == Press::No ? box->NoButton.Get()
                                                                 : box->CancelButton.Get();
            return bench.PathOf(*button);
        });
        // The busy overlay fades after the box shows and takes taps until it has gone.
        bench.Seconds(0.5);
        ASSERT_NE(bench.Tap(0, path), nullptr);
        bench.Seconds(0.3);
    }
    std::string CaptionText(const std::string& key) { return bench.On(0, [&] { return Caption::Get(key); }); }
    // A running total, which is why the tests compare it with an earlier reading and not with a
    // fixed number.
    int Calls(const std::string& function) { return bench.server.CallCount(function); }
    int Gold() { return bench.On(0, [] { return ClientData::instance().currency->gold; }); }

    ScreenBench bench;
    std::string seq;
    TaskPanel* window = nullptr;
};

// Claiming task 1 is what brings up task 3, so the daily claim has to come before the weekly part.
TEST_F(TaskWindowTest, CompleteTasksAreClaimedAfterTheQuestionAndTheTaskAfterThemAppears) {
    OpenWindow();
    EXPECT_EQ(Cards(), (Lines{Line(1, "金幣x500", "1/1", "不限時"), Line(2, "強化石x2", "0/3", "不限時")}));
    bench.On(0, [&] {
        EXPECT_EQ(window->currentType, TaskPanel::TaskType::Daily);
        EXPECT_EQ(window->dailyTab->GetComponentsInChildren<platform::TextLabel>().front()->GetColor(),
                  window->selectedColor);
    });

    // An incomplete task takes no tap, and receive-all claims nothing while one task of the tab falls short.
    const int claims = Calls("ReceiveTaskGift");
    ASSERT_NE(bench.Tap(0, ReceivePath(2)), nullptr);
    EXPECT_EQ(BoxText(), "");
    ASSERT_NE(bench.Tap(0, Under("Main/ReceiveAll")), nullptr);
    bench.Seconds(0.5);
    EXPECT_EQ(Calls("ReceiveTaskGift"), claims);

    // The complete one asks first; No does nothing, Yes claims it.
    ASSERT_NE(bench.Tap(0, ReceivePath(1)), nullptr);
    EXPECT_EQ(BoxText(), "任務|領取任務獎勵？");
    PressBox(Press::No);
    EXPECT_EQ(Calls("ReceiveTaskGift"), claims);
    // Read before the claim, so the check below measures just the 500 that task 1 pays.
    const int gold = Gold();
    ASSERT_NE(bench.Tap(0, ReceivePath(1)), nullptr);
    PressBox(Press::Yes);
    Settle("ReceiveTaskGift", claims);
    EXPECT_EQ(Cards(), (Lines{Line(2, "強化石x2", "0/3", "不限時")}));
    EXPECT_EQ(Gold(), gold + 500) << "the claim refreshed the currency";

    // The weekly task waited for the daily log-in; its tab takes the colours.
    Tab("1Weekly");
    EXPECT_EQ(Cards(), (Lines{Line(3, "鑽石x50", "0/5", "不限時")}));
    bench.On(0, [&] {
        EXPECT_EQ(window->dailyTab->GetComponentsInChildren<platform::TextLabel>().front()->GetColor(),
                  window->unselectedColor);
        EXPECT_EQ(window->weeklyTab->GetComponentsInChildren<platform::TextLabel>().front()->GetColor(),
                  window->selectedColor);
    });

    // Progress 3 of 5 fills the bar to 0.6; 7 of 5 is complete and receive-all claims the tab.
    struct Step {
        int count;
        std::string text;
        float bar;
    };
    for (const Step& step : {Step{3, "3/5", 0.6f}, Step{7, "7/5", 1.4f}}) {
        ASSERT_TRUE(bench.stand.SetTaskCount(seq, 3, step.count));
        // The count was changed on the server, so the list must be loaded again before the card
        // can show it. The tab is tapped again so that the check does not depend on the tab Open
        // selects.
        OpenWindow();
        Tab("1Weekly");
        EXPECT_EQ(Cards(), (Lines{Line(3, "鑽石x50", step.text, "不限時")}));
        bench.On(0, [&] {
            auto* card = dynamic_cast<TaskCard*>(window->selector->GetObject("3"));
            ASSERT_NE(card, nullptr);
            // The bar is capped while the text is not: 7 of 5 reads "7/5" and would be 1.4, but a
            // full bar is 1.0.
            EXPECT_FLOAT_EQ(card->progressBar->Value(), std::min(step.bar, 1.0f));
        });
    }
    // A fresh baseline, because the claim of task 1 is already in the total.
    const int all = Calls("ReceiveTaskGift");
    ASSERT_NE(bench.Tap(0, Under("Main/ReceiveAll")), nullptr);
    Settle("ReceiveTaskGift", all);
    EXPECT_EQ(Cards(), Lines{});
    EXPECT_EQ(BoxText(), "");
    EXPECT_EQ(bench.BusyCount(0), 0);
}

TEST_F(TaskWindowTest, ALimitedTaskShowsTheTimeLeftOfItsWindowAsTheClocksMove) {
    struct Case {
        DateTime at;
        std::string time;  // "" for no card
    };
    // The window ends with 2017-01-31 00:00.
    const Case cases[] = {
        {DateTime::FromParts(2016, 12, 31, 23), ""},
        {DateTime::FromParts(2017, 1, 28, 19), "還有2天"},
        {DateTime::FromParts(2017, 1, 30, 18, 1), "還有5小時"},
        {DateTime::FromParts(2017, 1, 30, 23, 15), "還有45分"},
        // Under a minute: the label keeps what it showed.
        {DateTime::FromParts(2017, 1, 30, 23, 59, 30), "還有45分"},
        {DateTime::FromParts(2017, 2, 1, 1), ""},
    };
    OpenWindow();
    Tab("3Limit");
    // The order matters: the case 30 seconds before the end expects the 45 minutes left by the
    // case before it. The other labels show the largest whole unit: from 28 January 19:00 two days
    // and five hours remain, shown as 2 days, and from 18:01 on the 30th 5 hours 59 minutes
    // remain, shown as 5 hours.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.ToString());
        ASSERT_TRUE(SetServerClock(bench, 0, c.at));
        // Rebuilds the cards under the new clock without going through Open again.
        bench.On(0, [&] { window->OpenSelector(); });
        bench.Seconds(0.5);
        EXPECT_EQ(Cards(), c.time.empty() ? Lines{} : Lines{Line(5, "見習劍士x1", "0/10", c.time)});
    }
}

TEST_F(TaskWindowTest, AFailedLoadClosesTheWindowAndARefusedClaimKeepsIt) {
    struct Case {
        const char* name;
        // Sets the server up so that the next GetTaskList fails in this case's way.
        std::function<void()> arrange;
        std::string box;
    };
    const Case loads[] = {
        {"transport", [&] { bench.server.Force("GetTaskList", GameServer::ForcedReply::HttpStatus(500)); },
         "系統|" + CaptionText("responseFailedOrDisconnect")},
        {"empty", [&] { bench.server.Register("GetTaskList", [](const GameServer::Call&) { return Reply::Empty(); }); },
         "系統|" + CaptionText("responseIsNullOrEmpty")},
        {"refused",
         [&] {
             bench.server.Register("GetTaskList", [](const GameServer::Call&) {
                 return Reply::Text(R"({"errorCode":-2,"result":"busy"})");
             });
         },
         "系統|任務讀取失敗\nbusy"},
    };
    for (const Case& c : loads) {
        SCOPED_TRACE(c.name);
        c.arrange();
        bench.On(0, [&] { window->Open(nullptr, ScreenWindow::kKeepDepth); });
        ASSERT_TRUE(bench.StepUntil([&] { return !BoxText().empty(); }));
        EXPECT_EQ(BoxText(), c.box);
        EXPECT_FALSE(window->IsOpen());
        bench.Seconds(0.5);
        EXPECT_EQ(bench.BusyCount(0), 0);
        // The box must be gone before the next pass, whose wait ends as soon as any box text is
        // there.
        PressBox(Press::Ok);
    }

    // Task 2 looks complete to the window, but the stand-in's count fell back: it refuses the claim.
    RegisterGameFunctions(bench.server, ScreenBench::Fixtures() / "masterdata");
    ASSERT_TRUE(bench.stand.SetTaskCount(seq, 2, 3));
    OpenWindow();
    // Lowered only after the list has loaded, so the window still holds 3 of 3 and lets the tap
    // through to the question.
    ASSERT_TRUE(bench.stand.SetTaskCount(seq, 2, 0));
    const int claims = Calls("ReceiveTaskGift");
    ASSERT_NE(bench.Tap(0, ReceivePath(2)), nullptr);
    PressBox(Press::Yes);
    Settle("ReceiveTaskGift", claims);
    EXPECT_EQ(BoxText(), "系統|任務獎勵領取失敗task not finished: 2");
    EXPECT_TRUE(window->IsOpen());
    EXPECT_EQ(Cards().size(), 2u);
    // Closes the error box, so that the empty box text checked at the end speaks for the next
    // claim alone.
    PressBox(Press::Ok);

    // The claim goes through but the refresh is refused: with no box open it shows none, and the overlay
    // closes all the same.
    bench.server.Register("GetUserData", [](const GameServer::Call&) {
        return Reply::Text(R"({"errorCode":-9,"result":"x"})");
    });
    // Read again because the refused claim was counted too.
    const int again = Calls("ReceiveTaskGift");
    ASSERT_NE(bench.Tap(0, ReceivePath(1)), nullptr);
    PressBox(Press::Yes);
    Settle("ReceiveTaskGift", again);
    EXPECT_EQ(BoxText(), "");
    EXPECT_TRUE(window->IsOpen());
    EXPECT_EQ(bench.BusyCount(0), 0);
}

}  // namespace
