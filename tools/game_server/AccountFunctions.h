#pragma once
// The stand-in game server's start-up and account functions: "GetClientInfo", "Login", "CreateAvatar",
// "GetTransferID", "UseTransferID", "ChangeName", "IsKeyUsable" and "GetServerTime", over the accounts
// kept in its world (`world.Part<AccountWorld>()`).
//
//   GameServer server;
//   RegisterAccountFunctions(server);
//   PointClientInfoAt(server, content);   // "fileurl" and "cdnurl" name the content server
//
// An account is made by "Login" with a device record that names none. An account has two ids: its UID,
// which replies show and other players see, and its seqID, the secret the device record keeps to log in
// with. The functions that act on an account take it from the session that logged in; a call that names
// a "UID" of another account is refused.
#include <map>
#include <optional>
#include <random>
#include <string>

#include "game/server/api/StartupRecords.h"
#include "platform/core/Json.h"
#include "platform/core/JsonRecord.h"
#include "tools/game_server/GameServer.h"

class ContentServer;

class AccountWorld {
public:
    struct Account {
        std::string uid;
        std::string seqID;
        std::string publicID;
        std::string deviceID;
        std::string name;
        // The look as "CreateAvatar" sent it; none until the character is made.
        std::optional<platform::Json> avatar;
        int weaponID = 0;
        int platform = 0;
        platform::Json pushID;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("uid", &Account::uid),
                                   platform::JsonField("seqID", &Account::seqID),
                                   platform::JsonField("publicID", &Account::publicID),
                                   platform::JsonField("deviceID", &Account::deviceID),
                                   platform::JsonField("name", &Account::name),
                                   platform::JsonField("avatar", &Account::avatar),
                                   platform::JsonField("weaponID", &Account::weaponID),
                                   platform::JsonField("platform", &Account::platform),
                                   platform::JsonField("pushID", &Account::pushID));
        }
    };

    // What "GetClientInfo" answers (errorCode and result are always 0 and "").
    APIData::ClientInfo clientInfo = DefaultClientInfo();
    // Shared with the realtime and chat services: "Login" answers a credential signed with it, which
    // they take the account's UID with. Empty: no credential is given. Never logged or stored.
    std::string serviceSecret;
    int64_t serviceTokenSeconds = 24 * 60 * 60;

    // By UID.
    std::map<std::string, Account> accounts;
    // Session id to the UID that logged in under it.
    std::map<std::string, std::string> sessionAccounts;
    // For tests that start past the log-in: a session that logged in no account acts for the account
    // that its call names by "UID" (its UID or its seqID). Never on outside a test.
    bool acceptNamedAccount = false;
    // Live transfer codes to their UID; a code is used once, and a new code replaces the account's old one.
    std::map<std::string, std::string> transferCodes;
    // Feature switches for "IsKeyUsable"; a key not listed answers `otherKeysUsable`.
    std::map<std::string, bool> featureKeys;
    bool otherKeysUsable = true;
    // The caption key a refused key answers with in `result`.
    std::string refusedKeyCaption = "LobbyNPCFunctionLocked";

    // An account with ids no other device can guess: a random UID, a separate random seqID, and a public
    // id no account has.
    Account& NewAccount(const std::string& deviceID);
    Account* Find(const std::string& uid);
    Account* FindBySeqID(const std::string& seqID);
    // A code of ten capital letters and digits that no live code has.
    std::string NewTransferCode();

    static APIData::ClientInfo DefaultClientInfo();

    // What outlives a restart: the accounts and the live transfer codes (sessions do not).
    struct Kept {
        std::map<std::string, Account> accounts;
        std::map<std::string, std::string> transferCodes;
        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("accounts", &Kept::accounts),
                                   platform::JsonField("transferCodes", &Kept::transferCodes));
        }
    };

private:
    std::mt19937_64 random_{std::random_device{}()};
};

// The account a call acts for: the one its session logged in. None when the session logged in none, or
// when the call names a "UID" that is neither that account's UID nor its seqID.
AccountWorld::Account* CallersAccount(const GameServer::Call& call);

// Registers the functions above, replacing any earlier handler of those names.
void RegisterAccountFunctions(GameServer& server);
// One of them by name, for a test that wraps it; an empty handler for any other name.
GameServer::Handler AccountFunctionHandler(const std::string& name);
// "fileurl" and "cdnurl" of the client information become the content server's base address.
void PointClientInfoAt(GameServer& server, const ContentServer& content);
