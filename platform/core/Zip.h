#pragma once
// Zip archives on libzip: read whole archives into memory, extract safely into a folder, build archives.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace platform {

struct ZipEntry {
    // As stored: '/' separated, a folder's name ends with '/'.
    std::string name;
    bool isFolder = false;
    std::vector<uint8_t> bytes;
};

// Cap on the uncompressed bytes one call will produce, against archives that inflate without end.
inline constexpr uint64_t kZipDefaultMaxBytes = uint64_t{1} << 30;

// Every entry in archive order. A missing, empty, truncated or damaged archive, a wrong or missing
// password for an encrypted entry, or more than maxTotalBytes of content is a failure (with libzip's
// text when it has one).
Result<std::vector<ZipEntry>> ReadZip(const std::filesystem::path& file,
                                      std::optional<std::string> password = {},
                                      uint64_t maxTotalBytes = kZipDefaultMaxBytes);
Result<std::vector<ZipEntry>> ReadZipFromMemory(std::span<const uint8_t> data,
                                                std::optional<std::string> password = {},
                                                uint64_t maxTotalBytes = kZipDefaultMaxBytes);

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
