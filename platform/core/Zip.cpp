/*
 * Reads, extracts and builds zip archives on top of libzip, reporting failures through Result and
 * Status values. Reading starts from a file or a byte span, takes a snapshot of each entry's
 * metadata, and uses it to limit what is inflated; a byte budget passed by reference spans the
 * entries that share it. In-memory reads fill a buffer of the declared size, while extraction
 * first plans its targets and then streams each file into a temporary that is renamed into place.
 * Building goes the other way: entries are compressed into a memory buffer, which is returned or
 * written out atomically.
 */
#include "platform/core/Zip.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Size of the buffer ReadEntry streams through, so extracting a large entry holds at most 65536
// bytes of its content here at a time.
constexpr size_t kReadChunk = 64 * 1024;
// Unix file type bits, as stored in the upper half of the external attributes.
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixSymlink = 0120000;
// 2000-01-01 00:00 in MS-DOS form; a fixed stamp keeps built archives reproducible.
constexpr zip_uint16_t kFixedDosDate = (20 << 9) | (1 << 5) | 1;
// The DOS date packs years since 1980, month and day: 20, 1 and 1 give 0x2821. Midnight is all
// zero bits.
constexpr zip_uint16_t kFixedDosTime = 0;

// Discarding drops the handle without writing pending changes, so an early return while an archive
// is being built simply abandons it. After a successful zip_close the pointer must be released
// instead, because the archive is already freed.
struct ZipDiscard {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

// Entry handles are locals of the read functions, so they close before the archive they came from
// is discarded.
struct ZipFileClose {
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileClose>;

// Returns a copy, because the text belongs to the error object. Callers must take it before
// zip_error_fini.
std::string ErrorText(zip_error_t* error) {
    return zip_error_strerror(error);
}

// zip_open reports only a number, so a temporary error object is built around it to get the
// message and is released once the text has been copied.
std::string ErrorTextForCode(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The archive handle keeps its own last error; read it right after the failing call and while the
// handle is still alive.
std::string ArchiveError(zip_t* za) {
    return zip_error_strerror(zip_get_error(za));
}

// libzip treats a zero-length file as a new, empty archive; for reading that is a damaged download.
Result<ZipHandle> OpenArchiveFile(const fs::path& file) {
    using R = Result<ZipHandle>;
    std::error_code ec;
    // A file that does not exist, or whose size cannot be read, falls through to zip_open, so the
    // message then carries libzip's own reason.
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec)
        return R::Failure("cannot open zip " + file.string() + ": Not a zip archive (empty file)");
    int code = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &code);
    if (!za) return R::Failure("cannot open zip " + file.string() + ": " + ErrorTextForCode(code));
    return ZipHandle(za);
}

// What the central directory says about one entry, copied out of libzip. The index is the key for
// opening the content later; the sizes are claims that the read functions check against the real
// data.
struct EntryInfo {
    zip_uint64_t index;
    std::string name;
    bool isFolder;
    bool isSymlink;
    uint64_t size;
    // As stored: the compression method and the compressed length.
    int32_t method = ZIP_CM_STORE;
    uint64_t storedSize = 0;
};

// Fields that libzip marks as not valid get strict defaults: an unknown size or stored size
// becomes 0 and an unknown method becomes stored. A stored entry that declares 100 bytes but has
// no known stored size is therefore refused by CheckEntryMethod.
Result<EntryInfo> StatEntry(zip_t* za, zip_uint64_t index) {
    using R = Result<EntryInfo>;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
        return R::Failure("cannot read zip entry " + std::to_string(index) + ": " + ArchiveError(za));
    EntryInfo info{index, st.name, false, false, (st.valid & ZIP_STAT_SIZE) ? st.size : 0};
    info.method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : ZIP_CM_STORE;
    info.storedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    // A trailing slash in the name is what marks a folder throughout this code; WriteZipToMemory
    // keeps to the same rule.
    info.isFolder = !info.name.empty() && info.name.back() == '/';
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // The upper 16 bits hold a Unix mode only when the entry was made on Unix, hence the system
    // check. A link with mode 0120777 masks to 0120000 and matches. If the attributes cannot be
    // read, the entry counts as no link.
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX)
        info.isSymlink = ((attributes >> 16) & kUnixTypeMask) == kUnixSymlink;
    return info;
}

