// The socket room client's decoders of peer input: websocket text frames through the Engine.IO and
// Socket.IO packet readers, and the {"res": …} payload readers of acknowledgements and events.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/realtime/SocketUtil.h"
#include "platform/engine/Engine.h"
#include "platform/socketio/SocketIoPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::Engine engine([] {
        platform::EngineOptions options;
        options.logToStderr = false;
        return options;
    }());
    engine.MakeCurrent();
    const std::string_view frame(reinterpret_cast<const char*>(data), size);
    namespace io = platform::socketio;
    auto packet = io::ParseEnginePacket(frame);
    if (!packet) return 0;
    if (packet->type == io::EngineType::Open) io::ParseOpenHandshake(packet->data);
    if (packet->type != io::EngineType::Message) return 0;
    auto message = io::ParseSocketPacket(packet->data);
    if (!message) return 0;
    if (message->type == io::SocketType::Ack) SocketUtil::ReadAcknowledgement(message->data);
    if (message->type == io::SocketType::Event) {
        platform::SocketIoMessage event{message->data[0].get<std::string>(), {}, message->data.size() > 1};
        if (event.hasData) event.data = message->data[1];
        SocketUtil::ReadEvent(event);
    }
    return 0;
}
