// The gift box, task, quest-progress, lottery and shop operations. Each hands its outcome to its
// callback; the screens judge it and refresh the reply's updateList.
#include <utility>

#include "game/server/ServerAPI.h"

// The callback is tested before it is moved. Once std::move(cb) has run, the local object can no
// longer tell whether the caller gave one.
void ServerAPI::GetGiftList(callback_sro cb) {
    RequireCallback("GetGiftList", static_cast<bool>(cb));
    Start(_GetGiftList(std::move(cb)));
}

platform::Task ServerAPI::_GetGiftList(callback_sro cb) {
    // NewParam carries no UID. The transport adds it, so the server still receives {"UID":"..."}
    // for this operation.
    co_await Send("GetGiftList", NewParam(), std::move(cb));
}

void ServerAPI::ReceiveGifts(std::vector<std::string> uuid, callback_sro cb) {
    RequireCallback("ReceiveGifts", static_cast<bool>(cb));
    Start(_ReceiveGifts(std::move(uuid), std::move(cb)));
}

// The coroutine takes the list and the callback by value because its frame must own them while it
// is suspended. A reference to the caller's vector could dangle before the reply arrives.
platform::Task ServerAPI::_ReceiveGifts(std::vector<std::string> uuid, callback_sro cb) {
    // uuid is written before the transport appends the UID, so the UID ends up last:
    // {"uuid":["g-1","g-2"],"UID":"..."}.
    auto param = NewParam();
    (*param)["uuid"] = uuid;
    co_await Send("ReceiveGifts", std::move(param), std::move(cb));
}

void ServerAPI::GetTaskList(callback_sro cb) {
    RequireCallback("GetTaskList", static_cast<bool>(cb));
    Start(_GetTaskList(std::move(cb)));
}

platform::Task ServerAPI::_GetTaskList(callback_sro cb) {
    co_await Send("GetTaskList", NewParamWithUID(), std::move(cb));
}

void ServerAPI::ReceiveTaskGift(std::vector<int> id, callback_sro cb) {
    RequireCallback("ReceiveTaskGift", static_cast<bool>(cb));
    Start(_ReceiveTaskGift(std::move(id), std::move(cb)));
}

platform::Task ServerAPI::_ReceiveTaskGift(std::vector<int> id, callback_sro cb) {
    // Here the UID is already in the parameters when id is added, which gives
    // {"UID":"...","id":[1,3]}.
    auto param = NewParamWithUID();
    (*param)["id"] = id;
    co_await Send("ReceiveTaskGift", std::move(param), std::move(cb));
}

void ServerAPI::GetAreaListAndProgress(callback_sro cb) {
    RequireCallback("GetAreaListAndProgress", static_cast<bool>(cb));
    Start(_GetAreaListAndProgress(std::move(cb)));
}

platform::Task ServerAPI::_GetAreaListAndProgress(callback_sro cb) {
    co_await Send("GetAreaListAndProgress", NewParamWithUID(), std::move(cb));
}

void ServerAPI::GetLotteryList(callback_sro cb) {
    RequireCallback("GetLotteryList", static_cast<bool>(cb));
    Start(_GetLotteryList(std::move(cb)));
}

platform::Task ServerAPI::_GetLotteryList(callback_sro cb) {
    co_await Send("GetLotteryList", NewParamWithUID(), std::move(cb));
}

void ServerAPI::Lottery(int id, bool isCombo, int amount, callback_sro cb) {
    RequireCallback("Lottery", static_cast<bool>(cb));
    Start(_Lottery(id, isCombo, amount, std::move(cb)));
}

platform::Task ServerAPI::_Lottery(int id, bool isCombo, int amount, callback_sro cb) {
    // Keys go out in the order they are written. isCombo and amount are sent as given, without a
    // check that they agree; the server refuses a combo draw with amount 1.
    auto param = NewParamWithUID();
    (*param)["id"] = id;
    (*param)["isCombo"] = isCombo;
    (*param)["amount"] = amount;
    co_await Send("Lottery", std::move(param), std::move(cb));
}

void ServerAPI::GetShopList(callback_sro cb) {
    RequireCallback("GetShopList", static_cast<bool>(cb));
    Start(_GetShopList(std::move(cb)));
}

platform::Task ServerAPI::_GetShopList(callback_sro cb) {
    co_await Send("GetShopList", NewParamWithUID(), std::move(cb));
}

void ServerAPI::BuyGoods(int goodsID, int quantity, callback_sro cb) {
    RequireCallback("BuyGoods", static_cast<bool>(cb));
    Start(_BuyGoods(goodsID, quantity, std::move(cb)));
}

platform::Task ServerAPI::_BuyGoods(int goodsID, int quantity, callback_sro cb) {
    // quantity is not checked on this side. A purchase of 0 is still sent, and the refusal comes
    // back in the reply.
    auto param = NewParamWithUID();
    (*param)["goodsID"] = goodsID;
    (*param)["quantity"] = quantity;
    co_await Send("BuyGoods", std::move(param), std::move(cb));
}
