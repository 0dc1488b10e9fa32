#include "tools/game_server/KeptWorld.h"

#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>

#include "platform/core/Files.h"
#include "platform/core/JsonRecord.h"
#include "tools/game_server/AccountFunctions.h"
#include "tools/game_server/PlayerDataFunctions.h"

namespace {

constexpr const char* kAccountsFile = "accounts.json";
constexpr const char* kPlayersFile = "players.json";

using Players = std::map<std::string, APIData::UserDataResponse>;

// The calls that only read: after any other the accounts or the player records may have changed.
const std::set<std::string, std::less<>>& ReadOnly() {
    static const std::set<std::string, std::less<>> names = {
        "GetServerTime", "GetClientInfo", "GetClientDataMD5", "IsKeyUsable", "GetPlayersUserData",
    };
    return names;
}

template <typename T>
platform::Result<T> ReadKept(const std::filesystem::path& file) {
    if (!platform::files::Exists(file)) return T{};
    auto text = platform::files::ReadText(file);
    if (!text) return platform::Result<T>::Failure(file.string() + ": " + text.error());
    auto read = platform::FromJsonText<T>(*text);
    if (!read) return platform::Result<T>::Failure(file.string() + ": " + read.error());
    return read;
}

std::string AccountsText(GameWorld& world) {
    const AccountWorld& accounts = world.Part<AccountWorld>();
    return platform::ToJsonText(AccountWorld::Kept{accounts.accounts, accounts.transferCodes});
}

std::string PlayersText(GameWorld& world) {
    return platform::ToJsonText(world.Part<PlayerWorld>().players);
}

platform::Status WriteKept(const std::filesystem::path& file, const std::string& text) {
    return platform::files::WriteBytesPrivate(
        file, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Puts the accounts and players back as they were last kept.
void Restore(GameWorld& world, const std::string& accountsText, const std::string& playersText) {
    auto accounts = platform::FromJsonText<AccountWorld::Kept>(accountsText);
    auto players = platform::FromJsonText<Players>(playersText);
    if (!accounts || !players) return;
    AccountWorld& accountWorld = world.Part<AccountWorld>();
    accountWorld.accounts = std::move(accounts->accounts);
    accountWorld.transferCodes = std::move(accounts->transferCodes);
    world.Part<PlayerWorld>().players = std::move(*players);
}

}  // namespace

platform::Status KeepWorldIn(GameServer& server, const std::filesystem::path& folder) {
    // Read while answering, the kept accounts would replace those made meanwhile and be unknown until then.
    if (server.Running()) return platform::Status::Failure("the world must be read before the server answers");
    if (auto made = platform::files::CreateFolders(folder); !made) return made;
    auto accounts = ReadKept<AccountWorld::Kept>(folder / kAccountsFile);
    if (!accounts) return platform::Status::Failure(accounts.error());
    auto players = ReadKept<Players>(folder / kPlayersFile);
    if (!players) return platform::Status::Failure(players.error());
    server.WithWorld([&](GameWorld& world) {
        AccountWorld& accountWorld = world.Part<AccountWorld>();
        accountWorld.accounts = std::move(accounts->accounts);
        // Worlds kept before accounts had a UID of their own: their seqID served as both.
        for (auto& [uid, account] : accountWorld.accounts)
            if (account.uid.empty()) account.uid = uid;
        accountWorld.transferCodes = std::move(accounts->transferCodes);
        world.Part<PlayerWorld>().players = std::move(*players);
        // What the files hold: a change that cannot be written is undone, so that nothing answered
        // as done is lost at the next start.
        struct Kept {
            std::string accounts, players;
        };
        auto kept = std::make_shared<Kept>(Kept{AccountsText(world), PlayersText(world)});
        world.afterCall = [folder, kept](GameWorld& world, const std::string& function) -> platform::Status {
            if (ReadOnly().contains(function)) return platform::Success();
            std::string accountsText = AccountsText(world), playersText = PlayersText(world);
            auto written = WriteKept(folder / kAccountsFile, accountsText);
            if (written) written = WriteKept(folder / kPlayersFile, playersText);
            if (!written) {
                Restore(world, kept->accounts, kept->players);
                // The accounts file may already hold the undone change.
                WriteKept(folder / kAccountsFile, kept->accounts);
                return written;
            }
            kept->accounts = std::move(accountsText);
            kept->players = std::move(playersText);
            return platform::Success();
        };
    });
    return platform::Success();
}
