#pragma once
// Songs ("Song.json"): what singers charge up, with the skill steps each song releases. Until the first
// load the table holds four built-in songs.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/TableRows.h"

class SongData {
public:
    // One stage a song releases once the cast's power reaches `threshold`.
    class SongSkillDataInfo {
    public:
        int threshold = 0;
        // 0 every fighter of another team, 1 the singer's team including the singer, else the singer alone.
        int target = 0;
        int skillID = 0;
        int functionID = 0;
        std::vector<float> functionParam;
        std::string chargePrefabName;
        bool isDirect = true;

        static constexpr auto JsonMembers() {
            using R = SongSkillDataInfo;
            return std::make_tuple(platform::JsonField("threshold", &R::threshold),
                                   platform::JsonField("target", &R::target),
                                   platform::JsonField("skillID", &R::skillID),
                                   platform::JsonField("functionID", &R::functionID),
                                   platform::JsonField("functionParam", &R::functionParam),
                                   platform::JsonField("chargePrefabName", &R::chargePrefabName),
                                   platform::JsonField("isDirect", &R::isDirect));
        }
    };

    class SongDataInfo : public SerialDataInfo {
    public:
        std::string name;
        std::string audioName;
        int BPM = 0;
        // 0 alpha, 1 beta, 2 gamma.
        int type = 0;
        // In rising order of threshold; absent in the empty song.
        std::optional<std::vector<SongSkillDataInfo>> songSkill;
        std::string icon;

        static constexpr auto JsonMembers() {
            using R = SongDataInfo;
            return JsonMembersWith(
                platform::JsonField("name", &R::name), platform::JsonField("audioName", &R::audioName),
                platform::JsonField("BPM", &R::BPM), platform::JsonField("type", &R::type),
                platform::JsonField("songSkill", &R::songSkill), platform::JsonField("icon", &R::icon));
        }
    };

    // Made with the built-in songs.
    SongData();
    static SongData& GetInstance();

    platform::Status SetSongDataInfo(std::string_view json);
    const SongDataInfo* GetSongInfo(int id) const;

private:
    TableList<SongDataInfo> Table;
};
