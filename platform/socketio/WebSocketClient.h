#pragma once
// A websocket client on libwebsockets that never blocks: Poll() services the socket once (the
// owner calls it once a frame) and queues what arrived; Send() queues text frames. Plain "ws://"
// addresses only.
//
//   platform::WebSocketClient ws;
//   if (!ws.Open("ws://127.0.0.1:3000/socket.io/?EIO=4&transport=websocket")) Log::Error(ws.Reason());
//   ws.Poll();
//   while (auto frame = ws.NextMessage()) Handle(*frame);
//   ws.Send("40");
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

struct lws;
struct lws_context;

namespace platform {

class WebSocketClient {
public:
    enum class State { Idle, Connecting, Open, Closed };

    // Frames above this size close the connection (a peer cannot make the client buffer without end).
    static constexpr size_t kMaxMessageBytes = 4u << 20;

    WebSocketClient();
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Starts connecting; false (with Reason()) when the address cannot be used. Any earlier
    // connection is dropped first.
    bool Open(const std::string& url);
    // Queues a text frame; dropped unless Connecting or Open.
    void Send(std::string text);
    // Closes from this side; the state becomes Closed at once.
    void Close();
    void Poll();

    std::optional<std::string> NextMessage();
    State GetState() const { return state_; }
    // Why the connection failed or closed (empty while it is fine).
    const std::string& Reason() const { return reason_; }

private:
    friend struct WebSocketCallbacks;
    int OnEvent(lws* wsi, int reason, void* in, size_t len);
    void Drop();
    void Fail(std::string why);

    lws_context* context_ = nullptr;
    lws* wsi_ = nullptr;
    State state_ = State::Idle;
    std::string reason_;
    std::string partial_;
    std::deque<std::string> received_;
    std::deque<std::string> outgoing_;
    bool closing_ = false;
};

}  // namespace platform
