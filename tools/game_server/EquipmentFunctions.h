#pragma once
// The stand-in game server's equipment functions, acting on the player records of PlayerWorld with the
// rules read from the world's Catalogue:
// - "LockStuffs" sets the lock of the named weapons, armour pieces and cards and names those it changed,
//   refusing a request that names none of the caller's;
// - "TearStuffsDown" takes unlocked pieces that no loadout wears and grants materials: the setting
//   "enhanceWeaponItemID" for a weapon, "enhanceArmorItemID" for armour and cards, rarity (at least 1)
//   plus enhancement of them per piece, and one star shard (item 10000003) more for a piece of rarity 3
//   or more;
// - "UpgradeSkillByItem" pays the skill's cost row for its level and raises it, up to the skill's
//   "maxLevel";
// - "EatCards" consumes unlocked, unworn cards into a target card for their "saleExp" times their level,
//   and a card of the target's id also for its limit breaks plus one, at materials ×
//   "eatCardBasicGoldCost" × the target's level × its rarity in gold; a target at the highest level its
//   full limit gives is refused;
// - "UpgradeEquipment" "enhancement" pays the step's gold and one enhancement material; "quality" pays
//   the step's gold and one of each named material. A paid step takes with the rate of its materials
//   ("enhanceValue" or the sum of "qualityValue", × 100 / the step's value, up to 100 %), drawn by the
//   world's UpgradeLuck, which tests seed or fix;
// - "UseItem" "use" spends items whose "usage" is above 0, each restoring kActionPointsPerUse points;
// - "MakeStuffs" pays a recipe whose materials match exactly, and "makeStuffGoldCost", for its product;
// - "ChangeSuitSet" stores the worn index and loadout once every piece in it is owned (a skill id of 0 or
//   below is an empty slot), and a later "GetUserData" returns them;
// Every change answers the "updateList" of the collections it touched; a refusal changes nothing.
//
//   RegisterEquipmentFunctions(server);
#include "tools/game_server/GameServer.h"

// Action points one used item of usage 1 or more restores.
constexpr int kActionPointsPerUse = 10;

void RegisterEquipmentFunctions(GameServer& server);
