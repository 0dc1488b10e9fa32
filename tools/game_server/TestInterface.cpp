/*
 * Lets tests put the game world into a chosen state and read it back without going through client
 * calls. Each operation runs inside GameServer::WithWorld; those on a player's belongings go
 * through WithPlayer, which looks the account up and wraps its live record in an Inventory. Ids
 * are checked against the Catalogue before anything is granted or set, so a failed Status leaves
 * the player's data as it was. Values needed outside, such as a new uuid, are carried out through
 * captured locals, since the callbacks return only a Status.
 */
#include "tools/game_server/TestInterface.h"

#include <algorithm>

#include "tools/game_server/CallParams.h"
#include "tools/game_server/Catalogue.h"
#include "tools/game_server/Inventory.h"
#include "tools/game_server/PlayerDataFunctions.h"
#include "tools/game_server/RequestedFailures.h"
#include "tools/game_server/RewardFunctions.h"
#include "tools/game_server/SocialFunctions.h"
#include "tools/game_server/UpgradeLuck.h"

using platform::Result;
using platform::Status;

namespace {

// Runs `change` on the player's live record, so its edits take effect directly and there is no
// separate save. When the account is unknown, `change` is not called. The Inventory lives only for
// this one call, so `change` must not keep a reference to it.
template <typename F>
Status WithPlayer(GameServer& server, const std::string& seqID, F&& change) {
    return server.WithWorld([&](GameWorld& world) -> Status {
        APIData::UserDataResponse* player = world.Part<PlayerWorld>().PlayerOf(world, seqID);
        if (!player) return Status::Failure("no account " + seqID);
        Inventory inventory(world.Part<PlayerWorld>(), *player, world.Part<Catalogue>());
        return change(inventory, world.Part<Catalogue>());
    });
}

// An absent list counts as owning nothing, so callers need not test the optional first.
template <typename List>
bool Owns(const List& list, const std::string& uuid) {
    return list && std::any_of(list->begin(), list->end(), [&](const auto& p) { return p.uuid == uuid; });
}

}  // namespace

// Leaves every list present but empty instead of absent, which SetItem and LearnSkill depend on:
// they dereference the item and skill lists directly. Account data and currency are not touched.
Status StandInTestInterface::ClearStuff(const std::string& seqID) {
    return WithPlayer(server_, seqID, [](Inventory& inventory, const Catalogue&) {
        APIData::UserDataResponse& player = inventory.Player();
        player.item.emplace();
        player.weapon.emplace();
        player.armor.emplace();
        player.card.emplace();
        player.skill.emplace();
        // One blank loadout remains, so that the worn index 0 still points at an existing entry.
        player.suitSet = std::vector<ClientDataRecords::SuitSet>(1);
        player.suitSet->front().card.emplace();
        player.suitSet->front().armor.emplace();
        player.suitSet->front().skill.emplace();
        player.wearingSuitSet = 0;
        return platform::Success();
    });
}

namespace {

// Shared by GiveWeapon and GiveArmor. A kind other than Weapon is looked up among the armour rows,
// so only those two kinds may be passed.
Result<std::string> GivePiece(GameServer& server, const std::string& seqID, Catalogue::Kind kind,
                              const StandInTestInterface::Piece& piece) {
    std::string uuid;
    Status made = WithPlayer(server, seqID, [&](Inventory& inventory, const Catalogue& catalogue) {
        const bool known = kind == Catalogue::Kind::Weapon ? catalogue.Weapon(piece.id) : catalogue.Armor(piece.id);
        if (!known) return Status::Failure("no row " + std::to_string(piece.id));
        // Grant creates the piece with its usual starting values; the record is then found again
        // by its uuid to write the wanted ones over them.
        uuid = inventory.Grant(kind, piece.id, 1).front().uuid;
        auto* record = inventory.FindEquipment(uuid);
        record->quality = piece.quality;
        record->enhancement = piece.enhancement;
        record->isLocked = piece.isLocked;
        return platform::Success();
    });
    if (!made) return Result<std::string>::Failure(made.error());
    return uuid;
}

}  // namespace

