/*
 * Builds the client's settings map on first use, from a saved text file or from the preset. The
 * engine owns the single object, and `Load` fills its map, then sets two fixed entries over
 * whatever was read.
 */
#include "game/server/SystemConfig.h"

#include <memory>

#include "game/data/storage/LocalFileHandler.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

SystemConfig& SystemConfig::instance() {
    platform::Engine& engine = platform::Engine::Require();
    // The lookup goes through the current engine, so a new engine gets its own object and its own
    // load.
    if (SystemConfig* existing = engine.Find<SystemConfig>()) return *existing;
    SystemConfig& config = engine.Set(std::make_unique<SystemConfig>());
    config.Load();
    return config;
}

platform::OrderedTextMap SystemConfig::GenerateConfig(std::string_view settingName) {
    if (settingName != "dev") return {};
    // The stand-in game server listens here by default.
    return {
        {"game_server_address", "localhost"}, {"game_server_port", "12326"},
        {"isUseAssetBundle", "false"},        {"isLocalStaticData", "false"},
        {"game_server_protocol", "false"},
    };
}

void SystemConfig::Load() {
    LocalFileHandler& files = LocalFileHandler::instance();
    std::string text = files.Load(kFileName);
    // The match is exact: " {} " goes on to the parser and gives an empty map.
    if (text.empty() || text == "{}") {
        text = platform::ToJsonText(GenerateConfig("dev"));
        files.Save(text, kFileName);
    }
    auto map = platform::FromJsonText<platform::OrderedTextMap>(text);
    if (map) {
        global = std::move(map).value();
    } else {
        // Someone else's file: run on the preset and leave the file alone.
        platform::Log::Warning(std::string(kFileName) +
                               " is not a flat JSON object of texts, using the preset: " + map.error());
        global = GenerateConfig("dev");
    }
    // These follow the save, so the preset file holds five entries while the map holds seven.
    global.Set("product_id", "mrvn_android");
    global.Set("game_server_version", "0.8.2");
    isLoad_ = true;
}

platform::Task SystemConfig::LoadConfigFromURL() {
    co_return;
}
