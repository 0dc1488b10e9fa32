#pragma once
// HTTP (and file://) requests driven by one non-blocking client that the engine polls once per frame.
// Nothing here waits or starts a thread: a request only moves forward inside HttpClient::Poll().
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/PendingOperation.h"

namespace platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

class HttpRequest : public PendingOperation {
public:
    ~HttpRequest() override;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    bool IsDone() const override { return done_; }
    // Share of the body received, when its length is known; 0 until done otherwise, 1 once done.
    float Progress() const override;
    // Empty on success. Otherwise what went wrong: the transfer's own failure text, "HTTP <status>
    // <reason>" for a status of 400 or more, or "Aborted".
    const std::string& Error() const { return error_; }
    bool Succeeded() const { return done_ && error_.empty(); }
    // The last response's status; 0 when no HTTP response arrived (refused, file://, aborted).
    long Status() const { return status_; }
    // The response body, also for an error status.
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }
    // Headers of the last response (after redirects), in the order received.
    const HttpHeaders& ResponseHeaders() const { return responseHeaders_; }
    // First response header of that name, ignoring case; empty when absent.
    std::string ResponseHeader(std::string_view name) const;
    const std::string& Url() const { return url_; }
    bool HighPriority() const { return highPriority_; }
    // Ends the request at once with Error() "Aborted"; the client lets go of the transfer on its next
    // Poll(). Does nothing once done.
    void Abort();

    // Set before the next Poll(). A body of more than maxBytes fails the transfer as soon as it is known
    // to ("the reply is larger than N bytes"); 0 sets no limit.
    void SetMaxBytes(uint64_t maxBytes) { maxBytes_ = maxBytes; }
    // The body goes to this file (made anew) as it arrives, and Bytes() stays empty; a failed transfer
    // removes the file.
    void SetBodyFile(std::filesystem::path file) { bodyFile_ = std::move(file); }
    // Bytes of the body received so far.
    uint64_t ReceivedBytes() const { return received_; }
    // The transfer failed because the body file could not be written: the device failed, not the network.
    bool BodyFileFailed() const { return bodyFileFailed_; }

private:
    friend class HttpClient;
    struct Transfer;

    HttpRequest(std::string url, bool highPriority);
    void Finish(std::string error);

    std::string url_;
    bool highPriority_ = false;
    bool done_ = false;
    bool abortRequested_ = false;
    std::string error_;
    long status_ = 0;
    std::string statusLine_;
    std::vector<uint8_t> bytes_;
    HttpHeaders responseHeaders_;
    int64_t expectedLength_ = -1;
    uint64_t maxBytes_ = 0;
    uint64_t received_ = 0;
    bool bodyFileFailed_ = false;
    std::filesystem::path bodyFile_;
    // Why the body was refused mid-transfer; the transfer's own error otherwise.
    std::string bodyError_;
    std::unique_ptr<Transfer> transfer_;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

struct HttpClientSettings {
    std::chrono::milliseconds connectTimeout{15000};
    // Whole-request limit; zero means none (a stalled transfer still fails through the low-speed guard).
    std::chrono::milliseconds requestTimeout{0};
    // A transfer slower than one byte a second for this long fails.
    std::chrono::seconds stallTimeout{60};
    // Transfers running at once; the rest wait in a queue, high-priority ones first.
    int maxConcurrent = 8;
    std::string userAgent = "client";
};

// Owns the transfers. Keeps each request alive until it is done, so a caller may drop its handle.
// Destroying the client aborts whatever is still queued or running.
class HttpClient {
public:
    explicit HttpClient(HttpClientSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Without a Content-Type header the body is sent as application/octet-stream.
    HttpRequestPtr Post(std::string url, HttpHeaders headers, std::vector<uint8_t> body,
                        bool highPriority = false);
    // A download: http(s):// or file://.
    HttpRequestPtr Get(std::string url, bool highPriority = false);

    // Starts queued transfers, moves every running one forward without blocking, and completes the
    // finished ones. Call once per frame.
    void Poll();

    // Queued plus running.
    int Outstanding() const { return static_cast<int>(queued_.size() + running_.size()); }
    const HttpClientSettings& Settings() const { return settings_; }

private:
    HttpRequestPtr Submit(std::string method, std::string url, HttpHeaders headers, std::vector<uint8_t> body,
                          bool highPriority);
    bool Start(const HttpRequestPtr& request);
    void Release(HttpRequest& request);
    void CompleteFinished();

    HttpClientSettings settings_;
    void* multi_ = nullptr;
    std::deque<HttpRequestPtr> queued_;
    std::vector<HttpRequestPtr> running_;
};

// Polls with tiny sleeps until the request is done or the time is up; true when done. For tests and
// tools only: the engine polls once per frame instead.
bool PollUntilDone(HttpClient& client, const HttpRequest& request, std::chrono::milliseconds timeout);

}  // namespace platform
