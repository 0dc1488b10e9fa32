#pragma once
// What the shop and the lottery screens share: the end-date text of a shop or lottery card, colours
// read from a template, the lobby's boxes, the reading of a server reply, and the template types their
// windows use beyond the common widgets (their list views, the running text and its scroll bar).
//
//   std::string failure;
//   auto reply = ShopTemplates::ReadReply<APIData::GetShopListResponse>(response, "responseGetShopListFailed", failure);
//   if (!reply) return Fail(failure);
//   label->SetText(ShopTemplates::EndDateText(shop.IsNoEndTime(), shop.time, shop.GetEndTime(),
//                                             "ShopNoTimeLimit", "ShopTimeLimitFormat"));
#include <optional>
#include <string>

#include "game/data/tables/TimePeriod.h"
#include "game/server/ReplyLog.h"
#include "game/server/ServerAPI.h"
#include "game/services/Caption.h"
#include "platform/core/DateTime.h"
#include "platform/core/Json.h"
#include "platform/core/Math.h"

namespace platform {
class TemplateComponents;
}

class LoadingPanel;
class MsgBoxPanel;

namespace ShopTemplates {

// The lobby's busy overlay and message box, or null.
LoadingPanel* Busy();
MsgBoxPanel* Box();

// A reply as these screens read it: failed or disconnected, then empty, then (logged as a warning) a
// record that does not parse or is refused, which gives the operation's own failure caption with the
// reply's text on a line of its own. Nothing, with `failure` set, unless the reply is a success.
template <typename Record>
std::optional<Record> ReadReply(const ServerResponseObject& response, const char* failedKey, std::string& failure) {
    if (response.IsFailed || response.IsDisconnect) {
        failure = Caption::Get("responseFailedOrDisconnect");
        return std::nullopt;
    }
    if (response.Result.empty()) {
        failure = Caption::Get("responseIsNullOrEmpty");
        return std::nullopt;
    }
    ReplyLog::Warning(response.Result);
    auto judged = ServerAPI::Judge<Record>(response);
    if (judged.verdict == ServerAPI::Verdict::Success) return std::move(judged.record);
    failure = Caption::Get(failedKey);
    if (judged.record && !judged.record->result.empty()) failure += "\n" + judged.record->result;
    return std::nullopt;
}

// The no-limit caption without an end; else the format caption filled with the end by the format's own
// date pattern, or the raw end text when that caption is empty.
std::string EndDateText(bool noEnd, const std::optional<TimePeriod>& time, platform::DateTime end,
                        const char* noLimitKey, const char* formatKey);

// A colour given as [r, g, b] or [r, g, b, a] (0 to 1), or the fallback.
platform::Color ColorOf(const platform::Json& properties, const char* key, platform::Color fallback);

void RegisterTemplateTypes(platform::TemplateComponents& types);

}  // namespace ShopTemplates
