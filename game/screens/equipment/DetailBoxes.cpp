/*
 * Shared helpers for detail windows: they reach the lobby's message box and busy overlay, and turn
 * a lock reply into the uuids that changed. Without a lobby, notices and overlay calls do nothing.
 */
#include "game/screens/equipment/DetailBoxes.h"

#include <algorithm>

#include "game/lobby/LobbyMode.h"
#include "game/server/ReplyLog.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/api/EquipmentRecords.h"
#include "game/services/Caption.h"
#include "game/services/ui/LoadingPanel.h"
#include "platform/core/JsonRecord.h"

namespace DetailBoxes {

// Null when there is no lobby or its box handle is empty, so callers must test the result.
MsgBoxPanel* LobbyBox() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->msgBoxPanel.Get() : nullptr;
}

bool HasLobby() {
    return LobbyMode::instance() != nullptr;
}

void BusyOpen() {
    if (LobbyMode* lobby = LobbyMode::instance())
        if (LoadingPanel* busy = lobby->loadingPanel.Get()) busy->Open();
}

void BusyClose() {
    if (LobbyMode* lobby = LobbyMode::instance())
        if (LoadingPanel* busy = lobby->loadingPanel.Get()) busy->Close();
}

void SystemNotice(const std::string& text, MsgBoxPanel::Callback onClose) {
    // Replaces an empty callback with one that does nothing, so the box is handed something
    // callable.
    if (!onClose) onClose = [](platform::SceneObject&) {};
    if (MsgBoxPanel* box = LobbyBox()) box->Show(kSystemTitle, text, nullptr, nullptr, std::move(onClose));
}

// None means the request failed and a notice was requested; an empty list means it was accepted
// but names no piece.
std::optional<std::vector<std::string>> ReadLockReply(const ServerResponseObject& response,
                                                      const char* failedCaption) {
    if (response.IsFailed || response.IsDisconnect) {
        SystemNotice(Caption::Get("responseFailedOrDisconnect"));
        return std::nullopt;
    }
    if (response.Result.empty()) {
        SystemNotice(Caption::Get("responseIsNullOrEmpty"));
        return std::nullopt;
    }
    // Comes before parsing, so text that cannot be read is passed on too.
    ReplyLog::Warning(response.Result);
    auto read = platform::FromJsonTextOrNull<APIData::LockStuffsResponse>(response.Result);
    if (!read || !*read) {
        SystemNotice(Caption::Get(failedCaption));
        return std::nullopt;
    }
    const APIData::LockStuffsResponse& reply = **read;
    // Only negative codes count as failure; the server's own text, if present, goes on a second
    // line.
    if (reply.errorCode < 0) {
        std::string text = Caption::Get(failedCaption);
        if (!reply.result.empty()) text += "\n" + reply.result;
        SystemNotice(text);
        return std::nullopt;
    }
    return reply.successUuidList.value_or(std::vector<std::string>{});
}

}  // namespace DetailBoxes
