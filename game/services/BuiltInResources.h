#pragma once
// The application's built-in resources, registered in one place at start-up: the interface sounds and
// the title music, and the shared UI templates that every scene places.
namespace platform {
class Engine;
}

void RegisterBuiltInResources(platform::Engine& engine);
