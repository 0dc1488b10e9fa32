/*
 * Answers the calls that read player records and builds a record the first time an account's
 * player is asked for. FromTables turns the data tables into the starting inventory, which
 * RegisterPlayerDataFunctions stores in the world before the calls are registered. Each call then
 * goes through PlayerOf, which finds the player or makes one from the account and that inventory,
 * and Collections copies out the parts to be sent.
 */
#include "tools/game_server/PlayerDataFunctions.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "game/server/api/CollectionName.h"
#include "platform/core/Files.h"
#include "platform/core/JsonRecord.h"
#include "tools/game_server/AccountFunctions.h"
#include "tools/game_server/CallParams.h"
#include "tools/game_server/Catalogue.h"
#include "tools/game_server/RequestedFailures.h"

namespace {

using platform::Json;
using Reply = GameServer::Reply;
using Records = ClientDataRecords;
using Collection = APIData::CollectionName;
using params::CallersUID;
using params::IntegerOf;
using params::kBadRequest;
using params::kUnknownAccount;
using params::Refusal;
using params::TextList;
using params::TextOf;

constexpr int kNoSuchNotification = -5;

// The first three rows of the item table, ten of each, are what a new player gets.
constexpr int kStartingItemKinds = 3;
constexpr int kStartingItemAmount = 10;
// Q, W, E and R.
constexpr size_t kSkillSlots = 4;

// The loadout a new player starts with: the chosen weapon, or the first owned.
Records::SuitSet StartingLoadout(const APIData::UserDataResponse& player, int chosenWeapon) {
    // Stays without a weapon when the player owns none. The loadout names the weapon by its uuid,
    // not its id, so the weapon list has to be filled before this is called.
    Records::SuitSet suit;
    suit.name = "套裝1";
    if (player.weapon && !player.weapon->empty()) {
        auto chosen = std::find_if(player.weapon->begin(), player.weapon->end(),
                                   [&](const Records::Weapon& w) { return w.id == chosenWeapon; });
        suit.weapon = (chosen != player.weapon->end() ? *chosen : player.weapon->front()).uuid;
    }
    return suit;
}

// Builds the whole record without storing it; PlayerOf does that. The lists are set even when they
// are empty.
APIData::UserDataResponse NewPlayer(const PlayerWorld::StartingInventory& start,
                                    const AccountWorld::Account& account) {
    APIData::UserDataResponse player;
    player.UID = account.uid;
    // Starting uuids follow from the UID, the kind and the position, such as "u7-weapon-1" for the
    // first weapon of UID u7.
    const std::string prefix = account.uid + "-";
    // Stays 0 when the account has no look or an unreadable one, and then decides which armour
    // fits.
    int gender = 0;
    if (account.avatar) {
        auto look = platform::FromJson<Records::AvatarData>(*account.avatar);
        if (look) {
            player.avatardata = *look;
            gender = static_cast<int>(look->gender);
        }
    }

    Records::UserData user;
    user.UID = account.uid;
    user.name = account.name;
    user.publicID = account.publicID;
    user.actionPoint = start.actionPoint;
    player.userdata = user;
    // Filled by position, so the order must match the fields of Currency: gem, freeGem, gold.
    player.currency = Records::Currency{start.gem, start.freeGem, start.gold};

    player.item.emplace();
    for (const auto& stack : start.items) {
        Records::Item item;
        item.id = stack.id;
        item.amount = stack.amount;
        player.item->push_back(item);
    }
    player.weapon.emplace();
    for (size_t i = 0; i < start.weapons.size(); ++i) {
        Records::Weapon weapon;
        weapon.uuid = prefix + "weapon-" + std::to_string(i + 1);
        weapon.id = start.weapons[i];
        player.weapon->push_back(weapon);
    }
    // It also wears one fitting armour piece per body part, the cards and the first skills in slot order.
    player.armor.emplace();
    // Has to come after the weapons are in the player, since it picks from them.
    Records::SuitSet suit = StartingLoadout(player, account.weaponID);
    suit.armor.emplace();
    std::set<int> wornParts;
    for (size_t i = 0; i < start.armor.size(); ++i) {
        Records::Armor armor;
        armor.uuid = prefix + "armor-" + std::to_string(i + 1);
        armor.id = start.armor[i].id;
        player.armor->push_back(armor);
        // Gender 2 fits everyone.
        const bool fits = start.armor[i].gender == 2 || start.armor[i].gender == gender;
        // The piece is owned either way; it is worn if it fits and its part is still free. Testing
        // the fit first keeps a piece that does not fit from taking the part. For gender 0 and
        // three pieces of one part with genders 1, 0 and 2, the second is worn.
        if (fits && wornParts.insert(start.armor[i].part).second) suit.armor->push_back(armor.uuid);
    }
    player.card.emplace();
    suit.card.emplace();
    for (size_t i = 0; i < start.cards.size(); ++i) {
        Records::Card card;
        card.uuid = prefix + "card-" + std::to_string(i + 1);
        card.id = start.cards[i];
        player.card->push_back(card);
        suit.card->push_back(card.uuid);
    }
    player.skill.emplace();
    suit.skill.emplace();
    for (int id : start.skills) {
        Records::Skill skill;
        skill.skillID = id;
        skill.level = 1;
        player.skill->push_back(skill);
        if (suit.skill->size() < kSkillSlots) suit.skill->push_back(id);
    }
    // Free slots hold 0: skills 11 and 12 give 11, 12, 0, 0. Further skills past the fourth are
    // owned but not in a slot.
    suit.skill->resize(kSkillSlots, 0);
    player.wearingSuitSet = 0;
    player.suitSet = std::vector<Records::SuitSet>{suit};
    return player;
}

Reply GetUserData(const GameServer::Call& call) {
    // Comes before PlayerOf, so a requested failure does not make a player.
    if (call.world.Part<RequestedFailures>().Take(call.function)) return RequestedFailures::Refusal();
    auto names = TextList(call.param, "collectionList");
    if (!names) return Refusal(kBadRequest, "collectionList is no list of names");
    // May make the record, so an account's first read already finds its starting inventory.
    APIData::UserDataResponse* player =
        call.world.Part<PlayerWorld>().PlayerOf(call.world, CallersUID(call));
    if (!player) return Refusal(kUnknownAccount, "unknown account");
    return Reply::Record(PlayerWorld::Collections(*player, *names));
}

Reply SetNotifyFinish(const GameServer::Call& call) {
    APIData::UserDataResponse* player =
        call.world.Part<PlayerWorld>().PlayerOf(call.world, CallersUID(call));
    if (!player) return Refusal(kUnknownAccount, "unknown account");
    auto& notify = player->userdata->notify;
    // Type and param1 must both match the waiting notification. Once it is cleared, the same call
    // again is refused, as nothing is waiting.
    if (!notify || notify->type != TextOf(call.param, "type") ||
        notify->param1 != TextOf(call.param, "param1"))
        return Refusal(kNoSuchNotification, "no such notification");
    notify.reset();
    Json reply = {{"errorCode", 0}, {"result", ""}, {"updateList", Json::array({Collection::USER_DATA})}};
    return Reply::Record(reply);
}

Reply GetPlayersUserData(const GameServer::Call& call) {
    if (call.world.Part<RequestedFailures>().Take(call.function)) return RequestedFailures::Refusal();
    auto uids = TextList(call.param, "playersUIDList");
    if (!uids) return Refusal(kBadRequest, "playersUIDList is no list of UIDs");
    PlayerWorld& players = call.world.Part<PlayerWorld>();
    Json list = Json::array();
    // Unknown UIDs are left out without an error, so the list can be shorter than the request and
    // must be matched by UID, not by position. A UID named twice is answered twice.
    for (const std::string& uid : *uids)
        if (APIData::UserDataResponse* player = players.PlayerOf(call.world, uid))
            list.push_back(PlayerWorld::PublicRecord(*player));
    return Reply::Record({{"errorCode", 0}, {"result", ""}, {"playersUserDataList", list}});
}

}  // namespace

