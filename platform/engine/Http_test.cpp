/*
 * Exercises the HTTP client end to end against servers on the local machine and against local
 * files. A test registers handlers that shape the reply (its size, pace and whether its length is
 * announced), submits requests, then polls the client from its own thread until they are done or a
 * deadline passes. Nothing is sent before the first poll, and several tests rely on this to set
 * limits or fill the queue beforehand. The checks then compare what the request holds with what
 * the server saw.
 */
#include "platform/engine/Http.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "platform/engine/FileAddress.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/StaticFileServer.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// An upper bound for a hung test. The wait loops stop as soon as their requests are done, so a
// passing test rarely comes near it.
constexpr auto kTimeout = 10s;

// The same size and seed give the same bytes again, so a test can rebuild the expected body
// instead of keeping it.
std::vector<uint8_t> RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(rng());
    return out;
}

// A temporary folder that lasts as long as the object. The process id keeps parallel test runs
// apart, and the counter does so for folders within one run.
class ScratchFolder {
public:
    ScratchFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("http_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        // The error_code overload reports failure without throwing, since an exception leaving a
        // destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    // Parent folders are made as needed, so a name like "packs/big.bin" works. The stream is a
    // temporary that closes at the end of its statement, so the bytes are written out before the
    // path is returned.
    std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return file;
    }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// Waits for a group of requests on one client, with a single poll moving them all forward. It
// returns false when time runs out and leaves the unfinished ones running.
bool PollAllDone(HttpClient& client, const std::vector<HttpRequestPtr>& requests,
                 std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        if (std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r->IsDone(); }))
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST(HttpTest, PostDeliversHeadersAndBodyAndReturnsTheReply) {
    LocalHttpServer server;
    // Zero bytes at both ends and a 0xff show that the body is handled by length, not as text that
    // stops at the first zero.
    const std::vector<uint8_t> reply = {0x00, 0xff, 'o', 'k', 0x00};
    server.Handle("/api/call", [&](const LocalHttpRequest&) {
        auto response = LocalHttpResponse::Bytes(reply);
        response.headers.emplace_back("X-Reply", "yes");
        return response;
    });
    HttpClient client;
    const std::vector<uint8_t> body = {0x01, 0x00, 0x80, 0xff, '{', '}'};
    auto request = client.Post(server.Url("/api/call"),
                               {{"X-Session", "abc 123"}, {"Content-Type", "application/json"}}, body);
    ASSERT_TRUE(PollUntilDone(client, *request, kTimeout));

    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Bytes(), reply);
    // The server sent "X-Reply", so this also checks that lookup ignores case.
    EXPECT_EQ(request->ResponseHeader("x-reply"), "yes");
    ASSERT_EQ(server.Requests().size(), 1u);
    const LocalHttpRequest seen = server.Requests()[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/api/call");
    EXPECT_EQ(seen.Header("X-Session"), "abc 123");
    EXPECT_EQ(seen.Header("content-type"), "application/json");
    // Start lists "Expect:" with no value, which tells curl to leave that header out.
    EXPECT_FALSE(seen.HasHeader("Expect"));
    EXPECT_EQ(seen.body, body);
}

TEST(HttpTest, PostWithoutContentTypeSendsALargeBodyAsBytes) {
    // Labelled as a form, a body this size would be refused by the server.
    LocalHttpServer server;
    server.Handle("/upload", [](const LocalHttpRequest& r) {
        return LocalHttpResponse::Text(std::to_string(r.body.size()));
    });
    HttpClient client;
    const auto body = RandomBytes(100'000, 7);
    auto request = client.Post(server.Url("upload"), {}, body);
    ASSERT_TRUE(PollUntilDone(client, *request, kTimeout));

    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Text(), "100000");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(server.Requests()[0].body, body);
}

