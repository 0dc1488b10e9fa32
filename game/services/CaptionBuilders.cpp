// The caption key builders of Caption.
#include <string>
#include <vector>

#include "game/data/tables/ArmorData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/ItemData.h"
#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/WeaponData.h"
#include "game/services/Caption.h"

namespace {

// The id is written without padding, and a negative one keeps its sign: -1 gives a key ending in
// "_-1" after a prefix that ends in an underscore.
std::string Key(const char* prefix, int id) {
    return prefix + std::to_string(id);
}

// The underscore between the numbers keeps keys distinct: area 1 stage 11 and area 11 stage 1
// would otherwise both end in "111".
std::string Key(const char* prefix, int areaID, int stageID) {
    return prefix + std::to_string(areaID) + "_" + std::to_string(stageID);
}

// Returns the finished caption, not the key. Type 0 ignores the prefix, so items, weapons, armor
// and cards share one text for it.
std::string TypeKey(const char* prefix, int type) {
    return Caption::Get(type == 0 ? std::string("CatergoryAll") : Key(prefix, type));
}

// One line of the task-text table: the generic caption key and its parameters.
struct TaskLine {
    std::string key;
    // Position is meaning: params[0] fills {0}, params[1] fills {1}, so reordering them changes
    // what the caption texts show.
    std::vector<std::string> params;
};

// Picks the generic caption by the row's condition and, for some conditions, by param1; both are
// compared exactly, including case. Every matched line ends with the amount, so its placeholder
// number depends on how many parameters precede it: {0} for "login", {2} for a "battle" win, {3}
// for a "battle" star. An unmatched row gives nullopt, which the callers turn into their own
// fallback.
std::optional<TaskLine> MatchTaskLine(const TaskData::TaskDataInfo& row) {
    const std::string& c = row.condition;
    const std::string& p1 = row.param1;
    const std::string amount = std::to_string(row.amount);
    // For stage tasks param2 is the area and param3 the stage within it. With param2 2, param3 15,
    // param4 3 and amount 1, the "star" line holds the name of area 2, the name of stage 2_15, "3"
    // and "1"; the other two lines leave out the "3".
    auto stageLine = [&](const char* key, bool withParam4) {
        TaskLine line{key, {Caption::GetAreaName(row.param2), Caption::GetStageName(row.param2, row.param3)}};
        if (withParam4) line.params.push_back(std::to_string(row.param4));
        line.params.push_back(amount);
        return line;
    };
    if (c == "login") return TaskLine{"TaskInfo_login", {amount}};
    if (c == "battle") {
        if (p1 == "win") return stageLine("TaskInfo_battle_win", false);
        if (p1 == "raid") return stageLine("TaskInfo_battle_raid", false);
        if (p1 == "star") return stageLine("TaskInfo_battle_star", true);
        return std::nullopt;
    }
    if (c == "pvp") {
        if (p1 == "go") {
            const int mode = row.param2;
            // Each accepted mode has its own caption key: mode 3 gives "TaskInfo_pvp_go_3" and -1
            // gives "TaskInfo_pvp_go_-1". Mode 0, or one above 4, has no generic line.
            if ((mode >= 1 && mode <= 4) || mode == -1)
                return TaskLine{Key("TaskInfo_pvp_go_", mode), {amount}};
            return std::nullopt;
        }
        if (p1 == "win") return TaskLine{"TaskInfo_pvp_win", {amount}};
        return std::nullopt;
    }
    // The condition text itself completes the key, so "makestuff" asks for "TaskInfo_makestuff".
    // Renaming a condition here means renaming its caption too.
    if (c == "makestuff" || c == "tearstuff" || c == "playerlevel")
        return TaskLine{"TaskInfo_" + c, {amount}};
    // The item's name is resolved here, so the caption receives readable text and not an id.
    if (c == "getitem") return TaskLine{"TaskInfo_getitem", {Caption::GetItemName(row.param2), amount}};
    if (c == "cardlevel") return TaskLine{"TaskInfo_cardlevel", {std::to_string(row.param2), amount}};
    if (c == "equipquality" || c == "equipenhancement")
        return TaskLine{"TaskInfo_" + c, {std::to_string(row.param2), std::to_string(row.param3), amount}};
    // An empty param1 takes the line without a period; a value other than the two periods leaves
    // this block and ends at the nullopt below.
    if (c == "dotask") {
        if (p1.empty()) return TaskLine{"TaskInfo_dotask", {amount}};
        if (p1 == "daliy") return TaskLine{"TaskInfo_dotask_daliy", {amount}};
        if (p1 == "weekly") return TaskLine{"TaskInfo_dotask_weekly", {amount}};
    }
    return std::nullopt;
}

}  // namespace

