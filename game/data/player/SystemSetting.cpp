/*
 * Wraps the settings record around its JSON form. The constructor supplies the visible-player
 * default first, so a count found in the text replaces it afterwards. The read and write hooks
 * then bring the position and the set of keys into their fixed shape.
 */
#include "game/data/player/SystemSetting.h"

#include "game/data/tables/ConfigIntData.h"
#include "platform/core/Log.h"

SystemSetting::SystemSetting() {
    const int configured = ConfigIntData::GetInstance().GetConfig("visiblePlayerMaxCount");
    // Only -1 selects the default of 15; a configured 0 is kept as a real count.
    visiblePlayerCount = configured == -1 ? kDefaultVisiblePlayerCount : configured;
}

std::optional<SystemSetting> SystemSetting::FromFileText(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto read = platform::FromJsonTextOrNull<SystemSetting>(text);
    if (!read) {
        platform::Log::Warning(std::string(kFileName) +
                               " is unreadable, using the defaults: " + read.error());
        return std::nullopt;
    }
    // The parsed value can itself be empty, which is how the text null passes without a warning.
    return std::move(read).value();
}

void SystemSetting::AfterJsonRead(SystemSetting& setting, const platform::Json&) {
    // [4] becomes [4, 0, 0], and [1, 2, 3, 9] becomes [1, 2, 3].
    setting.lastPosInLobby.resize(3, 0.0f);
}

void SystemSetting::AfterJsonWrite(const SystemSetting&, platform::Json& json) {
    platform::Json full = platform::Json::object();
    std::apply(
        [&](const auto&... field) {
            auto copyOne = [&](std::string_view name) {
                const std::string key(name);
                auto it = json.find(key);
                // Values can be moved out because json is replaced as a whole once the last field
                // is copied.
                full[key] = it == json.end() ? platform::Json(nullptr) : std::move(*it);
            };
            (copyOne(field.name), ...);
        },
        JsonMembers());
    json = std::move(full);
}
