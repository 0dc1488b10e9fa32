/*
 * Lays non-empty environment variables over the default settings and keeps one set per engine,
 * which Current fills on first use and Override replaces.
 */
#include "game/server/BuildSettings.h"

#include <cstdlib>
#include <memory>

#include "platform/engine/Engine.h"

namespace {

// Leaves target as it is when the variable is unset or empty, so an empty variable cannot blank
// out a default.
void ReadVariable(const char* name, std::string& target) {
    const char* value = std::getenv(name);
    if (value && *value) target = value;
}

}  // namespace

BuildSettings BuildSettings::FromEnvironment() {
    BuildSettings settings;
    ReadVariable("CLIENT_SERVER_APPLICATION_ID", settings.sid);
    ReadVariable("CLIENT_SERVER_REST_API_KEY", settings.rest_id);
    ReadVariable("CLIENT_SERVER_CRYPT_KEY", settings.cryptKey);
    ReadVariable("CLIENT_SERVER_CRYPT_IV", settings.cryptIV);
    ReadVariable("CLIENT_LOCAL_DATA_KEY", settings.localDataKey);
    ReadVariable("CLIENT_LOCAL_DATA_IV", settings.localDataIV);
    ReadVariable("CLIENT_SOCKET_ROOM_KEY", settings.socketRoomKey);
    ReadVariable("CLIENT_PUSH_SENDER_ID", settings.pushSenderId);
    return settings;
}

const BuildSettings& BuildSettings::Current() {
    platform::Engine& engine = platform::Engine::Require();
    if (const BuildSettings* existing = engine.Find<BuildSettings>()) return *existing;
    return engine.Set(std::make_unique<BuildSettings>(FromEnvironment()));
}

// Called before the first Current, this keeps the environment from being read, since Current then
// finds a set already stored.
void BuildSettings::Override(BuildSettings settings) {
    platform::Engine::Require().Set(std::make_unique<BuildSettings>(std::move(settings)));
}
