#pragma once
// What the shop and the lottery screens share: the end-date text of a shop or lottery card, colours
// read from a template, and the template types their windows use beyond the common widgets (their list
// views, the running text with its table and scroll bar).
//
//   label->SetText(ShopTemplates::EndDateText(shop.IsNoEndTime(), shop.time, shop.GetEndTime(),
//                                             "ShopNoTimeLimit", "ShopTimeLimitFormat"));
#include <optional>
#include <string>

#include "game/data/tables/TimePeriod.h"
#include "platform/core/DateTime.h"
#include "platform/core/Json.h"
#include "platform/core/Math.h"

namespace platform {
class TemplateComponents;
}

namespace ShopTemplates {

// The no-limit caption without an end; else the format caption filled with the end by the format's own
// date pattern, or the raw end text when that caption is empty.
std::string EndDateText(bool noEnd, const std::optional<TimePeriod>& time, platform::DateTime end,
                        const char* noLimitKey, const char* formatKey);

// A colour given as [r, g, b] or [r, g, b, a] (0 to 1), or the fallback.
platform::Color ColorOf(const platform::Json& properties, const char* key, platform::Color fallback);

void RegisterTemplateTypes(platform::TemplateComponents& types);

}  // namespace ShopTemplates
