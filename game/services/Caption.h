#pragma once
// Every text the player sees, by caption key: Caption::Get("gold"), or with numbered placeholders
// Caption::Get("stageProgress", {"3", "5"}) for a text like "{0} of {1}". A missing key comes back as
// the key in double quotes.
//
// The builders spell the keys of game things, so that no screen does: GetWeaponName(1000001) looks up
// "WeaponName_1000001", GetStageName(2, 15) "StageName_2_15". Keys such as "CatergoryAll" and the task
// condition "daliy" are spelt as the caption table spells them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "game/data/player/DataType.h"
#include "game/data/tables/TaskData.h"
#include "game/screens/equipment/UISelector.h"

class Caption {
public:
    Caption() = delete;

    static std::string Get(const std::string& input);
    // Each {d} (one digit in braces) becomes paramList[d], or "" past the end of the list.
    static std::string Get(const std::string& input, const std::vector<std::string>& paramList);
    static std::string GetEmptyCaption(const std::string& captionID);

    // The placeholder pass of Get(input, paramList) on a given text: left to right, once, replacements
    // not scanned again.
    static std::string FillPlaceholders(std::string_view text, const std::vector<std::string>& paramList);

    // Key = prefix + the id in decimal.
    static std::string GetItemName(int id);
    static std::string GetItemInfo(int id);
    static std::string GetWeaponName(int id);
    static std::string GetWeaponInfo(int id);
    static std::string GetArmorName(int id);
    static std::string GetArmorInfo(int id);
    static std::string GetCardName(int id);
    static std::string GetCardInfo(int id);
    static std::string GetSkillName(int id);
    static std::string GetSkillInfo(int id);
    static std::string GetSkillComponentName(int id);
    static std::string GetSkillComponentInfo(int id);
    static std::string GetBuffName(int id);
    static std::string GetBuffInfo(int id);
    static std::string GetPassiveName(int id);
    static std::string GetPassiveInfo(int id);
    static std::string GetSongName(int id);
    static std::string GetSongInfo(int id);
    static std::string GetAreaName(int areaID);
    static std::string GetAreaInfo(int areaID);
    static std::string GetNPCName(int id);
    static std::string GetNPCInfo(int id);
    static std::string GetLobbyNPCName(int id);
    static std::string GetStageName(int areaID, int stageID);
    static std::string GetStageInfo(int areaID, int stageID);
    static std::string GetStageTarget(int areaID, int stageID);
    static std::string GetGender(int gender);
    static std::string GetShopName(int id);
    static std::string GetLotteryName(int id);
    static std::string GetLotteryMarquee(int id);
    static std::string GetTaskName(int id);
    static std::string GetRare(int rare);
    static std::string GetLocationName(const std::string& locationName);
    // Type 0 is every category: "CatergoryAll".
    static std::string GetItemType(int type);
    static std::string GetWeaponType(int type);
    static std::string GetArmorType(int type);
    static std::string GetCardType(int type);
    // "Sort" + the value's name, or + its number when it has none.
    static std::string GetSortTypeName(UISelector::SortType type);

    // `type` is a stage star condition (StageInfoData::StarConditionType) by number; the list's numbers
    // fill the placeholders, which stay empty without one.
    static std::string GetStarConditionDescription(int type,
                                                   const std::optional<std::vector<int>>& paramList);

    // The name or information builder of the id's kind; "" for a kind without one.
    static std::string GetDataName(int id);
    static std::string GetDataInfo(int id);
    // By the server's stuff type text ("item", "card", "armor", "weapon", "gold", "gem", exactly): the name
    // of the table row, "" when the table has none or the type is another.
    static std::string GetStuffName(const std::optional<std::string>& type, int id);
    static std::string GetGiftName(const std::optional<std::string>& type, int id);
    // By kind, without consulting any table.
    static std::string GetGiftName(ClientDataType type, int id);
    // The goods' own caption, else the name of what they give; "" for none.
    static std::string GetGoodsName(const ClientDataRecords::ShopData::GoodsData* goodsData);

    // A task's description: its own caption "TaskInfo_" + id when the table has one, else the generic text
    // of its condition, both filled with the condition's parameters.
    static std::string GetTaskInfo(int id);
    static std::string GetTaskInfoByData(int id);
    static std::string GetTaskInfoByData(const TaskData::TaskDataInfo* TDI);
    static std::vector<std::string> GetTaskInfoParmByData(int id);
    static std::vector<std::string> GetTaskInfoParmByData(const TaskData::TaskDataInfo* TDI);
};
