#pragma once
// The application's built-in resources, registered in one place at start-up: the interface sounds and
// the title music, the shared UI templates that every scene places, and the minimap's layer and marker
// materials.
namespace platform {
class Engine;
}

void RegisterBuiltInResources(platform::Engine& engine);
