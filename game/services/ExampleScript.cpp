/*
 * Draws the music test panel from a table of buttons and then reads the state of the music
 * emitter's sound source into labels beside them. A pressed button runs its action during the same
 * call, before the source is read. Nothing about the music is stored here; each call asks for it
 * anew.
 */
#include "game/services/ExampleScript.h"

#include <charconv>
#include <string>

#include "game/services/MusicManager.h"

namespace {

// The action is a plain function pointer, which the lambdas of the table convert to because they
// capture nothing; a capturing one would not compile here.
struct PanelButton {
    float y;
    const char* text;
    void (*action)();
};

constexpr PanelButton kButtons[] = {
    {10, "Play Music 1 (fade in/out: 5s/5s)", [] { MusicManager::play("Dark Descent", 5, 5); }},
    {40, "Play Music 2 (fade in/out: 1s/1s)", [] { MusicManager::play("The Dark Amulet", 1, 1); }},
    {70, "Play Music 2 (fade in/out: 3s/0.5s)", [] { MusicManager::play("The Dark Amulet", 5, 0.5f); }},
    {100, "Pause", [] { MusicManager::pause(); }},
    {130, "Unpause/Play", [] { MusicManager::unpause(); }},
    {160, "Stop the music (fadeOut of 3s)", [] { MusicManager::stop(3); }},
    {190, "Set volume to 25% immediately", [] { MusicManager::setVolume(0.25f, 0); }},
    {220, "Set volume to 25% over 3s", [] { MusicManager::setVolume(0.25f, 3); }},
    {250, "Set volume to 100% immediately", [] { MusicManager::setVolume(1, 0); }},
    {280, "Set volume to 100% over 1s", [] { MusicManager::setVolume(1, 1); }},
};

// The shortest text that reads back as the same float.
void AppendFloat(std::string& to, float value) {
    // The shortest form of a float fits well within 32 characters. to_chars writes no terminating
    // zero, so the text is appended by its range.
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    to.append(buffer, end);
}

}  // namespace

void ExampleScript::DrawGui() {
    using platform::GUI;
    for (const PanelButton& b : kButtons)
        if (GUI::Button({10, b.y, 250, 20}, b.text)) b.action();
    platform::SoundSource* source = MusicManager::getMusicEmitter()->GetComponent<platform::SoundSource>();
    // Before the first music there is no clip to name, and the panel shows its buttons alone.
    if (!source || !source->Clip()) return;
    label_.assign("Music: ").append(source->Clip()->name);
    GUI::Label({270, 10, 200, 30}, label_);
    label_.assign("Volume: ");
    AppendFloat(label_, source->Volume());
    GUI::Label({270, 40, 200, 30}, label_);
    label_.assign("Is playing: ").append(source->IsPlaying() ? "True" : "False");
    GUI::Label({270, 70, 200, 30}, label_);
}