// Deflate inflates at most 1032 times.
constexpr uint64_t kMaxInflateRatio = 1032;

// Only stored and deflated entries are read: other methods (bzip2, xz and the rest that libzip also
// decodes) could inflate far beyond deflate's bound. An entry declaring more than its stored bytes could
// ever give is refused before anything is read, so its declared size can be trusted for the buffer.
Status CheckEntryMethod(const EntryInfo& entry) {
    if (entry.method != ZIP_CM_STORE && entry.method != ZIP_CM_DEFLATE)
        return Status::Failure("zip entry " + entry.name + " uses compression method " +
                               std::to_string(entry.method) + " (only stored or deflated entries are read)");
    // The largest size the stored bytes allow: 10 stored bytes give 10 as they are, or 10 * 1032 +
    // 64 = 10384 when deflated. Where the product would overflow, the bound becomes UINT64_MAX,
    // since a wrapped product would come out small and refuse a valid entry.
    const uint64_t most = entry.method == ZIP_CM_STORE ? entry.storedSize
                          : entry.storedSize > (UINT64_MAX - 64) / kMaxInflateRatio
                              ? UINT64_MAX
                              : entry.storedSize * kMaxInflateRatio + 64;
    if (entry.size > most)
        return Status::Failure("zip entry " + entry.name + " declares more than it can hold");
    return Success();
}

// Streams one entry's content to sink(data, size), which returns false to stop. Checks the length
// against the declared size and against the remaining budget.
template <typename Sink>
Status ReadEntry(zip_t* za, const EntryInfo& entry, const std::optional<std::string>& password,
                 uint64_t& budget, Sink&& sink) {
    // ExtractZip has made this check while planning; repeating it keeps the rule inside the
    // function for every caller.
    if (auto method = CheckEntryMethod(entry); !method) return method;
    zip_file_t* raw = zip_fopen_index_encrypted(za, entry.index, 0, password ? password->c_str() : nullptr);
    if (!raw) return Status::Failure("cannot open zip entry " + entry.name + ": " + ArchiveError(za));
    ZipFileHandle zf(raw);
    std::vector<uint8_t> chunk(kReadChunk);
    uint64_t total = 0;
    for (;;) {
        zip_int64_t n = zip_fread(zf.get(), chunk.data(), chunk.size());
        if (n < 0)
            return Status::Failure("cannot read zip entry " + entry.name + ": " +
                                   zip_file_strerror(zf.get()));
        if (n == 0) break;
        auto count = static_cast<uint64_t>(n);
        // Both limits are tested before the sink sees the chunk, so it is never handed more than
        // the declared size or the remaining budget.
        total += count;
        if (total > entry.size)
            return Status::Failure("zip entry " + entry.name + " is longer than its declared size");
        // Comparing before subtracting keeps the unsigned budget from wrapping. Chunks already
        // delivered stay charged even if the entry fails later.
        if (count > budget) return Status::Failure("zip content exceeds the size limit");
        budget -= count;
        if (!sink(chunk.data(), static_cast<size_t>(count)))
            return Status::Failure("cannot store zip entry " + entry.name);
    }
    // An early end of data is an error too, so success means exactly the declared number of bytes
    // reached the sink.
    if (total != entry.size)
        return Status::Failure("zip entry " + entry.name + " is shorter than its declared size");
    return Success();
}

