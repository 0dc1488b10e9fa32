// The room filter parser over any text, and a match of what it accepts against a room's properties.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/multiplayer/RoomFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const platform::Json room{{"C0", "1"}, {"C1", 3}, {"C2", "Deathmatch"}};
    auto filter =
        platform::net::RoomFilter::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (filter) filter->Matches(room);
    return 0;
}
