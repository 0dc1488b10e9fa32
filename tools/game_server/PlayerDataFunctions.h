#pragma once
// The stand-in game server's player-data functions: "GetUserData", "SetNotifyFinish" and
// "GetPlayersUserData", over the accounts of `AccountWorld` and a player record per account kept in
// `world.Part<PlayerWorld>()`.
//
//   GameServer server;
//   RegisterAccountFunctions(server);
//   RegisterPlayerDataFunctions(server, PlayerWorld::StartingInventory::FromTables(fixtures));
//
// A player's record is made on the account's first "GetUserData" from the starting inventory: owned
// pieces get uuids, and the one loadout wears the chosen starting weapon with the armour that fits the
// character's gender, the first card and the skills, so every reference in it names something owned.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/server/api/PlayerRecords.h"
#include "platform/core/Result.h"
#include "tools/game_server/GameServer.h"

class PlayerWorld {
public:
    // What a new player owns, as master-data ids.
    struct StartingInventory {
        struct Stack {
            int id = 0;
            int amount = 0;
        };
        struct Piece {
            int id = 0;
            // Armour: the body part (the row's "type") and who may wear it (0 girl, 1 boy, 2 both).
            int part = 0;
            int gender = 2;
        };

        std::vector<Stack> items;
        // The first is worn when the account chose no weapon the table knows.
        std::vector<int> weapons;
        std::vector<Piece> armor;
        std::vector<int> cards;
        std::vector<int> skills;
        int gem = 100;
        int freeGem = 50;
        int gold = 5000;
        double actionPoint = 30;

        // From plain JSON tables ("Item.json", "Weapon.json", "Armor.json", "Card.json", "Skill.json"):
        // the first three items (ten each), every weapon, one armour piece per body part and gender, the
        // first card and every skill, leaving out the rows with id 0 ("none").
        static platform::Result<StartingInventory> FromTables(const std::filesystem::path& tablesFolder);
    };

    StartingInventory starting;
    // By the account's UID.
    std::map<std::string, APIData::UserDataResponse> players;

    // The account's record, made on first use; null for an account the world does not know.
    APIData::UserDataResponse* PlayerOf(GameWorld& world, const std::string& uid);
    // A uuid for a piece the player gains, that none of the player's pieces has (also after a restart
    // that kept the records but not the count).
    std::string NewUuid(const APIData::UserDataResponse& player, std::string_view kind);

    // The parts of the record that the collection names ask for, with the account's id.
    static platform::Json Collections(const APIData::UserDataResponse& player,
                                      const std::vector<std::string>& names);
    // What other players see of a player: the look, the account record and the equipment.
    static platform::Json PublicRecord(const APIData::UserDataResponse& player);

private:
    int piecesMade_ = 0;
};

// Registers the functions above with this starting inventory, replacing any earlier handler of those
// names.
void RegisterPlayerDataFunctions(GameServer& server, PlayerWorld::StartingInventory starting = {});
