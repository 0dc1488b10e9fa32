/*
 * Keeps one table of scene names and builders, from which both public functions read. Names copies
 * out the names once, and RegisterScenes hands each pair to the scene manager in table order, so
 * names and registration cannot drift apart.
 */
#include "game/services/SceneList.h"

#include <utility>

#include "game/arena/ArenaMain.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/chat/ChatUI.h"
#include "game/screens/gacha/GachaPerformance.h"
#include "game/screens/status/EditMode.h"
#include "game/startup/DownloadMode.h"
#include "game/startup/GameInit.h"
#include "game/startup/InitialMode.h"
#include "platform/engine/SceneManager.h"

namespace {

// The developer test scenes: what they hold is no part of the client, so they load empty.
void EmptyScene(platform::Scene&) {}

// In build-index order.
const std::vector<std::pair<std::string, platform::SceneBuilder>>& Entries() {
    // The row sets the build index, not the number in the name: "5_MyRoom" has index 3. A row
    // inserted higher up shifts all later indices. Being local statics, this table and the name
    // list are built on first use and stay valid for callers holding references.
    static const std::vector<std::pair<std::string, platform::SceneBuilder>> entries = {
        {"0_Startup", GameInit::BuildScene},
        {"0_Title", InitialMode::BuildScene},
        {"1_Download", DownloadMode::BuildScene},
        {"5_MyRoom", LobbyMode::BuildScene},
        {"8_Lobby", LobbyMain::BuildScene},
        {"15_Status", EditMode::BuildScene},
        {"18_Chat", ChatUI::BuildScene},
        {"20_Arena", ArenaMain::BuildScene},
        {"80_Gacha", GachaPerformance::BuildScene},
        {"93_ArenaTest", EmptyScene},
        {"97_LobbyTest", EmptyScene},
    };
    return entries;
}

}  // namespace

const std::vector<std::string>& SceneList::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& entry : Entries())
            out.push_back(entry.first);
        return out;
    }();
    return names;
}

void SceneList::RegisterScenes(platform::SceneManager& scenes) {
    for (const auto& [name, builder] : Entries())
        scenes.RegisterScene(name, builder);
}
