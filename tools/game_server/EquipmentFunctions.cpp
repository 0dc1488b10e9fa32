/*
 * Answers the player's requests to lock, dismantle, upgrade, craft and wear equipment by changing
 * the caller's stored record. Each handler takes the same path: read the parameters, find the
 * account through Caller, open an Inventory on its record, check every condition, and only then
 * spend, change and reply. That order is what keeps a refusal free of effects, since nothing here
 * is rolled back. The rules come from Catalogue rows and settings, while the luck of an equipment
 * upgrade is drawn by the UpgradeLuck kept in the same world. Handlers that pay or grant something
 * finish with WithUpdates, which reports what their Inventory touched.
 */
#include "tools/game_server/EquipmentFunctions.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/server/api/CollectionName.h"
#include "platform/core/JsonRecord.h"
#include "tools/game_server/CallParams.h"
#include "tools/game_server/Catalogue.h"
#include "tools/game_server/Inventory.h"
#include "tools/game_server/PlayerDataFunctions.h"
#include "tools/game_server/UpgradeLuck.h"

namespace {

using platform::Json;
using Reply = GameServer::Reply;
using Kind = Catalogue::Kind;
using Records = ClientDataRecords;
using Collection = APIData::CollectionName;
using namespace params;

// Refusal codes shared by the handlers below. One code can cover several cases: kNotOwned also
// answers for a skill not learnt, and kNoSuchRule for a setting, table row or recipe that the
// catalogue does not give.
constexpr int kNotOwned = -10;
constexpr int kLockedOrWorn = -11;
constexpr int kNotEnough = -12;
constexpr int kAtTheTop = -13;
constexpr int kNoSuchRule = -14;

// The dismantling yield beyond the enhancement material: pieces from this rarity on also give one of
// this item (when the catalogue has it).
constexpr int kRareYieldFromRarity = 3;
constexpr int kRareYieldItemID = 10000003;

// The caller's record with the world's rules; `player` is null for an unknown account.
struct Caller {
    APIData::UserDataResponse* player = nullptr;
    PlayerWorld& players;
    const Catalogue& catalogue;

