/*
 * Tests the two loopback servers from outside, with real requests through HttpClient. Fetch polls
 * the client until a request is done, and the tests then compare status, text and the servers' own
 * request counts. Those counts include refused and failed requests that reached a server, so a
 * request added to a test changes the totals expected at its end. The static file test works in a
 * temporary folder that ScratchFolder makes and removes.
 */
#include "platform/testing/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/engine/Http.h"
#include "platform/testing/StaticFileServer.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 10s;

HttpRequestPtr Fetch(HttpClient& client, HttpRequestPtr request) {
    // A timeout marks the test as failed but still returns the request, so the caller's own checks
    // run and the message names the URL.
    EXPECT_TRUE(PollUntilDone(client, *request, kTimeout)) << request->Url();
    return request;
}

TEST(LocalHttpServerTest, StopsAndStartsAgainOnTheSamePort) {
    LocalHttpServer server;
    server.Handle("/ping", [](const LocalHttpRequest&) { return LocalHttpResponse::Text("pong"); });
    const int port = server.Port();
    ASSERT_GT(port, 0);
    HttpClient client;
    // Several rounds show that a restarted server can itself be stopped and started again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(Fetch(client, client.Get(server.Url("/ping")))->Text(), "pong");
        server.Stop();
        EXPECT_FALSE(server.Running());
        auto refused = Fetch(client, client.Get(server.Url("/ping")));
        // With nothing listening there is no HTTP answer at all: the error text is set and the
        // status stays 0.
        EXPECT_NE(refused->Error(), "");
        EXPECT_EQ(refused->Status(), 0);
        ASSERT_TRUE(server.Start());
        EXPECT_EQ(server.Port(), port);
    }
    // One per round: the refused requests never reached the server, and the record outlives each
    // restart.
    EXPECT_EQ(server.RequestCount("/ping"), 3);
}

TEST(LocalHttpServerTest, RoutesByExactPathThenLongestPrefix) {
    LocalHttpServer server;
    auto named = [](std::string name) {
        return [name](const LocalHttpRequest&) { return LocalHttpResponse::Text(name); };
    };
    server.Handle("/a/*", named("a-prefix"));
    server.Handle("/a/b/*", named("ab-prefix"));
    server.Handle("/a/b/exact", named("exact"));
    // The return type is spelled out because a body that only throws would be deduced as void and
    // not fit the handler type.
    server.Handle("/throws",
                  [](const LocalHttpRequest&) -> LocalHttpResponse { throw std::runtime_error("no"); });
    struct Case {
        const char* path;
        long status;
        const char* text;
    };
    const Case cases[] = {
        {"/a/b/exact", 200, "exact"}, {"/a/b/other", 200, "ab-prefix"},   {"/a/x", 200, "a-prefix"},
        {"/b", 404, "Not Found"},     {"/throws", 500, "Handler failed"},
    };
    HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = Fetch(client, client.Get(server.Url(c.path)));
        EXPECT_EQ(request->Status(), c.status);
        EXPECT_EQ(request->Text(), c.text);
    }

    server.SetFallback(
        [](const LocalHttpRequest& r) { return LocalHttpResponse::Text("fallback " + r.method); });
    // The same path that gave 404 above now reaches the fallback, and the query plays no part in
    // the match.
    EXPECT_EQ(Fetch(client, client.Post(server.Url("/b?x=1&y=%20"), {}, {}))->Text(), "fallback POST");
    EXPECT_EQ(server.Requests().back().query, "x=1&y=%20");
}

class ScratchFolder {
public:
    ScratchFolder() {
        // The process id keeps test processes running side by side apart. A folder left by an
        // earlier run under the same id is cleared first.
        path_ = std::filesystem::temp_directory_path() / ("static_files_test_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        // The error code overload is used so that a failed removal does not throw out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const {
        // Creates the folders in between, so a name such as root/packs/ui.zip works at once.
        std::filesystem::create_directories((path_ / name).parent_path());
        std::ofstream(path_ / name, std::ios::binary) << text;
    }

private:
    std::filesystem::path path_;
};

TEST(StaticFileServerTest, ServesOnlyFilesInsideItsFolder) {
    ScratchFolder folder;
    folder.Write("root/packs/ui.zip", "zip bytes");
    folder.Write("root/hello.txt", "hello");
    folder.Write("secret.txt", "outside");
    // The link lies inside the served folder but its target does not, so a check of the path text
    // alone would let it through.
    std::filesystem::create_symlink(folder.Path() / "secret.txt", folder.Path() / "root/link.txt");
    StaticFileServer files(folder.Path() / "root");
    files.ForceStatus("/hello.txt", 500);

    struct Case {
        const char* path;
        long status;
        const char* text;
    };
    // "/packs" is a folder and counts as not found. The two encoded paths climb out of root once
    // decoded, the second by two levels from packs. hello.txt exists, so its 500 comes from the
    // forced status.
    const Case cases[] = {
        {"/packs/ui.zip", 200, "zip bytes"},
        {"/packs/missing.zip", 404, "Not Found"},
        {"/packs", 404, "Not Found"},
        {"/%2e%2e/secret.txt", 403, "Forbidden"},
        {"/packs/..%2f..%2fsecret.txt", 403, "Forbidden"},
        {"/link.txt", 403, "Forbidden"},
        {"/hello.txt", 500, "Forced status 500"},
    };
    HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = Fetch(client, client.Get(files.Url(c.path)));
        EXPECT_EQ(request->Status(), c.status);
        EXPECT_EQ(request->Text(), c.text);
    }
    EXPECT_EQ(Fetch(client, client.Post(files.Url("/packs/ui.zip"), {}, {}))->Status(), 405);

    // The GET from the table and the POST refused with 405 both count.
    EXPECT_EQ(files.RequestCount("/packs/ui.zip"), 2);
    EXPECT_EQ(files.RequestCount("/packs/other.zip"), 0);
    // Status 0 lifts the forced answer, and the file is served again.
    files.ForceStatus("/hello.txt", 0);
    EXPECT_EQ(Fetch(client, client.Get(files.Url("/hello.txt")))->Text(), "hello");
    // Seven from the table, the POST and the last GET make nine.
    EXPECT_EQ(files.TotalRequests(), 9);
}

}  // namespace
}  // namespace platform
