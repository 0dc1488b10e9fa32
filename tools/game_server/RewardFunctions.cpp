/*
 * Handles gift boxes, task rewards and area progress for the calling player. Each handler builds a
 * `RewardCaller`, refuses an unknown account, and then works on that player's entry in
 * `RewardWorld` with the rules from `Catalogue`. The two collecting handlers check every requested
 * entry before granting any, pass the rewards through one `Inventory`, and build the update list
 * from it at the end. The `RewardWorld` methods feed the same state from outside: gifts, stars and
 * battle counts.
 */
#include "tools/game_server/RewardFunctions.h"

#include <algorithm>
#include <utility>

#include "game/data/player/TaskProgress.h"
#include "platform/core/DateTime.h"
#include "platform/core/JsonRecord.h"
#include "tools/game_server/CallParams.h"
#include "tools/game_server/Catalogue.h"
#include "tools/game_server/Inventory.h"
#include "tools/game_server/PlayerDataFunctions.h"

namespace {

using platform::Json;
using Reply = GameServer::Reply;
using Kind = Catalogue::Kind;
using Records = ClientDataRecords;
using namespace params;

constexpr int kNoSuchGift = -30;
constexpr int kTaskNotDone = -31;

using Caller = RewardCaller;

// Deadlines are date-times of the server's zone, as the clients read its time.
bool Expired(const GiftDataObject& gift, int64_t nowMilliseconds, int zoneHours) {
    if (gift.endTime.empty()) return false;
    auto end = platform::DateTime::Parse(gift.endTime);
    return end && *end < platform::DateTime::FromUnixMilliseconds(nowMilliseconds, zoneHours);
}

// Removes expired gifts from the stored box and returns a copy of what is left, so even listing
// the gifts changes the player's state.
std::vector<GiftDataObject> LiveGifts(const Caller& caller, RewardWorld::Player& mine, int64_t now) {
    constexpr int kDefaultZoneHours = 8;
    int zone = caller.catalogue.Config("timeZone");
    // -1 from `Config` is taken as "not set".
    if (zone == -1) zone = kDefaultZoneHours;
    std::erase_if(mine.gifts, [&](const GiftDataObject& gift) { return Expired(gift, now, zone); });
    return mine.gifts;
}

Reply GetGiftList(const GameServer::Call& call) {
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    Json reply = Ok();
    reply["giftList"] = platform::ToJson(LiveGifts(caller, caller.Mine(), call.world.NowUnixMilliseconds()));
    return Reply::Record(reply);
}

Reply ReceiveGifts(const GameServer::Call& call) {
    auto uuids = TextList(call.param, "uuid");
    if (!uuids || uuids->empty()) return Refusal(kBadRequest, "uuid names no gifts");
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    RewardWorld::Player& mine = caller.Mine();
    // Expired gifts go before the lookup, so asking for one is answered as "no such gift".
    LiveGifts(caller, mine, call.world.NowUnixMilliseconds());
    std::vector<GiftDataObject> received;
    // A first pass that only looks: one unknown uuid refuses the whole call while nothing has been
    // granted.
    for (const std::string& uuid : *uuids) {
        auto gift =
            std::find_if(mine.gifts.begin(), mine.gifts.end(), [&](const auto& g) { return g.uuid == uuid; });
        if (gift == mine.gifts.end()) return Refusal(kNoSuchGift, "no such gift: " + uuid);
    }
    Inventory stock = caller.Stock();
    for (const std::string& uuid : *uuids) {
        auto gift =
            std::find_if(mine.gifts.begin(), mine.gifts.end(), [&](const auto& g) { return g.uuid == uuid; });
        if (gift == mine.gifts.end()) continue;  // named twice
        stock.Grant(Catalogue::KindOf(gift->type), gift->id, gift->amount);
        // Copied before the erase, which invalidates `gift`.
        received.push_back(*gift);
        mine.gifts.erase(gift);
    }
    Json reply = Ok();
    reply["giftList"] = platform::ToJson(mine.gifts);
    reply["receivedList"] = platform::ToJson(received);
    reply["updateList"] = stock.UpdateList();
    return Reply::Record(reply);
}

// The tasks the player sees: not collected, and past their pre-task.
std::vector<TaskProgress> OpenTasks(const Catalogue& catalogue, const RewardWorld::Player& mine) {
    std::vector<TaskProgress> list;
    for (const Json& row : catalogue.tasks) {
        const int id = IntegerOf(row, "id");
        const int before = IntegerOf(row, "preTask");
        if (mine.tasksReceived.contains(id) || (before != 0 && !mine.tasksReceived.contains(before)))
            continue;
        TaskProgress progress;
        progress.id = id;
        auto counted = mine.taskCounts.find(id);
        // A stored count wins. Without one, a "login" task stands at 1, so it is finished at once
        // if its "amount" is 1, and other tasks stand at 0.
        progress.count = counted != mine.taskCounts.end()      ? counted->second
                         : TextOf(row, "condition") == "login" ? 1
                                                               : 0;
        list.push_back(progress);
    }
    return list;
}

// The pointer leads into the catalogue's own rows and is null for an unknown id.
const Json* TaskRow(const Catalogue& catalogue, int id) {
    for (const Json& row : catalogue.tasks)
        if (IntegerOf(row, "id") == id) return &row;
    return nullptr;
}

Reply GetTaskList(const GameServer::Call& call) {
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    Json reply = Ok();
    reply["taskList"] = platform::ToJson(OpenTasks(caller.catalogue, caller.Mine()));
    return Reply::Record(reply);
}

Reply ReceiveTaskGift(const GameServer::Call& call) {
    auto ids = IntegerList(call.param, "id");
    if (!ids || ids->empty()) return Refusal(kBadRequest, "id names no tasks");
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    RewardWorld::Player& mine = caller.Mine();
    // Taken once, before anything is collected. If task 2 has task 1 as its pre-task, asking for
    // both in one call is refused, and task 2 needs a second call.
    const std::vector<TaskProgress> open = OpenTasks(caller.catalogue, mine);
    for (int id : *ids) {
        auto progress =
            std::find_if(open.begin(), open.end(), [&](const TaskProgress& p) { return p.id == id; });
        const Json* row = TaskRow(caller.catalogue, id);
        // `progress` and `row` are tested before they are read. A count of 2 against an "amount"
        // of 3 refuses the whole call.
        if (progress == open.end() || !row || progress->count < IntegerOf(*row, "amount"))
            return Refusal(kTaskNotDone, "task not finished: " + std::to_string(id));
    }
    Inventory stock = caller.Stock();
    std::vector<Records::Stuff> stuffs;
    for (int id : *ids) {
        if (!mine.tasksReceived.insert(id).second) continue;  // named twice
        // Safe to dereference, since the first loop refused ids without a row.
        const Json& row = *TaskRow(caller.catalogue, id);
        const Json gift = row.value("gift", Json::object());
        const int amount = IntegerOf(gift, "amount");
        const Kind kind = Catalogue::KindOf(TextOf(gift, "type"));
        for (auto& granted : stock.Grant(kind, IntegerOf(gift, "id"), amount))
            stuffs.push_back(granted);
        // Gold and gems get an entry here with an empty first field, besides whatever `Grant`
        // returned.
        if (kind == Kind::Gold || kind == Kind::Gem)
            stuffs.push_back(Records::Stuff{"", IntegerOf(gift, "id"), amount});
        if (const int experience = IntegerOf(row, "experience"); experience > 0) {
            caller.player->userdata->experience += experience;
            // The experience was written straight to the record, past `stock`, so `stock` has to
            // be told before its update list is built.
            stock.Touch("UserData");
        }
    }
    Json reply = Ok();
    reply["updateList"] = stock.UpdateList();
    reply["stuffs"] = platform::ToJson(stuffs);
    // Worked out again, so the collected tasks are gone and those they unlocked appear.
    reply["taskList"] = platform::ToJson(OpenTasks(caller.catalogue, mine));
    return Reply::Record(reply);
}

// A stage counts as cleared when its id is a key in the progress, whatever stars it holds. With
// stages 5 and 6 in area 2 and progress {"2": {"5": [1]}}, the area is not cleared. An area
// without stages is never cleared.
bool AreaCleared(const Catalogue& catalogue, const Records::StageProgress& progress, int areaID) {
    auto stages = catalogue.stages.find(areaID);
    auto cleared = progress.find(std::to_string(areaID));
    if (stages == catalogue.stages.end() || stages->second.empty() || cleared == progress.end()) return false;
    return std::all_of(stages->second.begin(), stages->second.end(), [&](const Json& stage) {
        return cleared->second.contains(std::to_string(IntegerOf(stage, "id")));
    });
}

Reply GetAreaListAndProgress(const GameServer::Call& call) {
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    const Records::StageProgress& progress = caller.Mine().progress;
    std::vector<int> open;
    for (const Json& area : caller.catalogue.areas) {
        // Without a list of earlier areas `before` is empty, `all_of` is true, and the area is
        // open from the start.
        auto before = IntegerList(area, "prevArea").value_or(std::vector<int>{});
        if (std::all_of(before.begin(), before.end(),
                        [&](int id) { return AreaCleared(caller.catalogue, progress, id); }))
            open.push_back(IntegerOf(area, "id"));
    }
    Json reply = Ok();
    reply["openArea"] = open;
    reply["progress"] = platform::ToJson(progress);
    return Reply::Record(reply);
}

}  // namespace

