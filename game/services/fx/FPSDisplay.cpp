/*
 * Smooths the frame time in Update and turns it into text each time the label is drawn.
 */
#include "game/services/fx/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"

namespace {
// Fixed decimals, halves rounded away from zero.
std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) return value > 0 ? "Infinity" : (value < 0 ? "-Infinity" : "NaN");
    // Covers 0 and 1 decimals, the two cases used here. Rounding first makes 2.5 come out as 3,
    // where printf alone may give 2.
    const double scale = decimals == 0 ? 1 : 10;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::round(value * scale) / scale);
    return buffer;
}
}  // namespace

void FPSDisplay::Update() {
    // Moves a tenth of the way to the new frame time. From 0, frames of 0.02 s give 0.002, then
    // 0.0038, so the reading takes a while to settle.
    deltaTime += (Object().Manager().GetEngine().GetTime().DeltaTime() - deltaTime) * 0.1f;
}

std::string FPSDisplay::Text() const {
    return Fixed(deltaTime * 1000.0f, 1) + " ms (" + Fixed(1.0f / deltaTime, 0) + " fps)";
}

void FPSDisplay::DrawGui() {
    const platform::Screen& screen = Object().Manager().GetEngine().Single<platform::Screen>();
    // Two percent of the height in whole pixels: 1080 gives 21.
    const int h = screen.Height() * 2 / 100;
    platform::GuiStyle style;
    style.fontSize = h;
    style.alignment = platform::TextAnchor::UpperLeft;
    style.textColor = platform::Color::White();
    platform::GUI::Label({600, 0, static_cast<float>(screen.Width()), static_cast<float>(h)}, Text(), style);
}
