/*
 * Reads the master-data tables, if a folder is given, and registers every group of game functions
 * on one server.
 */
#include "tools/game_server/GameFunctions.h"

#include <utility>

#include "tools/game_server/AccountFunctions.h"
#include "tools/game_server/BattleFunctions.h"
#include "tools/game_server/Catalogue.h"
#include "tools/game_server/EquipmentFunctions.h"
#include "tools/game_server/PlayerDataFunctions.h"
#include "tools/game_server/PushFunctions.h"
#include "tools/game_server/RewardFunctions.h"
#include "tools/game_server/ShopFunctions.h"
#include "tools/game_server/SocialFunctions.h"

platform::Status RegisterGameFunctions(GameServer& server, const std::filesystem::path& tablesFolder) {
    PlayerWorld::StartingInventory starting;
    Catalogue catalogue;
    if (!tablesFolder.empty()) {
        // Both reads come before the first registration, so a broken table returns a failure while
        // the server still has none of these functions.
        auto read = PlayerWorld::StartingInventory::FromTables(tablesFolder);
        if (!read) return platform::Status::Failure("the starting inventory does not build: " + read.error());
        auto rules = Catalogue::FromTables(tablesFolder);
        if (!rules) return platform::Status::Failure("the server's rules do not build: " + rules.error());
        starting = std::move(read).value();
        catalogue = std::move(rules).value();
    }
    RegisterAccountFunctions(server);
    RegisterPlayerDataFunctions(server, std::move(starting));
    // The rules are moved into the world, where handlers look them up at each call. With an empty
    // folder this stores the default catalogue, so the handlers run the same code and find no
    // rows.
    server.WithWorld([&](GameWorld& world) { world.Part<Catalogue>() = std::move(catalogue); });
    RegisterEquipmentFunctions(server);
    RegisterBattleFunctions(server);
    RegisterRewardFunctions(server);
    RegisterShopFunctions(server);
    RegisterSocialFunctions(server);
    RegisterPushFunctions(server);
    return platform::Ok{};
}
