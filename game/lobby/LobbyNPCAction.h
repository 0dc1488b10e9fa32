#pragma once
// What the lobby's action button takes from the lobby characters: the ids the player is touching, in
// order of first touch; the row of the character whose story was opened last; and the handler of that
// story's options. The characters' manager keeps the list as the player walks up to them and away, and
// shows or hides the button through the lobby; the button opens the first touched character's story
// with the room's interface hidden until the story closes.
//
//   LobbyNPCTouch& touch = LobbyNPCTouch::Current();
//   touch.LobbyNPCTouchList.push_back(3);
//   touch.storyClickOption = [](const std::string& tag, int index) { /* the option's function */ };
//   LobbyMain::Instance()->ShowLobbyNPCActionButton("店長");
//   LobbyMain::Instance()->LobbyNPCAction();      // character 3's story
#include <optional>
#include <string>
#include <vector>

#include "game/lobby/LobbyNPCData.h"
#include "game/lobby/story/EventMode.h"

struct LobbyNPCTouch {
    // Character ids, first touched first.
    std::vector<int> LobbyNPCTouchList;
    // Set by the action button; kept after the story closes.
    std::optional<LobbyNPCData::LobbyNPCDataInfo> selectNPCDI;
    // Given to the story window as its option callback.
    EventMode::ClickOptionCallback storyClickOption;

    // The one of this engine.
    static LobbyNPCTouch& Current();
};
