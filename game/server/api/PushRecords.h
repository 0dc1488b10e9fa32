#pragma once
// The reply of "GetPushData" and "SetPushData": the push part of the settings record as the server holds
// it (only `PushID` and `isEnablePush` mean anything there).
#include <optional>
#include <tuple>

#include "game/data/player/SystemSetting.h"
#include "game/server/api/Response.h"

namespace APIData {

struct PushDataResponse : Response {
    std::optional<SystemSetting> pushResponse;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(), std::make_tuple(platform::JsonField(
                                                           "pushResponse", &PushDataResponse::pushResponse)));
    }
};

}  // namespace APIData
