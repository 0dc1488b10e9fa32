#pragma once
// Skill steps ("SkillComponent.json"): one executable action each, chained into combos through
// `nextSkillID`. The table always ends with the empty step -1, which empty skill slots carry.
#include <string>
#include <string_view>
#include <vector>

#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/TableRows.h"

class SkillComponentData {
public:
    class SkillComponentDataInfo : public SerialDataInfo {
    public:
        // The range within which a computer-controlled fighter chooses the step, as the file writes it:
        // "x" the nearest, "y" the farthest; minDistance and maxDistance read and write its halves.
        struct Distance {
            float x = 0;
            float y = 6;
            static constexpr auto JsonMembers() {
                return std::make_tuple(platform::JsonField("x", &Distance::x),
                                       platform::JsonField("y", &Distance::y));
            }
        };

        int nextSkillID = -1;
        std::string name;
        std::string prefabName;
        std::string animationName;
        int useSP = 0;
        int cdTimeMs = 0;
        int nextLearnLevel = 1;
        bool isBlast = false;
        std::string projectilePrefabName;
        std::string SelfApplyPrefabName;
        std::string TargetApplyPrefabName;
        // For a song step, its whole-number part is the song id.
        float power = 0;
        std::vector<int> selfBuffStart;
        std::vector<int> selfBuffHit;
        std::vector<int> selfBuffFinish;
        std::vector<int> buff;
        std::vector<int> buffParam;
        bool isSong = false;
        bool isKnock = false;
        bool isGaurd = false;
        bool isCounter = false;
        bool isStun = false;
        bool isAutoFocus = true;
        float StunPower = 2;
        int alpha = 5;
        int beta = 0;
        int gamma = 0;
        Distance distance;
        float& minDistance() { return distance.x; }
        float minDistance() const { return distance.x; }
        float& maxDistance() { return distance.y; }
        float maxDistance() const { return distance.y; }
        // Below 0: no hit volume.
        int damageVolumeID = -1;

        static constexpr auto JsonMembers() {
            using R = SkillComponentDataInfo;
            return JsonMembersWith(
                platform::JsonField("nextSkillID", &R::nextSkillID), platform::JsonField("name", &R::name),
                platform::JsonField("prefabName", &R::prefabName),
                platform::JsonField("animationName", &R::animationName),
                platform::JsonField("useSP", &R::useSP), platform::JsonField("cdTimeMs", &R::cdTimeMs),
                platform::JsonField("nextLearnLevel", &R::nextLearnLevel),
                platform::JsonField("isBlast", &R::isBlast),
                platform::JsonField("projectilePrefabName", &R::projectilePrefabName),
                platform::JsonField("SelfApplyPrefabName", &R::SelfApplyPrefabName),
                platform::JsonField("TargetApplyPrefabName", &R::TargetApplyPrefabName),
                platform::JsonField("power", &R::power),
                platform::JsonField("selfBuffStart", &R::selfBuffStart),
                platform::JsonField("selfBuffHit", &R::selfBuffHit),
                platform::JsonField("selfBuffFinish", &R::selfBuffFinish),
                platform::JsonField("buff", &R::buff), platform::JsonField("buffParam", &R::buffParam),
                platform::JsonField("isSong", &R::isSong), platform::JsonField("isKnock", &R::isKnock),
                platform::JsonField("isGaurd", &R::isGaurd), platform::JsonField("isCounter", &R::isCounter),
                platform::JsonField("isStun", &R::isStun),
                platform::JsonField("isAutoFocus", &R::isAutoFocus),
                platform::JsonField("StunPower", &R::StunPower), platform::JsonField("alpha", &R::alpha),
                platform::JsonField("beta", &R::beta), platform::JsonField("gamma", &R::gamma),
                platform::JsonField("distance", &R::distance),
                platform::JsonField("damageVolumeID", &R::damageVolumeID));
        }
    };

    // Made with the built-in steps, the empty step first.
    SkillComponentData();
    static SkillComponentData& GetInstance();

    // The file's rows followed by the empty step; a missing file ("") leaves the empty step alone.
    platform::Status SetSkillComponentDataInfo(std::string_view json);
    const SkillComponentDataInfo* GetSkillComponentInfo(int id) const;

    // Id -1, "無技能".
    static SkillComponentDataInfo EmptyStep();

private:
    TableList<SkillComponentDataInfo> Table;
};
