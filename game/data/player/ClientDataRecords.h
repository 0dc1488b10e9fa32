#pragma once
// The records of the player cache, reached as ClientData::UserData, ClientData::Card and so on. They are
// also the wire format of the replies and requests that carry them, so each member's JSON key is its name.
// They sit in a base of ClientData so that reply records can hold them while ClientData holds replies.
// Their getters derive what the screens show (levels, battle values, card levels) from the master-data
// tables on each call, with neutral values (0, "", -1) when a row is missing; only the card level values
// and the parsed end dates are cached.
//
//   int def = armorPiece.GetDef();        // row defence plus enhancement and quality bonus
//   int lv = card.level();                // worked out again once experience or limit changed
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "game/data/tables/TimePeriod.h"
#include "platform/core/DateTime.h"
#include "platform/core/JsonRecord.h"

class ClientDataRecords {
public:
    enum class AvatarGender : int { GIRL = 0, BOY = 1, BOTH = 2 };
    // The meaning of a weapon row's `type`.
    enum class WeaponType : int { NONE = 0, BLADE = 1, DAGGER = 2, LANCE = 3, SINGER = 4, FIREARM = 5 };

    // Stage stars: area id → stage id (both decimal text) → the star-condition kinds achieved.
    using StageProgress = std::map<std::string, std::map<std::string, std::vector<int>>>;

