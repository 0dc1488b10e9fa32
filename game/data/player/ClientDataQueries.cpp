// Queries of the player cache's collections, and the player's own avatar map.
#include <algorithm>
#include <string>

#include "game/data/player/AvatarMap.h"
#include "game/data/player/ClientData.h"

// Answers questions about the player from the cached records: level, stage stars, affordable costs
// and equipped pieces. The queries are const and read the cache as it stands, and a collection
// that is not there yet gives 0 or false instead of an error. Both cost queries pick the purse by
// the cost's type text and fall back on the item helpers for stacks.
int ClientData::GetPlayerLevel() const {
    return userdata ? userdata->level() : 0;
}

bool ClientData::IsStageStarCompleted(int areaID, int stageID,
                                      StageInfoData::StarConditionType conditionType) const {
    if (!progress) return false;
    // The progress maps are keyed by decimal text, so area 3, stage 1 is found under "3" and then
    // "1".
    auto area = progress->find(std::to_string(areaID));
    if (area == progress->end()) return false;
    auto stage = area->second.find(std::to_string(stageID));
    if (stage == area->second.end()) return false;
    const int wanted = static_cast<int>(conditionType);
    return std::find(stage->second.begin(), stage->second.end(), wanted) != stage->second.end();
}

namespace {

// Points into the list itself, so the result is valid only until the list changes. With two stacks
// of one id the first wins.
const ClientData::Item* FirstStack(const std::optional<std::vector<ClientData::Item>>& items, int id) {
    if (!items) return nullptr;
    auto it =
        std::find_if(items->begin(), items->end(), [id](const ClientData::Item& i) { return i.id == id; });
    return it == items->end() ? nullptr : &*it;
}

}  // namespace

int ClientData::ItemAmount(int id) const {
    const Item* stack = FirstStack(item, id);
    return stack ? stack->amount : 0;
}

bool ClientData::ItemEnough(int id, int64_t amount) const {
    const Item* stack = FirstStack(item, id);
    // Without a stack the answer is false even for an amount of 0.
    return stack && stack->amount >= amount;
}

bool ClientData::ConsumeEnough(const std::optional<ConsumeData>& consume, int multiplier) const {
    if (!consume) return true;
    if (!consume->type) return false;
    // In 64 bits: a price times a count can pass the range of an int and wrap to a payable one.
    const int64_t total = int64_t{consume->amount} * multiplier;
    const std::string& type = *consume->type;
    if (type == "gem") return currency && currency->gem >= total;
    if (type == "gold") return currency && currency->gold >= total;
    if (type == "item") return ItemEnough(consume->id, total);
    return false;
}

int ClientData::ConsumeMaxUseTime(const std::optional<ConsumeData>& consume) const {
    // -1 means there is no cost to count by; this test also keeps a zero amount out of the
    // division below.
    if (!consume || consume->amount < 1) return -1;
    if (!consume->type) return 0;
    const std::string& type = *consume->type;
    int balance;
    if (type == "gem")
        balance = currency ? currency->gem : 0;
    else if (type == "gold")
        balance = currency ? currency->gold : 0;
    else if (type == "item")
        balance = ItemAmount(consume->id);
    else
        return 0;
    return balance / consume->amount;
}

bool ClientData::IsEquipping(const std::string& uuid) const {
    // An empty weapon slot may hold "", which an empty uuid would match.
    if (uuid.empty() || !suitSet) return false;
    auto names = [&uuid](const std::optional<std::vector<std::string>>& list) {
        return list && std::find(list->begin(), list->end(), uuid) != list->end();
    };
    return std::any_of(suitSet->begin(), suitSet->end(), [&](const SuitSet& set) {
        return names(set.card) || names(set.armor) || set.weapon == uuid;
    });
}

std::string ClientData::GetAvatarJson() const {
    return AvatarMap::Build(AvatarMap::SourceOf(*this), GetPlayerLevel(), true);
}
