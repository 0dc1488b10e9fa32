#pragma once
// The stand-in game server's gift, task, quest-progress, lottery and shop functions, with what they keep
// in `world.Part<RewardWorld>()`:
// - each player's gift box ("GetGiftList" lists what has not expired, "ReceiveGifts" grants the named
//   gifts and takes them out);
// - task progress ("GetTaskList" lists the tasks of the task table not yet collected whose pre-task is
//   collected, a "login" task counting 1; "ReceiveTaskGift" grants finished tasks' gifts and experience);
// - stage stars ("GetAreaListAndProgress": an area is open once every area before it has each of its
//   stages cleared);
// - lotteries that draw by weight from their pools, and shops whose goods have a limit per player
//   (-1 none), both made from the tables unless a test sets its own; their functions are in
//   ShopFunctions.h.
//
//   RegisterRewardFunctions(server);   // after the world's Catalogue is in place
//   bed.Rewards([](RewardWorld& rewards) { rewards.SendGift(uid, gift); });
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "game/screens/GiftDataObject.h"
#include "tools/game_server/GameServer.h"

class Catalogue;
class Inventory;
class PlayerWorld;
namespace APIData {
struct UserDataResponse;
}

class RewardWorld {
public:
    struct Prize {
        // A gift kind: "item", "weapon", "armor", "card", "gold", "gem".
        std::string type;
        int id = 0;
        int amount = 1;
        int weight = 1;
    };
    struct Lottery {
        ClientDataRecords::LotteryData data;
        std::vector<Prize> pool;
    };
    struct Player {
        std::vector<GiftDataObject> gifts;
        // Task id to progress, and the tasks already collected.
        std::map<int, int> taskCounts;
        std::set<int> tasksReceived;
        ClientDataRecords::StageProgress progress;
        // Goods id to the number bought.
        std::map<int, int> bought;
    };

    std::map<std::string, Player> players;
    std::vector<Lottery> lotteries;
    // The goods' `limit` is the limit per player.
    std::vector<ClientDataRecords::ShopData> shops;
    // Seeded, so that a run draws the same prizes every time; a test may seed it again.
    static constexpr unsigned kLotterySeed = 61;
    std::mt19937 random{kLotterySeed};

    // A lottery of each kind of owned piece and a shop of every item for gold, from the tables.
    void MakeOffers(const Catalogue& catalogue);
    // Puts a gift in the player's box, giving it a uuid when it has none; answers the uuid.
    std::string SendGift(const std::string& uid, GiftDataObject gift);
    void RecordStars(const std::string& uid, int areaID, int stageID, const std::vector<int>& stars);
    // Counts a won battle for the player's "battle" tasks of that area.
    void CountBattle(const Catalogue& catalogue, const std::string& uid, int areaID);

private:
    int giftsMade_ = 0;
};

// What a reward or shop function works on: the caller's player record (null for an unknown account),
// the tables' rules and the reward world.
struct RewardCaller {
    APIData::UserDataResponse* player = nullptr;
    PlayerWorld& players;
    const Catalogue& catalogue;
    RewardWorld& rewards;
    std::string uid;

    explicit RewardCaller(const GameServer::Call& call);
    Inventory Stock();
    RewardWorld::Player& Mine() { return rewards.players[uid]; }
};

void RegisterRewardFunctions(GameServer& server);