// All or nothing: one unreadable table fails the whole inventory, with the error of the first such
// table in the order below.
platform::Result<PlayerWorld::StartingInventory> PlayerWorld::StartingInventory::FromTables(
    const std::filesystem::path& tablesFolder) {
    using Out = platform::Result<StartingInventory>;
    StartingInventory start;
    auto items = ReadTableRows(tablesFolder, "Item.json");
    auto weapons = ReadTableRows(tablesFolder, "Weapon.json");
    auto armor = ReadTableRows(tablesFolder, "Armor.json");
    auto cards = ReadTableRows(tablesFolder, "Card.json");
    auto skills = ReadTableRows(tablesFolder, "Skill.json");
    for (const auto* rows : {&items, &weapons, &armor, &cards, &skills})
        if (!*rows) return Out::Failure(rows->error());
    for (const Json& row : *items)
        if (start.items.size() < kStartingItemKinds)
            start.items.push_back({IntegerOf(row, "id"), kStartingItemAmount});
    for (const Json& row : *weapons)
        start.weapons.push_back(IntegerOf(row, "id"));
    // The row's "type" becomes the body part that NewPlayer fills at most once.
    for (const Json& row : *armor)
        start.armor.push_back({IntegerOf(row, "id"), IntegerOf(row, "type"), IntegerOf(row, "gender")});
    // One card at most; an empty table gives none.
    if (!cards->empty()) start.cards.push_back(IntegerOf(cards->front(), "id"));
    for (const Json& row : *skills)
        start.skills.push_back(IntegerOf(row, "id"));
    return start;
}