Result<std::string> StandInTestInterface::GiveWeapon(const std::string& seqID, Piece piece) {
    return GivePiece(server_, seqID, Catalogue::Kind::Weapon, piece);
}

Result<std::string> StandInTestInterface::GiveArmor(const std::string& seqID, Piece piece) {
    return GivePiece(server_, seqID, Catalogue::Kind::Armor, piece);
}

Result<std::string> StandInTestInterface::GiveCard(const std::string& seqID, CardPiece card) {
    std::string uuid;
    Status made = WithPlayer(server_, seqID, [&](Inventory& inventory, const Catalogue& catalogue) {
        // Checked before Grant, so an unknown id leaves no half-made card with the player.
        if (!catalogue.Card(card.id)) return Status::Failure("no card row " + std::to_string(card.id));
        uuid = inventory.Grant(Catalogue::Kind::Card, card.id, 1).front().uuid;
        auto* record = inventory.FindCard(uuid);
        // The stored values, as the world keeps them (the server has no tables of its own to derive from).
        record->_experience = card.experience;
        record->_limit = card.limit;
        record->isLocked = card.isLocked;
        return platform::Success();
    });
    if (!made) return Result<std::string>::Failure(made.error());
    return uuid;
}

// Sets the stack to the amount instead of adding: a stack of 5 set to 3 holds 3. The amount 0 is
// allowed and leaves a stack of 0 in the list.
Status StandInTestInterface::SetItem(const std::string& seqID, int id, int amount) {
    return WithPlayer(server_, seqID, [&](Inventory& inventory, const Catalogue& catalogue) {
        if (!catalogue.Item(id)) return Status::Failure("no item row " + std::to_string(id));
        if (amount < 0) return Status::Failure("a negative amount");
        auto& items = *inventory.Player().item;
        auto stack = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == id; });
        if (stack == items.end()) {
            items.emplace_back();
            // Taken anew from the end, because emplace_back may move the elements and makes the
            // old iterator invalid.
            stack = items.end() - 1;
            stack->id = id;
        }
        stack->amount = amount;
        return platform::Success();
    });
}

Status StandInTestInterface::LearnSkill(const std::string& seqID, int skillID, int level) {
    return WithPlayer(server_, seqID, [&](Inventory& inventory, const Catalogue& catalogue) {
        if (!catalogue.Skill(skillID)) return Status::Failure("no skill row " + std::to_string(skillID));
        // A skill already learnt only changes its level, up or down, so there is one record per
        // skillID and FindSkill stays unambiguous.
        if (auto* known = inventory.FindSkill(skillID)) {
            known->level = level;
            return platform::Success();
        }
        ClientDataRecords::Skill skill;
        skill.skillID = skillID;
        skill.level = level;
        inventory.Player().skill->push_back(skill);
        return platform::Success();
    });
}

// Replaces all loadouts at once. Every piece must be owned and every skill learnt beforehand, so
// tests call the Give functions and LearnSkill first and pass on the uuids they got.
Status StandInTestInterface::SetLoadouts(const std::string& seqID, const std::vector<Loadout>& loadouts,
                                         int wearing) {
    return WithPlayer(server_, seqID, [&](Inventory& inventory, const Catalogue&) {
        APIData::UserDataResponse& player = inventory.Player();
        // The index counts from 0: with 2 loadouts, 0 and 1 are accepted. An empty list therefore
        // fails for every index, and the player keeps at least one loadout.
        if (wearing < 0 || wearing >= static_cast<int>(loadouts.size()))
            return Status::Failure("the worn loadout is not among them");
        // Collected aside and moved in after the last check, so a bad uuid in the second loadout
        // does not leave the first one already changed.
        std::vector<ClientDataRecords::SuitSet> sets;
        for (const Loadout& l : loadouts) {
            // An empty weapon means the loadout has none. Armour and card entries have no such
            // exception: an unfilled place is left out of the list.
            if (!l.weapon.empty() && !Owns(player.weapon, l.weapon))
                return Status::Failure("the player owns no weapon " + l.weapon);
            for (const auto& uuid : l.armor)
                if (!Owns(player.armor, uuid)) return Status::Failure("the player owns no armour " + uuid);
            for (const auto& uuid : l.card)
                if (!Owns(player.card, uuid)) return Status::Failure("the player owns no card " + uuid);
            for (int skill : l.skill)
                if (!inventory.FindSkill(skill)) return Status::Failure("the player has not learnt " + std::to_string(skill));
            ClientDataRecords::SuitSet set;
            set.name = l.name;
            set.card = l.card;
            set.armor = l.armor;
            set.weapon = l.weapon;
            set.skill = l.skill;
            sets.push_back(std::move(set));
        }
        player.suitSet = std::move(sets);
        player.wearingSuitSet = wearing;
        return platform::Success();
    });
}

