/*
 * Reads, writes, lists and deletes whole files, and maps names onto paths below a root folder. The
 * write functions all end in AtomicWrite, which fills a temporary file, flushes it, and only then
 * renames it over the target. The temporary name carries the writer's process id, which lets
 * RemoveStaleTemporaryFiles tell leftovers of ended processes from writes that may still be
 * running. Reads and writes report trouble as failure values with the system's error text. The one
 * piece of shared state that changes behaviour is the interruption hook, which every write in the
 * process consults.
 */
#include "platform/core/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>

#include "platform/core/TemporaryFiles.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

std::function<bool(const fs::path&)>& InterruptHook() {
    static std::function<bool(const fs::path&)> hook;
    return hook;
}

// Reads errno, so it must run before any other call that could change it.
std::string ErrnoText(const std::string& what, const fs::path& p) {
    return what + " " + p.string() + ": " + std::strerror(errno);
}

constexpr std::string_view kTempMark = ".tmp-";

// The process id keeps two processes apart. Within one process the counter does: XOR with a fixed
// salt maps different counts to different numbers, so concurrent writes to one target get separate
// temporary files.
std::string TempNameFor(const fs::path& target) {
    static std::atomic<uint64_t> counter{0};
    static const uint64_t salt = std::random_device{}();
    return target.filename().string() + std::string(kTempMark) + std::to_string(::getpid()) + "-" +
           std::to_string(salt ^ counter.fetch_add(1));
}

// Empty text is no number, so "x.tmp--7" yields no writer.
bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The writer's process id of a name TempNameFor made ("<name>.tmp-<pid>-<number>"); 0 for any other name.
pid_t TempWriterOf(std::string_view name) {
    // Searches from the end, because the target's own name may contain the mark. For
    // "save.tmp-41-7" the mark is at 4, the rest is "41-7", the dash is at 2 and the result is 41.
    // A mark at 0 would leave no target name, so it is refused.
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return 0;
    const std::string_view rest = name.substr(mark + kTempMark.size());
    const size_t dash = rest.find('-');
    // At most nine digits are accepted as the process id, so the conversion below can neither
    // throw nor overflow a 32-bit id.
    if (dash == std::string_view::npos || !AllDigits(rest.substr(0, dash)) || !AllDigits(rest.substr(dash + 1)) ||
        dash > 9)
        return 0;
    return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

// Signal 0 delivers nothing and only checks that the process exists. EPERM means it exists but
// belongs to someone else, so it counts as running.
bool ProcessIsRunning(pid_t pid) {
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

// write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on from
// where it stopped. Zero bytes succeed at once.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

Status AtomicWrite(const fs::path& target, std::span<const uint8_t> bytes, mode_t mode) {
    std::error_code ec;
    fs::path folder = target.parent_path();
    // The error is not looked at here: if the folder is still absent, open fails and reports it.
    if (!folder.empty()) fs::create_directories(folder, ec);
    fs::path temp = (folder.empty() ? fs::path(".") : folder) / TempNameFor(target);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return Status::Failure(ErrnoText("cannot create", temp));
    ::fchmod(fd, mode);  // the umask must not widen or narrow what was asked
    // This path leaves the temporary file in place, as a real crash would.
    if (InterruptHook() && InterruptHook()(target)) {
        // Simulated crash: half the bytes reach the temporary file, the target is never touched.
        WriteAll(fd, bytes.data(), bytes.size() / 2);
        ::close(fd);
        return Status::Failure("write interrupted: " + target.string());
    }
    // The flush comes before the rename, so the target's name does not move to content that is
    // still only in memory.
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close may overwrite errno, and the message below needs the value from the failed write or
    // flush.
    int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        errno = savedErrno;
        auto message = ErrnoText("cannot write", temp);
        fs::remove(temp, ec);
        return Status::Failure(message);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        // The message is built before the temporary file is removed, since removing it could
        // change errno.
        auto message = ErrnoText("cannot replace", target);
        fs::remove(temp, ec);
        return Status::Failure(message);
    }
    return Success();
}

}  // namespace

