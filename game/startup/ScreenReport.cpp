/*
 * Turns the live scene into lines of text and passes a line to the output callback when its text
 * has changed. Message boxes are pushed in by a listener that lives as long as the report;
 * everything else is polled by AfterFrame, which has the static Describe functions build whole
 * strings and compares them with the stored ones. Both paths share boxOpen_: the listener sets it,
 * AfterFrame clears it. AfterFrame reads engine_ while the Describe functions read
 * platform::Scenes(), so the two must mean the same engine during the call.
 */
#include "game/startup/ScreenReport.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/arena/UIGameRoom.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ui/PlayerBoard.h"
#include "game/fighters/ui/SkillIcon.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/startup/DownloadPage.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/UIScreenDump.h"
#include "platform/ui/AtlasImage.h"

using platform::SceneObject;
using platform::UIDumpEntry;

namespace {

// Keeps one event on one output line: a line feed becomes the two characters \n, and a carriage
// return is dropped, so "a\r\nb" reads a\nb.
std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

// A missing or hidden button gives "", which callers leave out, while a shown button without a
// label still gives "[]".
std::string CaptionOf(const platform::Handle<SceneObject>& button) {
    SceneObject* o = button.Get();
    if (!o || !o->ActiveInHierarchy()) return "";
    auto* label = o->GetComponentInChildren<platform::TextLabel>();
    return "[" + (label ? OneLine(label->Text()) : std::string()) + "]";
}

// The slash test keeps siblings with a common prefix apart: "A/Box/Yes" is under "A/Box", but
// "A/Box2" is not, and neither is "A/Box" itself.
bool Under(const std::string& path, const std::string& parent) {
    return path.size() > parent.size() && path.compare(0, parent.size(), parent) == 0 &&
           path[parent.size()] == '/';
}

}  // namespace

ScreenReport::ScreenReport(platform::Engine& engine, Output output)
    : engine_(engine), output_(std::move(output)) {
    // The callback holds this, which stays valid because the report can't be copied and the
    // destructor removes the listener.
    listener_ = MsgBoxPanel::AddShowListener([this](const MsgBoxPanel& box) {
        std::string line = DescribeBox(box);
        // The progress box is shown again every few frames, mostly unchanged.
        if (boxOpen_ && line == lastBox_) return;
        // Stored before Emit, so an output callback that asks LastBox gets the box it is being
        // told about.
        lastBox_ = line;
        boxOpen_ = true;
        Emit(line);
    });
}

ScreenReport::~ScreenReport() {
    // The listener lives in the engine's state, which it asks of the current engine.
    platform::Engine::Scope scope(engine_);
    MsgBoxPanel::RemoveShowListener(listener_);
}

void ScreenReport::Emit(const std::string& line) {
    // Calling an empty std::function would throw; without an output the report still keeps its
    // state up to date.
    if (output_) output_(line);
}

std::string ScreenReport::DescribeBox(const MsgBoxPanel& box) {
    std::string line = "box " + (box.Title ? OneLine(box.Title->Text()) : std::string()) + ": " +
                       (box.Message ? OneLine(box.Message->Text()) : std::string());
    std::string parts;
    auto add = [&](const std::string& part) {
        if (!part.empty()) parts += " " + part;
    };
    // The input and number parts come before the buttons; a maxUseCounts of 5 reads "<1..5>".
    if (box.input && box.input->Object().ActiveInHierarchy()) add("<" + box.input->Value() + ">");
    if (box.NumObject && box.NumObject->ActiveInHierarchy())
        add("<1.." + std::to_string(box.maxUseCounts) + ">");
    add(CaptionOf(box.YesButton));
    add(CaptionOf(box.NoButton));
    add(CaptionOf(box.CancelButton));
    return line + parts;
}

std::string ScreenReport::DescribeScreen() {
    // Boxes have their own lines, so their paths are collected first and everything at or below
    // them is left out of the screen text.
    std::vector<std::string> boxes;
    for (MsgBoxPanel* box : platform::Scenes().FindAllOfType<MsgBoxPanel>(true))
        boxes.push_back(platform::UIScreenDump::PathOf(box->Object()));
    std::vector<std::string> controls;  // paths whose labels are their captions
    std::string out;
    const platform::UIScreenDump dump = platform::UIScreenDump::Capture();
    for (const UIDumpEntry& e : dump.Entries()) {
        bool skip = false;
        for (const std::string& b : boxes)
            skip = skip || e.path == b || Under(e.path, b);
        // Only labels are dropped here, as their text already stands in the control's token; a
        // button inside another control is still listed. This relies on the dump giving a control
        // before its labels.
        for (const std::string& c : controls)
            skip = skip || (e.kind == UIDumpEntry::Kind::Label && Under(e.path, c));
        if (skip) continue;
        std::string token;
        switch (e.kind) {
            case UIDumpEntry::Kind::Label:
                token = OneLine(e.text);
                break;
            case UIDumpEntry::Kind::Button:
                controls.push_back(e.path);
                token = "[" + OneLine(e.text) + "]" + (e.state == "enabled" ? "" : " (disabled)");
                break;
            case UIDumpEntry::Kind::Toggle:
                controls.push_back(e.path);
                token = "[" + e.state + "] " + e.name;
                break;
            case UIDumpEntry::Kind::Input:
                controls.push_back(e.path);
                token = "<" + OneLine(e.text) + ">";
                break;
            default:
                token = e.name + "=" + e.state;
                break;
        }
        out += (out.empty() ? "" : " | ") + token;
    }
    return out;
}

