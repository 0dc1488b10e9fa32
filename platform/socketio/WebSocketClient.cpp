/*
 * Runs one text websocket connection through libwebsockets. Open splits the address, creates a
 * context and starts connecting; after that, progress depends on the owner calling Poll, during
 * which the library calls OnLws and, through it, OnEvent. Those callbacks change the state, move
 * whole messages into received_ and write outgoing_ one frame at a time. Nothing is locked, so the
 * calls belong on one thread.
 */
#include "platform/socketio/WebSocketClient.h"

#include <libwebsockets.h>

#include <charconv>
#include <cstring>
#include <vector>

namespace platform {

namespace {

struct ParsedUrl {
    std::string host;
    int port = 80;
    std::string path = "/";
};

// Splits what follows the scheme into host, port and path: "host:3000/chat" gives "host", 3000 and
// "/chat", while "host" alone keeps port 80 and "/".
std::optional<ParsedUrl> ParseWsUrl(const std::string& url, std::string& why) {
    constexpr std::string_view scheme = "ws://";
    if (url.compare(0, scheme.size(), scheme) != 0) {
        why = "only ws:// addresses are supported";
        return std::nullopt;
    }
    std::string_view rest = std::string_view(url).substr(scheme.size());
    const size_t slash = rest.find('/');
    // Without a slash the position is npos, and substr then takes the whole rest.
    std::string_view authority = rest.substr(0, slash);
    ParsedUrl out;
    if (slash != std::string_view::npos) out.path = std::string(rest.substr(slash));
    const size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos) {
        std::string_view digits = authority.substr(colon + 1);
        int port = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // from_chars stops at the first character that is not a digit, so comparing end refuses a
        // port such as "80x".
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || port < 1 ||
            port > 65535) {
            why = "the port is not a number from 1 to 65535";
            return std::nullopt;
        }
        out.port = port;
        authority = authority.substr(0, colon);
    }
    // An authority of ":80" ends here, since nothing is left in front of the colon.
    if (authority.empty() || authority.find_first_of(" \t\r\n") != std::string_view::npos) {
        why = "the address has no host";
        return std::nullopt;
    }
    out.host = std::string(authority);
    return out;
}

}  // namespace

// A friend of WebSocketClient, so that the library's plain function callback can reach its private
// members.
struct WebSocketCallbacks {
    static int OnLws(lws* wsi, lws_callback_reasons reason, void*, void* in, size_t len) {
        lws_context* context = lws_get_context(wsi);
        auto* self = context ? static_cast<WebSocketClient*>(lws_context_user(context)) : nullptr;
        // The context's user pointer is the client. Callbacks that arrive while the context is
        // being created or destroyed find a different context_ and are ignored.
        if (!self || self->context_ != context) return 0;
        return self->OnEvent(wsi, reason, in, len);
    }
};

