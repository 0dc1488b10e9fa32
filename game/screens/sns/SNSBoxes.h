#pragma once
// The room's boxes as the friend screens use them: the busy overlay, one-button notices and the reading
// of a friend function's reply into its failure text.
#include <optional>
#include <string>

#include "game/lobby/LobbyMode.h"
#include "game/server/ServerAPI.h"
#include "game/services/Caption.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"

namespace sns {

inline void OpenBusy() {
    if (LobbyMode* lobby = LobbyMode::instance())
        if (LoadingPanel* busy = lobby->loadingPanel.Get()) busy->Open();
}

inline void CloseBusy() {
    if (LobbyMode* lobby = LobbyMode::instance())
        if (LoadingPanel* busy = lobby->loadingPanel.Get()) busy->Close();
}

inline MsgBoxPanel* Box() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->msgBoxPanel.Get() : nullptr;
}

// A notice with one close button that does nothing.
inline void Notice(const std::string& title, const std::string& text) {
    if (MsgBoxPanel* box = Box()) box->Show(title, text, nullptr, nullptr, [](platform::SceneObject&) {});
}

// The failure text of a judged reply, none on success: the link and empty-reply captions, else the
// operation's own caption with the server's text on a second line.
template <typename Record>
std::optional<std::string> FailureText(const ServerAPI::Judged<Record>& judged, const std::string& failureKey) {
    switch (judged.verdict) {
        case ServerAPI::Verdict::FailedOrDisconnect:
            return Caption::Get("responseFailedOrDisconnect");
        case ServerAPI::Verdict::Empty:
            return Caption::Get("responseIsNullOrEmpty");
        case ServerAPI::Verdict::Refused: {
            std::string text = Caption::Get(failureKey);
            const std::string said = judged.record ? judged.record->result : judged.message;
            if (!said.empty()) text += "\n" + said;
            return text;
        }
        case ServerAPI::Verdict::Success:
            break;
    }
    return std::nullopt;
}

}  // namespace sns