std::string ScreenReport::DescribeDownload() {
    DownloadPage* page = platform::Scenes().FindAnyOfType<DownloadPage>();
    platform::ValueBar* bar = page ? page->ProgressBar.Get() : nullptr;
    if (!bar || !bar->Object().ActiveInHierarchy()) return "";
    // The clamp keeps both cell counts between 0 and 20; a negative count would turn into a huge
    // string length.
    const float value = std::clamp(bar->Value(), 0.0f, 1.0f);
    // Rounds down: 0.42 * 20 = 8.4 gives 8 filled cells and 12 empty ones, and the bar looks full
    // only at 1.
    const int filled = static_cast<int>(value * kDownloadBarCells);
    std::string line =
        "download [" + std::string(filled, '#') + std::string(kDownloadBarCells - filled, '-') + "]";
    if (platform::TextLabel* label = page->PLabel.Get()) line += " " + label->Text();
    if (platform::TextLabel* label = page->PLabel2.Get()) line += " " + label->Text();
    return line;
}

namespace {

// Rounds to the nearest whole percent, so 0.256 reads 26%, and values outside 0 to 1 read 0% or
// 100%.
std::string Percent(float fraction) {
    return std::to_string(static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 100))) + "%";
}

bool Shown(const SceneObject* o) {
    return o && o->ActiveInHierarchy();
}

std::string DescribeButton(const SkillIcon& icon) {
    std::string out = icon.Slot;
    if (platform::TextLabel* name = icon.NameLabel.Get();
        name && Shown(&name->Object()) && !name->Text().empty())
        out += " " + OneLine(name->Text());
    if (platform::TextLabel* price = icon.SPLabel.Get(); price && Shown(&price->Object()))
        out += " " + price->Text();
    platform::AtlasImage* fill = icon.Fill.Get();
    platform::AtlasImage* picture = icon.Icon.Get();
    // Cooling is tested first and so hides a grey picture. Any fill above zero counts, so the last
    // moment of a cooldown can read "cd 0%". "ready" is what remains, also for an icon without a
    // picture.
    if (fill && fill->FillAmount() > 0)
        out += " cd " + Percent(fill->FillAmount());
    else if (picture && picture->GetColor() == icon.inactiveColor)
        out += " grey";
    else
        out += " ready";
    return out;
}

std::string DescribeBoard(const PlayerBoard& board) {
    std::string out;
    if (platform::TextLabel* name = board.NameLabel.Get(); name && Shown(&name->Object()))
        out = OneLine(name->Text());
    platform::AtlasImage* hp = board.HPLabel.Get();
    if (hp && Shown(&hp->Object())) out += " HP " + Percent(hp->FillAmount());
    platform::AtlasImage* shield = board.SPLabel.Get();
    if (shield && Shown(&shield->Object())) out += " SH " + Percent(shield->FillAmount());
    ActionActor* host = board.Host.Get();
    if (host && host->myTeam != ActionActor::LocalPlayerTeam()) out += " enemy";
    // A board with nothing to show still takes its place in the line.
    return out.empty() ? "(board)" : out;
}

}  // namespace

std::string ScreenReport::DescribeBattle() {
    UIGameRoom* room = UIGameRoom::GetInstance();
    if (!room) return "";
    std::string buttons;
    ActionActor* own = nullptr;
    for (const auto* handle :
         {&room->SkillIconQ, &room->SkillIconW, &room->SkillIconE, &room->SkillIconR, &room->SkillIconT}) {
        SkillIcon* icon = handle->Get();
        // An icon without a host is not bound to a fighter; if no icon is bound, there is no
        // fighter to measure from and the whole line is "".
        if (!icon || !icon->Host || !Shown(&icon->Object())) continue;
        own = icon->Host.Get();
        buttons += (buttons.empty() ? "" : " | ") + DescribeButton(*icon);
    }
    if (!own) return "";
    std::vector<std::pair<float, const PlayerBoard*>> near;
    const platform::Vector3 here = own->GetTransform().Position();
    for (const PlayerBoard* board : platform::Scenes().FindAllOfType<PlayerBoard>()) {
        ActionActor* host = board->Host.Get();
        // A board parked at its OutOfScreen position is not in view, so it is passed over however
        // near its host is.
        if (!host || board->Object().GetTransform().Position() == board->OutOfScreen) continue;
        // Measured between the fighters, not the boards; a distance of exactly kBoardReach still
        // counts.
        float d = platform::Vector3::Distance(here, host->GetTransform().Position());
        if (d <= kBoardReach) near.emplace_back(d, board);
    }
    // Compares distances only; boards at equal distance stay in the order they were found.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string boards;
    for (const auto& [d, board] : near)
        boards += (boards.empty() ? "" : " | ") + DescribeBoard(*board);
    return buttons + (boards.empty() ? "" : " || " + boards);
}

