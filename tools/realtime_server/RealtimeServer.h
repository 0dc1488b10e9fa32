#pragma once
// The realtime multiplayer service as a running server: ENet on a UDP port, served by one thread of
// its own (the service itself is single-threaded). The program realtime_server runs one; the local
// stack and the integration tests embed one in-process.
//
//   auto server = RealtimeServer::Start({.host = "127.0.0.1", .port = 0});   // 0: an ephemeral port
//   if (!server) ... server.error() ...
//   client.Settings().server = (*server)->Address();
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Result.h"
#include "platform/multiplayer/EnetTransport.h"
#include "platform/multiplayer/MultiplayerServer.h"

class RealtimeServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 5055;
        uint32_t randomSeed = 1;
        // Checks the credentials that come with user ids (shared with the game server); never logged.
        std::string tokenSecret{};
    };

    static platform::Result<std::unique_ptr<RealtimeServer>> Start(Options options);
    ~RealtimeServer();
    RealtimeServer(const RealtimeServer&) = delete;
    RealtimeServer& operator=(const RealtimeServer&) = delete;

    int Port() const { return port_; }
    // "host:port", as the client's settings take it.
    std::string Address() const { return host_ + ":" + std::to_string(port_); }
    void Stop();

private:
    RealtimeServer() = default;
    void Run();

    std::string host_;
    int port_ = 0;
    std::unique_ptr<platform::net::EnetServerTransport> transport_;
    std::unique_ptr<platform::net::MultiplayerServer> service_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
