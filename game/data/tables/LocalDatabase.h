#pragma once
// The master data on the device: one zip archive of enciphered JSON table files, kept in
// "localcache/" under the persistent data folder, checked against the game server's fingerprint,
// downloaded again when it differs, unpacked, and read back table by table.
//
//   platform::Engine::Require().Tasks().Start(LocalDatabase::_InitialDownload(fileurl +
//   "table/clientData.zip"));
//   ... once LocalDatabase::HasLocalCache():
//   std::optional<std::string> items = LocalDatabase::GetTable("Item.json");
//
// Only static members: the state belongs to the current engine.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/DateTime.h"
#include "platform/core/Result.h"
#include "platform/core/Zip.h"
#include "platform/engine/Task.h"

class LocalDatabase {
public:
    LocalDatabase() = delete;

    // Downloads per update when the fingerprint keeps missing, and the wait after each such download.
    static constexpr int kDownloadBudget = 6;
    static constexpr double kRetryPeriodSeconds = 5;
    // Transfer errors of one address are requested again after 1, 2, 4, 8 and 16 s; a sixth error in a
    // row ends the update as a failed fingerprint request does.
    static constexpr int kMaxTransferRetries = 5;
    static constexpr double kFirstTransferRetrySeconds = 1;
    // Unpacking stops at this much content: ten times the real master data.
    static constexpr uint64_t kMaxUnpackedBytes = uint64_t{64} << 20;
    // The archive itself, which goes to disk as it arrives.
    static constexpr uint64_t kMaxArchiveBytes = uint64_t{256} << 20;

    // One update: fingerprint, download when needed (at most kDownloadBudget times), unpack. Ends at once
    // when an update is already running.
    static platform::Task _InitialDownload(std::string url);

    // The deciphered JSON text of one table ("Item.json", "QuestData/AreaInfo.json"): "" when the file is
    // missing (or the name is refused), nothing when it cannot be deciphered.
    static std::optional<std::string> GetTable(const std::string& tableName);
    // Serves `table` (enciphered like a table file) for `name` instead of the file; "" registers nothing.
    static void AddTable(const std::string& name, const std::string& table);
    // Unpacks every file of the archive into the folder; entries that would leave it and links are skipped.
    static platform::Status ExtractZipFile(const std::string& archive, const std::string& password,
                                           const std::string& outFolder);

    static bool HasLocalCache();
    // 0 to 1: the download in flight, or the last one.
    static float DownloadingProgress();
    // Local time at which the last update finished; MinValue() before.
    static platform::DateTime LastUpdateTime();
    static bool Processing();
    // The persistent data folder + "/localcache/".
    static const std::string& Dir();
    static const std::string& LocalDataFileName();

private:
    struct State;
    static State& Shared();
};

// A table text with its path, as a server might send it; nothing reads or writes it.
class WebMasterData {
public:
    std::string path;
    std::string data;
};
