/*
 * Keeps a local copy of the master data in step with the server and reads tables out of it. An
 * update asks for the expected MD5, downloads the archive while the local one differs, and unpacks
 * it into the cache folder; GetTable later deciphers one file at a time, or a text registered
 * through AddTable. All functions share one State per engine: `processing` keeps updates from
 * overlapping, and `hasLocalCache` is true only after an update has unpacked its archive.
 */
#include "game/data/tables/LocalDatabase.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/ServerUtil.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Zip.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Http.h"

// Obtained through the engine's Single, so a new engine starts idle, without registered tables.
// The constructor needs a current engine for the folder path.
struct LocalDatabase::State {
    bool processing = false;
    std::string dir;
    std::string localDataFileName = "local.zip";
    platform::DateTime lastUpdateTime = platform::DateTime::MinValue();
    std::optional<std::map<std::string, std::string, std::less<>>> serverAdd;
    float downloadingProgress = 0;
    bool hasLocalCache = false;

    State() : dir(platform::Engine::Require().PersistentData().RootText() + "/localcache/") {}
};

namespace {

// Table names come from downloaded rows (stage scripts name their files), so they must stay inside
// the cache folder.
bool IsSafeTableName(std::string_view name) {
    // C file calls end a path at a NUL, so the name opened could differ from the name checked
    // here.
    if (name.find('\0') != std::string_view::npos) return false;
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    // Goes segment by segment with both kinds of slash: "QuestData\..\x" is refused at its second
    // segment, while "stage..1.json" passes because only a whole segment equal to ".." counts.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// Nothing means there is no readable archive, which the update loop treats like a fingerprint that
// differs.
std::optional<std::string> FileFingerprint(const std::string& path) {
    if (!platform::files::Exists(path) || platform::files::IsFolder(path)) return std::nullopt;
    auto bytes = platform::files::ReadBytes(path);
    if (!bytes) return std::nullopt;
    return DeEncode::GetMd5Hash(*bytes);
}

}  // namespace

LocalDatabase::State& LocalDatabase::Shared() {
    return platform::Engine::Require().Single<State>();
}

bool LocalDatabase::HasLocalCache() {
    return Shared().hasLocalCache;
}
float LocalDatabase::DownloadingProgress() {
    return Shared().downloadingProgress;
}
platform::DateTime LocalDatabase::LastUpdateTime() {
    return Shared().lastUpdateTime;
}
bool LocalDatabase::Processing() {
    return Shared().processing;
}
const std::string& LocalDatabase::Dir() {
    return Shared().dir;
}
const std::string& LocalDatabase::LocalDataFileName() {
    return Shared().localDataFileName;
}

// The coroutine lives on over many frames, so `url` is taken by value and does not depend on the
// caller's string.
platform::Task LocalDatabase::_InitialDownload(std::string url) {
    State& state = Shared();
    if (state.processing) co_return;
    state.processing = true;
    // Lowered before the first wait, so nobody takes the tables for complete while they may be
    // rewritten.
    state.hasLocalCache = false;

    // The update returns to idle however the task ends, also when its host drops it half-way; a
    // transfer still in flight then goes too.
    platform::HttpRequestPtr request;
    // Declared after `request` and so destroyed before it, which keeps the reference valid in the
    // destructor. It also covers each early co_return below.
    struct Idle {
        State& state;
        platform::HttpRequestPtr& request;
        ~Idle() {
            state.processing = false;
            if (request && !request->IsDone()) request->Abort();
        }
    } idle{state, request};

    auto param = std::make_shared<platform::Json>(platform::Json::object());
    (*param)["UID"] = "none";
    auto output = std::make_shared<ServerResponseObject>();
    co_await ServerUtil::RESTCall("GetClientDataMD5", param, output);
    // Ends before any file is touched: an archive from an earlier update stays on disk, but the
    // cache flag remains down.
    if (output->IsFailed) co_return;
    const std::string expected = output->Result;

    const std::string archivePath = state.dir + state.localDataFileName;
    std::optional<std::string> local = FileFingerprint(archivePath);

    platform::Engine& engine = platform::Engine::Require();
    int retryTimes = kDownloadBudget;
    const double retryPeriod = kRetryPeriodSeconds;
    while (!(local && *local == expected)) {
        // Counting down from 6 allows six downloads; the seventh pass breaks out, and the last
        // archive is unpacked although its fingerprint differs.
        if (--retryTimes < 0) break;
        // Drawn once per download and outside the transfer loop, so repeated transfers keep the
        // same address.
        const int r = engine.Random().Range(0, 500);
        platform::Log::Info("Download master data: " + url);
        const std::string address = url + "?r=" + std::to_string(r);

        if (auto made = platform::files::CreateFolders(state.dir); !made) {
            platform::Log::Error("Cannot create " + state.dir + ": " + made.error());
            co_return;
        }
        // The transfer writes beside the archive, so one that breaks off leaves the archive of an
        // earlier update as it was.
        const std::string partPath = archivePath + ".part";
        int transferErrors = 0;
        double pause = kFirstTransferRetrySeconds;
        for (;;) {
            request = engine.Http().Get(address, true);
            request->SetBodyFile(partPath);
            request->SetMaxBytes(kMaxArchiveBytes);
            while (!request->IsDone()) {
                state.downloadingProgress = request->Progress();
                co_await platform::NextFrame{};
            }
            // The loop ends without storing the final progress, so it is read once more; the value
            // then stays until the next transfer.
            state.downloadingProgress = request->Progress();
            if (request->Error().empty()) break;
            // The count holds the errors before this one. The sixth in a row finds 5 here and
            // gives up, after pauses of 1 + 2 + 4 + 8 + 16 = 31 s.
            if (transferErrors == kMaxTransferRetries) {
                platform::Log::Warning("Download master data failed, giving up: " + request->Error());
                co_return;
            }
            ++transferErrors;
            platform::Log::Warning("Download master data failed: " + request->Error() + ", again in " +
                                   std::to_string(static_cast<int>(pause)) + " s");
            co_await platform::DelayRealSeconds{pause};
            pause *= 2;
        }

        request.reset();
        std::error_code moved;
        // Replaces an existing archive; the error_code form reports a failure without throwing.
        std::filesystem::rename(partPath, archivePath, moved);
        if (moved) {
            platform::Log::Error("Cannot write " + archivePath + ": " + moved.message());
            co_return;
        }
        local = FileFingerprint(archivePath);
        if (!local) co_return;
        // The sixth download is followed by this wait as well, before the loop finds its budget
        // spent.
        if (*local != expected) co_await platform::DelayRealSeconds{retryPeriod};
    }

    platform::Log::Info("Extracting zip file");
    // On failure the time and the cache flag stay unset, while Idle still clears `processing`.
    if (!ExtractZipFile(archivePath, "", state.dir)) co_return;
    state.lastUpdateTime = platform::DateTime::Now();
    state.processing = false;
    state.hasLocalCache = true;
}

std::optional<std::string> LocalDatabase::GetTable(const std::string& tableName) {
    State& state = Shared();
    std::string cipher;
    // Points at a registered text without copying it; null sends the lookup to the file. The name
    // check guards only the file path, as registered names never reach the disk.
    const std::string* registered = nullptr;
    if (state.serverAdd) {
        auto it = state.serverAdd->find(tableName);
        if (it != state.serverAdd->end()) registered = &it->second;
    }
    if (!registered) {
        if (!IsSafeTableName(tableName)) {
            platform::Log::Warning("[LocalDatabase] Refused table name: " + tableName);
            return std::string();
        }
        const std::string path = state.dir + tableName;
        // An empty name yields the cache folder itself, which the folder test turns into a missing
        // table.
        if (!platform::files::Exists(path) || platform::files::IsFolder(path)) {
            platform::Log::Info("[LocalDatabase] Get Table Failed: " + path + " load nothing.");
            return std::string();
        }
        auto text = platform::files::ReadText(path);
        if (!text) {
            platform::Log::Warning("[LocalDatabase] Cannot read " + path + ": " + text.error());
            return std::string();
        }
        cipher = std::move(text).value();
    }
    const BuildSettings& settings = BuildSettings::Current();
    return DeEncode::Decrypt(registered ? *registered : cipher, settings.localDataKey, settings.localDataIV);
}

void LocalDatabase::AddTable(const std::string& name, const std::string& table) {
    State& state = Shared();
    if (!state.serverAdd) state.serverAdd.emplace();
    // A repeated name overwrites the earlier text, so the latest registration is served.
    if (name.empty()) return;
    (*state.serverAdd)[name] = table;
}

platform::Status LocalDatabase::ExtractZipFile(const std::string& archive, const std::string& password,
                                               const std::string& outFolder) {
    platform::ZipExtractOptions options;
    // The option stays unset for "", so an empty password means none at all.
    if (!password.empty()) options.password = password;
    options.maxTotalBytes = kMaxUnpackedBytes;
    auto report = platform::ExtractZip(archive, outFolder, options);
    if (!report) {
        platform::Log::Error("Extracting zip file failed: " + report.error());
        return platform::Status::Failure(report.error());
    }
    // Skipped entries are only logged and the result is still a success, so an update with such
    // entries completes.
    for (const std::string& name : report->skipped)
        platform::Log::Warning("Zip entry not extracted: " + name);
    return platform::Success();
}
