#pragma once
// The in-memory cache of the signed-in player, one per engine. Only the account id so far.
#include <string>

#include "game/data/player/DataType.h"
#include "platform/core/Result.h"

class ClientData {
public:
    // Made empty on first use.
    static ClientData& instance();

    using DataType = ClientDataType;
    // Loads every master-data table in the fixed order; stops at the first table that fails.
    static platform::Status SetupMasterData();

    // The signed-in account's id; empty before log-in.
    std::string UID;
};
