/*
 * Answers requests with files from one folder through a fallback handler on the embedded server. A
 * request meets the forced statuses first, then the method check, then the path checks, and the
 * file is read from disk anew each time. The forced statuses and throttle settings are shared
 * between the test and the handler, guarded by mutex_.
 */
#include "platform/testing/StaticFileServer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace platform {

namespace {

// The match is case-sensitive, so ".PNG" gets the general binary type.
std::string ContentTypeFor(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".txt") return "text/plain";
    if (ext == ".zip") return "application/zip";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    return "application/octet-stream";
}

// Compares whole path components, so /data/a contains /data/a/x but not /data/ab. The root counts
// as inside itself. Both paths must already be canonical.
bool IsInside(const std::filesystem::path& root, const std::filesystem::path& candidate) {
    auto [rootEnd, candidateAt] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    return rootEnd == root.end();
}

}  // namespace

StaticFileServer::StaticFileServer(std::filesystem::path root) {
    std::error_code ec;
    // Serve compares canonical paths, so a root reached through a link has to be resolved here or
    // no file would appear to be inside it.
    root_ = std::filesystem::weakly_canonical(root, ec);
    if (ec) root_ = std::move(root);
    server_.SetFallback([this](const LocalHttpRequest& request) { return Serve(request); });
}

void StaticFileServer::ForceStatus(std::string path, int status) {
    std::lock_guard lock(mutex_);
    if (status == 0)
        forced_.erase(path);
    else
        forced_[std::move(path)] = status;
}

void StaticFileServer::SetThrottle(std::size_t chunkBytes, std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    chunkBytes_ = chunkBytes;
    chunkDelay_ = delay;
}

LocalHttpResponse StaticFileServer::Serve(const LocalHttpRequest& request) {
    std::size_t chunkBytes = 0;
    std::chrono::milliseconds chunkDelay{0};
    {
        // The settings are copied and the lock released before any file is read, so a slow read
        // does not hold up the setters.
        std::lock_guard lock(mutex_);
        // Checked first, so a status can be forced for any method and for a path with no file.
        if (auto it = forced_.find(request.path); it != forced_.end())
            return LocalHttpResponse::Text("Forced status " + std::to_string(it->second), it->second);
        chunkBytes = chunkBytes_;
        chunkDelay = chunkDelay_;
    }
    if (request.method != "GET" && request.method != "HEAD")
        return LocalHttpResponse::Text("Method Not Allowed", 405);

    // The leading slash is dropped because joining an absolute path would replace root_.
    // Normalizing turns "/a/../b" into "b", while "/a/../../x" becomes "../x" and is refused
    // below.
    std::filesystem::path relative = std::filesystem::path(request.path).relative_path().lexically_normal();
    if (request.path.find('\0') != std::string::npos || relative.is_absolute() ||
        (!relative.empty() && *relative.begin() == ".."))
        return LocalHttpResponse::Text("Forbidden", 403);

    // Resolving links too: a link inside the folder must not lead outside it.
    std::error_code ec;
    // Tolerates a missing tail, so an absent file goes on to the 404 instead of ending as an error
    // here.
    const std::filesystem::path file = std::filesystem::weakly_canonical(root_ / relative, ec);
    if (ec || !IsInside(root_, file)) return LocalHttpResponse::Text("Forbidden", 403);
    if (!std::filesystem::is_regular_file(file, ec)) return LocalHttpResponse::NotFound();

    std::ifstream in(file, std::ios::binary);
    if (!in) return LocalHttpResponse::NotFound();
    LocalHttpResponse response = LocalHttpResponse::Bytes(
        std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), 200,
        ContentTypeFor(file));
    response.chunkBytes = chunkBytes;
    response.chunkDelay = chunkDelay;
    return response;
}

}  // namespace platform
