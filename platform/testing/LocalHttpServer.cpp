/*
 * Serves HTTP on loopback by putting a table of handlers behind httplib. Each request is converted
 * to a LocalHttpRequest, recorded and matched in Dispatch, and the handler's answer is turned back
 * into an httplib response, sent whole or in timed pieces. Handlers and the request record sit in
 * LocalHttpServer under mutex_, while the httplib server, its thread and the stop flag are made
 * anew by each successful Start(). That is why both survive a stop and a restart.
 */
#include "platform/testing/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/core/Log.h"

namespace platform {

namespace {

constexpr const char* kHost = "127.0.0.1";

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter too: tolower is undefined for negative char values.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

LocalHttpRequest FromHttplib(const httplib::Request& req) {
    LocalHttpRequest out;
    out.method = req.method;
    out.path = req.path;
    // Taken from the raw target, so escapes stay as sent: "/b?x=1&y=%20" gives "x=1&y=%20".
    if (auto q = req.target.find('?'); q != std::string::npos) out.query = req.target.substr(q + 1);
    for (const auto& [name, value] : req.headers) {
        // httplib adds these itself; they were not on the wire.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        out.headers.emplace_back(name, value);
    }
    out.body.assign(req.body.begin(), req.body.end());
    return out;
}

void ToHttplib(LocalHttpResponse reply, httplib::Response& res, std::shared_ptr<std::atomic<bool>> stopping) {
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        res.set_header(name, value);
    // An empty body takes this way even when chunkBytes is set, so the piecewise code below always
    // has at least one byte to send.
    if (reply.chunkBytes == 0 || reply.body.empty()) {
        res.set_content(reinterpret_cast<const char*>(reply.body.data()), reply.body.size(),
                        reply.contentType);
        return;
    }
    // httplib asks for the pieces after this function has returned, so the body is shared with the
    // callbacks instead of staying in the local reply.
    auto body = std::make_shared<std::vector<uint8_t>>(std::move(reply.body));
    const std::size_t chunk = reply.chunkBytes;
    const auto delay = reply.chunkDelay;
    // Writes one piece per call, pausing before every piece but the first.
    auto writePiece = [body, chunk, delay, stopping](std::size_t offset, httplib::DataSink& sink) {
        if (stopping->load()) return false;
        if (offset > 0 && delay.count() > 0) std::this_thread::sleep_for(delay);
        const std::size_t n = std::min(chunk, body->size() - offset);
        return sink.write(reinterpret_cast<const char*>(body->data()) + offset, n);
    };
    if (reply.lengthUnknown) {
        res.set_chunked_content_provider(reply.contentType,
                                         [body, writePiece](std::size_t offset, httplib::DataSink& sink) {
                                             // Without a declared length httplib cannot tell when
                                             // the body is over, so the call after the last piece
                                             // must say done.
                                             if (offset >= body->size()) {
                                                 sink.done();
                                                 return true;
                                             }
                                             return writePiece(offset, sink);
                                         });
    } else {
        res.set_content_provider(body->size(), reply.contentType,
                                 [writePiece](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     return writePiece(offset, sink);
                                 });
    }
}

}  // namespace

std::string LocalHttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualsIgnoreCase(key, name)) return value;
    return {};
}

bool LocalHttpRequest::HasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [name](const auto& header) { return EqualsIgnoreCase(header.first, name); });
}

LocalHttpResponse LocalHttpResponse::Text(std::string text, int status, std::string contentType) {
    LocalHttpResponse r;
    r.status = status;
    r.contentType = std::move(contentType);
    r.body.assign(text.begin(), text.end());
    return r;
}

LocalHttpResponse LocalHttpResponse::Bytes(std::vector<uint8_t> bytes, int status, std::string contentType) {
    LocalHttpResponse r;
    r.status = status;
    r.contentType = std::move(contentType);
    r.body = std::move(bytes);
    return r;
}

LocalHttpResponse LocalHttpResponse::NotFound() {
    return Text("Not Found", 404);
}

LocalHttpServer::LocalHttpServer() {
    Start();
}

LocalHttpServer::~LocalHttpServer() {
    Stop();
}

