#pragma once
// The kind of a master-data id (ClientData::DataType). Gold and Gem are never the kind of an id: callers
// that name a reward by kind use them for the two currencies.
enum class ClientDataType : int {
    Unknown = -1,
    Item = 0,
    Weapon = 1,
    Armor = 2,
    Card = 3,
    Skill = 4,
    Buff = 5,
    Passive = 6,
    Song = 7,
    AreaInfo = 8,
    NPC = 9,
    Gold = 10,
    Gem = 11,
};