namespace files {

Result<std::vector<uint8_t>> ReadBytes(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Result<std::vector<uint8_t>>::Failure(ErrnoText("cannot open", file));
    struct stat st {};
    // Opening a folder for reading can succeed, so it is told apart here and gets a clear message.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Result<std::vector<uint8_t>>::Failure("is a folder: " + file.string());
    }
    std::vector<uint8_t> out;
    // The size is only a hint for the allocation. The loop reads until the end of the file, so a
    // file that grows or reports size 0 is still read whole.
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    uint8_t buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            auto message = ErrnoText("cannot read", file);
            ::close(fd);
            return Result<std::vector<uint8_t>>::Failure(message);
        }
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return out;
}

Result<std::string> ReadText(const fs::path& file) {
    auto bytes = ReadBytes(file);
    if (!bytes) return Result<std::string>::Failure(bytes.error());
    std::string text(bytes->begin(), bytes->end());
    // The casts matter where char is signed: there 0xEF would be stored as a negative number and
    // never compare equal.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.erase(0, 3);
    return text;
}

Status WriteText(const fs::path& file, std::string_view text) {
    return AtomicWrite(file, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, 0644);
}

Status WriteBytes(const fs::path& file, std::span<const uint8_t> bytes) { return AtomicWrite(file, bytes, 0644); }

// The mode is already given when the temporary file is created, so the content is at no moment
// readable by others.
Status WriteBytesPrivate(const fs::path& file, std::span<const uint8_t> bytes) {
    return AtomicWrite(file, bytes, 0600);
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

Status CreateFolders(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // An error does not count when the folder is there after all.
    if (ec && !fs::is_directory(folder)) return Status::Failure("cannot create " + folder.string() + ": " + ec.message());
    return Success();
}

Status Delete(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) return Status::Failure("cannot delete " + path.string() + ": " + ec.message());
    return Success();
}

// A missing folder gives an empty list. When stat fails, the file is still listed, with size 0 and
// the epoch as its access time.
std::vector<FileInfo> ListFiles(const fs::path& folder) {
    std::vector<FileInfo> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    // Stepping with an error code ends the walk on failure, where a range-based loop would throw.
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        FileInfo info;
        info.path = it->path();
        info.name = fs::relative(it->path(), folder, ec).generic_string();
        struct stat st {};
        if (::stat(it->path().c_str(), &st) == 0) {
            info.size = static_cast<uint64_t>(st.st_size);
            info.lastAccess = std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::seconds(st.st_atim.tv_sec) + std::chrono::nanoseconds(st.st_atim.tv_nsec)));
        }
        out.push_back(std::move(info));
    }
    // Directory order is unspecified. The comparison is by character, so "10" comes before "2".
    std::sort(out.begin(), out.end(), [](const FileInfo& a, const FileInfo& b) { return a.name < b.name; });
    return out;
}

int RemoveStaleTemporaryFiles(const fs::path& folder) {
    // Paths are collected first and removed after the walk, so the iterator does not run over a
    // folder that is changing under it.
    std::vector<fs::path> stale;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const pid_t writer = TempWriterOf(it->path().filename().string());
        // A file whose process id is in use is kept, including this process's own, as its write
        // may be under way.
        if (writer > 0 && !ProcessIsRunning(writer)) stale.push_back(it->path());
    }
    int removed = 0;
    for (const fs::path& file : stale)
        if (fs::remove(file, ec)) ++removed;
    return removed;
}

// An empty function switches the hook off, because AtomicWrite tests it before calling.
void SetWriteInterruptionForTesting(std::function<bool(const fs::path&)> interrupt) {
    InterruptHook() = std::move(interrupt);
}

}  // namespace files

DataFolder::DataFolder(fs::path root) : root_(std::move(root)) {}

fs::path DataFolder::PathOf(std::string_view relative) const {
    // Names join as root + "/" + name, so a leading '/' ("/ClientFlags/x") still lies under the root.
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    // Joining an empty name would add a trailing separator, and the result would no longer equal
    // the root.
    if (relative.empty()) return root_;
    // Joining an absolute path would discard the root, which is why the slashes are stripped
    // first.
    return root_ / fs::path(std::string(relative));
}

}  // namespace platform