std::string Caption::GetItemName(int id) {
    return Get(Key("ItemName_", id));
}
std::string Caption::GetItemInfo(int id) {
    return Get(Key("ItemInfo_", id));
}
std::string Caption::GetWeaponName(int id) {
    return Get(Key("WeaponName_", id));
}
std::string Caption::GetWeaponInfo(int id) {
    return Get(Key("WeaponInfo_", id));
}
std::string Caption::GetArmorName(int id) {
    return Get(Key("ArmorName_", id));
}
std::string Caption::GetArmorInfo(int id) {
    return Get(Key("ArmorInfo_", id));
}
std::string Caption::GetCardName(int id) {
    return Get(Key("CardName_", id));
}
std::string Caption::GetCardInfo(int id) {
    return Get(Key("CardInfo_", id));
}
std::string Caption::GetSkillName(int id) {
    return Get(Key("SkillName_", id));
}
std::string Caption::GetSkillInfo(int id) {
    return Get(Key("SkillInfo_", id));
}
std::string Caption::GetSkillComponentName(int id) {
    return Get(Key("SkillComponentName_", id));
}
std::string Caption::GetSkillComponentInfo(int id) {
    return Get(Key("SkillComponentInfo_", id));
}
std::string Caption::GetBuffName(int id) {
    return Get(Key("BuffName_", id));
}
std::string Caption::GetBuffInfo(int id) {
    return Get(Key("BuffInfo_", id));
}
std::string Caption::GetPassiveName(int id) {
    return Get(Key("PassiveName_", id));
}
std::string Caption::GetPassiveInfo(int id) {
    return Get(Key("PassiveInfo_", id));
}
std::string Caption::GetSongName(int id) {
    return Get(Key("SongName_", id));
}
std::string Caption::GetSongInfo(int id) {
    return Get(Key("SongInfo_", id));
}
std::string Caption::GetAreaName(int areaID) {
    return Get(Key("AreaName_", areaID));
}
std::string Caption::GetAreaInfo(int areaID) {
    return Get(Key("AreaInfo_", areaID));
}
std::string Caption::GetNPCName(int id) {
    return Get(Key("NPCName_", id));
}
std::string Caption::GetNPCInfo(int id) {
    return Get(Key("NPCInfo_", id));
}
std::string Caption::GetLobbyNPCName(int id) {
    return Get(Key("LobbyNPCName_", id));
}
std::string Caption::GetStageName(int areaID, int stageID) {
    return Get(Key("StageName_", areaID, stageID));
}
std::string Caption::GetStageInfo(int areaID, int stageID) {
    return Get(Key("StageInfo_", areaID, stageID));
}
std::string Caption::GetStageTarget(int areaID, int stageID) {
    return Get(Key("StageTarget_", areaID, stageID));
}
std::string Caption::GetGender(int gender) {
    return Get(Key("Gender_", gender));
}
std::string Caption::GetShopName(int id) {
    return Get(Key("ShopName_", id));
}
std::string Caption::GetLotteryName(int id) {
    return Get(Key("LotteryName_", id));
}
std::string Caption::GetLotteryMarquee(int id) {
    return Get(Key("LotteryMarquee_", id));
}
std::string Caption::GetTaskName(int id) {
    return Get(Key("TaskName_", id));
}
std::string Caption::GetRare(int rare) {
    return Get(Key("rare_", rare));
}
std::string Caption::GetLocationName(const std::string& locationName) {
    return Get("Location_" + locationName);
}
std::string Caption::GetItemType(int type) {
    return TypeKey("ItemType_", type);
}
std::string Caption::GetWeaponType(int type) {
    return TypeKey("WeaponType_", type);
}
std::string Caption::GetArmorType(int type) {
    return TypeKey("ArmorType_", type);
}
std::string Caption::GetCardType(int type) {
    return TypeKey("CardType_", type);
}

