#pragma once
// Zip archives on libzip: read whole archives into memory, extract safely into a folder, build archives.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace platform {

struct ZipEntry {
    // As stored: '/' separated, a folder's name ends with '/'.
    std::string name;
    bool isFolder = false;
    std::vector<uint8_t> bytes;
};

// Cap on the uncompressed bytes one call will produce, against archives that inflate without end. Each
// caller passes the cap its content needs; the default is the smallest of those (the master data's).
inline constexpr uint64_t kZipDefaultMaxBytes = uint64_t{64} << 20;

// Only stored and deflated entries are read; any other compression method is a failure. An entry that
// declares more than its stored bytes could give (deflate gives at most 1032 times) is refused unread, and
// every other entry is inflated straight into a buffer of its declared size.

// Every entry in archive order. A missing, empty, truncated or damaged archive, a wrong or missing
// password for an encrypted entry, or more than maxTotalBytes of content is a failure (with libzip's
// text when it has one).
Result<std::vector<ZipEntry>> ReadZip(const std::filesystem::path& file,
                                      std::optional<std::string> password = {},
                                      uint64_t maxTotalBytes = kZipDefaultMaxBytes);
Result<std::vector<ZipEntry>> ReadZipFromMemory(std::span<const uint8_t> data,
                                                std::optional<std::string> password = {},
                                                uint64_t maxTotalBytes = kZipDefaultMaxBytes);

// An archive in memory read entry by entry, for formats that read and check an index entry before
// inflating the rest. The bytes must outlive the archive.
//
//   auto zip = ZipArchive::Open(bytes);
//   uint64_t budget = 16 << 20;
//   if (zip && zip->Find("pack.json")) auto index = zip->Read("pack.json", budget);
class ZipArchive {
public:
    struct Info {
        std::string name;
        bool isFolder = false;
        // As the central directory declares it.
        uint64_t size = 0;
    };

    // An empty, truncated or damaged archive is a failure.
    static Result<ZipArchive> Open(std::span<const uint8_t> data);
    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    // Null when the archive has no entry of that exact name.
    const Info* Find(std::string_view name) const;
    // The named file's content. A missing or damaged entry, or one longer than what is left of the budget,
    // is a failure; the budget shrinks by what was read.
    Result<std::vector<uint8_t>> Read(std::string_view name, uint64_t& budget) const;

private:
    struct State;
    explicit ZipArchive(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

struct ZipExtractOptions {
    std::optional<std::string> password;
    uint64_t maxTotalBytes = kZipDefaultMaxBytes;
};

struct ZipExtractReport {
    // Files written (folders created are not counted).
    int written = 0;
    // Names of entries left out: targets outside the folder, symbolic links, names with nothing in them.
    std::vector<std::string> skipped;
};

// Writes every file of the archive under folder (created if needed), making sub-folders. Entries whose
// target would leave the folder (absolute names, drive letters, backslashes, any ".." segment, or a
// path through an existing link that points out) and symbolic-link entries are skipped and reported.
// The size cap is checked on the declared sizes before anything is written, and again on the bytes as
// they come. Each file appears whole or not at all: it is written to a temporary file beside its target
// and renamed into place. A failure part-way leaves the files already written.
Result<ZipExtractReport> ExtractZip(const std::filesystem::path& archive, const std::filesystem::path& folder,
                                    const ZipExtractOptions& options = {});

// Builds an archive of the entries in order (files deflated, names taken verbatim, a fixed timestamp
// so the same entries give the same bytes). Duplicate names are a failure.
Result<std::vector<uint8_t>> WriteZipToMemory(const std::vector<ZipEntry>& entries);
// The same, written to a file atomically.
Status WriteZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries);

}  // namespace platform