    // A pending notification for the client to act on; "event" asks for the story `param1`.
    class Notify {
    public:
        std::string type;
        std::string param1;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("type", &Notify::type),
                                   platform::JsonField("param1", &Notify::param1));
        }
    };

    // The account record.
    class UserData {
    public:
        // The client reads the top-level ClientData::UID instead.
        std::string UID;
        std::string name;
        // Shown to the player; others find the player by it.
        std::string publicID;
        int experience = 0;
        int rankPoint = 0;
        int pvpWinCount = 0;
        int pvpLoseCount = 0;
        int pvpAFKCount = 0;
        std::optional<Notify> notify;
        // Fractional: points refill over time.
        double actionPoint = 0;

        // Levels and their bounds from the curves of "playerExpCurve" and "rankExpCurve" (curve 0 while a
        // setting reads -1); a missing curve gives level -1 and bounds 0.
        int level() const;
        // The total experience at which the present level began, and at which it ends.
        int nowLevelExperience() const;
        int nextLevelExperience() const;
        int rankLevel() const;
        int nowRankLevelExperience() const;
        int nextRankLevelExperience() const;
        // Whole action points held.
        int GetActionPoint() const;
        // From the level row; 30 without one.
        int maxActionPoint() const;
        // Seconds until the next whole point ("updateAPInterval", 180 while it reads -1, per point).
        double lastActionPoint() const;

        static constexpr auto JsonMembers() {
            using R = UserData;
            return std::make_tuple(platform::JsonField("UID", &R::UID), platform::JsonField("name", &R::name),
                                   platform::JsonField("publicID", &R::publicID),
                                   platform::JsonField("experience", &R::experience),
                                   platform::JsonField("rankPoint", &R::rankPoint),
                                   platform::JsonField("pvpWinCount", &R::pvpWinCount),
                                   platform::JsonField("pvpLoseCount", &R::pvpLoseCount),
                                   platform::JsonField("pvpAFKCount", &R::pvpAFKCount),
                                   platform::JsonField("notify", &R::notify),
                                   platform::JsonField("actionPoint", &R::actionPoint));
        }
    };

    // The avatar's look; the ids are decimal texts.
    class AvatarData {
    public:
        AvatarGender gender = AvatarGender::GIRL;
        std::string voiceID;
        std::string faceID;
        std::string hairID;
        std::string hairColorID;

        // The voice file of a look: "VF_00" or "VM_00" followed by the voice id, whatever its length.
        static std::string GetCVFile(AvatarGender gender, const std::string& voiceID);
        std::string GetCVFileName() const { return GetCVFile(gender, voiceID); }

        static constexpr auto JsonMembers() {
            using R = AvatarData;
            return std::make_tuple(
                platform::JsonField("gender", &R::gender), platform::JsonField("voiceID", &R::voiceID),
                platform::JsonField("faceID", &R::faceID), platform::JsonField("hairID", &R::hairID),
                platform::JsonField("hairColorID", &R::hairColorID));
        }
    };

    class Currency {
    public:
        int gem = 0;
        int freeGem = 0;
        int gold = 0;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("gem", &Currency::gem),
                                   platform::JsonField("freeGem", &Currency::freeGem),
                                   platform::JsonField("gold", &Currency::gold));
        }
    };

    // A stack of one item kind.
    class Item {
    public:
        int id = 0;
        int amount = 0;
        // Expiry date-time; empty or absent when the stack does not expire.
        std::optional<std::string> endTime;
        // `endTime` parsed on first use; not sent.
        mutable platform::DateTime _endTime;

        bool IsNoEndTime() const { return !endTime || endTime->empty(); }
        // Asked only of stacks that expire.
        platform::DateTime GetEndTime() const;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("id", &Item::id),
                                   platform::JsonField("amount", &Item::amount),
                                   platform::JsonField("endTime", &Item::endTime));
        }
    };

    class Card {
    public:
        std::string uuid;
        int id = 0;
        // Total card experience and limit breaks done, behind their accessors.
        int _experience = 0;
        int _limit = 0;
        bool isLocked = false;

        // The level values as last computed, with the experience and limit they were computed for; not
        // sent. 0 and -1 mean "not computed".
        mutable int _beforeEXP = 0;
        mutable int _beforeLimit = 0;
        mutable int _maxLevel = 0;
        mutable int _level = 0;
        mutable int _currentExp = -1;
        mutable int _maxExp = -1;

        int GetExperience() const { return _experience; }
        // Works the level values out again at once.
        void SetExperience(int value);
        int GetLimit() const { return _limit; }
        // Works the level cap out again at once.
        void SetLimit(int value);

        // Cached, and worked out again when the experience or the limit has changed since. Without a
        // table row: cap and level 0, experience values -1.
        int maxLevel() const;
        int level() const;
        // Experience into the present level, and the span of that level; 0 and 0 on the cap.
        int currentExp() const;
        int maxExp() const;
        void CalculateMaxLevel() const;
        void CalculateLevelAndEXP() const;

        // The row's values plus the card bonus at the card's level; 0 without a row.
        int GetAtkAlpha() const;
        int GetAtkBeta() const;
        int GetAtkGamma() const;
        int GetDefAlpha() const;
        int GetDefBeta() const;
        int GetDefGamma() const;
        // A passive counts from the card level its row asks for; 0 before that and without a row.
        int GetPassiveSkill1() const;
        int GetPassiveSkill2() const;
        int GetPassiveSkill3() const;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("uuid", &Card::uuid),
                                   platform::JsonField("id", &Card::id),
                                   platform::JsonField("experience", &Card::_experience),
                                   platform::JsonField("limit", &Card::_limit),
                                   platform::JsonField("isLocked", &Card::isLocked));
        }
    };

    // The members an owned armour piece and an owned weapon share; copies keep all five.
    class OwnedEquipment {
    public:
        std::string uuid;
        int id = 0;
        int quality = 0;
        int enhancement = 0;
        bool isLocked = false;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("uuid", &OwnedEquipment::uuid),
                                   platform::JsonField("id", &OwnedEquipment::id),
                                   platform::JsonField("quality", &OwnedEquipment::quality),
                                   platform::JsonField("enhancement", &OwnedEquipment::enhancement),
                                   platform::JsonField("isLocked", &OwnedEquipment::isLocked));
        }
    };

    // One owned armour piece. The getters read its table row on every call: the row's values, defence
    // with the enhancement and quality bonus; 0 or "" without a row.
    class Armor : public OwnedEquipment {
    public:
        int GetDef() const;
        int GetDefAlpha() const;
        int GetDefBeta() const;
        int GetDefGamma() const;
        // The body part flag.
        int GetType() const;
        int GetHP() const;
        int GetToughness() const;
        int GetPassiveSkill1() const;
        int GetPassiveSkill2() const;
        int GetPassiveSkill3() const;
        std::string GetAtlasName() const;
        std::string GetIconName() const;
    };

    // One owned weapon; the getters read its table row as the armour's do.
    class Weapon : public OwnedEquipment {
    public:
        int GetAtkAlpha() const;
        int GetAtkBeta() const;
        int GetAtkGamma() const;
        int GetSP() const;
        int GetMoveSpeed() const;
        float GetDefRate() const;
        // A WeaponType value.
        int GetType() const;
        int GetPassiveSkill1() const;
        int GetPassiveSkill2() const;
        int GetPassiveSkill3() const;
        std::string GetPrefabName() const;
        std::string GetAtlasName() const;
        std::string GetIconName() const;
    };

    // A learnt battle skill.
    class Skill {
    public:
        int skillID = 0;
        int level = 0;

        Skill() = default;
        Skill(const Skill&) = default;
        Skill& operator=(const Skill&) = default;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("skillID", &Skill::skillID),
                                   platform::JsonField("level", &Skill::level));
        }
    };

    // One equipment loadout, naming owned pieces by uuid.
    class SuitSet {
    public:
        std::string name;
        // Cards in slot order, slot 1 first.
        std::optional<std::vector<std::string>> card;
        // In no particular order: each piece's row says its body part.
        std::optional<std::vector<std::string>> armor;
        // "" when the loadout has none.
        std::string weapon;
        // Battle-skill ids for Q, W, E and R, in that order.
        std::optional<std::vector<int>> skill;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("name", &SuitSet::name),
                                   platform::JsonField("card", &SuitSet::card),
                                   platform::JsonField("armor", &SuitSet::armor),
                                   platform::JsonField("weapon", &SuitSet::weapon),
                                   platform::JsonField("skill", &SuitSet::skill));
        }
    };

    // A reward, material or crafted result.
    class Stuff {
    public:
        // Set when the thing is an owned piece.
        std::string uuid = "";
        int id = -1;
        int amount = 1;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("uuid", &Stuff::uuid),
                                   platform::JsonField("id", &Stuff::id),
                                   platform::JsonField("amount", &Stuff::amount));
        }
    };

    class BattleReward {
    public:
        std::optional<std::vector<Stuff>> loots;
        int experience = 0;
        int gold = 0;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("loots", &BattleReward::loots),
                                   platform::JsonField("experience", &BattleReward::experience),
                                   platform::JsonField("gold", &BattleReward::gold));
        }
    };

    // A cost or a quantity of something.
    class ConsumeData {
    public:
        // "gem", "gold", "item" or another goods kind; absent pays for nothing.
        std::optional<std::string> type;
        // The item (or other table) id when the kind needs one.
        int id = 0;
        int amount = 0;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("type", &ConsumeData::type),
                                   platform::JsonField("id", &ConsumeData::id),
                                   platform::JsonField("amount", &ConsumeData::amount));
        }
    };

    class LotteryData {
    public:
        int id = 0;
        // The cost of one draw.
        std::optional<ConsumeData> consume;
        int comboAmount = 0;
        // Address of the banner picture, and of the information page shown in the web view.
        std::string banner;
        std::string web;
        std::string webBanner;
        std::optional<TimePeriod> time;
        // The parsed end date, filled on first use; not sent.
        mutable platform::DateTime endTimeCache;

        bool IsNoEndTime() const;
        // The zero date-time when there is no end.
        platform::DateTime GetEndTime() const;

        static constexpr auto JsonMembers() {
            using R = LotteryData;
            return std::make_tuple(
                platform::JsonField("id", &R::id), platform::JsonField("consume", &R::consume),
                platform::JsonField("comboAmount", &R::comboAmount),
                platform::JsonField("banner", &R::banner), platform::JsonField("web", &R::web),
                platform::JsonField("webBanner", &R::webBanner), platform::JsonField("time", &R::time));
        }
    };

    class ShopData {
    public:
        // One article.
        class GoodsData {
        public:
            int goodsID = 0;
            // The price of one, and what one purchase gives.
            std::optional<ConsumeData> price;
            std::optional<ConsumeData> goods;
            // Purchases still allowed: -1 no limit, 0 sold out.
            int limit = 0;

            static constexpr auto JsonMembers() {
                return std::make_tuple(platform::JsonField("goodsID", &GoodsData::goodsID),
                                       platform::JsonField("price", &GoodsData::price),
                                       platform::JsonField("goods", &GoodsData::goods),
                                       platform::JsonField("limit", &GoodsData::limit));
            }
        };

        int shopID = 0;
        std::optional<TimePeriod> time;
        // The parsed end date, filled on first use; not sent.
        mutable platform::DateTime endTimeCache;
        std::optional<std::vector<GoodsData>> goodsList;

        bool IsNoEndTime() const;
        // The zero date-time when there is no end.
        platform::DateTime GetEndTime() const;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("shopID", &ShopData::shopID),
                                   platform::JsonField("time", &ShopData::time),
                                   platform::JsonField("goodsList", &ShopData::goodsList));
        }
    };
};