// An entry's content in memory, inflated straight into a buffer of its declared size (which the method
// check has bounded by the stored bytes): no growth, no second copy.
Result<std::vector<uint8_t>> ReadEntryBytes(zip_t* za, const EntryInfo& entry,
                                            const std::optional<std::string>& password, uint64_t archiveBytes,
                                            uint64_t& budget) {
    using R = Result<std::vector<uint8_t>>;
    if (auto method = CheckEntryMethod(entry); !method) return R::Failure(method.error());
    if (entry.size > budget) return R::Failure("zip content exceeds the size limit");
    // The stored size checked above is itself only declared, so the real archive length gives a
    // second bound: a 1000-byte archive can justify at most 1,032,000 bytes for one entry. This
    // has to come before the buffer is allocated.
    if (entry.size > archiveBytes * kMaxInflateRatio)
        return R::Failure("zip entry " + entry.name + " declares more than it can hold");
    zip_file_t* raw = zip_fopen_index_encrypted(za, entry.index, 0, password ? password->c_str() : nullptr);
    if (!raw) return R::Failure("cannot open zip entry " + entry.name + ": " + ArchiveError(za));
    ZipFileHandle zf(raw);
    std::vector<uint8_t> bytes(static_cast<size_t>(entry.size));
    size_t total = 0;
    for (;;) {
        // Once the buffer is full, a one-byte read into this variable finds out whether the data
        // really ends. Asking for zero bytes would return 0 either way and hide extra content. For
        // a 5-byte entry the reads give 5, then 0, and the loop ends; an empty entry starts with
        // this probe.
        uint8_t beyond = 0;
        const bool full = total == bytes.size();
        zip_int64_t n = full ? zip_fread(zf.get(), &beyond, 1)
                             : zip_fread(zf.get(), bytes.data() + total, bytes.size() - total);
        if (n < 0)
            return R::Failure("cannot read zip entry " + entry.name + ": " + zip_file_strerror(zf.get()));
        if (n == 0) break;
        if (full) return R::Failure("zip entry " + entry.name + " is longer than its declared size");
        total += static_cast<size_t>(n);
    }
    if (total != bytes.size())
        return R::Failure("zip entry " + entry.name + " is shorter than its declared size");
    // Charged once and only on success, unlike ReadEntry, which charges chunk by chunk. The check
    // near the top guarantees that this cannot wrap.
    budget -= entry.size;
    return bytes;
}

// Reads the entries in archive order under one shared budget. The first failure gives up the whole
// result, so callers never get a partial list. Folders are listed with empty bytes and cost no
// budget.
Result<std::vector<ZipEntry>> ReadAll(zip_t* za, const std::optional<std::string>& password,
                                      uint64_t maxTotalBytes, uint64_t archiveBytes) {
    using R = Result<std::vector<ZipEntry>>;
    zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0) return R::Failure("cannot list zip entries: " + ArchiveError(za));
    std::vector<ZipEntry> entries;
    // Each entry takes at least a central-directory record of 46 bytes.
    entries.reserve(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(count), archiveBytes / 46)));
    // Only a reservation was limited above: with 4600 archive bytes it covers at most 100 entries,
    // and the vector still grows if there are more.
    uint64_t budget = maxTotalBytes;
    for (zip_int64_t i = 0; i < count; ++i) {
        auto info = StatEntry(za, static_cast<zip_uint64_t>(i));
        if (!info) return R::Failure(info.error());
        ZipEntry entry{info->name, info->isFolder, {}};
        if (!info->isFolder) {
            auto bytes = ReadEntryBytes(za, *info, password, archiveBytes, budget);
            if (!bytes) return R::Failure(bytes.error());
            entry.bytes = std::move(bytes).value();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The bytes are not copied (the 0 argument tells libzip not to free them either), so data must
// stay alive and unchanged for as long as the returned handle is used.
Result<ZipHandle> OpenArchiveMemory(std::span<const uint8_t> data) {
    using R = Result<ZipHandle>;
    if (data.empty()) return R::Failure("cannot open zip: Not a zip archive (no bytes)");
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &error);
    if (!source) {
        std::string text = ErrorText(&error);
        zip_error_fini(&error);
        return R::Failure("cannot open zip: " + text);
    }
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!za) {
        std::string text = ErrorText(&error);
        // A failed open leaves the source with the caller, so it is freed here; after a successful
        // one, freeing it would be a double free.
        zip_source_free(source);
        zip_error_fini(&error);
        return R::Failure("cannot open zip: " + text);
    }
    zip_error_fini(&error);
    return ZipHandle(za);  // owns the source from here on
}

