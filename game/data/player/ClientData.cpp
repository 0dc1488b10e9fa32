/*
 * Loads the settings through LocalFileHandler; text that FromFileText cannot turn into settings
 * gives way to the defaults.
 */
#include "game/data/player/ClientData.h"

#include "game/data/storage/LocalFileHandler.h"
#include "platform/core/JsonRecord.h"
#include "platform/engine/Engine.h"

ClientData& ClientData::instance() {
    return platform::Engine::Require().Single<ClientData>();
}

::SystemSetting& ClientData::SystemSetting() {
    if (!_SystemSetting) {
        const std::string text = LocalFileHandler::instance().Load(::SystemSetting::kFileName);
        std::optional<::SystemSetting> stored = ::SystemSetting::FromFileText(text);
        _SystemSetting = stored ? std::move(*stored) : ::SystemSetting();
        // The member must be set before this call: saving goes through SystemSetting() again and
        // would otherwise load and save without end.
        SaveSystemSetting();
    }
    return *_SystemSetting;
}

void ClientData::SaveSystemSetting() {
    LocalFileHandler::instance().Save(platform::ToJsonText(SystemSetting()), ::SystemSetting::kFileName);
}
