#include "game/startup/ScreenReport.h"

#include <algorithm>
#include <utility>

#include "game/services/ui/MsgBoxPanel.h"
#include "game/startup/DownloadPage.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UIScreenDump.h"

using platform::SceneObject;
using platform::UIDumpEntry;

namespace {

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

std::string CaptionOf(const platform::Handle<SceneObject>& button) {
    SceneObject* o = button.Get();
    if (!o || !o->ActiveInHierarchy()) return "";
    auto* label = o->GetComponentInChildren<platform::UILabel>();
    return "[" + (label ? OneLine(label->Text()) : std::string()) + "]";
}

bool Under(const std::string& path, const std::string& parent) {
    return path.size() > parent.size() && path.compare(0, parent.size(), parent) == 0 &&
           path[parent.size()] == '/';
}

}  // namespace

ScreenReport::ScreenReport(platform::Engine& engine, Output output)
    : engine_(engine), output_(std::move(output)) {
    listener_ = MsgBoxPanel::AddShowListener([this](const MsgBoxPanel& box) {
        std::string line = DescribeBox(box);
        // The progress box is shown again every few frames, mostly unchanged.
        if (boxOpen_ && line == lastBox_) return;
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
    if (output_) output_(line);
}

std::string ScreenReport::DescribeBox(const MsgBoxPanel& box) {
    std::string line = "box " + (box.Title ? OneLine(box.Title->Text()) : std::string()) + ": " +
                       (box.Message ? OneLine(box.Message->Text()) : std::string());
    std::string parts;
    auto add = [&](const std::string& part) {
        if (!part.empty()) parts += " " + part;
    };
    if (box.input && box.input->Object().ActiveInHierarchy()) add("<" + box.input->Value() + ">");
    if (box.NumObject && box.NumObject->ActiveInHierarchy())
        add("<1.." + std::to_string(box.maxUseCounts) + ">");
    add(CaptionOf(box.YesButton));
    add(CaptionOf(box.NoButton));
    add(CaptionOf(box.CancelButton));
    return line + parts;
}

std::string ScreenReport::DescribeScreen() {
    std::vector<std::string> boxes;
    for (MsgBoxPanel* box : platform::Scenes().FindObjectsOfType<MsgBoxPanel>(true))
        boxes.push_back(platform::UIScreenDump::PathOf(box->Object()));
    std::vector<std::string> controls;  // paths whose labels are their captions
    std::string out;
    const platform::UIScreenDump dump = platform::UIScreenDump::Capture();
    for (const UIDumpEntry& e : dump.Entries()) {
        bool skip = false;
        for (const std::string& b : boxes)
            skip = skip || e.path == b || Under(e.path, b);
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
    DownloadPage* page = platform::Scenes().FindObjectOfType<DownloadPage>();
    platform::UIProgressBar* bar = page ? page->ProgressBar.Get() : nullptr;
    if (!bar || !bar->Object().ActiveInHierarchy()) return "";
    const float value = std::clamp(bar->Value(), 0.0f, 1.0f);
    const int filled = static_cast<int>(value * kDownloadBarCells);
    std::string line =
        "download [" + std::string(filled, '#') + std::string(kDownloadBarCells - filled, '-') + "]";
    if (platform::UILabel* label = page->PLabel.Get()) line += " " + label->Text();
    if (platform::UILabel* label = page->PLabel2.Get()) line += " " + label->Text();
    return line;
}

void ScreenReport::AfterFrame() {
    platform::SceneManager& scenes = engine_.Scenes();
    // A scene loaded again is a new scene of the same name.
    platform::Scene* active = scenes.GetActiveScene();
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
    revision_ = revision;
    bool anyOpen = false;
    for (MsgBoxPanel* box : scenes.FindObjectsOfType<MsgBoxPanel>(false))
        anyOpen = anyOpen || box->Object().ActiveInHierarchy();
    if (boxOpen_ && !anyOpen) {
        boxOpen_ = false;
        Emit("box closed");
    }
    if (std::string download = DescribeDownload(); download != download_) {
        download_ = download;
        if (!download.empty()) Emit(download);
    }
    const std::string screen = DescribeScreen();
    if (screen != screen_) {
        screen_ = screen;
        Emit("screen: " + (screen.empty() ? std::string("(empty)") : screen));
    }
}
