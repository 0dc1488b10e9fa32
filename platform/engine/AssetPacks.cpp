/*
 * Keeps the engine's list of loaded packs and fetches new ones over HTTP, optionally through a
 * cache on disk. A download is started by Start, which either reads a stored copy or opens a
 * request; a hook in the poll phase of each frame then advances it to a registered pack or an
 * error. Whatever the source, a pack enters the list through Register, which keeps names unique.
 * The cache holds one folder per pack with the content hash as file name, and a transfer is stored
 * there only after its bytes have been read as the expected pack.
 */
#include "platform/engine/AssetPacks.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/engine/AssetPackStoreFailures.h"
#include "platform/engine/Engine.h"

namespace platform {

namespace {

// The last path segment of an address, without query or fragment.
std::string NameFromUrl(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    auto slash = url.find_last_of('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

bool IsSafeFileName(std::string_view name, size_t maxLength) {
    // The two dot names consist of permitted characters but mean the current and parent folder, so
    // they need a test of their own.
    if (name.empty() || name.size() > maxLength || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

}  // namespace

AssetPacks::AssetPacks() : engine_(Engine::Require()) {
    hook_ = engine_.AddFrameHook(FramePhase::Poll, [this] { Poll(); });
}

AssetPacks::~AssetPacks() {
    engine_.RemoveFrameHook(hook_);
    // Packs are shared and can outlive this object, so their pointer back to the engine is
    // cleared.
    for (auto& pack : loaded_)
        pack->engine_ = nullptr;
    for (auto& d : downloads_)
        if (d->request_) d->request_->Abort();
}

Result<AssetPackPtr> AssetPacks::Register(AssetPackContents contents) {
    // Lookups go by name, so a second pack of the same name is refused. Two downloads of one pack
    // can both transfer, but the later one to finish ends with this error.
    if (GetLoaded(contents.name))
        return Result<AssetPackPtr>::Failure("a pack named " + contents.name + " is already loaded");
    auto pack = std::make_shared<AssetPack>(std::move(contents));
    pack->engine_ = &engine_;
    loaded_.push_back(pack);
    return pack;
}

void AssetPacks::Forget(const AssetPack& pack) {
    std::erase_if(loaded_, [&](const AssetPackPtr& p) { return p.get() == &pack; });
}

Result<AssetPackPtr> AssetPacks::LoadFromMemory(std::span<const uint8_t> bytes) {
    auto contents = ReadAssetPack(bytes);
    if (!contents) return Result<AssetPackPtr>::Failure(contents.error());
    return Register(std::move(contents).value());
}

Result<AssetPackPtr> AssetPacks::LoadFromFile(const std::filesystem::path& file) {
    auto bytes = files::ReadBytes(file);
    if (!bytes) return Result<AssetPackPtr>::Failure(bytes.error());
    return LoadFromMemory(*bytes);
}

AssetPackPtr AssetPacks::GetLoaded(std::string_view name) const {
    for (auto& p : loaded_)
        if (p->Name() == name) return p;
    return nullptr;
}

std::vector<AssetPackPtr> AssetPacks::AllLoaded() const {
    return loaded_;
}

int AssetPacks::UnloadUnusedAssets() {
    int released = 0;
    for (auto& p : loaded_)
        released += p->UnloadUnusedAssets();
    return released;
}

void AssetPacks::UnloadAll(bool unloadAllLoadedObjects) {
    // Iterates over a copy because Forget erases from loaded_, which would invalidate the loop if
    // unloading a pack leads there.
    auto all = loaded_;
    for (auto& p : all)
        p->Unload(unloadAllLoadedObjects);
}

AssetPackDownloadPtr AssetPacks::Download(std::string url, std::string expectedName, bool highPriority) {
    return Start(std::move(url), "", std::move(expectedName), highPriority, false);
}

AssetPackDownloadPtr AssetPacks::DownloadCached(std::string url, std::string hash, std::string expectedName,
                                                bool highPriority) {
    return Start(std::move(url), std::move(hash), std::move(expectedName), highPriority, true);
}

AssetPackDownloadPtr AssetPacks::Start(std::string url, std::string hash, std::string expectedName,
                                       bool highPriority, bool cached) {
    auto d = std::shared_ptr<AssetPackDownload>(new AssetPackDownload());
    d->url_ = std::move(url);
    d->expectedName_ = std::move(expectedName);
    d->name_ = d->expectedName_.empty() ? NameFromUrl(d->url_) : d->expectedName_;
    d->highPriority_ = highPriority;
    if (cached) {
        // The name becomes a folder and the hash a file in the cache, so both must be plain file
        // names. Otherwise hash_ stays empty, which turns off every cache step below and leaves an
        // ordinary download.
        if (IsSafeFileName(d->name_, 200) && IsSafeFileName(hash, 128)) {
            d->hash_ = std::move(hash);
        } else {
            Log::Warning("Pack " + d->name_ + " is not cached: its name or hash \"" + hash +
                         "\" cannot be a file name");
        }
    }
    if (!d->hash_.empty() && files::Exists(CachePath(d->name_, d->hash_))) {
        // The stored copy is checked now; the download still finishes in the next poll, as a transfer would.
        auto bytes = files::ReadBytes(CachePath(d->name_, d->hash_));
        auto contents = bytes ? ReadAssetPack(*bytes) : Result<AssetPackContents>::Failure(bytes.error());
        // A copy that reads well but holds another pack counts as damaged too. In either case
        // fromCache_ stays false, so the request below is made.
        if (contents && (d->expectedName_.empty() || contents->name == d->expectedName_)) {
            d->cached_ = std::move(contents).value();
            d->fromCache_ = true;
        } else {
            Log::Warning("Cached pack " + d->name_ + " is damaged and is fetched again: " +
                         (contents ? "it holds pack " + contents->name : contents.error()));
            files::Delete(CachePath(d->name_, d->hash_));
        }
    }
    if (!d->fromCache_) {
        d->request_ = engine_.Http().Get(d->url_, highPriority);
        d->request_->SetMaxBytes(kMaxPackBytes);
        // With a body file the transfer goes to disk beside its final place. If the folder cannot
        // be made, the body is not directed to a file and Store later tries to write the bytes
        // itself.
        if (!d->hash_.empty() && files::CreateFolders(CachePath(d->name_, d->hash_).parent_path()))
            d->request_->SetBodyFile(PartPath(*d));
    }
    downloads_.push_back(d);
    return d;
}

void AssetPacks::Poll() {
    // Works on a copy so that a download started meanwhile cannot disturb the loop. Finished ones
    // leave the list afterwards, while callers keep their result through their own pointer.
    auto running = downloads_;
    for (auto& d : running)
        Advance(*d);
    std::erase_if(downloads_, [](const AssetPackDownloadPtr& d) { return d->done_; });
}

void AssetPacks::Advance(AssetPackDownload& d) {
    if (d.done_) return;
    if (d.fromCache_) {
        Complete(d, std::move(*d.cached_));
        d.cached_.reset();
        return;
    }
    if (!d.request_ || !d.request_->IsDone()) return;
    HttpRequestPtr request = std::move(d.request_);
    auto& storeFailures = engine_.Single<AssetPackStoreFailures>().packs;
    // The record describes the latest transfer only, so an earlier storage failure is dropped
    // before this one is judged.
    storeFailures.erase(d.name_);
    if (!request->Succeeded()) {
        d.error_ = request->Error().empty() ? "the transfer failed" : request->Error();
        if (request->BodyFileFailed()) storeFailures.insert(d.name_);
        d.done_ = true;
        return;
    }
    std::vector<uint8_t> onDisk;
    // Bytes in memory take precedence; the part file is read only when the response carries none.
    // An empty response without a part file falls through to ReadAssetPack with no bytes.
    const bool toFile = !d.hash_.empty() && request->Bytes().empty() && files::Exists(PartPath(d));
    if (toFile) {
        auto read = files::ReadBytes(PartPath(d));
        if (!read) {
            d.error_ = read.error();
            storeFailures.insert(d.name_);
            d.done_ = true;
            return;
        }
        onDisk = std::move(read).value();
    }
    const std::vector<uint8_t>& bytes = toFile ? onDisk : request->Bytes();
    auto contents = ReadAssetPack(bytes);
    if (!contents) {
        if (toFile) files::Delete(PartPath(d));
        // Content errors go to packError_ and transfer or read errors to error_, so a caller can
        // tell bad bytes from a failed download.
        d.packError_ = contents.error();
        d.done_ = true;
        return;
    }
    if (!d.expectedName_.empty() && contents->name != d.expectedName_) {
        d.packError_ = "the file holds pack " + contents->name + ", not " + d.expectedName_;
        if (toFile) files::Delete(PartPath(d));
        d.done_ = true;
        return;
    }
    // Failing to store is only logged: the contents are already in memory, so the pack still loads
    // and is simply fetched again another time.
    if (!d.hash_.empty()) Store(d, bytes, toFile);
    Complete(d, std::move(contents).value());
}

void AssetPacks::Complete(AssetPackDownload& d, AssetPackContents contents) {
    auto pack = Register(std::move(contents));
    if (pack)
        d.pack_ = std::move(pack).value();
    else
        d.packError_ = pack.error();
    d.done_ = true;
}

void AssetPacks::Store(const AssetPackDownload& d, std::span<const uint8_t> bytes, bool onDisk) {
    const auto target = CachePath(d.name_, d.hash_);
    if (onDisk) {
        std::error_code moved;
        // Both paths lie in the pack's own folder, so the rename puts a finished file under the
        // hash name in one step. A transfer cut short leaves only a .part file, which a lookup by
        // hash does not match.
        std::filesystem::rename(PartPath(d), target, moved);
        if (moved) {
            Log::Warning("Pack " + d.name_ + " could not be cached: " + moved.message());
            files::Delete(PartPath(d));
            return;
        }
    } else if (Status s = files::WriteBytes(target, bytes); !s) {
        Log::Warning("Pack " + d.name_ + " could not be cached: " + s.error());
        return;
    }
    // One stored version per pack: older hashes go.
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(target.parent_path(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // Everything but the new file goes, including part files of other hashes. An error ends
        // the sweep and leaves the rest in place.
        if (it->path().filename() != target.filename()) std::filesystem::remove_all(it->path(), ec);
    }
}

std::filesystem::path AssetPacks::PartPath(const AssetPackDownload& d) const {
    auto path = CachePath(d.name_, d.hash_);
    // Appends to the file name itself, so hash "abc" gives "abc.part"; the / operator would make a
    // subfolder instead.
    path += ".part";
    return path;
}

std::filesystem::path AssetPacks::CacheFolder() const {
    return engine_.PersistentData().PathOf(kCacheFolder);
}

std::filesystem::path AssetPacks::CachePath(std::string_view packName, std::string_view hash) const {
    return CacheFolder() / std::string(packName) / std::string(hash);
}

bool AssetPacks::IsCached(std::string_view packName, std::string_view hash) const {
    // Uses the same limits as Start, so a name or hash that could not have been stored is reported
    // as not cached without touching the disk.
    if (!IsSafeFileName(packName, 200) || !IsSafeFileName(hash, 128)) return false;
    return files::Exists(CachePath(packName, hash));
}

Status AssetPacks::ClearCache() {
    // Refuses while a transfer may still write into the folder. Downloads served from the cache do
    // not block it, since their contents were read into memory when they started.
    for (auto& d : downloads_)
        if (!d->done_ && !d->hash_.empty() && !d->fromCache_)
            return Status::Failure("pack " + d->name_ + " is being downloaded into the cache");
    return files::Delete(CacheFolder());
}

}  // namespace platform
