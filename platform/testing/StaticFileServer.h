#pragma once
// Serves the files under one folder over loopback HTTP (GET and HEAD): "/a/b.zip" is root/a/b.zip.
// Missing files and folders are 404, paths that would leave the folder 403, other methods 405. Counts
// requests per path so a test can tell that nothing was fetched, and can force a status on a path.
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/testing/LocalHttpServer.h"

namespace platform {

class StaticFileServer {
public:
    explicit StaticFileServer(std::filesystem::path root);

    const std::filesystem::path& Root() const { return root_; }
    int Port() const { return server_.Port(); }
    std::string BaseUrl() const { return server_.BaseUrl(); }
    std::string Url(std::string_view path) const { return server_.Url(path); }

    // Requests for this path ("/a/b.zip"), served or not.
    int RequestCount(std::string_view path) const { return server_.RequestCount(path); }
    int TotalRequests() const { return static_cast<int>(server_.Requests().size()); }

    // Answers the path with this status and a short text body instead of the file; 0 serves it again.
    void ForceStatus(std::string path, int status);
    // Sends every file body in pieces with a pause between them (0 bytes: all at once).
    void SetThrottle(std::size_t chunkBytes, std::chrono::milliseconds delay);

    bool Start() { return server_.Start(); }
    void Stop() { server_.Stop(); }
    // The underlying server, for extra handlers and the request record.
    LocalHttpServer& Server() { return server_; }

private:
    LocalHttpResponse Serve(const LocalHttpRequest& request);

    std::filesystem::path root_;
    mutable std::mutex mutex_;
    std::map<std::string, int, std::less<>> forced_;
    std::size_t chunkBytes_ = 0;
    std::chrono::milliseconds chunkDelay_{0};
    // Last, so it stops (and no handler runs) before the members above go away.
    LocalHttpServer server_;
};

}  // namespace platform
