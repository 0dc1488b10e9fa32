#pragma once
// The realtime chat service as a running server: ENet on a UDP port, served by one thread of its own
// (the service itself is single-threaded). The program chat_server runs one; the local stack and the
// integration tests embed one in-process.
//
//   auto server = ChatServerHost::Start({.host = "127.0.0.1", .port = 0});   // 0: an ephemeral port
//   if (!server) ... server.error() ...
//   ChatConnection::Of(engine).address = (*server)->Address();
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/chat/ChatServer.h"
#include "platform/core/Result.h"
#include "platform/multiplayer/EnetTransport.h"

class ChatServerHost {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 5056;
        // Checks the credentials that come with user ids (shared with the game server); never logged.
        std::string tokenSecret{};
    };

    static platform::Result<std::unique_ptr<ChatServerHost>> Start(Options options);
    ~ChatServerHost();
    ChatServerHost(const ChatServerHost&) = delete;
    ChatServerHost& operator=(const ChatServerHost&) = delete;

    int Port() const { return port_; }
    // "host:port", as the chat client's connection takes it.
    std::string Address() const { return host_ + ":" + std::to_string(port_); }
    void Stop();

private:
    ChatServerHost() = default;
    void Run();

    std::string host_;
    int port_ = 0;
    std::unique_ptr<platform::net::EnetServerTransport> transport_;
    std::unique_ptr<platform::chat::ChatServer> service_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