// The entry name as a path below the extraction folder, or nothing when it could point anywhere else
// or names nothing. "." and empty segments are dropped.
std::optional<fs::path> SafeRelativePath(std::string_view name) {
    // Absolute names, backslashes and drive prefixes such as "C:" are refused outright rather than
    // rewritten, since they can mean another place depending on the platform.
    if (name.empty() || name.front() == '/') return std::nullopt;
    if (name.find('\\') != std::string_view::npos) return std::nullopt;
    auto isAlpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.size() >= 2 && isAlpha(name[0]) && name[1] == ':') return std::nullopt;
    fs::path relative;
    size_t start = 0;
    // The bound is inclusive so that the part after the last slash is handled too. For "a/./b//c"
    // the kept segments are a, b and c; "dir/" ends with an empty segment at start 4, which is
    // dropped.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view segment = name.substr(start, end - start);
        // Any ".." refuses the whole name, even where it would cancel out, as in "a/../b".
        if (segment == "..") return std::nullopt;
        if (!segment.empty() && segment != ".") relative /= fs::path(std::string(segment));
        start = end + 1;
    }
    // Names such as "./" leave no segment and would otherwise stand for the extraction folder
    // itself.
    if (relative.empty()) return std::nullopt;
    return relative;
}

// True when path, with every link in its existing part resolved, is the base or below it.
bool StaysInside(const fs::path& path, const fs::path& canonicalBase) {
    std::error_code ec;
    // Unlike canonical, weakly_canonical accepts a path whose tail does not exist yet, which is
    // the usual case for a file about to be extracted. A path that cannot be resolved counts as
    // outside.
    fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) return false;
    // This comparison is purely textual, so the base must already be canonical. With base /out and
    // a link /out/l to /etc, the target /out/l/x resolves to /etc/x, whose relative form is
    // ../etc/x and is rejected. The base itself gives ".".
    fs::path rel = resolved.lexically_relative(canonicalBase);
    return !rel.empty() && *rel.begin() != "..";
}

// A file written beside its target and renamed over it on Commit; removed if never committed.
class AtomicFile {
public:
    // Every early return of a caller relies on this to close and remove the temporary file.
    ~AtomicFile() { Abort(); }

    Status Open(const fs::path& target) {
        // Shared by all objects in the process, and atomic so that threads get different numbers.
        // Each attempt takes a new one, so a name left over from another run is passed over: for
        // b.txt the names go .b.txt.part0, .b.txt.part1 and so on.
        static std::atomic<unsigned> counter{0};
        target_ = target;
        for (int attempt = 0; attempt < 100; ++attempt) {
            // The temporary sits in the target's own folder, so the rename stays within one
            // directory and does not become a copy across file systems.
            temp_ = target.parent_path() /
                    ("." + target.filename().string() + ".part" + std::to_string(counter++));
            // "x": fail rather than reuse a file that is already there.
            file_ = std::fopen(temp_.c_str(), "wbx");
            if (file_) return Success();
        }
        return Status::Failure("cannot create a temporary file beside " + target.string());
    }

    // Needs a successful Open first. A short write counts as failure.
    bool Write(const uint8_t* data, size_t n) { return std::fwrite(data, 1, n, file_) == n; }

    Status Commit() {
        // Closing flushes buffered data, so a full disk may show up only here; the result must be
        // checked before the rename replaces the old file. The pointer is cleared even on failure,
        // because fclose must not be called on it twice.
        bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!closed) return Status::Failure("cannot write " + target_.string());
        std::error_code ec;
        fs::rename(temp_, target_, ec);
        if (ec) return Status::Failure("cannot move into place " + target_.string() + ": " + ec.message());
        // An empty temp_ tells Abort that nothing is left to remove. On the failure paths it stays
        // set, and the destructor cleans up.
        temp_.clear();
        return Success();
    }

    // Closes before removing, and clears both fields so that a repeated call does nothing.
    void Abort() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
        if (!temp_.empty()) {
            std::error_code ec;
            fs::remove(temp_, ec);
            temp_.clear();
        }
    }