// A named value is looked up by its name, so renaming it in UISelector also changes the caption
// key.
std::string Caption::GetSortTypeName(UISelector::SortType type) {
    const int value = static_cast<int>(type);
    if (auto name = UISelector::SortTypeName(value)) return Get("Sort" + std::string(*name));
    return Get(Key("Sort", value));
}

// Type 3 with the list {2, 60} asks for "StarConditionDescription_3" and fills {0} with "2" and
// {1} with "60". The two-argument Get is used even when the list is absent, so that the
// placeholders are blanked instead of shown as braces.
std::string Caption::GetStarConditionDescription(int type, const std::optional<std::vector<int>>& paramList) {
    std::vector<std::string> params;
    if (paramList) {
        params.reserve(paramList->size());
        for (int p : *paramList)
            params.push_back(std::to_string(p));
    }
    return Get(Key("StarConditionDescription_", type), params);
}

namespace {

// The name and information builders of each kind an id can have.
struct KindBuilders {
    ClientDataType kind;
    std::string (*name)(int);
    std::string (*info)(int);
};

// Each kind appears once, so the order of rows does not matter. A new kind becomes known to both
// GetDataName and GetDataInfo by adding a row here.
constexpr KindBuilders kKindBuilders[] = {
    {ClientDataType::Item, Caption::GetItemName, Caption::GetItemInfo},
    {ClientDataType::Weapon, Caption::GetWeaponName, Caption::GetWeaponInfo},
    {ClientDataType::Armor, Caption::GetArmorName, Caption::GetArmorInfo},
    {ClientDataType::Card, Caption::GetCardName, Caption::GetCardInfo},
    {ClientDataType::Skill, Caption::GetSkillName, Caption::GetSkillInfo},
    {ClientDataType::Buff, Caption::GetBuffName, Caption::GetBuffInfo},
    {ClientDataType::Passive, Caption::GetPassiveName, Caption::GetPassiveInfo},
    {ClientDataType::Song, Caption::GetSongName, Caption::GetSongInfo},
    {ClientDataType::AreaInfo, Caption::GetAreaName, Caption::GetAreaInfo},
    {ClientDataType::NPC, Caption::GetNPCName, Caption::GetNPCInfo},
};

// The kind comes from the id alone. The result points into the constant table, so it stays valid
// and must not be freed; null means the kind has no row.
const KindBuilders* BuildersOf(int id) {
    const ClientDataType kind = SerialDataInfo::GetDataTypeByID(id);
    for (const KindBuilders& b : kKindBuilders)
        if (b.kind == kind) return &b;
    return nullptr;
}

}  // namespace

std::string Caption::GetDataName(int id) {
    const KindBuilders* b = BuildersOf(id);
    return b ? b->name(id) : "";
}

std::string Caption::GetDataInfo(int id) {
    const KindBuilders* b = BuildersOf(id);
    return b ? b->info(id) : "";
}

