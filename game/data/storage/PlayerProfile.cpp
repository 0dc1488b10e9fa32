/*
 * Keeps the player profile as an ordered map of texts that belongs to the current engine. The
 * first instance() call registers a profile and loads it: the file is read through
 * LocalFileHandler and parsed, missing defaults are added, and the result is saved if that changed
 * a readable file. Later calls return the same object without reading the file again.
 */
#include "game/data/storage/PlayerProfile.h"

#include <memory>
#include <utility>
#include <vector>

#include "game/data/storage/LocalFileHandler.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

// The "kx" defaults in their order; "CB_Name" is filled in per call.
std::vector<std::pair<std::string, std::string>> ProfileDefaults() {
    // The tests expect at most 9998, so Range leaves out its upper bound. The number is drawn on
    // each call, even when the profile already has a name.
    const std::string guest = "Guest" + std::to_string(platform::Engine::Require().Random().Range(1, 9999));
    std::vector<std::pair<std::string, std::string>> defaults = {
        {"CB_Name", guest},      {"CB_Team", "0"},        {"CB_Gender", "0"},
        {"CB_Hair", "0"},        {"CB_HairColor", "0"},   {"CB_Eyes", "0"},
        {"CB_Hat", "2000000"},   {"CB_Cloth", "2100000"}, {"CB_Leggings", "2200000"},
        {"CB_Hands", "2300000"}, {"CB_Boots", "2400000"}, {"CB_Weapon", "1000000"},
        {"CB_MaxHP", "45000"},   {"CB_ATK", "3400"},      {"CB_ResPVP", "0"},
    };
    for (int card = 1; card <= 10; ++card)
        defaults.emplace_back("CB_Card" + std::to_string(card), "0");
    for (const char* slot : {"SkillID_Q", "SkillID_W", "SkillID_E", "SkillID_R"})
        defaults.emplace_back(slot, "0");
    defaults.emplace_back("SkillID_T", "999999");
    return defaults;
}

}  // namespace

PlayerProfile& PlayerProfile::instance() {
    platform::Engine& engine = platform::Engine::Require();
    if (PlayerProfile* existing = engine.Find<PlayerProfile>()) return *existing;
    PlayerProfile& profile = engine.Set(std::make_unique<PlayerProfile>());
    profile.Load();
    return profile;
}

void PlayerProfile::Load() {
    LocalFileHandler& files = LocalFileHandler::instance();
    std::string text = files.Load(kFileName);
    // Missing and empty files both read as "", so either way a file holding "{}" is written before
    // the defaults are added.
    if (text.empty()) {
        text = "{}";
        files.Save(text, kFileName);
    }
    auto map = platform::FromJsonText<platform::OrderedTextMap>(text);
    // A file that is not a flat object of texts is kept for whoever wrote it; the profile runs on its
    // defaults in memory and does not overwrite it.
    const bool readable = map.ok();
    if (readable) {
        globalValue = std::move(map).value();
    } else {
        platform::Log::Warning(std::string(kFileName) +
                               " is not a flat JSON object of texts, using defaults: " + map.error());
        globalValue.clear();
    }
    // CheckField must stay on the left: with the operands swapped, an unreadable file would skip
    // it and leave the map without defaults.
    if (CheckField("kx") && readable) Save();
    isLoad_ = true;
}

void PlayerProfile::Save() {
    LocalFileHandler::instance().Save(platform::ToJsonText(globalValue), kFileName);
}

bool PlayerProfile::CheckField(std::string_view settingName) {
    if (settingName != "kx") return false;
    bool added = false;
    for (auto& [key, value] : ProfileDefaults()) {
        // A key that is present keeps its value and its place, even if the value is an empty text.
        if (globalValue.Has(key)) continue;
        globalValue.Set(key, value);
        added = true;
    }
    return added;
}
