// What the player cache's records derive from the master-data tables: levels, action points, the battle
// values of owned pieces and the card level values. A missing row or curve gives the neutral values.
#include "game/data/player/ClientDataRecords.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "game/data/tables/ArmorData.h"
#include "game/data/tables/BasicAdditionData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/ExpCurveData.h"
#include "game/data/tables/PlayerLevelData.h"
#include "game/data/tables/WeaponData.h"

using Records = ClientDataRecords;

namespace {

// Turns stored ids, experience and counters into the values shown and used in play by joining them
// with the master tables. Account levels and equipment values are worked out on each call, while
// cards and end dates keep results in the record. A card value flows from the table row through
// the card's level to the matching bonus, and the sum is cut and clamped to an int. The tables
// must be loaded before values are read, because missing rows turn into neutral results.
constexpr int kDefaultMaxActionPoint = 30;
// In seconds, the time in which one action point comes back.
constexpr int kDefaultActionPointInterval = 180;

// An integer setting, with `fallback` while it reads -1 (absent, or the settings not loaded).
int Setting(const char* key, int fallback) {
    // A setting really stored as -1 cannot be told from a missing one and also gives the fallback.
    const int value = ConfigIntData::GetInstance().GetConfig(key);
    return value == -1 ? fallback : value;
}

// Read on each call, so a newly loaded setting applies at once.
int PlayerCurve() {
    return Setting("playerExpCurve", 0);
}
int RankCurve() {
    return Setting("rankExpCurve", 0);
}

// A whole number of a float, toward zero; bad table data (not a number, out of range) cannot make it
// undefined.
int64_t Truncate(double value) {
    // NaN must go first: it fails both range tests below, and converting it to an integer is
    // undefined.
    if (std::isnan(value)) return 0;
    // A double holds this limit exactly, so the comparisons are not off by rounding.
    constexpr double limit = static_cast<double>(std::numeric_limits<int32_t>::max());
    if (value >= limit) return std::numeric_limits<int32_t>::max();
    // -limit - 1 is the lowest 32-bit value. Staying in this range also means that adding an int
    // base cannot overflow 64 bits.
    if (value <= -limit - 1) return std::numeric_limits<int32_t>::min();
    return static_cast<int64_t>(value);
}

// Clamps to the range of int: a base of 100 plus the largest bonus gives the largest int and does
// not wrap to a negative number.
int Saturate(int64_t value) {
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The base plus the enhancement and quality bonuses, added as floats and cut to a whole number once.
int WithEquipmentBonus(int base, int enhancement, int quality) {
    const BasicAdditionData& growth = BasicAdditionData::GetInstance();
    // Cutting each bonus alone would lose points: 2.6 + 1.5 = 4.1 adds 4, while 2 + 1 adds only 3.
    const float bonus =
        growth.CalculateEnhanceAddition(base, enhancement) + growth.CalculateQualityAddition(base, quality);
    return Saturate(int64_t{base} + Truncate(bonus));
}

// The bonus is cut toward zero before it is added: base 100 with 25.5 gives 125.
int WithCardBonus(int base, int level) {
    return Saturate(int64_t{base} +
                    Truncate(BasicAdditionData::GetInstance().CalculateCardAddition(base, level)));
}

// These overloads let the value helpers below be called alike for each kind of record. The result
// is null when the table has no such id.
const ArmorData::ArmorDataInfo* RowOf(const Records::Armor& piece) {
    return ArmorData::GetInstance().GetArmorDataInfo(piece.id);
}
const WeaponData::WeaponDataInfo* RowOf(const Records::Weapon& piece) {
    return WeaponData::GetInstance().GetWeaponDataInfo(piece.id);
}
const CardData::CardDataInfo* RowOf(const Records::Card& card) {
    return CardData::GetInstance().GetCardDataInfo(card.id);
}

platform::DateTime EndOf(const std::optional<TimePeriod>& time) {
    if (!time) return {};
    // An end that yields no date becomes the default date, the same value as for no period at all.
    return time->GetEndTime().value_or(platform::DateTime());
}

// Looks only at the text: an end that is present but unreadable still counts as an end.
bool HasNoEnd(const std::optional<TimePeriod>& time) {
    return !time || !time->dateEnd || time->dateEnd->empty();
}

}  // namespace

// Account record.

int Records::UserData::level() const {
    // Gives -1 when the curve does not exist, which the callers below pass on to their own
    // lookups.
    return ExpCurveData::GetInstance().GetLevelByExp(experience, PlayerCurve());
}
int Records::UserData::nowLevelExperience() const {
    // A level starts where the one below it ends: level 2 on a curve of 120, 240 starts at 120.
    // For level 1 the lookup of level 0 gives 0.
    return ExpCurveData::GetInstance().GetNextTotalExpByLevel(level() - 1, PlayerCurve());
}
int Records::UserData::nextLevelExperience() const {
    return ExpCurveData::GetInstance().GetNextTotalExpByLevel(level(), PlayerCurve());
}
int Records::UserData::rankLevel() const {
    // Ranks use the same lookup as levels, with rank points in place of experience and a curve of
    // their own.
    return ExpCurveData::GetInstance().GetLevelByExp(rankPoint, RankCurve());
}
int Records::UserData::nowRankLevelExperience() const {
    return ExpCurveData::GetInstance().GetNextTotalExpByLevel(rankLevel() - 1, RankCurve());
}
int Records::UserData::nextRankLevelExperience() const {
    return ExpCurveData::GetInstance().GetNextTotalExpByLevel(rankLevel(), RankCurve());
}

int Records::UserData::GetActionPoint() const {
    // floor and plain cutting differ below zero: -0.5 becomes -1 here, not 0. For 4.25 both give
    // 4.
    return Saturate(Truncate(std::floor(actionPoint)));
}

int Records::UserData::maxActionPoint() const {
    const PlayerLevelData::PlayerLevelDataInfo* row =
        PlayerLevelData::GetInstance().GetPlayerLevelDataInfo(level());
    // The default also covers a player whose level is -1 for want of a curve.
    return row ? row->actionPointLimit : kDefaultMaxActionPoint;
}

double Records::UserData::lastActionPoint() const {
    // With an infinite value the subtraction below would be infinity minus infinity, which is NaN.
    if (!std::isfinite(actionPoint)) return 0;
    const double interval = Setting("updateAPInterval", kDefaultActionPointInterval);
    // The time for the missing part of the current point: at 4.25 points and 180 s it is 0.75 ×
    // 180 = 135. A whole number gives 0.
    return interval * (std::ceil(actionPoint) - actionPoint);
}

// Look.

std::string Records::AvatarData::GetCVFile(AvatarGender gender, const std::string& voiceID) {
    // The id is appended as it is, without padding to a width: "3" gives 003 and "12" gives 0012.
    return std::string("V") + (gender == AvatarGender::GIRL ? "F" : "M") + "_00" + voiceID;
}

// End dates.

platform::DateTime Records::Item::GetEndTime() const {
    // The default date doubles as the mark for "not parsed yet", so a text that cannot be parsed
    // is tried again on each call. Once a date is stored, later changes of endTime are not seen.
    if (_endTime == platform::DateTime() && endTime)
        _endTime = platform::DateTime::Parse(*endTime).value_or(platform::DateTime());
    return _endTime;
}

bool Records::LotteryData::IsNoEndTime() const {
    return HasNoEnd(time);
}
platform::DateTime Records::LotteryData::GetEndTime() const {
    // Returning before the cache is touched lets a period that is set later still be read.
    if (IsNoEndTime()) return {};
    // Filled once: after that a changed end date in the period does not alter the result.
    if (endTimeCache == platform::DateTime()) endTimeCache = EndOf(time);
    return endTimeCache;
}

bool Records::ShopData::IsNoEndTime() const {
    return HasNoEnd(time);
}
platform::DateTime Records::ShopData::GetEndTime() const {
    // The check comes before the cache, so a record whose end is removed reports none even after a
    // date was stored.
    if (IsNoEndTime()) return {};
    if (endTimeCache == platform::DateTime()) endTimeCache = EndOf(time);
    return endTimeCache;
}

// Cards.

void Records::Card::SetExperience(int value) {
    // The level is worked out at once, but the _before marks stay as they were; only the getters
    // set them.
    _experience = value;
    CalculateLevelAndEXP();
}

void Records::Card::SetLimit(int value) {
    // Only the cap is worked out here; the level and experience fields are left alone.
    _limit = value;
    CalculateMaxLevel();
}

// Const because the getters call it: it writes only the derived cap, never the stored experience
// or limit.
void Records::Card::CalculateMaxLevel() const {
    const CardData::CardDataInfo* row = RowOf(*this);
    if (!row) {
        // 0 is also what maxLevel takes for "not worked out", so a card without a row is looked up
        // again on each get.
        _maxLevel = 0;
        return;
    }
    // An unset setting reads -1, which would lower the cap with each limit; it counts as 0
    // instead.
    const int perLimit = std::max(0, ConfigIntData::GetInstance().GetConfig("addMaxLevelPerLimit"));
    // For example baseLevel 3 with limit 2 and 5 levels per limit gives 13. The product is taken
    // in 64 bits and clamped only at the end.
    _maxLevel = Saturate(int64_t{row->baseLevel} + int64_t{_limit} * perLimit);
}

void Records::Card::CalculateLevelAndEXP() const {
    // The loop below compares against the cap, so it has to be current first.
    CalculateMaxLevel();
    // 0 and -1 are the values that the getters treat as not cached, so an unknown card is tried
    // again once its tables are there.
    auto unknown = [this] {
        _level = 0;
        _currentExp = -1;
        _maxExp = -1;
    };
    const CardData::CardDataInfo* row = RowOf(*this);
    const ExpCurveData::ExpCurveDataInfo* curve =
        row ? ExpCurveData::GetInstance().GetExpCurveDataInfo(row->expCurve) : nullptr;
    if (!curve || curve->content.empty()) return unknown();
    // The total at which the level under test begins, 0 for the first entry.
    int64_t previous = 0;
    // Relies on the entries standing in rising order of level and total, as the first match ends
    // the search.
    for (const auto& entry : curve->content) {
        // On the cap a card shows no progress, whatever its experience.
        if (entry.level == _maxLevel) {
            _level = _maxLevel;
            _currentExp = 0;
            _maxExp = 0;
            return;
        }
        // Strictly less: with a total of 120 for level 1, a card at exactly 120 is already level 2
        // with 0 progress.
        if (_experience < entry.totalExperience) {
            _level = entry.level;
            // Progress is counted from the start of the level: 130 on a curve of 120, 240 gives 10
            // of 120.
            _currentExp = Saturate(_experience - previous);
            _maxExp = Saturate(entry.totalExperience - previous);
            return;
        }
        previous = entry.totalExperience;
    }
    const auto& last = curve->content.back();
    if (_experience < last.totalExperience) return unknown();
    // Reached when the cap lies beyond the end of the curve: with cap 13 and three entries, 5000
    // experience stops at level 3 without progress.
    _level = last.level;
    _currentExp = 0;
    _maxExp = 0;
}

namespace {

// Whether the card's cache was worked out for its present experience and limit.
bool Fresh(const Records::Card& card) {
    return card._beforeEXP == card.GetExperience() && card._beforeLimit == card.GetLimit();
}

// Takes a const card because the getters are const, so the two marks must be mutable fields.
void MarkComputed(const Records::Card& card) {
    card._beforeEXP = card.GetExperience();
    card._beforeLimit = card.GetLimit();
}

}  // namespace

int Records::Card::maxLevel() const {
    // A cap of 0 counts as not worked out, even when the marks match.
    if (_maxLevel != 0 && Fresh(*this)) return _maxLevel;
    MarkComputed(*this);
    CalculateMaxLevel();
    return _maxLevel;
}

int Records::Card::level() const {
    // Level 0 is never taken from the cache, so a card without a row or curve repeats the table
    // lookups on each call.
    if (_level != 0 && Fresh(*this)) return _level;
    MarkComputed(*this);
    CalculateLevelAndEXP();
    return _level;
}

int Records::Card::currentExp() const {
    // Here -1 is the mark for "not worked out", since 0 is a valid progress at the start of a
    // level or on the cap.
    if (_currentExp != -1 && Fresh(*this)) return _currentExp;
    MarkComputed(*this);
    CalculateLevelAndEXP();
    return _currentExp;
}

int Records::Card::maxExp() const {
    // 0 is a real result here too: it is what a card on its cap reports.
    if (_maxExp != -1 && Fresh(*this)) return _maxExp;
    MarkComputed(*this);
    CalculateLevelAndEXP();
    return _maxExp;
}

namespace {

// A member of the row, or its type's zero ("" for texts) without a row.
template <typename Row, typename Member>
Member Field(const Row* row, Member Row::*member) {
    return row ? row->*member : Member{};
}

template <typename Row>
int CardStat(const Records::Card& card, const Row* row, int Row::*member) {
    // A missing row ends here with 0, before the level is asked for. With a row, level() may first
    // refresh the card's cache.
    return row ? WithCardBonus(row->*member, card.level()) : 0;
}

template <typename Row>
int PieceStat(const Records::OwnedEquipment& piece, const Row* row, int Row::*member) {
    // Equipment has no level of its own; its enhancement and quality choose the two bonuses.
    return row ? WithEquipmentBonus(row->*member, piece.enhancement, piece.quality) : 0;
}

using ArmorRow = ArmorData::ArmorDataInfo;
using WeaponRow = WeaponData::WeaponDataInfo;
using CardRow = CardData::CardDataInfo;

}  // namespace

// The six card values differ only in the column they name; all of them grow with the card's level.
int Records::Card::GetAtkAlpha() const {
    return CardStat(*this, RowOf(*this), &CardRow::atkAlpha);
}
int Records::Card::GetAtkBeta() const {
    return CardStat(*this, RowOf(*this), &CardRow::atkBeta);
}
int Records::Card::GetAtkGamma() const {
    return CardStat(*this, RowOf(*this), &CardRow::atkGamma);
}
int Records::Card::GetDefAlpha() const {
    return CardStat(*this, RowOf(*this), &CardRow::defAlpha);
}
int Records::Card::GetDefBeta() const {
    return CardStat(*this, RowOf(*this), &CardRow::defBeta);
}
int Records::Card::GetDefGamma() const {
    return CardStat(*this, RowOf(*this), &CardRow::defGamma);
}

int Records::Card::GetPassiveSkill1() const {
    const CardData::CardDataInfo* row = RowOf(*this);
    // The skill opens on the required level itself: with a requirement of 2, a card at level 2 has
    // it and one at level 1 gets 0.
    return row && level() >= row->pskill1RequireLV ? row->pskill1 : 0;
}
int Records::Card::GetPassiveSkill2() const {
    const CardData::CardDataInfo* row = RowOf(*this);
    return row && level() >= row->pskill2RequireLV ? row->pskill2 : 0;
}
int Records::Card::GetPassiveSkill3() const {
    const CardData::CardDataInfo* row = RowOf(*this);
    // A card whose curve is missing has level 0, so it gets the skill only where the row requires
    // 0 or less.
    return row && level() >= row->pskill3RequireLV ? row->pskill3 : 0;
}

// Owned armour and weapons.

int Records::Armor::GetDef() const {
    // Base 100 at enhancement 3 and quality 1, with factors 0.026 and 0.015, gives 104.
    return PieceStat(*this, RowOf(*this), &ArmorRow::def);
}
int Records::Armor::GetDefAlpha() const {
    return PieceStat(*this, RowOf(*this), &ArmorRow::defAlpha);
}
int Records::Armor::GetDefBeta() const {
    return PieceStat(*this, RowOf(*this), &ArmorRow::defBeta);
}
int Records::Armor::GetDefGamma() const {
    return PieceStat(*this, RowOf(*this), &ArmorRow::defGamma);
}
int Records::Armor::GetType() const {
    // From here on the armour values are the row's own and do not grow with enhancement or
    // quality.
    return Field(RowOf(*this), &ArmorRow::type);
}
int Records::Armor::GetHP() const {
    return Field(RowOf(*this), &ArmorRow::hp);
}
int Records::Armor::GetToughness() const {
    return Field(RowOf(*this), &ArmorRow::toughness);
}
int Records::Armor::GetPassiveSkill1() const {
    return Field(RowOf(*this), &ArmorRow::pskill1);
}
int Records::Armor::GetPassiveSkill2() const {
    return Field(RowOf(*this), &ArmorRow::pskill2);
}
int Records::Armor::GetPassiveSkill3() const {
    return Field(RowOf(*this), &ArmorRow::pskill3);
}
std::string Records::Armor::GetAtlasName() const {
    // Without a row this is an empty text, so callers need no null check.
    return Field(RowOf(*this), &ArmorRow::atlasName);
}
std::string Records::Armor::GetIconName() const {
    return Field(RowOf(*this), &ArmorRow::iconName);
}

int Records::Weapon::GetAtkAlpha() const {
    // The three attack values are the only weapon values that take the equipment bonuses; the rest
    // are read from the row unchanged.
    return PieceStat(*this, RowOf(*this), &WeaponRow::atkAlpha);
}
int Records::Weapon::GetAtkBeta() const {
    return PieceStat(*this, RowOf(*this), &WeaponRow::atkBeta);
}
int Records::Weapon::GetAtkGamma() const {
    return PieceStat(*this, RowOf(*this), &WeaponRow::atkGamma);
}
int Records::Weapon::GetSP() const {
    return Field(RowOf(*this), &WeaponRow::sp);
}
int Records::Weapon::GetMoveSpeed() const {
    return Field(RowOf(*this), &WeaponRow::moveSpeed);
}
float Records::Weapon::GetDefRate() const {
    // Stays a float with its fraction, unlike the attack values, which are cut to whole numbers.
    return Field(RowOf(*this), &WeaponRow::defRate);
}
int Records::Weapon::GetType() const {
    return Field(RowOf(*this), &WeaponRow::type);
}
int Records::Weapon::GetPassiveSkill1() const {
    // Unlike card skills, those of equipment have no level requirement; 0 is also the answer
    // without a row.
    return Field(RowOf(*this), &WeaponRow::pskill1);
}
int Records::Weapon::GetPassiveSkill2() const {
    return Field(RowOf(*this), &WeaponRow::pskill2);
}
int Records::Weapon::GetPassiveSkill3() const {
    return Field(RowOf(*this), &WeaponRow::pskill3);
}
std::string Records::Weapon::GetPrefabName() const {
    return Field(RowOf(*this), &WeaponRow::prefabName);
}
std::string Records::Weapon::GetAtlasName() const {
    return Field(RowOf(*this), &WeaponRow::atlasName);
}
std::string Records::Weapon::GetIconName() const {
    return Field(RowOf(*this), &WeaponRow::iconName);
}
