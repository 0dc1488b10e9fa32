#pragma once
// The failure text of a claim reply as the gift and task windows show it in their "系統" box: the
// general text of a failed or empty reply, or the window's refusal caption followed by the server's
// text. Empty for a success.
//
//   auto judged = ServerAPI::Judge<APIData::ReceiveGiftsResult>(response);
//   if (std::string failure = ClaimReply::Failure(judged, "receiveGiftFailed"); !failure.empty()) ...
#include <string>

#include "game/server/ServerAPI.h"
#include "game/services/Caption.h"

namespace ClaimReply {

template <typename Record>
std::string Failure(const ServerAPI::Judged<Record>& judged, const char* refusedCaption) {
    switch (judged.verdict) {
        case ServerAPI::Verdict::FailedOrDisconnect:
            return Caption::Get("error_response_failed_or_disconnect");
        case ServerAPI::Verdict::Empty:
            return Caption::Get("error_response_empty");
        case ServerAPI::Verdict::Refused:
            return Caption::Get(refusedCaption) + (judged.record ? judged.record->result : "");
        case ServerAPI::Verdict::Success:
            break;
    }
    return "";
}

}  // namespace ClaimReply