// Copies just the named collections and leaves the others absent. The UID is set in any case, an
// unknown name is ignored and a repeated one does no harm.
Json PlayerWorld::Collections(const APIData::UserDataResponse& player,
                              const std::vector<std::string>& names) {
    APIData::UserDataResponse reply;
    reply.UID = player.UID;
    for (const std::string& name : names) {
        if (name == Collection::USER_DATA) reply.userdata = player.userdata;
        if (name == Collection::AVATAR_DATA) reply.avatardata = player.avatardata;
        if (name == Collection::CURRENCY) reply.currency = player.currency;
        if (name == Collection::ITEM) reply.item = player.item;
        if (name == Collection::CARD) reply.card = player.card;
        if (name == Collection::ARMOR) reply.armor = player.armor;
        if (name == Collection::WEAPON) reply.weapon = player.weapon;
        if (name == Collection::SKILL) reply.skill = player.skill;
        // One name brings two fields: the loadouts mean little without the number of the one being
        // worn.
        if (name == Collection::SUIT_SET) {
            reply.wearingSuitSet = player.wearingSuitSet;
            reply.suitSet = player.suitSet;
        }
    }
    return platform::ToJson(reply);
}

// What other players may see: currency and items are left out.
Json PlayerWorld::PublicRecord(const APIData::UserDataResponse& player) {
    const std::vector<std::string> shown = {Collection::USER_DATA, Collection::AVATAR_DATA, Collection::CARD,
                                            Collection::ARMOR,     Collection::WEAPON,      Collection::SKILL,
                                            Collection::SUIT_SET};
    return Collections(player, shown);
}

std::string PlayerWorld::NewUuid(const APIData::UserDataResponse& player, std::string_view kind) {
    auto held = [&](const std::string& uuid, const auto& list) {
        return list && std::any_of(list->begin(), list->end(), [&](const auto& p) { return p.uuid == uuid; });
    };
    // The starting pieces are numbered per kind from 1; gained ones carry a "g" and a world-wide count.
    while (true) {
        // The count is not among what KeepWorldIn stores, so after a restart it can meet numbers
        // already given out. If the player holds "u7-weapon-g1" and the count gives 1 again, that
        // uuid is passed over and "u7-weapon-g2" is returned.
        std::string uuid = player.UID + "-" + std::string(kind) + "-g" + std::to_string(++piecesMade_);
        if (!held(uuid, player.weapon) && !held(uuid, player.armor) && !held(uuid, player.card)) return uuid;
    }
}

// Null when neither a player nor an account has the UID. The pointer leads into the map: adding
// other players leaves it good, but replacing the map, as undoing a change does, ends it.
APIData::UserDataResponse* PlayerWorld::PlayerOf(GameWorld& world, const std::string& uid) {
    if (auto known = players.find(uid); known != players.end()) {
        // The account side may have changed since: the name and the look follow it.
        if (const AccountWorld::Account* account = world.Part<AccountWorld>().Find(uid)) {
            known->second.userdata->name = account->name;
            // An account without a look, or with an unreadable one, leaves the player's last look
            // in place.
            if (account->avatar)
                if (auto look = platform::FromJson<ClientDataRecords::AvatarData>(*account->avatar))
                    known->second.avatardata = *look;
        }
        return &known->second;
    }
    const AccountWorld::Account* account = world.Part<AccountWorld>().Find(uid);
    if (!account) return nullptr;
    // The starting inventory is used at this moment only; a player already made does not follow
    // later changes to it.
    return &(players[uid] = NewPlayer(starting, *account));
}

void RegisterPlayerDataFunctions(GameServer& server, PlayerWorld::StartingInventory starting) {
    // Set before the calls are registered, so the first player made by a call already gets it.
    server.WithWorld([&](GameWorld& world) { world.Part<PlayerWorld>().starting = std::move(starting); });
    server.Register("GetUserData", GetUserData);
    server.Register("SetNotifyFinish", SetNotifyFinish);
    server.Register("GetPlayersUserData", GetPlayersUserData);
}
