#pragma once
// The master-data rows that the stand-in server's rules read, from the plain JSON tables the archive
// builder takes ("Item.json", "Weapon.json", ... and "QuestData/"), kept as JSON rows. A missing table
// reads as empty, so a server without tables refuses what needs them and serves the rest.
//
//   auto catalogue = Catalogue::FromTables(fixtures);
//   server.WithWorld([&](GameWorld& world) { world.Part<Catalogue>() = std::move(*catalogue); });
//   const platform::Json* row = catalogue.Weapon(1000001);
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Result.h"

// The rows of one plain table (an array of objects) without the rows of id 0, which stand for "none"; no
// rows when the file is missing.
platform::Result<std::vector<platform::Json>> ReadTableRows(const std::filesystem::path& folder,
                                                            std::string_view file);

class Catalogue {
public:
    // The kinds of owned things, named as gifts, goods and costs name them.
    enum class Kind { None, Item, Weapon, Armor, Card, Skill, Gold, Gem };
    static Kind KindOf(std::string_view type);

    // Rows by id.
    std::map<int, platform::Json> items, weapons, armor, cards, skills, lobbyNPCs;
    // Rows in file order.
    std::vector<platform::Json> upgradeCosts, enhanceValues, qualityValues, prescriptions, tasks, expCurves,
        areas;
    // The stage rows of each area, by area id.
    std::map<int, std::vector<platform::Json>> stages;
    std::map<std::string, int, std::less<>> configInt;

    static platform::Result<Catalogue> FromTables(const std::filesystem::path& folder);

    const platform::Json* Item(int id) const { return Find(items, id); }
    const platform::Json* Weapon(int id) const { return Find(weapons, id); }
    const platform::Json* Armor(int id) const { return Find(armor, id); }
    const platform::Json* Card(int id) const { return Find(cards, id); }
    const platform::Json* Skill(int id) const { return Find(skills, id); }
    const platform::Json* Stage(int areaID, int stageID) const;
    // The kind of a master-data id by the table that has it; None when none has.
    Kind KindOfID(int id) const;
    // -1 when the setting is absent.
    int Config(std::string_view key) const;

    // The level of a total experience on a curve, as the client reckons it: the first entry whose band
    // holds it, the top level past the last entry, -1 without the curve.
    int LevelOf(int curve, int totalExperience) const;
    // The entry of a "need" list whose `key` member equals `value`, from the first row whose `rowKey`
    // equals `rowValue` (QualityValue by rare, EnhanceValue by type); null when there is none.
    static const platform::Json* Need(const std::vector<platform::Json>& rows, std::string_view rowKey,
                                      const platform::Json& rowValue, std::string_view key, int value);

private:
    static const platform::Json* Find(const std::map<int, platform::Json>& rows, int id) {
        auto it = rows.find(id);
        return it == rows.end() ? nullptr : &it->second;
    }
};
