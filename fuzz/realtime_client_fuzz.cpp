// The realtime client's handling of what the service sends it: each input is one message arriving at a
// client that sits in a room with another, through the decoder, the client's dispatch (room changes,
// properties, events, calls on its views) and the stream readers of a fighter's view.
#include "fuzz/FuzzSupport.h"
#include "fuzz/RealtimeClientWorld.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<realtime_fuzz::RealtimeClientWorld> world;
    static int uses = 0;
    // A message may end the room or the connection, and state piles up: a fresh world when either happens.
    if (!world || !world->Ready() || ++uses % 2048 == 0) {
        world.reset();
        world = std::make_unique<realtime_fuzz::RealtimeClientWorld>();
        if (!world->Ready()) fuzz::Fail("the realtime world did not come up");
    }
    world->Inject({data, size});
    world->Round();
    return 0;
}