std::string ScreenReport::DescribeRoom() {
    UIGameRoom* room = UIGameRoom::GetInstance();
    if (!room || !Shown(room->GameRoomPage.Get())) return "";
    struct Slot {
        const platform::Handle<platform::TextLabel>* name;
        const platform::Handle<platform::TextLabel>* lv;
        const platform::Handle<platform::TextLabel>* weapon;
        const std::array<platform::Handle<SceneObject>, 2>* ready;
    };
    // Pointers to the room's handles, in slot order: the index here must match the one used for
    // SlotActor and KickPlayerButton below.
    const Slot slots[] = {{&room->Player1Name, &room->Player1Lv, &room->Player1Weapon, &room->Player1Ready},
                          {&room->Player2Name, &room->Player2Lv, &room->Player2Weapon, &room->Player2Ready},
                          {&room->Player3Name, &room->Player3Lv, &room->Player3Weapon, &room->Player3Ready}};
    std::string out;
    for (int i = 0; i < 3; ++i) {
        const Slot& slot = slots[i];
        std::string text;
        // The actor number decides whether a slot is empty, so text left in its labels is not
        // reported.
        if (room->SlotActor(i) < 0) {
            text = "(empty)";
        } else {
            auto shownText = [](const platform::Handle<platform::TextLabel>& label) {
                platform::TextLabel* l = label.Get();
                return l && Shown(&l->Object()) ? OneLine(l->Text()) : std::string();
            };
            text = shownText(*slot.name);
            if (std::string lv = shownText(*slot.lv); !lv.empty()) text += " Lv " + lv;
            if (std::string weapon = shownText(*slot.weapon); !weapon.empty()) text += " " + weapon;
            // Index 1 is the ready mark and index 0 the not-ready mark; with neither shown, the
            // slot gets no mark.
            if (Shown((*slot.ready)[1].Get()))
                text += " ready";
            else if (Shown((*slot.ready)[0].Get()))
                text += " not ready";
            if (Shown(room->KickPlayerButton[i].Get())) text += " [kick]";
        }
        out += (out.empty() ? "" : " | ") + text;
    }
    return out;
}

void ScreenReport::AfterFrame() {
    platform::SceneManager& scenes = engine_.Scenes();
    // A scene loaded again is a new scene of the same name.
    platform::Scene* active = scenes.GetActiveScene();
    // No active scene counts as 0, which differs from the initial -1, so the first call reports a
    // scene line even then.
    const int scene = active ? active->Id() : 0;
    if (scene != sceneId_) {
        sceneId_ = scene;
        Emit("scene " + (active ? active->Name() : std::string()));
        // The old scene's boxes went with it.
        boxOpen_ = false;
    }
    // Nothing shown changed since the last look: the text is what it was.
    const uint64_t revision = scenes.Revision();
    if (revision == revision_) return;
    // Stored before any line goes out, so a change made by the output callback gives a new
    // revision and is looked at next frame.
    revision_ = revision;
    bool anyOpen = false;
    for (MsgBoxPanel* box : scenes.FindAllOfType<MsgBoxPanel>(false))
        anyOpen = anyOpen || box->Object().ActiveInHierarchy();
    // Closed means that no box is open any more; closing one of two gives no line.
    if (boxOpen_ && !anyOpen) {
        boxOpen_ = false;
        Emit("box closed");
    }
    if (std::string download = DescribeDownload(); download != download_) {
        // An empty text is stored but not sent, so the same progress is reported afresh when the
        // page comes back. Battle and room work the same way.
        download_ = download;
        if (!download.empty()) Emit(download);
    }
    const std::string screen = DescribeScreen();
    if (screen != screen_) {
        screen_ = screen;
        // Unlike the other lines, a screen that becomes empty is reported.
        Emit("screen: " + (screen.empty() ? std::string("(empty)") : screen));
    }
    if (std::string battle = DescribeBattle(); battle != battle_) {
        battle_ = battle;
        if (!battle.empty()) Emit("battle: " + battle);
    }
    if (std::string room = DescribeRoom(); room != room_) {
        room_ = room;
        if (!room.empty()) Emit("room: " + room);
    }
}