bool LocalHttpServer::Start() {
    // A second call while running changes nothing and counts as success.
    if (Running()) return true;
    auto server = std::make_unique<httplib::Server>();
    // Each start gets a fresh flag, shared with the replies of that run. A reply left from an
    // earlier run goes on seeing its own flag as true.
    auto stopping = std::make_shared<std::atomic<bool>>(false);
    // One request per connection: no idle keep-alive connection can hold Stop() back.
    server->set_keep_alive_max_count(1);
    auto route = [this, stopping](const httplib::Request& req, httplib::Response& res) {
        ToHttplib(Dispatch(FromHttplib(req)), res, stopping);
    };
    // Each of these methods takes every path to the same route, so the choice by path is left to
    // Dispatch, and handlers can be added while the server runs.
    server->Get(".*", route);
    server->Post(".*", route);
    server->Put(".*", route);
    server->Patch(".*", route);
    server->Delete(".*", route);
    server->Options(".*", route);

    int port = -1;
    // port_ is 0 until the first successful start, so only a restart tries a fixed port. If that
    // fails, any free port is taken and URLs handed out earlier no longer fit.
    if (port_ > 0 && server->bind_to_port(kHost, port_)) port = port_;
    if (port < 0) {
        if (port_ > 0) Log::Warning("LocalHttpServer: port " + std::to_string(port_) + " is taken, moving");
        port = server->bind_to_any_port(kHost);
    }
    if (port <= 0) {
        Log::Error("LocalHttpServer: could not bind a loopback port");
        return false;
    }
    port_ = port;
    // The thread gets the plain pointer because server_ belongs to this object; it stays valid
    // since Stop() joins the thread before it resets server_.
    httplib::Server* raw = server.get();
    server_ = std::move(server);
    stopping_ = std::move(stopping);
    thread_ = std::thread([raw] { raw->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs; wait for it so Stop() never hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!raw->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void LocalHttpServer::Stop() {
    if (!Running()) return;
    // Set before stop() so that slow replies break off at their next piece; otherwise the join
    // below would wait for whole bodies. port_ is left alone for the next Start().
    stopping_->store(true);
    server_->stop();
    thread_.join();
    server_.reset();
}

std::string LocalHttpServer::BaseUrl() const {
    return std::string("http://") + kHost + ":" + std::to_string(port_) + "/";
}

std::string LocalHttpServer::Url(std::string_view path) const {
    if (path.starts_with('/')) path.remove_prefix(1);
    return BaseUrl() + std::string(path);
}

void LocalHttpServer::Handle(std::string path, LocalHttpHandler handler) {
    std::lock_guard lock(mutex_);
    if (path.ends_with('*')) {
        path.pop_back();
        prefixes_[std::move(path)] = std::move(handler);
    } else {
        exact_[std::move(path)] = std::move(handler);
    }
}

void LocalHttpServer::SetFallback(LocalHttpHandler handler) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(handler);
}

// Returns a copy made under the lock, so the caller can read it while further requests come in.
std::vector<LocalHttpRequest> LocalHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Compares the decoded path without the query and counts requests of any method, whatever the
// answer was.
int LocalHttpServer::RequestCount(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(requests_.begin(), requests_.end(), [path](const auto& r) { return r.path == path; }));
}

void LocalHttpServer::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// The request is recorded before a handler is looked for, so requests answered with 404 or 500 are
// in the record too. The handler is copied under the lock and called after its release: it may
// then call Requests() or Handle() on this server without blocking itself, and a slow one does not
// hold up others.
LocalHttpResponse LocalHttpServer::Dispatch(const LocalHttpRequest& request) {
    LocalHttpHandler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (auto it = exact_.find(request.path); it != exact_.end()) {
            handler = it->second;
        } else {
            std::size_t best = 0;
            for (const auto& [prefix, candidate] : prefixes_) {
                // The first match is taken whatever its length, since an empty prefix could never
                // beat a best of 0. For "/a/b/other", "/a/" matches with length 3 and "/a/b/" then
                // replaces it with length 5.
                if (request.path.starts_with(prefix) && (!handler || prefix.size() > best)) {
                    handler = candidate;
                    best = prefix.size();
                }
            }
        }
        // Reached with an empty handler only when no exact path and no prefix gave one.
        if (!handler) handler = fallback_;
    }
    if (!handler) return LocalHttpResponse::NotFound();
    // Handlers are test code: a throw becomes a 500 rather than taking the server thread down.
    try {
        return handler(request);
    } catch (const std::exception& e) {
        Log::Error(std::string("LocalHttpServer: handler for ") + request.path + " threw: " + e.what());
    } catch (...) {
        Log::Error("LocalHttpServer: handler for " + request.path + " threw");
    }
    return LocalHttpResponse::Text("Handler failed", 500);
}

int UnusedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then reads back. If a step
    // fails the result is 0. The port is not reserved once the socket is closed.
    addr.sin_port = 0;
    int port = 0;
    socklen_t len = sizeof(addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

}  // namespace platform
