#pragma once
// A text whose placeholder {0} carries its own date pattern, as captions give end dates:
// "至 {0:yyyy/MM/dd HH:mm}" with 2030-05-06 07:08 reads "至 2030/05/06 07:08". The pattern takes the
// tokens of DateTime::Format; a plain {0} reads as DateTime::ToString. "{{" and "}}" stand for one brace,
// a placeholder of any other index reads as nothing (the date is the only argument), and a brace that
// opens no placeholder is copied.
//
//   label->SetText(platform::FillDatePlaceholder(Caption::Get("ShopTimeLimitFormat"), shop.GetEndTime()));
#include <string>
#include <string_view>

#include "platform/core/DateTime.h"

namespace platform {

std::string FillDatePlaceholder(std::string_view format, DateTime value);

}  // namespace platform
