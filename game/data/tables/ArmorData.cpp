/*
 * Builds and serves the armour table of the current engine. The constructor fills it with rows
 * computed from the part and name tables, so lookups work before JSON arrives, and
 * SetArmorDataInfo later replaces the rows through the shared table helper. Both lookups search by
 * id and differ in how they treat id 0 and a miss.
 */
#include "game/data/tables/ArmorData.h"

#include <array>
#include <cstdio>
#include <utility>

#include "platform/engine/Engine.h"

namespace {

struct Part {
    int flag;
    const char* name;
};
// In the order every set lists them.
constexpr std::array<Part, 5> kParts = {
    {{1, "HAT"}, {2, "CLOTH"}, {4, "LEGGINGS"}, {8, "HANDS"}, {16, "BOOTS"}}};

// The columns follow the order of kParts, because one index p picks both the part and the name.
constexpr std::array<std::array<const char*, 5>, 2> kSetNames = {{
    {"小藍帽", "小藍衣", "小藍裙", "小藍袖", "絕對小藍領域"},
    {"三花帽", "騎士鎧", "騎士裙", "騎士肩", "騎士靴"},
}};
constexpr std::array<const char*, 5> kUnnamedSet = {"??帽", "??衣", "??裙", "??套", "??鞋"};

// Pads with zeros: 7 gives "007".
std::string ThreeDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

}  // namespace

ArmorData::ArmorData() {
    std::vector<ArmorDataInfo> rows;
    // One empty piece and 8 x 5 parts.
    rows.reserve(41);
    ArmorDataInfo none;
    none.name = "無裝備";
    none.prefabName = "prefabName";
    rows.push_back(std::move(none));
    for (int set = 1; set <= 8; ++set) {
        const std::string k = ThreeDigits(set - 1);
        for (size_t p = 0; p < kParts.size(); ++p) {
            const Part& part = kParts[p];
            const char* name = set <= 2 ? kSetNames[set - 1][p] : kUnnamedSet[p];
            std::string iconName = std::string("PF_") + part.name + "_" + k + "_000";
            std::string prefabName = "PF_AVATAR_" + k;
            // Set 2, part index 3 gives 2 * 100 + 3 + 1 = 204. The texture number k counts from
            // zero, so this row's icon is PF_HANDS_001_000.
            const int id = set * 100 + static_cast<int>(p) + 1;
            // Two pieces of the first set do not follow the name pattern.
            if (id == 102) {
                iconName = "PM_CLOTH_000_000";
                prefabName = "PM_AVATAR_000";
            } else if (id == 104) {
                iconName = "PF_HANDS_000_010";
            }
            ArmorDataInfo row;
            row.id = id;
            row.type = part.flag;
            row.gender = 2;
            row.name = name;
            row.atlasName = "ARMOR_01";
            row.iconName = std::move(iconName);
            row.prefabName = std::move(prefabName);
            row.texPrefix = "000";
            row.def = part.flag == 2 ? 125 : 0;
            row.rare = 1;
            rows.push_back(std::move(row));
        }
    }
    Table = std::move(rows);
}

ArmorData& ArmorData::GetInstance() {
    return platform::Engine::Require().Single<ArmorData>();
}

platform::Status ArmorData::SetArmorDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const ArmorData::ArmorDataInfo* ArmorData::GetArmorDataInfo(int id) const {
    // Without this line id 0 would return the empty piece while the built-in rows are in place.
    if (id == 0) return nullptr;
    return TableRows::FirstOrWarn(
        Table, [id](const ArmorDataInfo& r) { return r.id == id; }, "Missing Armor Infomation: ", id);
}

const ArmorData::ArmorDataInfo* ArmorData::Get(int id) const {
    return TableRows::First(Table, [id](const ArmorDataInfo& r) { return r.id == id; });
}