private:
    fs::path target_;
    fs::path temp_;
    std::FILE* file_ = nullptr;
};

Status WriteFileAtomically(const fs::path& target, std::span<const uint8_t> bytes) {
    AtomicFile out;
    auto opened = out.Open(target);
    if (!opened) return opened;
    // An empty span may have a null pointer, so the write is left out; Commit still puts an empty
    // file in place. On failure the previous target keeps its content.
    if (!bytes.empty() && !out.Write(bytes.data(), bytes.size()))
        return Status::Failure("cannot write " + target.string());
    return out.Commit();
}

}  // namespace

Result<std::vector<ZipEntry>> ReadZip(const fs::path& file, std::optional<std::string> password,
                                      uint64_t maxTotalBytes) {
    auto za = OpenArchiveFile(file);
    if (!za) return Result<std::vector<ZipEntry>>::Failure(za.error());
    std::error_code ec;
    const uint64_t archiveBytes = fs::file_size(file, ec);
    // If the length cannot be read, 0 is passed, and ReadEntryBytes then refuses every entry that
    // declares content.
    return ReadAll(za->get(), password, maxTotalBytes, ec ? 0 : archiveBytes);
}

// The contents are copied into the result and the handle closes on return, so data has to live
// only for the duration of the call.
Result<std::vector<ZipEntry>> ReadZipFromMemory(std::span<const uint8_t> data,
                                                std::optional<std::string> password, uint64_t maxTotalBytes) {
    auto za = OpenArchiveMemory(data);
    if (!za) return Result<std::vector<ZipEntry>>::Failure(za.error());
    return ReadAll(za->get(), password, maxTotalBytes, data.size());
}

// The two vectors run in parallel: position i in both is libzip's entry index i. Find and Read
// depend on this, so anything added to one must be added to the other. The handle still reads from
// the bytes given to Open.
struct ZipArchive::State {
    ZipHandle handle;
    uint64_t archiveBytes = 0;
    std::vector<EntryInfo> entries;
    std::vector<Info> infos;
};

// The special members are defined down here because destroying the unique_ptr needs the complete
// State type. A moved-from archive has no state, and Find and Read would dereference null on it.
ZipArchive::ZipArchive(std::unique_ptr<State> state) : state_(std::move(state)) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

// Lists the entries once but inflates nothing. The span must outlive the returned archive, because
// later reads take their bytes from it.
Result<ZipArchive> ZipArchive::Open(std::span<const uint8_t> data) {
    using R = Result<ZipArchive>;
    auto za = OpenArchiveMemory(data);
    if (!za) return R::Failure(za.error());
    auto state = std::make_unique<State>();
    state->handle = std::move(za).value();
    state->archiveBytes = data.size();
    zip_int64_t count = zip_get_num_entries(state->handle.get(), 0);
    if (count < 0) return R::Failure("cannot list zip entries: " + ArchiveError(state->handle.get()));
    for (zip_int64_t i = 0; i < count; ++i) {
        auto info = StatEntry(state->handle.get(), static_cast<zip_uint64_t>(i));
        if (!info) return R::Failure(info.error());
        // The public record copies the name first; the next line moves info away, so swapping the
        // two would leave empty names.
        state->infos.push_back({info->name, info->isFolder, info->size});
        state->entries.push_back(std::move(info).value());
    }
    return ZipArchive(std::move(state));
}

