/*
 * Declares the row format of the item table and the class that owns the rows. A row joins the
 * members it inherits from SerialDataInfo with item-specific numbers and picture names. The table
 * begins empty, so SetItemDataInfo has to succeed before GetItemInfo can find an item.
 */
#pragma once
// Items ("Item.json"): materials, consumables and the like. No built-in rows.
#include <string>
#include <string_view>

#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/TableRows.h"

class ItemData {
public:
    // The `id` that GetItemInfo compares is not declared here but inherited.
    class ItemDataInfo : public SerialDataInfo {
    public:
        int type = 0;
        int rare = 0;
        // Above 0: usable from the item's information dialog.
        int usage = 0;
        int qualityValue = 0;
        int enhanceValue = 0;
        std::string atlasName;
        std::string iconName;

        static constexpr auto JsonMembers() {
            using R = ItemDataInfo;
            // A new field needs an entry in this list too, or it has no JSON key.
            return JsonMembersWith(platform::JsonField("type", &R::type),
                                   platform::JsonField("rare", &R::rare),
                                   platform::JsonField("usage", &R::usage),
                                   platform::JsonField("qualityValue", &R::qualityValue),
                                   platform::JsonField("enhanceValue", &R::enhanceValue),
                                   platform::JsonField("atlasName", &R::atlasName),
                                   platform::JsonField("iconName", &R::iconName));
        }
    };

    static ItemData& GetInstance();

    platform::Status SetItemDataInfo(std::string_view json);
    // Id 0 is searched like any other.
    const ItemDataInfo* GetItemInfo(int id) const;

private:
    // Starts as an empty list and not unset, so a lookup before the load has zero rows to search.
    TableList<ItemDataInfo> Table = std::vector<ItemDataInfo>();
};
