// The device's own files as they are read back: [which][file text]. "Global.txt" (a flat map of texts),
// "SystemSetting" and "userDataCache"; whatever reads must write back and read again alike.
#include "fuzz/FuzzSupport.h"
#include "game/data/player/SystemSetting.h"
#include "game/data/storage/LocalDataCacheObject.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/OrderedMap.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::SharedEngine();
    return 0;
}

namespace {
template <typename T>
void RoundTrip(const T& record) {
    const std::string written = platform::ToJsonText(record);
    auto again = platform::FromJsonText<T>(written);
    if (!again) fuzz::Fail("a record read from a file does not read back after writing");
    if (platform::ToJsonText(*again) != written) fuzz::Fail("a record changed on its second write");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t which = in.Byte() % 3;
    const std::string_view text = in.Rest();
    if (which == 0) {
        if (auto global = platform::FromJsonText<platform::OrderedTextMap>(text)) RoundTrip(*global);
    } else if (which == 1) {
        if (auto setting = SystemSetting::FromFileText(text)) RoundTrip(*setting);
    } else {
        if (auto cache = platform::FromJsonText<LocalDataCacheObject>(text)) RoundTrip(*cache);
    }
    return 0;
}
