/*
 * Opens the listening transport, puts the chat service on top of it and serves both from one
 * background thread until Stop or destruction joins it.
 */
#include "tools/chat_server/ChatServerHost.h"

platform::Result<std::unique_ptr<ChatServerHost>> ChatServerHost::Start(Options options) {
    using R = platform::Result<std::unique_ptr<ChatServerHost>>;
    std::unique_ptr<ChatServerHost> server(new ChatServerHost());
    server->transport_ = platform::net::EnetServerTransport::Listen(options.host, options.port);
    if (!server->transport_)
        return R::Failure("the chat service cannot listen on " + options.host + ":" +
                          std::to_string(options.port));
    server->host_ = options.host;
    server->port_ = server->transport_->Port();
    platform::chat::ChatServer::Options service;
    service.tokenSecret = options.tokenSecret;
    server->service_ = std::make_unique<platform::chat::ChatServer>(*server->transport_, service);
    // Started last, because Run uses transport_ and service_ without a lock or a null check.
    server->thread_ = std::thread([s = server.get()] { s->Run(); });
    return server;
}

ChatServerHost::~ChatServerHost() {
    Stop();
}

void ChatServerHost::Stop() {
    // Run looks at the flag between rounds only, so the join waits for the current one. A second
    // call finds nothing to join.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void ChatServerHost::Run() {
    while (!stop_) {
        transport_->Wait(5);
        service_->Service();
    }
}
