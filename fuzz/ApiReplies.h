#pragma once
// Every reply record the client reads from the game server, in the order the reply fuzz target numbers
// them (its first input byte).
#include <tuple>

#include "game/server/api/BattleRecords.h"
#include "game/server/api/EquipmentRecords.h"
#include "game/server/api/FriendRecords.h"
#include "game/server/api/LobbyRecords.h"
#include "game/server/api/PlayerRecords.h"
#include "game/server/api/PushRecords.h"
#include "game/server/api/QuestRecords.h"
#include "game/server/api/Response.h"
#include "game/server/api/RewardRecords.h"
#include "game/server/api/StartupRecords.h"

namespace api_fuzz {

using namespace APIData;

using Replies = std::tuple<
    // Start-up, log-in and the system panel.
    ServerTimeResult, ClientInfo, LoginResult, GetTransferResult, UseTransferResult, IsKeyUsableResult,
    PushDataResponse, UserDataResponse, GetPlayersUserDataResponse, SetNotifyFinishResult, Response,
    // Battles and matchmaking.
    EnterBattleResult, ExitBattleResult, SignUpPvPResponse, GetSignUpResultPvPResponse, ExitPVPResult,
    // Equipment.
    LockStuffsResponse, TearStuffsDownResponse, UpgradeSkillByItemResponse, EatCardsResponse,
    UpgradeEquipmentResponse, UseItemResult, MakeStuffsResponse,
    // Friends, lobby, quests, rewards and shops.
    GetFriendListResponse, SearchFriendResponse, AddFriendResponse, GetLobbyNPCResponse,
    GetRoomStatusResponse, StageOpenInfo, GetGiftListResult, ReceiveGiftsResult, GetTaskListResponse,
    ReceiveTaskGiftResponse, AreaListAndProgressResponse, GetLotteryListResponse, LotteryResponse,
    GetShopListResponse, BuyGoodsResponse>;

}  // namespace api_fuzz
