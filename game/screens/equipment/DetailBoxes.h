#pragma once
// What the detail windows take from the lobby's router: its message box and busy overlay, the box titled
// "系統" with one close button, and the shared reading of a "LockStuffs" reply. Outside the lobby
// (the battle scene) there is no router: a box is not shown and the overlay is not touched.
//
//   DetailBoxes::BusyOpen();
//   if (auto names = DetailBoxes::ReadLockReply(*response, "responseLockStuffsCardFailed")) { ... }
//   DetailBoxes::BusyClose();
#include <optional>
#include <string>
#include <vector>

#include "game/services/ui/MsgBoxPanel.h"

class ServerResponseObject;

namespace DetailBoxes {

inline constexpr const char* kSystemTitle = "系統";

// The router's message box, or null outside the lobby.
MsgBoxPanel* LobbyBox();
// False outside the lobby, where nothing is sent.
bool HasLobby();
void BusyOpen();
void BusyClose();
// One close button, which runs `onClose` (may be none).
void SystemNotice(const std::string& text, MsgBoxPanel::Callback onClose = nullptr);
// The uuids the server changed, or none after showing the failure box: failed or disconnected, an empty
// reply, a reply that does not read or a negative error code (the caption, then "\n" and the reply's
// result when it has one). A success without the list answers an empty one.
std::optional<std::vector<std::string>> ReadLockReply(const ServerResponseObject& response,
                                                      const char* failedCaption);

}  // namespace DetailBoxes
