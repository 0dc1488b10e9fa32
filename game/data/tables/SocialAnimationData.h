#pragma once
// Social emotes ("SocialAnimation.json"): the list position is the emote's index. Unset until the first load.
#include <string>
#include <string_view>

#include "game/data/tables/TableRows.h"

class SocialAnimationData {
public:
    class SocialAnimationInfo {
    public:
        // The emote number.
        int key = 0;
        // The animation's name.
        std::string fileName;

        SocialAnimationInfo() = default;
        SocialAnimationInfo(int key, std::string fileName) : key(key), fileName(std::move(fileName)) {}

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("key", &SocialAnimationInfo::key),
                                   platform::JsonField("fileName", &SocialAnimationInfo::fileName));
        }
    };

    static SocialAnimationData& GetInstance();

    platform::Status SetSocialAnimationInfo(std::string_view json);
    // The `fileName` of the first row with the key; "" with a warning when there is none.
    std::string GetConfig(int key) const;
    const TableList<SocialAnimationInfo>& GetTable() const { return Table; }

private:
    TableList<SocialAnimationInfo> Table;
};