// Samples progress after each poll rather than just at the end. The file is 1 MiB and the throttle
// is set to 64 KiB, a sixteenth of it, so polls should land while the body is only partly there.
TEST(HttpTest, DownloadProgressRisesFromZeroToOne) {
    ScratchFolder folder;
    const auto content = RandomBytes(1 << 20, 42);
    folder.Write("packs/big.bin", content);
    StaticFileServer files(folder.Path());
    files.SetThrottle(64 * 1024, 5ms);
    HttpClient client;

    auto request = client.Get(files.Url("/packs/big.bin"));
    // Taken before any poll, when the length is still unknown, which is why the first sample must
    // be exactly 0.
    std::vector<float> seen = {request->Progress()};
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        seen.push_back(request->Progress());
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(request->IsDone());

    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Bytes(), content);
    EXPECT_EQ(seen.front(), 0.0f);
    EXPECT_EQ(seen.back(), 1.0f);
    // Equal neighbours are allowed, since many polls bring no new bytes, but a drop would fail
    // here.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.0f && p < 1.0f; }));
    EXPECT_EQ(files.RequestCount("/packs/big.bin"), 1);
}

// The body comes in ten pieces of 20,000 bytes without an announced length, so no share can be
// worked out until the end.
TEST(HttpTest, ProgressWithoutAKnownLengthStaysZeroUntilDone) {
    LocalHttpServer server;
    server.Handle("/stream", [](const LocalHttpRequest&) {
        auto response = LocalHttpResponse::Bytes(RandomBytes(200'000, 3));
        response.chunkBytes = 20'000;
        response.chunkDelay = 5ms;
        response.lengthUnknown = true;
        return response;
    });
    HttpClient client;
    auto request = client.Get(server.Url("/stream"));
    bool sawPartialBody = false;
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        // The poll just above may have finished the request, and progress is then 1.
        if (!request->IsDone()) {
            EXPECT_EQ(request->Progress(), 0.0f);
            sawPartialBody |= !request->Bytes().empty();
        }
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(request->IsDone());
    // Proves that zero was read while bytes were already arriving, not just before the reply
    // began.
    EXPECT_TRUE(sawPartialBody);
    EXPECT_EQ(request->Progress(), 1.0f);
    EXPECT_EQ(request->Bytes(), RandomBytes(200'000, 3));
}

// Covers both ways to hit the limit. "/known" announces 5000 bytes and is refused on that figure
// alone, while "/unknown" has to be counted until it passes 4096.
TEST(HttpTest, ABodyOverItsLimitFailsWithoutBeingKept) {
    LocalHttpServer server;
    server.Handle("/known",
                  [](const LocalHttpRequest&) { return LocalHttpResponse::Bytes(RandomBytes(5000, 1)); });
    server.Handle("/unknown", [](const LocalHttpRequest&) {
        auto response = LocalHttpResponse::Bytes(RandomBytes(200'000, 2));
        response.chunkBytes = 20'000;
        response.lengthUnknown = true;
        return response;
    });
    HttpClient client;
    for (const char* path : {"/known", "/unknown"}) {
        SCOPED_TRACE(path);
        auto request = client.Get(server.Url(path));
        request->SetMaxBytes(4096);
        ASSERT_TRUE(PollUntilDone(client, *request, kTimeout));
        EXPECT_EQ(request->Error(), "the reply is larger than 4096 bytes");
        EXPECT_LE(request->Bytes().size(), 4096u);
    }
    auto fits = client.Get(server.Url("/known"));
    // A limit equal to the body size must pass, which pins the comparison as strictly greater.
    fits->SetMaxBytes(5000);
    ASSERT_TRUE(PollUntilDone(client, *fits, kTimeout));
    EXPECT_EQ(fits->Error(), "");
    EXPECT_EQ(fits->Bytes().size(), 5000u);
}

TEST(HttpTest, ABodyFileTakesTheBodyAsItArrivesAndGoesWhenTheTransferFails) {
    ScratchFolder folder;
    const auto content = RandomBytes(300'000, 7);
    folder.Write("packs/big.bin", content);
    StaticFileServer files(folder.Path());
    files.SetThrottle(64 * 1024, 1ms);
    HttpClient client;
    const auto target = folder.Path() / "big.part";
    auto request = client.Get(files.Url("/packs/big.bin"));
    request->SetBodyFile(target);
    ASSERT_TRUE(PollUntilDone(client, *request, kTimeout));
    EXPECT_EQ(request->Error(), "");
    EXPECT_TRUE(request->Bytes().empty());
    // Bytes sent to a file are still counted, although Bytes() stays empty.
    EXPECT_EQ(request->ReceivedBytes(), content.size());
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), content);

    auto capped = client.Get(files.Url("/packs/big.bin"));
    capped->SetBodyFile(folder.Path() / "capped.part");
    // The body is 300,000 bytes, so this transfer must fail. No file may remain, whether the limit
    // was hit on the announced length or after some bytes had been written.
    capped->SetMaxBytes(100'000);
    ASSERT_TRUE(PollUntilDone(client, *capped, kTimeout));
    EXPECT_FALSE(capped->Error().empty());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "capped.part"));
}

// One row of the failure table. The address comes from a function because it can depend on the
// port of the running server. An empty errorFragment matches any text, for cases where the wording
// is curl's own.
struct FailureCase {
    const char* name;
    std::function<std::string(LocalHttpServer&)> url;
    long status;
    const char* errorFragment;
};

TEST(HttpTest, FailuresComeBackAsErrorText) {
    LocalHttpServer server;
    server.Handle("/boom", [](const LocalHttpRequest&) { return LocalHttpResponse::Text("broken", 500); });
    // A hundred pieces of 10 bytes, 50 ms apart, take about 5 seconds. That is far beyond the 300
    // ms request limit set below, yet within kTimeout.
    server.Handle("/slow", [](const LocalHttpRequest&) {
        auto response = LocalHttpResponse::Text(std::string(1000, 'x'));
        response.chunkBytes = 10;
        response.chunkDelay = 50ms;
        return response;
    });
    const FailureCase cases[] = {
        {"refused",
         [](LocalHttpServer&) { return "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/"; }, 0,
         ""},
        {"status 500", [](LocalHttpServer& s) { return s.Url("/boom"); }, 500, "500"},
        {"unregistered path", [](LocalHttpServer& s) { return s.Url("/nothing/here"); }, 404, "404"},
        {"timeout", [](LocalHttpServer& s) { return s.Url("/slow"); }, 200, "timed out"},
        {"not a URL", [](LocalHttpServer&) { return std::string("no scheme at all"); }, 0, ""},
        {"unsupported scheme", [](LocalHttpServer&) { return std::string("ftp://127.0.0.1/x"); }, 0, ""},
    };
    HttpClientSettings settings;
    settings.requestTimeout = 300ms;
    HttpClient client(settings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = client.Get(c.url(server));
        ASSERT_TRUE(PollUntilDone(client, *request, kTimeout));
        // This check gives the rows with an empty fragment their meaning, since searching for an
        // empty string always succeeds.
        EXPECT_NE(request->Error(), "");
        EXPECT_NE(request->Error().find(c.errorFragment), std::string::npos) << request->Error();
        // The timeout row expects 200 because the status line arrived before the time ran out.
        // Rows that never get an HTTP response stay at 0.
        EXPECT_EQ(request->Status(), c.status);
    }
}

// An error status is still a complete transfer to curl, so the body is delivered as usual and the
// error text is built from the status line.
TEST(HttpTest, ErrorStatusNamesCodeAndReasonAndKeepsTheBody) {
    LocalHttpServer server;
    server.Handle("/boom", [](const LocalHttpRequest&) { return LocalHttpResponse::Text("broken", 500); });
    HttpClient client;
    auto request = client.Post(server.Url("/boom"), {}, {});
    ASSERT_TRUE(PollUntilDone(client, *request, kTimeout));
    EXPECT_EQ(request->Error(), "HTTP 500 Internal Server Error");
    EXPECT_EQ(request->Text(), "broken");
}

TEST(HttpTest, FileUrlsReadLocalFiles) {
    ScratchFolder folder;
    const auto content = RandomBytes(300'000, 5);
    const auto file = folder.Write("data/clientData.zip", content);
    HttpClient client;

    // A present and an absent file share one client, so the failure of one must not disturb the
    // other.
    auto present = client.Get("file://" + file.string());
    auto missing = client.Get("file://" + (folder.Path() / "data/absent.zip").string());
    ASSERT_TRUE(PollAllDone(client, {present, missing}, kTimeout));

    EXPECT_EQ(present->Error(), "");
    EXPECT_EQ(present->Bytes(), content);
    EXPECT_EQ(present->Progress(), 1.0f);
    // Reading a file involves no HTTP response, so success has to be judged by the empty error and
    // not by a status of 200.
    EXPECT_EQ(present->Status(), 0);
    EXPECT_NE(missing->Error(), "");
    EXPECT_TRUE(missing->Bytes().empty());
}

TEST(HttpTest, FileAddressesReadBackNamesWithSpacesHashesAndPercents) {
    ScratchFolder folder;
    const auto content = RandomBytes(1000, 6);
    // "%41" would read back as "A" unescaped, '#' would end the path and '?' start a query.
    const auto file = folder.Write("my data #1 %41?x=1&y/\xE5\x9C\x96 -._~", content);
    // A decoy with other content, at the path that results if "%41" is decoded to "A". Reading it
    // by mistake fails the comparison at the end.
    folder.Write("my data #1 A?x=1&y/\xE5\x9C\x96 -._~", RandomBytes(1000, 7));
    const std::string address = FileAddress(file);
    EXPECT_EQ(address.find_first_of(" #?&\\"), std::string::npos) << address;
    // The three bytes of the non-ASCII character and the space are escaped, while the characters
    // "-._~" stay as they are.
    EXPECT_TRUE(address.ends_with("/%E5%9C%96%20-._~")) << address;
    EXPECT_EQ(FileAddress(folder.Path() / "a/"), "file://" + (folder.Path() / "a/").generic_string());

    HttpClient client;
    auto read = client.Get(address);
    ASSERT_TRUE(PollUntilDone(client, *read, kTimeout));
    EXPECT_EQ(read->Error(), "");
    EXPECT_EQ(read->Bytes(), content);
}

// Sixty requests share sixteen slots, so the rest wait and start as others finish. Odd numbers are
// downloads and even ones are posts with a one-byte body. Each reply repeats its own path and
// query, so mixed-up replies would show.
TEST(HttpTest, ManyRequestsInFlightAllComplete) {
    LocalHttpServer server;
    server.Handle("/item/*", [](const LocalHttpRequest& r) {
        auto response = LocalHttpResponse::Text(r.path + "?" + r.query);
        response.chunkBytes = 4;
        response.chunkDelay = 2ms;
        return response;
    });
    HttpClientSettings settings;
    settings.maxConcurrent = 16;
    HttpClient client(settings);
    std::vector<HttpRequestPtr> requests;
    for (int i = 0; i < 60; ++i)
        requests.push_back(
            i % 2 ? client.Get(server.Url("/item/" + std::to_string(i) + "?n=" + std::to_string(i)))
                  : client.Post(server.Url("/item/" + std::to_string(i) + "?n=" + std::to_string(i)), {},
                                {uint8_t(i)}));
    // Exact because submitting only queues: nothing has started or finished before the first poll.
    EXPECT_EQ(client.Outstanding(), 60);
    ASSERT_TRUE(PollAllDone(client, requests, kTimeout));

    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(requests[i]->Error(), "") << i;
        EXPECT_EQ(requests[i]->Text(), "/item/" + std::to_string(i) + "?n=" + std::to_string(i));
    }
    EXPECT_EQ(client.Outstanding(), 0);
    // Each request reached the server once, with none lost or sent twice.
    EXPECT_EQ(server.Requests().size(), 60u);
}

TEST(HttpTest, HighPriorityRequestsStartFirst) {
    LocalHttpServer server;
    server.Handle("/*", [](const LocalHttpRequest&) { return LocalHttpResponse::Text("ok"); });
    HttpClientSettings settings;
    // With a single slot, the order in which the server sees requests is the order in which the
    // client started them.
    settings.maxConcurrent = 1;
    HttpClient client(settings);
    // All five are queued before the first poll, so the later urgent ones can still overtake "/a"
    // and "/b". They keep their own order among themselves.
    std::vector<HttpRequestPtr> requests = {
        client.Get(server.Url("/a")), client.Get(server.Url("/b")), client.Get(server.Url("/urgent1"), true),
        client.Get(server.Url("/c")), client.Get(server.Url("/urgent2"), true)};
    ASSERT_TRUE(PollAllDone(client, requests, kTimeout));

    std::vector<std::string> order;
    for (const auto& r : server.Requests())
        order.push_back(r.path);
    EXPECT_EQ(order, (std::vector<std::string>{"/urgent1", "/urgent2", "/a", "/b", "/c"}));
}

TEST(HttpTest, DroppedRequestStillRunsToTheEnd) {
    LocalHttpServer server;
    server.Handle("/log", [](const LocalHttpRequest&) { return LocalHttpResponse::Text("ok"); });
    HttpClient client;
    // The returned handle is dropped at once, which leaves the client's queue as the only owner.
    client.Post(server.Url("/log"), {}, {'h', 'i'});
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    // With no handle to ask, the end is seen from the outstanding count reaching zero.
    while (client.Outstanding() > 0 && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(client.Outstanding(), 0);
    ASSERT_EQ(server.RequestCount("/log"), 1);
    EXPECT_EQ(server.Requests()[0].BodyText(), "hi");
}

TEST(HttpTest, AbortEndsRunningAndQueuedRequests) {
    LocalHttpServer server;
    // A hundred pieces 20 ms apart last about 2 seconds, long enough to abort in the middle of the
    // body.
    server.Handle("/slow", [](const LocalHttpRequest&) {
        auto response = LocalHttpResponse::Text(std::string(1000, 'x'));
        response.chunkBytes = 10;
        response.chunkDelay = 20ms;
        return response;
    });
    HttpClientSettings settings;
    // A single slot keeps the second request in the queue while the first one runs.
    settings.maxConcurrent = 1;
    HttpClient client(settings);
    auto running = client.Get(server.Url("/slow"));
    auto queued = client.Get(server.Url("/slow"));
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    // Waiting for the first body bytes makes sure the transfer is really under way, not merely
    // started.
    while (running->Bytes().empty() && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(running->IsDone());

    running->Abort();
    queued->Abort();
    // Checked before the next poll, because an abort must take effect immediately for the caller.
    EXPECT_TRUE(running->IsDone());
    EXPECT_EQ(running->Error(), "Aborted");
    EXPECT_EQ(queued->Error(), "Aborted");
    client.Poll();
    EXPECT_EQ(client.Outstanding(), 0);
    // The queued request was aborted before it got a slot, so the server never saw it.
    EXPECT_EQ(server.RequestCount("/slow"), 1);
}

// The client goes out of scope while replies are still arriving, and the handles declared outside
// must remain readable afterwards.
TEST(HttpTest, DestroyingTheClientAbortsWhatIsOutstanding) {
    LocalHttpServer server;
    server.Handle("/slow", [](const LocalHttpRequest&) {
        auto response = LocalHttpResponse::Text(std::string(1000, 'x'));
        response.chunkBytes = 10;
        response.chunkDelay = 20ms;
        return response;
    });
    HttpRequestPtr running, queued;
    {
        HttpClientSettings settings;
        // The first request and the dropped one fill both slots, so the third is still queued when
        // the client is destroyed. Both paths of the destructor are covered this way.
        settings.maxConcurrent = 2;
        HttpClient client(settings);
        running = client.Get(server.Url("/slow"));
        client.Get(server.Url("/slow"));  // dropped by the caller
        queued = client.Get(server.Url("/slow"));
        client.Poll();
    }
    for (const auto& r : {running, queued}) {
        EXPECT_TRUE(r->IsDone());
        EXPECT_EQ(r->Error(), "Aborted");
    }
}

}  // namespace
}  // namespace platform