// Returns a snapshot: later changes in the world do not show in it, and editing it does not change
// the player.
Result<APIData::UserDataResponse> StandInTestInterface::Player(const std::string& seqID) {
    APIData::UserDataResponse copy;
    Status found = WithPlayer(server_, seqID, [&](Inventory& inventory, const Catalogue&) {
        copy = inventory.Player();
        return platform::Success();
    });
    if (!found) return Result<APIData::UserDataResponse>::Failure(found.error());
    return copy;
}

// Records the stars without a battle being played. Progress is kept in RewardWorld under the seqID
// rather than in the player's record, so no Inventory is needed.
Status StandInTestInterface::PassStage(const std::string& seqID, int areaID, int stageID,
                                       const std::vector<int>& stars) {
    return server_.WithWorld([&](GameWorld& world) -> Status {
        if (!world.Part<PlayerWorld>().PlayerOf(world, seqID)) return Status::Failure("no account " + seqID);
        if (!world.Part<Catalogue>().Stage(areaID, stageID))
            return Status::Failure("no stage " + std::to_string(areaID) + "/" + std::to_string(stageID));
        world.Part<RewardWorld>().RecordStars(seqID, areaID, stageID, stars);
        return platform::Success();
    });
}

Status StandInTestInterface::SetAccount(const std::string& seqID, double actionPoint, int experience) {
    return WithPlayer(server_, seqID, [&](Inventory& inventory, const Catalogue&) {
        // Unlike SetGold, which creates a missing currency record, this fails when there is no
        // account record to write to.
        if (!inventory.Player().userdata) return Status::Failure("no account record");
        inventory.Player().userdata->actionPoint = actionPoint;
        inventory.Player().userdata->experience = experience;
        return platform::Success();
    });
}

Status StandInTestInterface::SetGold(const std::string& seqID, int gold) {
    return WithPlayer(server_, seqID, [&](Inventory& inventory, const Catalogue&) {
        // Created only when absent, so the other fields of an existing currency record keep their
        // values.
        if (!inventory.Player().currency) inventory.Player().currency = ClientDataRecords::Currency{};
        inventory.Player().currency->gold = gold;
        return platform::Success();
    });
}

// Accepts only these three function names, so a misspelt one fails here rather than silently
// having no effect. GetFriendList, for one, asks RequestedFailures under its own name before doing
// anything else.
Status StandInTestInterface::FailCalls(const std::string& function, int times) {
    if (function != "GetUserData" && function != "GetFriendList" && function != "GetPlayersUserData")
        return Status::Failure(function + " cannot be failed on request");
    // kAlways is the lowest value allowed, and anything below it is refused.
    if (times < kAlways) return Status::Failure("no count of calls: " + std::to_string(times));
    server_.WithWorld([&](GameWorld& world) { world.Part<RequestedFailures>().Fail(function, times); });
    return platform::Success();
}

void StandInTestInterface::SeedUpgrades(uint32_t seed) {
    server_.WithWorld([&](GameWorld& world) { world.Part<UpgradeLuck>().Seed(seed); });
}

// Hands the draws to the same UpgradeLuck that SeedUpgrades seeds.
void StandInTestInterface::FixUpgradeDraws(const std::vector<int>& draws) {
    server_.WithWorld([&](GameWorld& world) { world.Part<UpgradeLuck>().Fix(draws); });
}

