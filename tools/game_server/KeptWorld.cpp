#include "tools/game_server/KeptWorld.h"

#include <map>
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

template <typename T>
void WriteKept(const std::filesystem::path& file, const T& value) {
    const std::string text = platform::ToJsonText(value);
    platform::files::WriteBytesPrivate(
        file, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

platform::Status KeepWorldIn(GameServer& server, const std::filesystem::path& folder) {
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
        world.afterCall = [folder](GameWorld& world, const std::string& function) {
            if (ReadOnly().contains(function)) return;
            const AccountWorld& accountWorld = world.Part<AccountWorld>();
            WriteKept(folder / kAccountsFile,
                      AccountWorld::Kept{accountWorld.accounts, accountWorld.transferCodes});
            WriteKept(folder / kPlayersFile, world.Part<PlayerWorld>().players);
        };
    });
    return platform::Success();
}
