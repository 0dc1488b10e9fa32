// Every reply record the client reads from the game server: [which][JSON text], read through the
// record's member list as the callers read `Result`. A record that reads must write text that reads back
// to the same record.
#include <string>
#include <tuple>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ApiReplies.h"
#include "platform/core/JsonRecord.h"

namespace {

using api_fuzz::Replies;

template <class T>
void ReadBack(std::string_view text) {
    auto reply = platform::FromJsonText<T>(text);
    if (!reply) return;
    const std::string written = platform::ToJsonText(*reply);
    auto again = platform::FromJsonText<T>(written);
    if (!again) fuzz::Fail("a reply record's own text does not read back");
    if (platform::ToJsonText(*again) != written) fuzz::Fail("a reply record reads back changed");
}

template <size_t... I>
void ReadOne(size_t which, std::string_view text, std::index_sequence<I...>) {
    ((which == I ? ReadBack<std::tuple_element_t<I, Replies>>(text) : void()), ...);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::SharedEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    constexpr size_t kCount = std::tuple_size_v<Replies>;
    const size_t which = in.Byte() % kCount;
    ReadOne(which, in.Rest(), std::make_index_sequence<kCount>{});
    return 0;
}
