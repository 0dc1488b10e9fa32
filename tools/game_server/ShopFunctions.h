#pragma once
// The stand-in game server's lottery and shop functions, on the offers kept in
// `world.Part<RewardWorld>()` (RewardFunctions.h):
// - "GetLotteryList" lists the lotteries; "Lottery" pays the cost once per draw (a lottery without a
//   cost, or with the amount 0, is free), draws from the lottery's pool by weight with the world's seeded
//   random, grants each prize (new uuids for weapons, armour and cards) and answers the rewards in draw
//   order with the `updateList`;
// - "GetShopList" lists the shops with each limit less what the caller bought; "BuyGoods" refuses past
//   the limit or the balance, else pays, grants and counts the purchase.
//
//   RegisterShopFunctions(server);     // after the world's Catalogue is in place
//   SetLotteryBanners(server, {content.BannerUrl("loading1.png")});
#include <string>
#include <vector>

#include "tools/game_server/GameServer.h"

void RegisterShopFunctions(GameServer& server);

// Gives the lotteries their banner addresses, one of the list each in turn.
void SetLotteryBanners(GameServer& server, const std::vector<std::string>& addresses);