// A uuid that the gift brings is kept as it is; otherwise the counter gives "gift-1", "gift-2" and
// so on across all players. The box is made if the UID has none yet.
std::string RewardWorld::SendGift(const std::string& uid, GiftDataObject gift) {
    if (gift.uuid.empty()) gift.uuid = "gift-" + std::to_string(++giftsMade_);
    players[uid].gifts.push_back(gift);
    return gift.uuid;
}

void RewardWorld::RecordStars(const std::string& uid, int areaID, int stageID,
                              const std::vector<int>& stars) {
    // Indexing creates the entry, so the stage counts as cleared in `AreaCleared` even when
    // `stars` is empty.
    std::vector<int>& kept = players[uid].progress[std::to_string(areaID)][std::to_string(stageID)];
    // Stars add up over several runs without duplicates: {1, 3} kept and {3, 2} won gives {1, 3,
    // 2}.
    for (int star : stars)
        if (std::find(kept.begin(), kept.end(), star) == kept.end()) kept.push_back(star);
}

// Neither the pre-task nor the "amount" is looked at, so battles count before a task is open and
// go on counting after it is finished.
void RewardWorld::CountBattle(const Catalogue& catalogue, const std::string& uid, int areaID) {
    Player& player = players[uid];
    for (const Json& row : catalogue.tasks)
        if (TextOf(row, "condition") == "battle" && IntegerOf(row, "param2") == areaID)
            ++player.taskCounts[IntegerOf(row, "id")];
}

RewardCaller::RewardCaller(const GameServer::Call& call)
    : players(call.world.Part<PlayerWorld>()),
      catalogue(call.world.Part<Catalogue>()),
      rewards(call.world.Part<RewardWorld>()),
      uid(params::CallersUID(call)) {
    // Set in the body, when `players` and `uid` are ready. It stays null for an unknown account,
    // which each handler checks before using the caller.
    player = players.PlayerOf(call.world, uid);
}

// Dereferences `player`, so call it only after the null check. Each call makes a new `Inventory`;
// a handler keeps one for all its grants so that a single update list covers them.
Inventory RewardCaller::Stock() {
    return Inventory(players, *player, catalogue);
}

void RegisterRewardFunctions(GameServer& server) {
    server.Register("GetGiftList", GetGiftList);
    server.Register("ReceiveGifts", ReceiveGifts);
    server.Register("GetTaskList", GetTaskList);
    server.Register("ReceiveTaskGift", ReceiveTaskGift);
    server.Register("GetAreaListAndProgress", GetAreaListAndProgress);
}
