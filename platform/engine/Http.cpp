/*
 * Drives HTTP and file transfers through curl's multi interface without blocking. A submitted
 * request waits in a queue until a poll finds a free slot and gives it a curl handle. During that
 * same poll curl calls back with headers and body bytes, which go straight into the request, and
 * finished transfers are then completed. Curl's resources live in a separate transfer object that
 * is dropped at the end, while the results stay in the request for its holder. A request is
 * finished before its transfer is dropped, so that closing the body file can still report an
 * error.
 */
#include "platform/engine/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"

namespace platform {

namespace {

// Curl's global setup covers the whole process, so the first client runs it and later ones skip
// it. A failure is logged and construction goes on.
void GlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Log::Error("HTTP: curl_global_init failed");
    });
}

// Sizes are compared first, so std::equal cannot read past the end of b. The casts matter because
// std::tolower is undefined for negative char values, which bytes above 0x7F can be.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The result is a view into the caller's characters, so it must be copied before curl's buffer
// goes away, as OnHeader does. It also strips the CR LF that ends each header line.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

CURLM* Multi(void* multi) {
    return static_cast<CURLM*>(multi);
}

}  // namespace

// What curl needs while a transfer runs. Curl keeps plain pointers to the body, the header list
// and the error buffer, so these must stay in place and unchanged until the easy handle is gone.
struct HttpRequest::Transfer {
    std::string method;
    HttpHeaders headers;
    std::vector<uint8_t> body;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::array<char, CURL_ERROR_SIZE> errorBuffer{};

    // The body file, open from the first body bytes until the transfer ends.
    std::FILE* bodyOut = nullptr;

