#pragma once
// Whole-file storage. Writes replace a file atomically (a temporary file in the same folder, then a
// rename), so an interrupted save never leaves a half-written file behind.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace platform {

struct FileInfo {
    std::string name;  // relative to the listed folder, '/'-separated
    std::filesystem::path path;
    uint64_t size = 0;
    std::chrono::system_clock::time_point lastAccess;
};

namespace files {
// Text is UTF-8; a leading byte-order mark is dropped on reading and never written.
Result<std::string> ReadText(const std::filesystem::path& file);
Status WriteText(const std::filesystem::path& file, std::string_view text);
Result<std::vector<uint8_t>> ReadBytes(const std::filesystem::path& file);
Status WriteBytes(const std::filesystem::path& file, std::span<const uint8_t> bytes);
// Owner-only permissions, for files that hold credentials.
Status WriteBytesPrivate(const std::filesystem::path& file, std::span<const uint8_t> bytes);
bool Exists(const std::filesystem::path& path);
bool IsFolder(const std::filesystem::path& path);
Status CreateFolders(const std::filesystem::path& folder);
// A file, or a folder with everything in it. Deleting what is not there succeeds.
Status Delete(const std::filesystem::path& path);
// Files (not folders) below a folder, recursively, sorted by name.
std::vector<FileInfo> ListFiles(const std::filesystem::path& folder);

// Test hook: when it answers true for a target, that write stops half-way through the temporary file, as a
// crash would, and the target is left as it was.
void SetWriteInterruptionForTesting(std::function<bool(const std::filesystem::path& target)> interrupt);
}  // namespace files

// The persistent data folder: every name is relative to its root.
class DataFolder {
public:
    explicit DataFolder(std::filesystem::path root);

    const std::filesystem::path& Root() const { return root_; }
    // Root + "/" + relative, also when the name starts with '/'; ".." is not checked here.
    std::filesystem::path PathOf(std::string_view relative) const;
    // The root as text with '/' separators, as game code joins names onto it.
    std::string RootText() const { return root_.generic_string(); }

    Result<std::string> ReadText(std::string_view relative) const { return files::ReadText(PathOf(relative)); }
    Status WriteText(std::string_view relative, std::string_view text) const {
        return files::WriteText(PathOf(relative), text);
    }
    Result<std::vector<uint8_t>> ReadBytes(std::string_view relative) const {
        return files::ReadBytes(PathOf(relative));
    }
    Status WriteBytes(std::string_view relative, std::span<const uint8_t> bytes) const {
        return files::WriteBytes(PathOf(relative), bytes);
    }
    bool Exists(std::string_view relative) const { return files::Exists(PathOf(relative)); }
    Status CreateFolder(std::string_view relative) const { return files::CreateFolders(PathOf(relative)); }
    Status Delete(std::string_view relative) const { return files::Delete(PathOf(relative)); }
    std::vector<FileInfo> ListFiles(std::string_view relativeFolder = "") const {
        return files::ListFiles(PathOf(relativeFolder));
    }

private:
    std::filesystem::path root_;
};

}  // namespace platform