namespace {
// The null entry ends the list. There is no per-session storage because the client object holds
// the state.
const lws_protocols kProtocols[] = {
    {"socket-client", &WebSocketCallbacks::OnLws, 0, 0, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};
}  // namespace

WebSocketClient::WebSocketClient() {
    // The library's own log lines are not ours; failures come back through Reason().
    lws_set_log_level(0, nullptr);
}

WebSocketClient::~WebSocketClient() {
    Drop();
}

// context_ is cleared before the context is destroyed, so that OnLws ignores the callbacks of the
// teardown. Messages already received, the state and the reason are left for the caller to deal
// with.
void WebSocketClient::Drop() {
    if (context_) {
        lws_context* context = context_;
        context_ = nullptr;
        wsi_ = nullptr;
        lws_context_destroy(context);
    }
    partial_.clear();
    outgoing_.clear();
    closing_ = false;
}

// Runs inside library callbacks, where the context is still in use, so it is not destroyed here.
// It stays until the next Open or the destructor.
void WebSocketClient::Fail(std::string why) {
    state_ = State::Closed;
    reason_ = std::move(why);
    wsi_ = nullptr;
}

bool WebSocketClient::Open(const std::string& url) {
    Drop();
    received_.clear();
    reason_.clear();
    state_ = State::Idle;
    std::string why;
    auto parsed = ParseWsUrl(url, why);
    if (!parsed) {
        Fail(why);
        return false;
    }

    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = kProtocols;
    info.user = this;
    info.gid = -1;
    info.uid = -1;
    context_ = lws_create_context(&info);
    if (!context_) {
        Fail("the websocket context could not be made");
        return false;
    }

    const std::string hostHeader = parsed->host + ":" + std::to_string(parsed->port);
    lws_client_connect_info ci;
    std::memset(&ci, 0, sizeof ci);
    ci.context = context_;
    ci.address = parsed->host.c_str();
    ci.port = parsed->port;
    ci.path = parsed->path.c_str();
    ci.host = hostHeader.c_str();
    ci.origin = hostHeader.c_str();
    // No subprotocol is asked of the peer; the local name on the next line binds the connection to
    // OnLws.
    ci.protocol = nullptr;
    ci.local_protocol_name = kProtocols[0].name;
    // The library stores the handle itself, early enough for callbacks that run before the connect
    // call returns.
    ci.pwsi = &wsi_;
    // Set before the call because callbacks can already run inside it. If one of them has failed
    // the connection, the test below keeps its more precise reason.
    state_ = State::Connecting;
    if (!lws_client_connect_via_info(&ci) && state_ == State::Connecting)
        Fail("the connection could not be started");
    return state_ != State::Closed;
}

// While connecting, the text is only queued; the established event then asks for the first write.
void WebSocketClient::Send(std::string text) {
    if (state_ != State::Connecting && state_ != State::Open) return;
    outgoing_.push_back(std::move(text));
    if (state_ == State::Open && wsi_) lws_callback_on_writable(wsi_);
}

// Unsent frames are discarded, but messages already received can still be read with NextMessage.
void WebSocketClient::Close() {
    if (state_ == State::Closed || state_ == State::Idle) return;
    Drop();
    state_ = State::Closed;
    if (reason_.empty()) reason_ = "closed by the client";
}

void WebSocketClient::Poll() {
    // A negative timeout services what is pending and returns without waiting.
    if (context_) lws_service(context_, -1);
}

std::optional<std::string> WebSocketClient::NextMessage() {
    if (received_.empty()) return std::nullopt;
    std::string frame = std::move(received_.front());
    received_.pop_front();
    return frame;
}

// Returning -1 makes the library close the connection. Fail runs first, so the closed event that
// follows finds the state Closed and keeps the reason.
int WebSocketClient::OnEvent(lws* wsi, int reason, void* in, size_t len) {
    switch (reason) {
        case LWS_CALLBACK_CLIENT_ESTABLISHED:
            state_ = State::Open;
            if (!outgoing_.empty()) lws_callback_on_writable(wsi);
            break;
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            // The length bounds the search for a terminator, as the text need not have one.
            Fail(in && len
                     ? std::string(static_cast<const char*>(in), strnlen(static_cast<const char*>(in), len))
                     : std::string("the connection failed"));
            break;
        case LWS_CALLBACK_CLIENT_RECEIVE: {
            if (lws_frame_is_binary(wsi)) {
                Fail("the peer sent a binary frame");
                return -1;
            }
            // The limit applies to the message gathered so far, so small fragments add up; exactly
            // 4194304 bytes still pass.
            if (partial_.size() + len > kMaxMessageBytes) {
                Fail("the peer sent a frame above " + std::to_string(kMaxMessageBytes) + " bytes");
                return -1;
            }
            partial_.append(static_cast<const char*>(in), len);
            // One frame may arrive over several callbacks, so the message is complete only when
            // the fragment is final and none of its payload remains.
            if (lws_is_final_fragment(wsi) && !lws_remaining_packet_payload(wsi)) {
                received_.push_back(std::move(partial_));
                partial_.clear();
            }
            break;
        }
        case LWS_CALLBACK_CLIENT_WRITEABLE: {
            // The library may report a writable socket without being asked.
            if (outgoing_.empty()) break;
            const std::string& text = outgoing_.front();
            // lws_write needs LWS_PRE writable bytes in front of the payload for the frame header.
            std::vector<unsigned char> buffer(LWS_PRE + text.size());
            std::memcpy(buffer.data() + LWS_PRE, text.data(), text.size());
            const int written = lws_write(wsi, buffer.data() + LWS_PRE, text.size(), LWS_WRITE_TEXT);
            if (written < static_cast<int>(text.size())) {
                Fail("the frame could not be written");
                return -1;
            }
            // Popped only after the write, since text refers to this element. Each callback writes
            // one frame and asks for another turn if more wait.
            outgoing_.pop_front();
            if (!outgoing_.empty()) lws_callback_on_writable(wsi);
            break;
        }
        case LWS_CALLBACK_CLIENT_CLOSED:
        case LWS_CALLBACK_CLOSED:
            if (state_ != State::Closed) Fail("the peer closed the connection");
            break;
        case LWS_CALLBACK_WSI_DESTROY:
            if (wsi == wsi_) wsi_ = nullptr;
            // Catches a connection whose handle goes away without an earlier error or close event.
            if (state_ == State::Connecting || state_ == State::Open) Fail("the connection was lost");
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace platform