const ZipArchive::Info* ZipArchive::Find(std::string_view name) const {
    // libzip wants a null-terminated name, which a string_view does not promise.
    const std::string key(name);
    zip_int64_t index = zip_name_locate(state_->handle.get(), key.c_str(), 0);
    if (index < 0 || static_cast<size_t>(index) >= state_->infos.size()) return nullptr;
    // The pointer leads into the heap-allocated state, so it survives moving the ZipArchive but
    // not destroying it.
    return &state_->infos[static_cast<size_t>(index)];
}

Result<std::vector<uint8_t>> ZipArchive::Read(std::string_view name, uint64_t& budget) const {
    using R = Result<std::vector<uint8_t>>;
    const Info* info = Find(name);
    if (!info || info->isFolder) return R::Failure("no zip entry " + std::string(name));
    // The pointer's distance from the start of infos is the entry index, which picks the matching
    // internal record.
    const EntryInfo& entry = state_->entries[static_cast<size_t>(info - state_->infos.data())];
    // No password is passed on, so encrypted entries cannot be read this way. The caller's budget
    // carries over from one Read to the next.
    return ReadEntryBytes(state_->handle.get(), entry, std::nullopt, state_->archiveBytes, budget);
}

Result<ZipExtractReport> ExtractZip(const fs::path& archive, const fs::path& folder,
                                    const ZipExtractOptions& options) {
    using R = Result<ZipExtractReport>;
    auto opened = OpenArchiveFile(archive);
    if (!opened) return R::Failure(opened.error());
    zip_t* za = opened->get();

    std::error_code ec;
    // The folder has to exist before it can be made canonical, and the canonical form is what
    // StaysInside compares against.
    fs::create_directories(folder, ec);
    if (ec) return R::Failure("cannot create folder " + folder.string() + ": " + ec.message());
    fs::path base = fs::canonical(folder, ec);
    if (ec) return R::Failure("cannot resolve folder " + folder.string() + ": " + ec.message());

    zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0) return R::Failure("cannot list zip entries: " + ArchiveError(za));

    // First pass: decide what to write and check the declared total before touching the disk.
    struct Planned {
        EntryInfo info;
        fs::path target;
    };
    std::vector<Planned> plan;
    ZipExtractReport report;
    uint64_t declaredTotal = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        auto info = StatEntry(za, static_cast<zip_uint64_t>(i));
        if (!info) return R::Failure(info.error());
        auto relative = SafeRelativePath(info->name);
        // Links and names that do not map below the folder are reported as skipped, and the rest
        // of the archive is still extracted.
        if (!relative || info->isSymlink) {
            report.skipped.push_back(info->name);
            continue;
        }
        if (!info->isFolder) {
            if (auto method = CheckEntryMethod(*info); !method) return R::Failure(method.error());
            declaredTotal += info->size;
            // The entry's own size is tested as well because the sum can wrap: 10 plus a declared
            // 2^64 - 5 gives 5, which would pass the second test alone.
            if (info->size > options.maxTotalBytes || declaredTotal > options.maxTotalBytes)
                return R::Failure("zip content exceeds the size limit of " +
                                  std::to_string(options.maxTotalBytes) + " bytes");
        }
        plan.push_back({std::move(*info), base / *relative});
    }

    // Planning added up declared sizes; this budget is charged with the bytes actually inflated.
    uint64_t budget = options.maxTotalBytes;
    for (auto& item : plan) {
        // Archives need not list their folders, so a file's parent folder is created on demand.
        fs::path dir = item.info.isFolder ? item.target : item.target.parent_path();
        // A link already inside the folder could still lead out.
        if (!StaysInside(item.target, base)) {
            report.skipped.push_back(item.info.name);
            continue;
        }
        fs::create_directories(dir, ec);
        if (ec) return R::Failure("cannot create folder " + dir.string() + ": " + ec.message());
        if (item.info.isFolder) continue;

        // One temporary per entry: if reading fails, this one is removed and an existing target is
        // left alone, but files committed in earlier rounds stay on disk.
        AtomicFile out;
        auto ready = out.Open(item.target);
        if (!ready) return R::Failure(ready.error());
        auto read = ReadEntry(za, item.info, options.password, budget,
                              [&](const uint8_t* data, size_t n) { return out.Write(data, n); });
        if (!read) return R::Failure(read.error());
        auto committed = out.Commit();
        if (!committed) return R::Failure(committed.error());
        // Counts files only; folders have already gone on to the next round.
        ++report.written;
    }
    return report;
}

