#pragma once
// What the enhancement, quality-up and card-enhancement windows share: the reading of an upgrade reply
// (failed or disconnected, empty, unreadable, refused: each shows its box titled "系統" with one close
// button), the refresh of the collections a reply names, and the place of their tips (beside the room's
// message box). The busy overlay that a window opens for its request stays up through the refresh and
// is closed exactly once, whichever way the road ends.
//
//   if (auto reply = UpgradeWindows::ReadReply<APIData::EatCardsResponse>(*response, "responseEatCardsFailed"))
//       UpgradeWindows::RefreshThenClose(reply->updateList, [self] { ... });
//   else DetailBoxes::BusyClose();
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/server/ReplyLog.h"
#include "game/server/ServerResponseObject.h"
#include "game/services/Caption.h"
#include "game/screens/equipment/DetailBoxes.h"
#include "platform/core/JsonRecord.h"

namespace platform {
class TemplateComponents;
class Transform;
}  // namespace platform

namespace UpgradeWindows {

// The reply, or none after its failure box has been shown.
template <typename Reply>
std::optional<Reply> ReadReply(const ServerResponseObject& response, const char* failedCaption) {
    if (response.IsFailed || response.IsDisconnect) {
        DetailBoxes::SystemNotice(Caption::Get("responseFailedOrDisconnect"));
        return std::nullopt;
    }
    if (response.Result.empty()) {
        DetailBoxes::SystemNotice(Caption::Get("responseIsNullOrEmpty"));
        return std::nullopt;
    }
    ReplyLog::Warning(response.Result);
    auto read = platform::FromJsonTextOrNull<Reply>(response.Result);
    if (!read || !*read) {
        DetailBoxes::SystemNotice(Caption::Get(failedCaption));
        return std::nullopt;
    }
    if ((**read).errorCode < 0) {
        std::string text = Caption::Get(failedCaption);
        if (!(**read).result.empty()) text += "\n" + (**read).result;
        DetailBoxes::SystemNotice(text);
        return std::nullopt;
    }
    return std::move(**read);
}

// Reloads the named collections, then runs `done` (only after a successful refresh) and closes the busy
// overlay; a failed refresh shows its own box and closes the overlay.
void RefreshThenClose(const std::optional<std::vector<std::string>>& updateList, std::function<void()> done);

// Where the tips go: under the parent of the room's message box; null outside the room.
platform::Transform* TipParent();

// The template types of the seven windows.
void RegisterTemplateTypes(platform::TemplateComponents& types);

}  // namespace UpgradeWindows
