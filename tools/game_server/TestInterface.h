#pragma once
// The stand-in game server's own interface for tests: in process only, through the server's world lock,
// never registered as a function of the client protocol, so no client can reach it. It gives an account
// exactly the stuff, loadouts and learned skills a case needs, by the same rules as the world: ids must
// name rows of the tables, loadouts may name only pieces the player owns, and a player's record is made
// from the starting inventory first when the account has none yet.
//
//   StandInTestInterface stand(bed.server);
//   ASSERT_TRUE(stand.ClearStuff(seqID));
//   std::string blade = stand.GiveWeapon(seqID, {1000001, /*quality*/ 2, /*enhancement*/ 1}).value();
//   ASSERT_TRUE(stand.SetLoadouts(seqID, {{.weapon = blade}}, 0));
#include <cstdint>
#include <string>
#include <vector>

#include "game/screens/GiftDataObject.h"
#include "game/server/api/PlayerRecords.h"
#include "tools/game_server/BattleFunctions.h"
#include "platform/core/Result.h"
#include "tools/game_server/GameServer.h"

class StandInTestInterface {
public:
    struct Piece {
        int id = 0;
        int quality = 0;
        int enhancement = 0;
        bool isLocked = false;
    };
    struct CardPiece {
        int id = 0;
        int experience = 0;
        int limit = 0;
        bool isLocked = false;
    };
    struct Loadout {
        std::string name;
        std::vector<std::string> card;
        std::vector<std::string> armor;
        std::string weapon;
        std::vector<int> skill;
    };

    explicit StandInTestInterface(GameServer& server) : server_(server) {}

    // Takes every item, weapon, armour piece, card and learnt skill away and leaves one empty loadout.
    platform::Status ClearStuff(const std::string& seqID);
    // A new piece; answers its uuid.
    platform::Result<std::string> GiveWeapon(const std::string& seqID, Piece piece);
    platform::Result<std::string> GiveArmor(const std::string& seqID, Piece piece);
    platform::Result<std::string> GiveCard(const std::string& seqID, CardPiece card);
    // Sets the stack of that item to the amount, 0 included (the stack stays listed).
    platform::Status SetItem(const std::string& seqID, int id, int amount);
    platform::Status LearnSkill(const std::string& seqID, int skillID, int level);
    // The account record's action points and total experience.
    platform::Status SetAccount(const std::string& seqID, double actionPoint, int experience);
    // The account's gold.
    platform::Status SetGold(const std::string& seqID, int gold);
    // Records the stars won on a stage as a passed battle would (the stage must be in the tables).
    platform::Status PassStage(const std::string& seqID, int areaID, int stageID, const std::vector<int>& stars);
    // Replaces the loadouts and the index of the worn one.
    platform::Status SetLoadouts(const std::string& seqID, const std::vector<Loadout>& loadouts, int wearing);
    // Puts a gift in the account's box (a uuid is made when it has none); answers its uuid. Its kind must be
    // one the box grants; a gold or gem gift has no row.
    platform::Result<std::string> GiveGift(const std::string& seqID, GiftDataObject gift);
    // Sets the account's progress count of a task of the table.
    platform::Status SetTaskCount(const std::string& seqID, int taskID, int count);
    // Stops the world's clock at that moment, milliseconds since 1970-01-01 00:00 UTC.
    void SetClock(int64_t unixMilliseconds);
    // A ranked match room of those players, as a pairing would name it.
    void OpenMatchRoom(const std::string& roomID, const std::vector<std::string>& uids);
    // The loot every member of the stage rooms entered from now on gets on leaving (ids of the tables).
    void SetStageLoots(const std::vector<ClientDataRecords::Stuff>& loots);
    // Copies of the battle exit reports received so far, in arrival order.
    std::vector<BattleWorld::ExitBattleReport> ExitBattleReports();
    std::vector<BattleWorld::ExitPvPReport> ExitPvPReports();
    // The player's record as the world holds it (a copy).
    platform::Result<APIData::UserDataResponse> Player(const std::string& seqID);

    // The next `times` calls of the function fail as requests without a usable reply (kAlways: every
    // call until 0 is given). Only "GetUserData", "GetFriendList" and "GetPlayersUserData" can fail so.
    static constexpr int kAlways = -1;
    platform::Status FailCalls(const std::string& function, int times = kAlways);
    // The chance draws of "UpgradeEquipment" (UpgradeLuck): a new seed, or the next draws (0 to 99) taken
    // before the generator's.
    void SeedUpgrades(uint32_t seed);
    void FixUpgradeDraws(const std::vector<int>& draws);
    // Both players are each other's friends.
    platform::Status MakeFriends(const std::string& uid, const std::string& otherUID);

private:
    GameServer& server_;
};