// The table row is checked before the caption is built, because a caption lookup for an unknown id
// would return the quoted key instead of "". For "gold" and "gem" the type text is itself the
// caption key and the id is ignored.
std::string Caption::GetStuffName(const std::optional<std::string>& type, int id) {
    if (!type) return "";
    const std::string& t = *type;
    if (t == "item") {
        const auto* row = ItemData::GetInstance().GetItemInfo(id);
        return row ? GetItemName(row->id) : "";
    }
    if (t == "card") {
        const auto* row = CardData::GetInstance().GetCardDataInfo(id);
        return row ? GetCardName(row->id) : "";
    }
    if (t == "armor") {
        const auto* row = ArmorData::GetInstance().GetArmorDataInfo(id);
        return row ? GetArmorName(row->id) : "";
    }
    if (t == "weapon") {
        const auto* row = WeaponData::GetInstance().GetWeaponDataInfo(id);
        return row ? GetWeaponName(row->id) : "";
    }
    if (t == "gold" || t == "gem") return Get(t);
    return "";
}

std::string Caption::GetGiftName(const std::optional<std::string>& type, int id) {
    return GetStuffName(type, id);
}

// Unlike the overload taking the type as text, an id without a table row still reaches the caption
// lookup here, so it can come back as a quoted key. Kinds outside these six give "", even those
// GetDataName can name, such as Skill.
std::string Caption::GetGiftName(ClientDataType type, int id) {
    switch (type) {
        case ClientDataType::Item:
            return GetItemName(id);
        case ClientDataType::Weapon:
            return GetWeaponName(id);
        case ClientDataType::Armor:
            return GetArmorName(id);
        case ClientDataType::Card:
            return GetCardName(id);
        case ClientDataType::Gold:
            return Get("gold");
        case ClientDataType::Gem:
            return Get("gem");
        default:
            return "";
    }
}

std::string Caption::GetGoodsName(const ClientDataRecords::ShopData::GoodsData* goodsData) {
    if (!goodsData) return "";
    const std::string key = Key("GoodsName_", goodsData->goodsID);
    std::string name = Get(key);
    // A missing caption is recognised by comparing with the text the loader gives for a missing
    // key. For goodsID 12 without a caption, both are "GoodsName_12" in quotes, and the name is
    // taken from the goods' content instead.
    if (name != GetEmptyCaption(key)) return name;
    if (!goodsData->goods) return "";
    return GetStuffName(goodsData->goods->type, goodsData->goods->id);
}

// The parameters are filled in before the missing-key check. That does not disturb the comparison,
// because the quoted key contains no braces for the placeholder pass to replace.
std::string Caption::GetTaskInfo(int id) {
    const std::string key = Key("TaskInfo_", id);
    std::string text = Get(key, GetTaskInfoParmByData(id));
    if (text == GetEmptyCaption(key)) return GetTaskInfoByData(id);
    return text;
}

std::string Caption::GetTaskInfoByData(int id) {
    const auto* row = TaskData::GetInstance().GetTaskDataInfo(id);
    // Without a row there is no condition to describe, so the task's own key is looked up; if that
    // is missing as well, the player sees it in quotes.
    if (!row) return Get(Key("TaskInfo_", id));
    return GetTaskInfoByData(row);
}

std::string Caption::GetTaskInfoByData(const TaskData::TaskDataInfo* TDI) {
    if (!TDI) return "";
    auto line = MatchTaskLine(*TDI);
    // A condition without a generic line falls back to the task's own key, looked up without
    // parameters. When GetTaskInfo leads here that key is already known to be missing, so the
    // quoted key is the result.
    if (!line) return Get(Key("TaskInfo_", TDI->id));
    return Get(line->key, line->params);
}

std::vector<std::string> Caption::GetTaskInfoParmByData(int id) {
    // An unknown id passes a null row on, which the other overload answers with an empty list.
    return GetTaskInfoParmByData(TaskData::GetInstance().GetTaskDataInfo(id));
}

// Uses the same matching as the generic text, so a task's own caption can number its placeholders
// just as the generic one does. A null row or an unmatched condition gives an empty list, which
// blanks the placeholders of the task's own caption.
std::vector<std::string> Caption::GetTaskInfoParmByData(const TaskData::TaskDataInfo* TDI) {
    if (!TDI) return {};
    auto line = MatchTaskLine(*TDI);
    return line ? std::move(line->params) : std::vector<std::string>{};
}