    // The easy handle goes before the header list because it still points to that list. The body
    // file is open here only if Finish has not already closed it.
    ~Transfer() {
        if (bodyOut) std::fclose(bodyOut);
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    // Curl's write callback, run inside curl_multi_perform. The bytes go either to the body file
    // or to bytes_, never both, and are counted in received_ first so that progress works for
    // both.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<HttpRequest*>(user);
        const size_t n = size * count;
        curl_off_t length = -1;
        if (request->transfer_ && curl_easy_getinfo(request->transfer_->easy,
                                                    CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
            request->expectedLength_ = length;
        // Returning less than given makes the transfer fail at once.
        const uint64_t max = request->maxBytes_;
        // With a cap of 4096, an announced length of 5000 is refused on the first piece, before
        // anything is stored. With no announced length, the piece that would take the count past
        // 4096 is refused. A body of exactly 4096 bytes passes.
        if (max > 0 &&
            (request->received_ + n > max ||
             (request->expectedLength_ > 0 && static_cast<uint64_t>(request->expectedLength_) > max))) {
            // Curl itself would report just a generic write error, so the real reason is kept here
            // and CompleteFinished prefers it.
            request->bodyError_ = "the reply is larger than " + std::to_string(max) + " bytes";
            return 0;
        }
        request->received_ += n;
        if (!request->bodyFile_.empty()) {
            Transfer& t = *request->transfer_;
            if (!t.bodyOut) t.bodyOut = std::fopen(request->bodyFile_.c_str(), "wb");
            if (!t.bodyOut || std::fwrite(data, 1, n, t.bodyOut) != n) {
                request->bodyFileFailed_ = true;
                request->bodyError_ =
                    "cannot write " + request->bodyFile_.string() + ": " + std::strerror(errno);
                return 0;
            }
            return n;
        }
        // Under a cap the body is held once: its announced length (checked against the cap above) is
        // reserved up front rather than grown into by doubling.
        if (max > 0 && request->bytes_.empty() && request->expectedLength_ > 0)
            request->bytes_.reserve(static_cast<size_t>(request->expectedLength_));
        request->bytes_.insert(request->bytes_.end(), reinterpret_cast<uint8_t*>(data),
                               reinterpret_cast<uint8_t*>(data) + n);
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<HttpRequest*>(user);
        const size_t n = size * count;
        std::string_view line(data, n);
        if (line.starts_with("HTTP/")) {
            // A new response (after a redirect or a 100 Continue) replaces the previous one's headers.
            request->responseHeaders_.clear();
            request->statusLine_ = std::string(Trim(line));
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            request->responseHeaders_.emplace_back(std::string(Trim(line.substr(0, colon))),
                                                   std::string(Trim(line.substr(colon + 1))));
        }
        return n;
    }
};

HttpRequest::HttpRequest(std::string url, bool highPriority)
    : url_(std::move(url)), highPriority_(highPriority), transfer_(std::make_unique<Transfer>()) {}

// Defined here, where Transfer is a complete type, because the unique_ptr needs that to destroy
// it.
HttpRequest::~HttpRequest() = default;

// A finished request gives 1 even if it failed. Otherwise an unknown length (-1) or a zero length
// gives 0, and 250 of 1000 bytes gives 0.25.
float HttpRequest::Progress() const {
    if (done_) return 1.0f;
    if (expectedLength_ <= 0) return 0.0f;
    return std::min(
        1.0f, static_cast<float>(static_cast<double>(received_) / static_cast<double>(expectedLength_)));
}

std::string HttpRequest::ResponseHeader(std::string_view name) const {
    for (const auto& [key, value] : responseHeaders_)
        if (EqualsIgnoreCase(key, name)) return value;
    return {};
}

// The result shows at once, but curl's handle stays attached. The next Poll detaches it before
// curl runs again, so no late bytes reach an aborted request.
void HttpRequest::Abort() {
    if (done_) return;
    abortRequested_ = true;
    Finish("Aborted");
}

void HttpRequest::Finish(std::string error) {
    done_ = true;
    error_ = std::move(error);
    if (bodyFile_.empty()) return;
    // The file is complete once the transfer lets go of it; a failed transfer leaves none behind.
    if (transfer_ && transfer_->bodyOut) {
        // Closing flushes buffered bytes, so a full disk may show up only now. The error set here
        // then leads to the removal of the file below.
        if (std::fclose(transfer_->bodyOut) != 0 && error_.empty()) {
            bodyFileFailed_ = true;
            error_ = "cannot write " + bodyFile_.string() + ": " + std::strerror(errno);
        }
        // Cleared so that the Transfer destructor does not close the same file twice.
        transfer_->bodyOut = nullptr;
    }
    std::error_code ignored;
    if (!error_.empty()) {
        std::filesystem::remove(bodyFile_, ignored);
    } else if (!std::filesystem::exists(bodyFile_, ignored)) {
        // An empty body never opened it.
        if (std::FILE* empty = std::fopen(bodyFile_.c_str(), "wb")) std::fclose(empty);
    }
}

HttpClient::HttpClient(HttpClientSettings settings) : settings_(std::move(settings)) {
    GlobalInitOnce();
    // With no slots at all the queue would never drain.
    if (settings_.maxConcurrent < 1) settings_.maxConcurrent = 1;
    multi_ = curl_multi_init();
    if (!multi_) Log::Error("HTTP: curl_multi_init failed");
}

// Running requests are detached from the multi handle before it is cleaned up. Callers may still
// hold these requests afterwards and will read "Aborted" from them.
HttpClient::~HttpClient() {
    for (auto& request : running_) {
        request->Abort();
        Release(*request);
    }
    for (auto& request : queued_)
        request->Abort();
    running_.clear();
    queued_.clear();
    if (multi_) curl_multi_cleanup(Multi(multi_));
}

HttpRequestPtr HttpClient::Post(std::string url, HttpHeaders headers, std::vector<uint8_t> body,
                                bool highPriority) {
    return Submit("POST", std::move(url), std::move(headers), std::move(body), highPriority);
}

HttpRequestPtr HttpClient::Get(std::string url, bool highPriority) {
    return Submit("GET", std::move(url), {}, {}, highPriority);
}

// Only queues the request, leaving the caller time to set a size limit or body file before the
// next Poll. Without a multi handle the request comes back already failed.
HttpRequestPtr HttpClient::Submit(std::string method, std::string url, HttpHeaders headers,
                                  std::vector<uint8_t> body, bool highPriority) {
    HttpRequestPtr request(new HttpRequest(std::move(url), highPriority));
    request->transfer_->method = std::move(method);
    request->transfer_->headers = std::move(headers);
    request->transfer_->body = std::move(body);
    if (!multi_) {
        request->Finish("HTTP client unavailable");
        request->transfer_.reset();
        return request;
    }
    // With a and b waiting, an urgent request u1 gives u1, a, b, and a second one u2 then gives
    // u1, u2, a, b.
    if (highPriority) {
        // Ahead of every ordinary request, behind the high-priority ones already waiting.
        auto firstOrdinary = std::find_if(queued_.begin(), queued_.end(),
                                          [](const HttpRequestPtr& r) { return !r->highPriority_; });
        queued_.insert(firstOrdinary, request);
    } else {
        queued_.push_back(request);
    }
    return request;
}

// On failure the request is finished with an error and never enters running_, so Poll can ignore
// the result. The reference t dangles once transfer_ is reset.
bool HttpClient::Start(const HttpRequestPtr& request) {
    HttpRequest::Transfer& t = *request->transfer_;
    t.easy = curl_easy_init();
    if (!t.easy) {
        request->Finish("HTTP: could not create a transfer");
        request->transfer_.reset();
        return false;
    }
    CURL* easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_URL, request->url_.c_str());
    // Curl holds raw pointers to the request. The shared pointer in running_ keeps it alive for as
    // long as the handle is attached.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer.data());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // A redirect must never turn a download into a local file read.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Local peers are reached directly whatever proxy the environment names.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    // curl_easy_setopt is variadic and reads a long here, so the cast is required.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeout.count()));
    if (settings_.requestTimeout.count() > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.requestTimeout.count()));
    // These two options work together: under 1 byte a second for the given number of seconds ends
    // the transfer. Unlike the other timeouts this one is in whole seconds.
    if (settings_.stallTimeout.count() > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings_.stallTimeout.count()));
    }
    if (!settings_.userAgent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, settings_.userAgent.c_str());

    bool hasContentType = false;
    for (const auto& [name, value] : t.headers) {
        if (EqualsIgnoreCase(name, "Content-Type")) hasContentType = true;
        t.headerList = curl_slist_append(t.headerList, (name + ": " + value).c_str());
    }
    if (t.method == "POST") {
        // An empty vector may return a null pointer, and null post fields would make curl ask a
        // read callback for the body. The size is set explicitly because the body may contain zero
        // bytes.
        static const char empty[] = "";
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                         t.body.empty() ? empty : reinterpret_cast<const char*>(t.body.data()));
        // curl would label the body as a form otherwise.
        if (!hasContentType)
            t.headerList = curl_slist_append(t.headerList, "Content-Type: application/octet-stream");
        // No round trip waiting for "100 Continue" before a large body.
        t.headerList = curl_slist_append(t.headerList, "Expect:");
    }
    if (t.headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headerList);

    if (curl_multi_add_handle(Multi(multi_), easy) != CURLM_OK) {
        request->Finish("HTTP: could not start the transfer");
        request->transfer_.reset();
        return false;
    }
    running_.push_back(request);
    return true;
}

