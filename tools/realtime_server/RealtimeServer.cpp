/*
 * Start opens the transport, builds the service on top of it and then launches a thread that runs
 * Run. That thread alternates between waiting on the transport and stepping the service until Stop
 * sets the shared atomic flag and joins it.
 */
#include "tools/realtime_server/RealtimeServer.h"

#include "platform/core/Log.h"

platform::Result<std::unique_ptr<RealtimeServer>> RealtimeServer::Start(Options options) {
    using R = platform::Result<std::unique_ptr<RealtimeServer>>;
    std::unique_ptr<RealtimeServer> server(new RealtimeServer());
    server->transport_ = platform::net::EnetServerTransport::Listen(options.host, options.port);
    if (!server->transport_)
        return R::Failure("the realtime service cannot listen on " + options.host + ":" +
                          std::to_string(options.port));
    server->host_ = options.host;
    // The port is read back from the transport because options.port may be 0, and Address must
    // give clients the real one.
    server->port_ = server->transport_->Port();
    platform::net::MultiplayerServer::Options service;
    service.randomSeed = options.randomSeed;
    service.tokenSecret = options.tokenSecret;
    server->service_ = std::make_unique<platform::net::MultiplayerServer>(*server->transport_, service);
    // The thread starts last because Run uses transport_ and service_ at once. The raw pointer
    // stays valid: the object is on the heap, and its destructor joins the thread before the
    // members go.
    server->thread_ = std::thread([s = server.get()] { s->Run(); });
    return server;
}

RealtimeServer::~RealtimeServer() {
    Stop();
}

void RealtimeServer::Stop() {
    // The flag must be set before the join, or the join would wait on a loop that never ends. The
    // joinable check lets the destructor call Stop again after an explicit Stop.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void RealtimeServer::Run() {
    while (!stop_) {
        transport_->Wait(5);
        // The service drops a peer that fails; anything past that must not end the thread.
        try {
            service_->Service();
        } catch (const std::exception& e) {
            platform::Log::Error(std::string("Realtime service: a step failed: ") + e.what());
        }
    }
}
