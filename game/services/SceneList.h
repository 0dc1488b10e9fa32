#pragma once
// The build list of the client: every scene by name, in build-index order, with the function that
// makes its content.
#include <string>
#include <vector>

namespace platform {
class SceneManager;
}

class SceneList {
public:
    // "0_Startup" gets index 0 and "0_Title" index 1; the boot scene loads index 1 by number.
    static const std::vector<std::string>& Names();
    static void RegisterScenes(platform::SceneManager& scenes);
};
