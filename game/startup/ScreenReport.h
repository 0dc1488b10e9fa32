#pragma once
// The client's text view of what the player sees, one line per event, for a headless run:
//
//   scene 0_Title
//   box 設定檔更新: 下載設定檔中……
//   box 登入手續申請: 連線異常\n請在網路環境良好的地方再試一次 [確定]
//   box closed
//   screen: ver. 0.8.2 | 使用者ID: 80007919 | [登入遊戲] | [繼承碼] | [清除暫存]
//
// Every message box is reported as it is shown (also several in one frame), with the buttons it offers;
// the rest of the screen once per frame when it changed: labels by their text, buttons as "[caption]",
// toggles as "[on] name", inputs as "<value>", bars as "name=value"; "(empty)" when nothing is shown. Line
// breaks read as "\n". A box that goes with its scene is not reported closed: the scene line says it.
// While the download page is up its progress also has a line of its own whenever it changes:
//
//   download [########------------] 42% 3/7
//
// In battle, the skill buttons bound to the own fighter and the boards near it have a line when it changes:
// each button's letter, name, price and whether it is ready, cooling ("cd" and the fill) or greyed; each
// placed board within kBoardReach of the own fighter, nearest first, with its name, HP and shield:
//
//   battle: Q 橫斬 30 ready | W 突刺 cd 50% | T grey || 石像鬼 HP 25% SH 40% enemy
//
// While the battle room's waiting room is shown, its three slots have a line when they change: each
// member's name, level and weapon kind, then its ready mark ("ready", "not ready", none for the master
// client) and "[kick]" when its kick button is offered; "(empty)" for an empty slot:
//
//   room: P1 Lv 3 雙手劍 [kick] | P2 Lv 1 匕首 ready | (empty)
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class Engine;
}

class MsgBoxPanel;

class ScreenReport {
public:
    using Output = std::function<void(const std::string& line)>;

    // Listens to the engine's boxes from now on; the engine must be current and outlive the report.
    ScreenReport(platform::Engine& engine, Output output);
    ~ScreenReport();
    ScreenReport(const ScreenReport&) = delete;
    ScreenReport& operator=(const ScreenReport&) = delete;

    // After each frame: the active scene (also one loaded again), a closed box and the screen, each when it
    // changed.
    void AfterFrame();
    // The last box shown, as DescribeBox put it; "" before any.
    const std::string& LastBox() const { return lastBox_; }

    // A box as it reads: "box " + title + ": " + message, then its buttons or its input.
    static std::string DescribeBox(const MsgBoxPanel& box);
    // The screen outside every message box, in drawing order; "" when nothing is shown.
    static std::string DescribeScreen();
    // "download " + a bar of kDownloadBarCells cells filled to the page's bar + its two labels; "" while
    // no download page is shown.
    static std::string DescribeDownload();
    static constexpr int kDownloadBarCells = 20;
    // The skill buttons and the nearby boards as in the battle line; "" outside a battle HUD.
    static std::string DescribeBattle();
    static constexpr float kBoardReach = 20;
    // The waiting room's slots as in the room line; "" while the waiting room is not shown.
    static std::string DescribeRoom();

private:
    void Emit(const std::string& line);

    platform::Engine& engine_;
    Output output_;
    int listener_ = 0;
    int sceneId_ = -1;
    uint64_t revision_ = 0;  // of the scenes, when the screen was last described
    std::string screen_;
    std::string download_;
    std::string battle_;
    std::string room_;
    std::string lastBox_;
    bool boxOpen_ = false;
};