// Makes the friendship directly, with no request and no acceptance. Calling it again for the same
// pair succeeds and changes nothing, because Befriend ignores existing friends.
Status StandInTestInterface::MakeFriends(const std::string& uid, const std::string& otherUID) {
    return server_.WithWorld([&](GameWorld& world) -> Status {
        PlayerWorld& players = world.Part<PlayerWorld>();
        // Befriend does not test for this itself, so it has to be ruled out here.
        if (uid == otherUID) return Status::Failure("a player is no friend of itself");
        if (!players.PlayerOf(world, uid) || !players.PlayerOf(world, otherUID))
            return Status::Failure("no account " + uid + " or " + otherUID);
        SocialWorld& social = world.Part<SocialWorld>();
        social.Befriend(uid, otherUID);
        return platform::Success();
    });
}

Result<std::string> StandInTestInterface::GiveGift(const std::string& seqID, GiftDataObject gift) {
    std::string uuid;
    Status given = server_.WithWorld([&](GameWorld& world) -> Status {
        if (!world.Part<PlayerWorld>().PlayerOf(world, seqID)) return Status::Failure("no account " + seqID);
        // The type is read before the gift is moved into SendGift, after which its fields can no
        // longer be relied on. Skills and unknown types cannot be sent as gifts.
        const Catalogue::Kind kind = Catalogue::KindOf(gift.type);
        if (kind == Catalogue::Kind::None || kind == Catalogue::Kind::Skill)
            return Status::Failure("no gift kind " + gift.type);
        uuid = world.Part<RewardWorld>().SendGift(seqID, std::move(gift));
        return platform::Success();
    });
    if (!given) return Result<std::string>::Failure(given.error());
    return uuid;
}

Status StandInTestInterface::SetTaskCount(const std::string& seqID, int taskID, int count) {
    return server_.WithWorld([&](GameWorld& world) -> Status {
        if (!world.Part<PlayerWorld>().PlayerOf(world, seqID)) return Status::Failure("no account " + seqID);
        const auto& tasks = world.Part<Catalogue>().tasks;
        // Tasks are searched row by row for their id, so a count cannot be set for a task that the
        // tables do not have.
        if (std::none_of(tasks.begin(), tasks.end(),
                         [&](const platform::Json& row) { return params::IntegerOf(row, "id") == taskID; }))
            return Status::Failure("no task row " + std::to_string(taskID));
        // Overwrites the count instead of adding to it. Indexing creates the player's reward entry
        // when there is none yet, which is why the account is checked first.
        world.Part<RewardWorld>().players[seqID].taskCounts[taskID] = count;
        return platform::Success();
    });
}

void StandInTestInterface::SetClock(int64_t unixMilliseconds) {
    server_.WithWorld([&](GameWorld& world) {
        // The clock stands still at this moment until SetClock is called again. The value is
        // captured by copy, because the function outlives this call.
        world.clock = [unixMilliseconds] { return unixMilliseconds; };
        return 0;
    });
}

// The callback returns the list by value, so the caller gets a copy that later battles do not
// change.
std::vector<BattleWorld::ExitBattleReport> StandInTestInterface::ExitBattleReports() {
    return server_.WithWorld([](GameWorld& world) { return world.Part<BattleWorld>().exitBattleReports; });
}

std::vector<BattleWorld::ExitPvPReport> StandInTestInterface::ExitPvPReports() {
    return server_.WithWorld([](GameWorld& world) { return world.Part<BattleWorld>().exitPvPReports; });
}

void StandInTestInterface::SetStageLoots(const std::vector<ClientDataRecords::Stuff>& loots) {
    server_.WithWorld([&](GameWorld& world) {
        // Replaces the earlier loots as a whole; an empty list clears them.
        world.Part<BattleWorld>().stageLoots = loots;
        return 0;
    });
}

void StandInTestInterface::OpenMatchRoom(const std::string& roomID, const std::vector<std::string>& uids) {
    server_.WithWorld([&](GameWorld& world) {
        // Indexing opens the room if it does not exist. For an existing room the uids are added to
        // the players already in it, so calls can fill a room step by step.
        BattleWorld::MatchRoom& room = world.Part<BattleWorld>().matchRooms[roomID];
        room.players.insert(uids.begin(), uids.end());
    });
}
