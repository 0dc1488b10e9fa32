/*
 * Loads the JSON tables into memory and answers lookups on them. FromTables fills the id maps, the
 * ordered lists, the stages of each listed area and the integer settings, and gives up at the
 * first table that cannot be read. The lookups return pointers into the stored rows, which hold
 * only while the catalogue keeps those rows.
 */
#include "tools/game_server/Catalogue.h"

#include <utility>

#include "platform/core/Files.h"
#include "tools/game_server/CallParams.h"

using platform::Json;

platform::Result<std::vector<Json>> ReadTableRows(const std::filesystem::path& folder,
                                                  std::string_view file) {
    using Out = platform::Result<std::vector<Json>>;
    const std::filesystem::path path = folder / file;
    // Only a missing file counts as empty; one that exists but cannot be read or parsed is a
    // failure.
    if (!platform::files::Exists(path)) return std::vector<Json>{};
    auto text = platform::files::ReadText(path);
    if (!text) return Out::Failure(text.error());
    auto json = platform::ParseJson(*text);
    if (!json || !json->is_array()) return Out::Failure(std::string(file) + " is no JSON array");
    std::vector<Json> rows;
    // An id that is no integer reads as 0 and drops the row as well. Rows without any id are kept,
    // since tables such as ConfigInt.json are looked up by other members.
    for (const Json& row : *json)
        if (row.is_object() && (!row.contains("id") || params::IntegerOf(row, "id") != 0))
            rows.push_back(row);
    return rows;
}

// The match is exact and in lower case; any other text gives None.
Catalogue::Kind Catalogue::KindOf(std::string_view type) {
    if (type == "item") return Kind::Item;
    if (type == "weapon") return Kind::Weapon;
    if (type == "armor") return Kind::Armor;
    if (type == "card") return Kind::Card;
    if (type == "skill") return Kind::Skill;
    if (type == "gold") return Kind::Gold;
    if (type == "gem") return Kind::Gem;
    return Kind::None;
}

platform::Result<Catalogue> Catalogue::FromTables(const std::filesystem::path& folder) {
    using Out = platform::Result<Catalogue>;
    Catalogue catalogue;
    const std::pair<const char*, std::map<int, Json>*> byID[] = {
        {"Item.json", &catalogue.items},   {"Weapon.json", &catalogue.weapons},
        {"Armor.json", &catalogue.armor},  {"Card.json", &catalogue.cards},
        {"Skill.json", &catalogue.skills}, {"LobbyNPC.json", &catalogue.lobbyNPCs},
    };
    for (const auto& [file, table] : byID) {
        auto rows = ReadTableRows(folder, file);
        if (!rows) return Out::Failure(rows.error());
        // std::move is only a cast, so the id is read before emplace takes the row over. When an
        // id occurs twice, the first row stays.
        for (Json& row : *rows)
            table->emplace(params::IntegerOf(row, "id"), std::move(row));
    }
    const std::pair<const char*, std::vector<Json>*> inOrder[] = {
        {"UpgradeCostType.json", &catalogue.upgradeCosts},
        {"EnhanceValue.json", &catalogue.enhanceValues},
        {"QualityValue.json", &catalogue.qualityValues},
        {"Prescription.json", &catalogue.prescriptions},
        {"Task.json", &catalogue.tasks},
        {"ExpCurve.json", &catalogue.expCurves},
        {"QuestData/AreaInfo.json", &catalogue.areas},
    };
    for (const auto& [file, table] : inOrder) {
        auto rows = ReadTableRows(folder, file);
        if (!rows) return Out::Failure(rows.error());
        *table = std::move(*rows);
    }
    // Needs the areas loaded by the loop above, as their ids name the files. An area whose file is
    // missing gets an empty stage list.
    for (const Json& area : catalogue.areas) {
        const int id = params::IntegerOf(area, "id");
        auto rows = ReadTableRows(folder, "QuestData/" + std::to_string(id) + ".json");
        if (!rows) return Out::Failure(rows.error());
        catalogue.stages[id] = std::move(*rows);
    }
    auto config = ReadTableRows(folder, "ConfigInt.json");
    if (!config) return Out::Failure(config.error());
    // A setting without an integer "content" is left out, so Config answers -1 for it. The first
    // row of a repeated key wins.
    for (const Json& row : *config)
        if (auto value = params::Integer(row, "content"))
            catalogue.configInt.emplace(params::TextOf(row, "key"), *value);
    return catalogue;
}

// Stage ids are looked up within their area only, so different areas may use the same numbers.
const Json* Catalogue::Stage(int areaID, int stageID) const {
    auto area = stages.find(areaID);
    if (area == stages.end()) return nullptr;
    for (const Json& row : area->second)
        if (params::IntegerOf(row, "id") == stageID) return &row;
    return nullptr;
}

// The order of the tests decides should an id be in two tables. Gold and Gem have no table and are
// never returned.
Catalogue::Kind Catalogue::KindOfID(int id) const {
    if (items.contains(id)) return Kind::Item;
    if (weapons.contains(id)) return Kind::Weapon;
    if (armor.contains(id)) return Kind::Armor;
    if (cards.contains(id)) return Kind::Card;
    if (skills.contains(id)) return Kind::Skill;
    return Kind::None;
}

int Catalogue::Config(std::string_view key) const {
    // The map's std::less<> lets find take the string_view without building a string.
    auto it = configInt.find(key);
    return it == configInt.end() ? -1 : it->second;
}

// Each "totalExperience" is the exclusive end of its level's band, and the previous entry's end is
// the start. With ends 50, 150 and 300, an experience of 50 fails the first band and falls in the
// second, 50 to 149.
int Catalogue::LevelOf(int curve, int totalExperience) const {
    for (const Json& row : expCurves) {
        if (params::IntegerOf(row, "curve") != curve) continue;
        auto content = row.find("content");
        if (content == row.end() || !content->is_array() || content->empty()) return -1;
        int previous = 0;
        for (const Json& entry : *content) {
            const int bound = params::IntegerOf(entry, "totalExperience");
            if (previous <= totalExperience && totalExperience < bound)
                return params::IntegerOf(entry, "level");
            previous = bound;
        }
        // Reached when no band fits: at or past the last end the top level holds, while a negative
        // experience gives -1.
        return totalExperience >= previous ? params::IntegerOf(content->back(), "level") : -1;
    }
    return -1;
}

const Json* Catalogue::Need(const std::vector<Json>& rows, std::string_view rowKey, const Json& rowValue,
                            std::string_view key, int value) {
    for (const Json& row : rows) {
        auto found = row.find(rowKey);
        // The first row with the wanted value settles the answer; if its "need" list is missing or
        // lacks the entry, later rows are not tried.
        if (found == row.end() || *found != rowValue) continue;
        auto need = row.find("need");
        if (need == row.end() || !need->is_array()) return nullptr;
        // The optional is compared directly, so an entry without the member does not match a
        // `value` of 0, as it would with IntegerOf.
        for (const Json& entry : *need)
            if (params::Integer(entry, key) == value) return &entry;
        return nullptr;
    }
    return nullptr;
}