// The handle must leave the multi handle before the Transfer destructor cleans it up. A second
// call does nothing, since transfer_ is then null.
void HttpClient::Release(HttpRequest& request) {
    if (request.transfer_ && request.transfer_->easy && multi_)
        curl_multi_remove_handle(Multi(multi_), request.transfer_->easy);
    request.transfer_.reset();
}

void HttpClient::Poll() {
    if (!multi_) return;

    // Let go of what the caller aborted since the last poll.
    std::erase_if(queued_, [](const HttpRequestPtr& r) { return r->abortRequested_; });
    std::erase_if(running_, [this](const HttpRequestPtr& r) {
        if (!r->abortRequested_) return false;
        Release(*r);
        return true;
    });

    // A failed Start takes no slot, so the loop moves on to the next request. With a limit of 8
    // and 6 running, two more start.
    while (!queued_.empty() && static_cast<int>(running_.size()) < settings_.maxConcurrent) {
        HttpRequestPtr next = std::move(queued_.front());
        queued_.pop_front();
        Start(next);
    }

    int stillRunning = 0;
    CURLMcode code = curl_multi_perform(Multi(multi_), &stillRunning);
    if (code != CURLM_OK) Log::Warning(std::string("HTTP: curl_multi_perform: ") + curl_multi_strerror(code));
    CompleteFinished();
}

void HttpClient::CompleteFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        HttpRequest* raw = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
        // Finds the owning shared pointer for the raw one that Start stored in the handle.
        auto it = std::find_if(running_.begin(), running_.end(),
                               [raw](const HttpRequestPtr& r) { return r.get() == raw; });
        if (it == running_.end()) {
            curl_multi_remove_handle(Multi(multi_), message->easy_handle);
            continue;
        }
        // This copy keeps the request alive after the erase, since the caller may have dropped its
        // own.
        HttpRequestPtr request = *it;
        running_.erase(it);

        const CURLcode result = message->data.result;
        long status = 0;
        curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        request->status_ = status;
        std::string error;
        // The most specific cause wins: a refused body, then curl's failure, then the status. A
        // 500 reply that times out midway therefore reports the timeout.
        if (!request->bodyError_.empty()) {
            error = request->bodyError_;
        } else if (result != CURLE_OK) {
            const char* detail = request->transfer_->errorBuffer.data();
            error = *detail ? std::string(detail) : std::string(curl_easy_strerror(result));
        } else if (status >= 400) {
            error = "HTTP " + std::to_string(status);
            // "HTTP/1.1 500 Internal Server Error": the reason follows the code.
            const std::string& line = request->statusLine_;
            // In "HTTP/1.1 500 Internal Server Error" the spaces are at 8 and 12, and the text
            // from 12 on is appended with its space. "HTTP/2 404" has no second space, so the
            // error stays "HTTP 404".
            auto codeAt = line.find(' ');
            auto reasonAt = codeAt == std::string::npos ? std::string::npos : line.find(' ', codeAt + 1);
            if (reasonAt != std::string::npos) error += line.substr(reasonAt);
        }
        // Release invalidates the message: read everything above first. The body file closes first.
        request->Finish(std::move(error));
        Release(*request);
    }
}

// Polls at least once, even with a zero timeout. Running out of time does not abort the request,
// which stays with the client.
bool PollUntilDone(HttpClient& client, const HttpRequest& request, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!request.IsDone()) {
        client.Poll();
        if (request.IsDone()) break;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace platform
