/*
 * Scrolls the text by raising the scroll bar's value from 0 to 1 in Update. CalculateSpeed turns
 * characters per second into bar value per second and sizes the paddings around the label, so it
 * must run again whenever text, width or rate changes; Setup and Play both call it. Replay rewinds
 * the bar and then plays, whereas Play alone goes on from the current position.
 */
#include "game/services/ui/Marquee.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/CellTable.h"

void Marquee::SetCharacterPerSecond(float value) {
    characterPerSecond = value;
    CalculateSpeed();
}

bool Marquee::CannotUse() const {
    return !textLabel || !scrollView || !scrollBar || !contentTable || !endPaddingWidget ||
           !beginPaddingWidget;
}

void Marquee::CalculateSpeed() {
    // Cleared first, so the early returns below leave the text standing still rather than moving
    // at an old speed.
    speed = 0;
    platform::TextLabel* label = textLabel.Get();
    if (!label || label->Text().empty()) return;
    platform::WidgetPanel* panel = scrollView ? scrollView->Panel() : nullptr;
    if (!panel) return;
    const float panelWidth = panel->GetViewSize().x, panelHeight = panel->GetViewSize().y;
    const float labelWidth = static_cast<float>(label->Width());
    if (labelWidth <= 0) {
        // Nothing to scale the pass by: the text stands still.
        platform::Log::Warning("Marquee: the label has no width; the text does not scroll");
    } else if (characterPerSecond > 0) {
        // 20 UTF-16 units at 2 per second give 2 / 20 = 0.1, a pass of 10 s. In a view of 400 with
        // a label of 200 the count is stretched to 400 * 20 / 200 = 40, so the speed is 0.05.
        float n = static_cast<float>(platform::Utf16Length(label->Text()));
        if (panelWidth > labelWidth) n = panelWidth * n / labelWidth;
        speed = characterPerSecond / n;
    }
    if (platform::WidgetBase* begin = beginPaddingWidget.Get())
        begin->SetDimensions(static_cast<int>(speed > 0 ? panelWidth : 0), static_cast<int>(panelHeight));
    if (platform::WidgetBase* end = endPaddingWidget.Get())
        end->SetDimensions(static_cast<int>(panelWidth > labelWidth ? panelWidth - labelWidth : 0),
                           static_cast<int>(panelHeight));
    if (platform::CellTable* table = contentTable.Get()) table->Reposition();
}

void Marquee::Setup(const std::string& _text, float _characterPerSecond, float _restartTime, bool _replay) {
    // Rate and restart time are stored before the check for missing parts, so they are kept even
    // when the text is refused.
    SetCharacterPerSecond(_characterPerSecond);
    RestartTime = _restartTime;
    Setup(_text, _replay);
}

void Marquee::Setup(const std::string& _text, bool replay) {
    if (CannotUse()) return;
    textLabel->SetText(_text);
    CalculateSpeed();
    Object().SetActive(false);
    Object().SetActive(true);
    if (replay) Replay();
}

void Marquee::Replay() {
    if (CannotUse()) return;
    scrollBar->SetValue(0);
    endTime = 0;
    Play();
}

void Marquee::Play() {
    if (CannotUse()) return;
    CalculateSpeed();
    playing = true;
}

void Marquee::Pause() {
    if (CannotUse()) return;
    playing = false;
}

void Marquee::Update() {
    if (!playing || CannotUse()) return;
    const float dt = platform::Engine::Require().GetTime().DeltaTime();
    scrollBar->SetValue(std::min(1.0f, scrollBar->Value() + dt * speed));
    if (scrollBar->Value() >= 1 && RestartTime >= 0) {
        endTime += dt;
        // Strictly more: with RestartTime 3 and frames of 0.25 s, 3.0 still waits and 3.25
        // replays.
        if (endTime > RestartTime) Replay();
    }
}
