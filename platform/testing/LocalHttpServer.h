#pragma once
// A small HTTP server on the loopback interface for tests and tools: handlers by path, a record of
// every request it received. It runs on background threads of its own (a test peer, not client code),
// so handlers run on a server thread: whatever they share with the test must be safe to share.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace platform {

struct LocalHttpRequest {
    std::string method;
    // Percent-decoded, without the query.
    std::string path;
    // The raw text after '?', empty when there is none.
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<uint8_t> body;

    // First header of that name, ignoring case; empty when absent.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
    std::string BodyText() const { return std::string(body.begin(), body.end()); }
};

struct LocalHttpResponse {
    int status = 200;
    std::string contentType = "application/octet-stream";
    std::vector<uint8_t> body;
    std::vector<std::pair<std::string, std::string>> headers;
    // When non-zero the body goes out in pieces of this size with chunkDelay between them, so a client
    // sees a slow download (progress, timeouts).
    std::size_t chunkBytes = 0;
    std::chrono::milliseconds chunkDelay{0};
    // Sends no Content-Length (chunked transfer encoding); only with chunkBytes.
    bool lengthUnknown = false;

    static LocalHttpResponse Text(std::string text, int status = 200, std::string contentType = "text/plain");
    static LocalHttpResponse Bytes(std::vector<uint8_t> bytes, int status = 200,
                                   std::string contentType = "application/octet-stream");
    static LocalHttpResponse NotFound();
};

using LocalHttpHandler = std::function<LocalHttpResponse(const LocalHttpRequest&)>;

class LocalHttpServer {
public:
    // Starts at once on an ephemeral port of 127.0.0.1.
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Starts again after Stop(), on the same port when it is still free so stored URLs keep working.
    // False (with a log line) when no port could be bound.
    bool Start();
    // Returns once the server threads have ended; connections that arrive later are refused.
    void Stop();
    bool Running() const { return thread_.joinable(); }

    int Port() const { return port_; }
    // "http://127.0.0.1:PORT/"
    std::string BaseUrl() const;
    // BaseUrl() followed by the path, which may start with '/'.
    std::string Url(std::string_view path) const;

    // Any method on exactly this path, or on every path starting with the part before a final '*'
    // ("/packs/*"). An exact path wins over a prefix, a longer prefix over a shorter. Safe while running.
    void Handle(std::string path, LocalHttpHandler handler);
    // For paths no handler takes; 404 by default.
    void SetFallback(LocalHttpHandler handler);

    // Every request received so far, in arrival order.
    std::vector<LocalHttpRequest> Requests() const;
    int RequestCount(std::string_view path) const;
    void ClearRequests();

private:
    LocalHttpResponse Dispatch(const LocalHttpRequest& request);

    mutable std::mutex mutex_;
    std::map<std::string, LocalHttpHandler, std::less<>> exact_;
    std::map<std::string, LocalHttpHandler, std::less<>> prefixes_;
    LocalHttpHandler fallback_;
    std::vector<LocalHttpRequest> requests_;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> stopping_;
    int port_ = 0;
};

// A loopback port with nothing listening on it (bound, read and closed again), for refused connections.
int UnusedLoopbackPort();

}  // namespace platform