Result<std::vector<uint8_t>> WriteZipToMemory(const std::vector<ZipEntry>& entries) {
    using R = Result<std::vector<uint8_t>>;
    if (entries.empty()) {
        // libzip writes nothing for an archive without entries; this is the end record alone.
        std::vector<uint8_t> empty(22, 0);
        // The end record's signature; the zeros in the other 18 bytes give no entries, an empty
        // directory and no comment.
        empty[0] = 0x50, empty[1] = 0x4b, empty[2] = 0x05, empty[3] = 0x06;
        return empty;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        std::string text = ErrorText(&error);
        zip_error_fini(&error);
        return R::Failure("cannot create zip: " + text);
    }
    zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!za) {
        std::string text = ErrorText(&error);
        // The archive never took over the buffer, so it is released here.
        zip_source_free(buffer);
        zip_error_fini(&error);
        return R::Failure("cannot create zip: " + text);
    }
    zip_error_fini(&error);
    // Keep the buffer alive past zip_close, which writes into it and then releases the archive's hold.
    zip_source_keep(buffer);
    // Gives back the extra reference on every return path. It is declared before the archive
    // handle, so on failure the archive is discarded first.
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> bufferHold(buffer, &zip_source_free);
    ZipHandle archive(za);

    for (const auto& entry : entries) {
        zip_int64_t index;
        if (entry.isFolder) {
            index = zip_dir_add(za, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // A file stored under a name ending in a slash would be read back as a folder and lose
            // its content.
            if (entry.name.empty() || entry.name.back() == '/')
                return R::Failure("cannot add zip entry '" + entry.name +
                                  "': a file needs a name not ending in /");
            // The source points at the entry's bytes without copying them. They are read only in
            // zip_close, so entries must not change before then.
            zip_source_t* data = zip_source_buffer(za, entry.bytes.data(), entry.bytes.size(), 0);
            if (!data) return R::Failure("cannot add zip entry " + entry.name + ": " + ArchiveError(za));
            index = zip_file_add(za, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
            // The archive owns the source only once the add succeeds; after a failure it is still
            // ours to free.
            if (index < 0) zip_source_free(data);
        }
        if (index < 0) return R::Failure("cannot add zip entry " + entry.name + ": " + ArchiveError(za));
        zip_file_set_dostime(za, static_cast<zip_uint64_t>(index), kFixedDosTime, kFixedDosDate, 0);
    }
    // The compression and writing happen here. If it fails, the handle is still owned and gets
    // discarded on return.
    if (zip_close(za) != 0) return R::Failure("cannot write zip: " + ArchiveError(za));
    archive.release();  // zip_close freed it

    zip_stat_t st;
    zip_stat_init(&st);
    // The finished length is known only after closing, and the source must be opened before it can
    // be read.
    if (zip_source_stat(buffer, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(buffer) != 0)
        return R::Failure("cannot read built zip: " + ErrorText(zip_source_error(buffer)));
    std::vector<uint8_t> out(static_cast<size_t>(st.size));
    zip_int64_t n = zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    // The buffer is expected in a single read; a short count is an error, not a reason to
    // continue.
    if (n < 0 || static_cast<uint64_t>(n) != st.size)
        return R::Failure("cannot read built zip: " + ErrorText(zip_source_error(buffer)));
    return out;
}

// The archive is complete in memory before the disk is touched, so a build failure leaves an
// existing file as it was.
Status WriteZip(const fs::path& file, const std::vector<ZipEntry>& entries) {
    auto bytes = WriteZipToMemory(entries);
    if (!bytes) return Status::Failure(bytes.error());
    return WriteFileAtomically(file, *bytes);
}

}  // namespace platform
