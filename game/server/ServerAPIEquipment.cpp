// The equipment operations: locking, dismantling, the upgrades of skills, cards, weapons and armour,
// using items, crafting and storing the worn loadout. Each hands its outcome to its callback.
#include <utility>

#include "game/data/player/ClientData.h"
#include "game/server/ServerAPI.h"

// The public half of a pair that recurs through these operations: it reports to RequireCallback
// whether a callback was given, starts the coroutine and returns. The outcome comes later, through
// cb.
void ServerAPI::LockStuffs(std::vector<std::string> uuidList, bool isLock, callback_sro cb) {
    // This must stand before the move below, since a callback that has been moved from can no
    // longer be relied on to tell whether it was set.
    RequireCallback("LockStuffs", static_cast<bool>(cb));
    Start(_LockStuffs(std::move(uuidList), isLock, std::move(cb)));
}

// The arguments are taken by value so that they live in the coroutine's own frame; references to
// the caller's temporaries could dangle once it suspends.
platform::Task ServerAPI::_LockStuffs(std::vector<std::string> uuidList, bool isLock, callback_sro cb) {
    // The UID goes in first and the keys follow in the order they are assigned, so reordering the
    // assignments changes the text on the wire.
    auto param = NewParamWithUID();
    (*param)["uuidList"] = uuidList;
    (*param)["isLock"] = isLock;
    co_await Send("LockStuffs", std::move(param), std::move(cb));
}

void ServerAPI::TearStuffsDown(std::vector<std::string> uuidList, callback_sro cb) {
    RequireCallback("TearStuffsDown", static_cast<bool>(cb));
    Start(_TearStuffsDown(std::move(uuidList), std::move(cb)));
}

platform::Task ServerAPI::_TearStuffsDown(std::vector<std::string> uuidList, callback_sro cb) {
    auto param = NewParamWithUID();
    (*param)["uuidList"] = uuidList;
    // Both param and cb are given away here, so nothing after the send may use them.
    co_await Send("TearStuffsDown", std::move(param), std::move(cb));
}

void ServerAPI::UpgradeSkillByItem(int skillID, callback_sro cb) {
    RequireCallback("UpgradeSkillByItem", static_cast<bool>(cb));
    Start(_UpgradeSkillByItem(skillID, std::move(cb)));
}

platform::Task ServerAPI::_UpgradeSkillByItem(int skillID, callback_sro cb) {
    auto param = NewParamWithUID();
    (*param)["skillID"] = skillID;
    co_await Send("UpgradeSkillByItem", std::move(param), std::move(cb));
}

// Nothing here compares the two arguments: a target listed among its own food is sent as it
// stands, and the refusal is left to the server.
void ServerAPI::EatCards(std::string targetCard, std::vector<std::string> eatCardList, callback_sro cb) {
    RequireCallback("EatCards", static_cast<bool>(cb));
    Start(_EatCards(std::move(targetCard), std::move(eatCardList), std::move(cb)));
}

platform::Task ServerAPI::_EatCards(std::string targetCard, std::vector<std::string> eatCardList,
                                    callback_sro cb) {
    auto param = NewParamWithUID();
    (*param)["targetCard"] = targetCard;
    (*param)["eatCardList"] = eatCardList;
    co_await Send("EatCards", std::move(param), std::move(cb));
}

// Takes materials only to match the quality call; the coroutine leaves them out for "enhancement".
void ServerAPI::UpgradeEnhanceEquipment(std::string targetUuid, std::vector<int> materials, callback_sro cb) {
    UpgradeEquipment("enhancement", std::move(targetUuid), std::move(materials), std::move(cb));
}

void ServerAPI::UpgradeQualityEquipment(std::string targetUuid, std::vector<int> materials, callback_sro cb) {
    UpgradeEquipment("quality", std::move(targetUuid), std::move(materials), std::move(cb));
}

// Both wrappers pass through here, so the callback is checked once, under the name of the server
// function. The type is not checked: "polish" would be sent and answered by the server.
void ServerAPI::UpgradeEquipment(std::string upgradeType, std::string targetUuid, std::vector<int> materials,
                                 callback_sro cb) {
    RequireCallback("UpgradeEquipment", static_cast<bool>(cb));
    Start(_UpgradeEquipment(std::move(upgradeType), std::move(targetUuid), std::move(materials),
                            std::move(cb)));
}

// The comparison is exact. "quality" with an empty list still sends "materials":[], while
// "Quality" sends no such key at all.
platform::Task ServerAPI::_UpgradeEquipment(std::string upgradeType, std::string targetUuid,
                                            std::vector<int> materials, callback_sro cb) {
    auto param = NewParamWithUID();
    (*param)["upgradeType"] = upgradeType;
    (*param)["targetUuid"] = targetUuid;
    // Enhancement spends the material the server knows; only a quality step names its materials.
    if (upgradeType == "quality") (*param)["materials"] = materials;
    co_await Send("UpgradeEquipment", std::move(param), std::move(cb));
}

void ServerAPI::UseItem(std::string type, int id, int count, callback_sro cb) {
    RequireCallback("UseItem", static_cast<bool>(cb));
    Start(_UseItem(std::move(type), id, count, std::move(cb)));
}

platform::Task ServerAPI::_UseItem(std::string type, int id, int count, callback_sro cb) {
    auto param = NewParamWithUID();
    (*param)["type"] = type;
    (*param)["itemID"] = id;
    (*param)["count"] = count;
    co_await Send("UseItem", std::move(param), std::move(cb));
}

void ServerAPI::MakeStuffs(std::vector<ClientData::Stuff> stuffs, callback_sro cb) {
    RequireCallback("MakeStuffs", static_cast<bool>(cb));
    Start(_MakeStuffs(std::move(stuffs), std::move(cb)));
}

// Each Stuff is a record and has to be turned into JSON first, giving objects such as
// {"uuid":"","id":10000001,"amount":5}.
platform::Task ServerAPI::_MakeStuffs(std::vector<ClientData::Stuff> stuffs, callback_sro cb) {
    auto param = NewParamWithUID();
    (*param)["stuffs"] = platform::ToJson(stuffs);
    co_await Send("MakeStuffs", std::move(param), std::move(cb));
}

void ServerAPI::ChangeSuitSet(int wearingSuitSet, ClientData::SuitSet suitSet, callback_sro cb) {
    RequireCallback("ChangeSuitSet", static_cast<bool>(cb));
    Start(_ChangeSuitSet(wearingSuitSet, std::move(suitSet), std::move(cb)));
}

platform::Task ServerAPI::_ChangeSuitSet(int wearingSuitSet, ClientData::SuitSet suitSet, callback_sro cb) {
    // Unlike the other operations here, this one starts without a UID. The transport adds it after
    // wearingSuitSet and suitSet, so using NewParamWithUID would change the order of the keys.
    auto param = NewParam();
    (*param)["wearingSuitSet"] = wearingSuitSet;
    (*param)["suitSet"] = platform::ToJson(suitSet);
    co_await Send("ChangeSuitSet", std::move(param), std::move(cb));
}