    // Both references point into the world, so a Caller must not outlive the call it was built
    // from. The player is looked up in the body because the lookup goes through `players`.
    explicit Caller(const GameServer::Call& call)
        : players(call.world.Part<PlayerWorld>()), catalogue(call.world.Part<Catalogue>()) {
        player = players.PlayerOf(call.world, CallersUID(call));
    }
    // Dereferences `player`, so a handler must refuse an unknown account before it calls this.
    // Changes and the update list have to go through the same Inventory, so a handler takes one
    // and keeps it to the end.
    Inventory Stock() { return Inventory(players, *player, catalogue); }
};

// Reads the update list at the moment of the call, so it has to come after the last change to the
// inventory.
Reply WithUpdates(Json reply, const Inventory& inventory) {
    reply["updateList"] = inventory.UpdateList();
    return Reply::Record(reply);
}

// A missing row and a negative rarity both count as 0, so callers can multiply or compare without
// a check of their own.
int RareOf(const Json* row) {
    return row ? std::max(IntegerOf(*row, "rare"), 0) : 0;
}

// Needs no update list: the reply names the pieces whose lock really changed, and a request that
// changes none of the caller's pieces still succeeds with an empty list.
Reply LockStuffs(const GameServer::Call& call) {
    auto uuids = TextList(call.param, "uuidList");
    auto isLock = Boolean(call.param, "isLock");
    if (!uuids || !isLock) return Refusal(kBadRequest, "uuidList and isLock are needed");
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    Inventory stock = caller.Stock();
    // Pieces that are not the caller's are passed over; a request naming none of the caller's is refused.
    const bool anyOwned = std::any_of(uuids->begin(), uuids->end(), [&](const std::string& uuid) {
        return stock.FindEquipment(uuid) != nullptr || stock.FindCard(uuid) != nullptr;
    });
    if (!anyOwned) return Refusal(kNotOwned, "none of these pieces is owned");
    Json changed = Json::array();
    for (const std::string& uuid : *uuids) {
        bool* locked = nullptr;
        if (auto* piece = stock.FindEquipment(uuid)) locked = &piece->isLocked;
        if (auto* card = stock.FindCard(uuid)) locked = &card->isLocked;
        // Skips strange pieces and those already in the wanted state. A uuid named twice is
        // therefore reported once, as its second turn finds the lock already set.
        if (!locked || *locked == *isLock) continue;
        *locked = *isLock;
        changed.push_back(uuid);
    }
    Json reply = Ok();
    reply["successUuidList"] = changed;
    return Reply::Record(reply);
}

// Works in two passes: the first judges each piece and adds up the yield, the second removes the
// pieces and grants the total. A refusal at the last piece thus leaves the first ones in place.
Reply TearStuffsDown(const GameServer::Call& call) {
    auto uuids = TextList(call.param, "uuidList");
    if (!uuids || uuids->empty()) return Refusal(kBadRequest, "uuidList names no pieces");
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    Inventory stock = caller.Stock();
    // Judge every piece before taking any.
    std::map<int, int> yield;
    std::set<std::string> seen;
    for (const std::string& uuid : *uuids) {
        // Without this a piece named twice would be paid for twice and removed once.
        if (!seen.insert(uuid).second) return Refusal(kBadRequest, "a piece is named twice");
        Kind kind = Kind::None;
        const Records::OwnedEquipment* piece = stock.FindEquipment(uuid, &kind);
        const Records::Card* card = piece ? nullptr : stock.FindCard(uuid);
        if (!piece && !card) return Refusal(kNotOwned, "not owned: " + uuid);
        // A worn piece must stay, because a loadout still names it by its uuid.
        if ((piece ? piece->isLocked : card->isLocked) || stock.IsWorn(uuid))
            return Refusal(kLockedOrWorn, "locked or worn: " + uuid);
        // `kind` is filled in by FindEquipment and stays None for a card, so a card falls to the
        // armour setting below. A piece without a catalogue row is still accepted and counts as
        // rarity 0.
        const Json* row = piece ? (kind == Kind::Weapon ? caller.catalogue.Weapon(piece->id)
                                                        : caller.catalogue.Armor(piece->id))
                                : caller.catalogue.Card(card->id);
        const int material =
            caller.catalogue.Config(kind == Kind::Weapon ? "enhanceWeaponItemID" : "enhanceArmorItemID");
        if (!caller.catalogue.Item(material)) return Refusal(kNoSuchRule, "no dismantling material");
        // A weapon of rarity 3 with enhancement 2 gives 3 + 2 = 5 of the material, and the next
        // line adds one rare item. A card of rarity 0 gives 1, as cards have no enhancement to
        // add.
        yield[material] += std::max(RareOf(row), 1) + (piece ? std::max(piece->enhancement, 0) : 0);
        if (RareOf(row) >= kRareYieldFromRarity && caller.catalogue.Item(kRareYieldItemID)) yield[kRareYieldItemID] += 1;
    }
    for (const std::string& uuid : *uuids)
        stock.Remove(uuid);
    std::vector<Records::Stuff> stuffs;
    // The yield is summed per item id, so ten weapons lead to one grant of their material and not
    // to ten.
    for (const auto& [id, amount] : yield)
        for (auto& granted : stock.Grant(Kind::Item, id, amount))
            stuffs.push_back(granted);
    Json reply = Ok();
    reply["stuffs"] = platform::ToJson(stuffs);
    return WithUpdates(reply, stock);
}

// The cost row is found by the skill's cost type and its present level: going from level 2 to 3 is
// paid by the row of level 2.
Reply UpgradeSkillByItem(const GameServer::Call& call) {
    auto skillID = Integer(call.param, "skillID");
    if (!skillID) return Refusal(kBadRequest, "skillID is needed");
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    Inventory stock = caller.Stock();
    Records::Skill* skill = stock.FindSkill(*skillID);
    const Json* row = caller.catalogue.Skill(*skillID);
    if (!skill || !row) return Refusal(kNotOwned, "skill not learnt");
    // Checked before the cost is looked up, so a finished skill is answered as being at the top
    // and not as lacking a cost row.
    if (skill->level >= IntegerOf(*row, "maxLevel"))
        return Refusal(kAtTheTop, "the skill is at its top level");
    const int costType = IntegerOf(*row, "upgradeCostType");
    auto cost = std::find_if(
        caller.catalogue.upgradeCosts.begin(), caller.catalogue.upgradeCosts.end(), [&](const Json& c) {
            return IntegerOf(c, "type") == costType && IntegerOf(c, "level") == skill->level;
        });
    if (cost == caller.catalogue.upgradeCosts.end()) return Refusal(kNoSuchRule, "no upgrade cost");
    const int gold = IntegerOf(*cost, "consumeGold");
    const int itemID = IntegerOf(*cost, "consumeItemID");
    const int items = IntegerOf(*cost, "consumeItemAmount");
    // Both payments are checked before either is taken; otherwise a player short of items would
    // lose the gold.
    if (!stock.Has(Kind::Gold, 0, gold) || !stock.Has(Kind::Item, itemID, items))
        return Refusal(kNotEnough, "not enough gold or items");
    stock.Spend(Kind::Gold, 0, gold);
    stock.Spend(Kind::Item, itemID, items);
    ++skill->level;
    // The level was raised through the pointer, past the Inventory, so the skill collection has to
    // be marked by hand to be in the update list.
    stock.Touch(Collection::SKILL);
    return WithUpdates(Ok(), stock);
}

// The card's level as the client works it out: the curve's level for the experience, held at the cap
// (the row's "baseLevel" plus "addMaxLevelPerLimit" per limit break) once the curve reaches it.
int CardLevel(const Catalogue& catalogue, const Records::Card& card) {
    const Json* row = catalogue.Card(card.id);
    if (!row) return 1;
    const int level = std::max(catalogue.LevelOf(IntegerOf(*row, "expCurve"), card.GetExperience()), 1);
    const int perLimit = std::max(catalogue.Config("addMaxLevelPerLimit"), 0);
    // With a base level of 20, 5 levels per limit break and 2 breaks, the cap is 30: a curve level
    // of 34 is held at 30, while 27 stays 27.
    const int cap = IntegerOf(*row, "baseLevel") + perLimit * card.GetLimit();
    return std::min(level, std::max(cap, 1));
}

// The highest level the row's full limit gives.
int CardTopLevel(const Catalogue& catalogue, const Json& row) {
    const int perLimit = std::max(catalogue.Config("addMaxLevelPerLimit"), 0);
    return IntegerOf(row, "baseLevel") + perLimit * std::max(IntegerOf(row, "maxLimit"), 0);
}

// Brings a 64-bit sum back into the 32-bit range of the card's fields: a sum above 2147483647 is
// stored as that number and does not wrap to a negative one.
int Saturated(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Adds up all the experience and limit breaks first, then pays, raises the target, and removes the
// eaten cards last.
Reply EatCards(const GameServer::Call& call) {
    const std::string target = TextOf(call.param, "targetCard");
    auto eaten = TextList(call.param, "eatCardList");
    if (target.empty() || !eaten || eaten->empty()) return Refusal(kBadRequest, "targetCard and eatCardList");
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    Inventory stock = caller.Stock();
    Records::Card* card = stock.FindCard(target);
    const Json* row = card ? caller.catalogue.Card(card->id) : nullptr;
    if (!row) return Refusal(kNotOwned, "no such target card");
    // Compares with the level at full limit, not with the card's present cap. With base level 20,
    // 5 per break and a full limit of 4, a card held at 30 by its 2 breaks may still eat, since it
    // could reach 40.
    if (CardLevel(caller.catalogue, *card) >= CardTopLevel(caller.catalogue, *row))
        return Refusal(kAtTheTop, "the card is at its highest level");
    // As the client's preview: each eaten card gives its row's "saleExp" times its level, and one of the
    // target's own id also its limit breaks and one more.
    int64_t gained = 0;
    int64_t limits = 0;
    std::set<std::string> seen;
    for (const std::string& uuid : *eaten) {
        const Records::Card* food = stock.FindCard(uuid);
        // An unknown uuid, the target itself and a card named twice are all refused here. The
        // insert stands last, so it runs only for an owned card other than the target.
        if (!food || uuid == target || !seen.insert(uuid).second)
            return Refusal(kNotOwned, "not a material: " + uuid);
        if (food->isLocked || stock.IsWorn(uuid)) return Refusal(kLockedOrWorn, "locked or worn: " + uuid);
        const Json* foodRow = caller.catalogue.Card(food->id);
        // A card without a catalogue row gives no experience, yet it is still eaten and counted in
        // the gold cost.
        if (!foodRow) continue;
        gained += static_cast<int64_t>(IntegerOf(*foodRow, "saleExp")) * CardLevel(caller.catalogue, *food);
        // A copy of the target with 2 limit breaks adds 3, a copy with none adds 1.
        if (food->id == card->id) limits += static_cast<int64_t>(food->GetLimit()) + 1;
    }
    const int basic = caller.catalogue.Config("eatCardBasicGoldCost");
    if (basic < 0) return Refusal(kNoSuchRule, "no card enhancement cost");
    // Uses the target's level from before the meal. Three cards at a basic cost of 100 for a level
    // 10 target of rarity 4 cost 3 × 100 × 10 × 4 = 12000 gold. The cast comes first so that the
    // whole product is worked out in 64 bits.
    const int64_t gold =
        static_cast<int64_t>(eaten->size()) * basic * CardLevel(caller.catalogue, *card) * RareOf(row);
    if (!stock.Has(Kind::Gold, 0, gold)) return Refusal(kNotEnough, "not enough gold");
    stock.Spend(Kind::Gold, 0, gold);
    // The raw fields: the setters work the client's level cache out from the engine's tables, and the
    // server thread has no engine.
    card->_experience = Saturated(card->GetExperience() + gained);
    card->_limit = Saturated(card->GetLimit() + limits);
    // `card` points into the list that Remove changes: done with it first.
    for (const std::string& uuid : *eaten)
        stock.Remove(uuid);
    // Experience and limit were written straight to the card, so the collection is marked here.
    stock.Touch(Collection::CARD);
    return WithUpdates(Ok(), stock);
}

// The chance of a step in percent: the materials' value against the step's need, 0 to 100; a need of 0
// or less gives 0, as the client shows it.
int RateOf(int64_t points, int need) {
    if (need <= 0) return 0;
    // Multiplies before dividing and drops the remainder: 1 point against a need of 3 gives 33, 50
    // against 200 gives 25, and 300 against 200 is held at 100.
    return static_cast<int>(std::clamp<int64_t>(points * 100 / need, 0, 100));
}

// Serves two kinds of step that share the lookup of the piece. In both, the price is paid before
// the draw and is not given back when the draw fails; a failed step is a normal reply with
// "upgradeSuccess" false.
Reply UpgradeEquipment(const GameServer::Call& call) {
    const std::string type = TextOf(call.param, "upgradeType");
    if (type != "enhancement" && type != "quality") return Refusal(kBadRequest, "unknown upgradeType");
    // Only a quality step reads the list. An enhancement gets an empty one, so a missing
    // "materials" is no error there.
    auto materials = type == "quality" ? IntegerList(call.param, "materials") : std::vector<int>{};
    if (!materials) return Refusal(kBadRequest, "materials is no list of item ids");
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    Inventory stock = caller.Stock();
    Kind kind = Kind::None;
    Records::OwnedEquipment* piece = stock.FindEquipment(TextOf(call.param, "targetUuid"), &kind);
    const Json* row = !piece                 ? nullptr
                      : kind == Kind::Weapon ? caller.catalogue.Weapon(piece->id)
                                             : caller.catalogue.Armor(piece->id);
    if (!row) return Refusal(kNotOwned, "no such weapon or armour piece");
    const char* collection = kind == Kind::Weapon ? Collection::WEAPON : Collection::ARMOR;
    UpgradeLuck& luck = call.world.Part<UpgradeLuck>();
    Json reply = Ok();

    if (type == "enhancement") {
        // The step's row is the one for the present enhancement. When the table has no such row
        // the piece has reached its end, so the table itself sets the limit.
        const Json* need =
            Catalogue::Need(caller.catalogue.enhanceValues, "type", kind == Kind::Weapon ? "weapon" : "armor",
                            "enhancement", piece->enhancement);
        if (!need) return Refusal(kAtTheTop, "no further enhancement");
        const int material =
            caller.catalogue.Config(kind == Kind::Weapon ? "enhanceWeaponItemID" : "enhanceArmorItemID");
        const Json* materialRow = caller.catalogue.Item(material);
        const int gold = IntegerOf(*need, "goldCost");
        if (!stock.Has(Kind::Gold, 0, gold)) return Refusal(kNotEnough, "not enough gold");
        if (!materialRow || !stock.Has(Kind::Item, material, 1)) return Refusal(kNotEnough, "no enhancement material");
        stock.Spend(Kind::Gold, 0, gold);
        stock.Spend(Kind::Item, material, 1);
        // The draw comes after all the checks, so a refused request uses up no luck and a seeded
        // sequence stays in step with the paid attempts.
        const bool success =
            luck.Takes(RateOf(std::max(IntegerOf(*materialRow, "enhanceValue"), 0), IntegerOf(*need, "value")));
        if (success) {
            ++piece->enhancement;
            // Marked only on success, because after a failed draw the piece itself is unchanged.
            stock.Touch(collection);
        }
        reply["upgradeSuccess"] = success;
        return WithUpdates(reply, stock);
    }

    // Unlike enhancement, quality has its limit in the piece's own row. A missing step below that
    // limit is thus a gap in the rules and gets another code.
    if (piece->quality >= IntegerOf(*row, "qualityMax")) return Refusal(kAtTheTop, "at the highest quality");
    const Json* need =
        Catalogue::Need(caller.catalogue.qualityValues, "rare", RareOf(row), "quality", piece->quality);
    if (!need) return Refusal(kNoSuchRule, "no quality step");
    // Repeated ids are counted together: for 5, 5, 7 the player must own two of item 5 and one of
    // item 7. Checking each entry alone would accept a single item 5.
    std::map<int, int> counts;
    int64_t points = 0;
    for (int id : *materials) {
        const Json* item = caller.catalogue.Item(id);
        if (!item) return Refusal(kNotOwned, "no such material: " + std::to_string(id));
        ++counts[id];
        points += std::max(IntegerOf(*item, "qualityValue"), 0);
    }
    const int gold = IntegerOf(*need, "goldCost");
    if (!stock.Has(Kind::Gold, 0, gold)) return Refusal(kNotEnough, "not enough gold");
    // Goes through all the materials before the first Spend, so a shortage of the last one costs
    // nothing.
    for (const auto& [id, count] : counts)
        if (!stock.Has(Kind::Item, id, count)) return Refusal(kNotEnough, "not enough materials");
    stock.Spend(Kind::Gold, 0, gold);
    for (const auto& [id, count] : counts)
        stock.Spend(Kind::Item, id, count);
    const bool success = luck.Takes(RateOf(points, IntegerOf(*need, "value")));
    if (success) {
        ++piece->quality;
        stock.Touch(collection);
    }
    reply["upgradeSuccess"] = success;
    return WithUpdates(reply, stock);
}

// Does not limit the action points: the restored amount is added to whatever the player has.
Reply UseItem(const GameServer::Call& call) {
    auto id = Integer(call.param, "itemID");
    auto count = Integer(call.param, "count");
    if (TextOf(call.param, "type") != "use" || !id || !count || *count < 1)
        return Refusal(kBadRequest, "type \"use\", itemID and a count of 1 or more are needed");
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    const Json* row = caller.catalogue.Item(*id);
    if (!row || IntegerOf(*row, "usage") <= 0) return Refusal(kNoSuchRule, "the item cannot be used");
    Inventory stock = caller.Stock();
    if (!stock.Has(Kind::Item, *id, *count)) return Refusal(kNotEnough, "not enough items");
    stock.Spend(Kind::Item, *id, *count);
    // Three items restore 3 × 10 = 30 points. The cast makes the product a double, so a large
    // count cannot overflow an int.
    caller.player->userdata->actionPoint += static_cast<double>(kActionPointsPerUse) * *count;
    stock.Touch(Collection::USER_DATA);
    return WithUpdates(Ok(), stock);
}

// Finds the recipe by its materials alone, as the request names no product. The search needs no
// account data, but the account is checked before it.
Reply MakeStuffs(const GameServer::Call& call) {
    auto stuffsJson = call.param.find("stuffs");
    if (stuffsJson == call.param.end()) return Refusal(kBadRequest, "stuffs is needed");
    auto stuffs = platform::FromJson<std::vector<Records::Stuff>>(*stuffsJson);
    if (!stuffs || stuffs->empty()) return Refusal(kBadRequest, "stuffs is no list of stuff");
    // Entries with the same id are added up, so the order and the splitting of the request do not
    // matter: 2 and 3 of item 1 equal 5 of item 1.
    std::map<int, int64_t> given;
    for (const Records::Stuff& stuff : *stuffs) {
        if (stuff.amount <= 0) return Refusal(kBadRequest, "a material amount is not positive");
        given[stuff.id] += stuff.amount;
    }
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    const Json* recipe = nullptr;
    for (const Json& row : caller.catalogue.prescriptions) {
        auto ids = IntegerList(row, "formulaItemID");
        auto amounts = IntegerList(row, "formulaItemAmount");
        // A row whose id and amount lists are unreadable or differ in length cannot be paired up,
        // so it is passed over and the search goes on.
        if (!ids || !amounts || ids->size() != amounts->size()) continue;
        std::map<int, int64_t> formula;
        for (size_t i = 0; i < ids->size(); ++i)
            formula[(*ids)[i]] += (*amounts)[i];
        // Whole maps are compared, so one material too many or too few is no match. If two rows
        // have the same formula, the earlier one wins.
        if (formula == given) {
            recipe = &row;
            break;
        }
    }
    if (!recipe) return Refusal(kNoSuchRule, "no recipe takes these materials");
    const int productID = IntegerOf(*recipe, "id");
    // The product's kind decides how it is granted, as a stacked item or as a piece of its own; an
    // id of no kind is refused before anything is paid.
    const Kind productKind = caller.catalogue.KindOfID(productID);
    const int gold = caller.catalogue.Config("makeStuffGoldCost");
    if (productKind == Kind::None || gold < 0) return Refusal(kNoSuchRule, "the recipe makes nothing known");
    Inventory stock = caller.Stock();
    const int maxItems = caller.catalogue.Config("itemMaxAmount");
    if (productKind == Kind::Item && stock.ItemAmount(productID) > maxItems)
        return Refusal(kNotEnough, "no room for more of the product");
    if (!stock.Has(Kind::Gold, 0, gold)) return Refusal(kNotEnough, "not enough gold");
    for (const auto& [id, amount] : given)
        if (!stock.Has(Kind::Item, id, amount)) return Refusal(kNotEnough, "not enough materials");
    stock.Spend(Kind::Gold, 0, gold);
    for (const auto& [id, amount] : given)
        stock.Spend(Kind::Item, id, amount);
    std::vector<Records::Stuff> made = stock.Grant(productKind, productID, 1);
    // A uuid marks a single piece. If it belongs to equipment, the piece takes its starting
    // quality from the recipe; products without a uuid, and cards, have none to set.
    if (!made.empty() && !made.front().uuid.empty())
        if (Records::OwnedEquipment* piece = stock.FindEquipment(made.front().uuid))
            piece->quality = std::max(IntegerOf(*recipe, "quality"), 0);
    Json reply = Ok();
    if (!made.empty()) reply["stuff"] = platform::ToJson(made.front());
    return WithUpdates(reply, stock);
}

// Replaces the loadout at the given index and makes it the worn one in the same step. It stores
// nothing until every slot has passed, and its reply carries no update list.
Reply ChangeSuitSet(const GameServer::Call& call) {
    auto index = Integer(call.param, "wearingSuitSet");
    auto suitJson = call.param.find("suitSet");
    if (!index || suitJson == call.param.end()) return Refusal(kBadRequest, "wearingSuitSet and suitSet");
    auto suit = platform::FromJson<Records::SuitSet>(*suitJson);
    if (!suit) return Refusal(kBadRequest, "suitSet is no loadout");
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    auto& suits = caller.player->suitSet;
    if (!suits || *index < 0 || *index >= static_cast<int>(suits->size()))
        return Refusal(kBadRequest, "no loadout with that index");
    Inventory stock = caller.Stock();
    // Each slot holds an owned thing of its own kind, and no piece or card fills two slots.
    std::set<std::string> named;
    // Not a pure test: it notes each uuid in `named`, which the weapon, armour and card checks
    // share. That is how a uuid used in two slots is caught, and why a slot must be tested only
    // once.
    auto fits = [&](const std::string& uuid, Kind wanted) {
        // An empty uuid is an empty slot. It returns before the insert, so that several empty
        // slots do not count as a repeated piece.
        if (uuid.empty()) return true;
        if (!named.insert(uuid).second) return false;
        if (wanted == Kind::Card) return stock.FindCard(uuid) != nullptr;
        Kind kind = Kind::None;
        // FindEquipment accepts weapons and armour alike, so the kind it reports is compared too;
        // this keeps an owned armour piece out of the weapon slot.
        return stock.FindEquipment(uuid, &kind) != nullptr && kind == wanted;
    };
    auto allFit = [&](const std::optional<std::vector<std::string>>& list, Kind wanted) {
        return !list ||
               std::all_of(list->begin(), list->end(), [&](const std::string& uuid) { return fits(uuid, wanted); });
    };
    const bool skillsLearnt =
        !suit->skill || std::all_of(suit->skill->begin(), suit->skill->end(),
                                    [&](int id) { return id <= 0 || stock.FindSkill(id) != nullptr; });
    if (!fits(suit->weapon, Kind::Weapon) || !allFit(suit->armor, Kind::Armor) || !allFit(suit->card, Kind::Card) ||
        !skillsLearnt)
        return Refusal(kNotOwned, "the loadout names something not owned, in a slot of another kind or twice");
    caller.player->wearingSuitSet = *index;
    (*suits)[*index] = std::move(*suit);
    return Reply::Record(Ok());
}

}  // namespace

// The names are what the client puts in the request path. Each registration replaces an earlier
// handler of the same name.
void RegisterEquipmentFunctions(GameServer& server) {
    server.Register("LockStuffs", LockStuffs);
    server.Register("TearStuffsDown", TearStuffsDown);
    server.Register("UpgradeSkillByItem", UpgradeSkillByItem);
    server.Register("EatCards", EatCards);
    server.Register("UpgradeEquipment", UpgradeEquipment);
    server.Register("UseItem", UseItem);
    server.Register("MakeStuffs", MakeStuffs);
    server.Register("ChangeSuitSet", ChangeSuitSet);
}
