// One asset description as a pack holds it, by kind: [kind][bytes]. Templates, atlases, audio and
// animation clips, the pack manifest (and pictures, which picture_fuzz covers more closely).
#include "fuzz/FuzzSupport.h"
#include "platform/engine/AssetPackFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const auto kind = static_cast<platform::AssetKind>(in.Byte() % 7);
    (void)platform::ValidateAsset(kind, in.RestBytes(), kind == platform::AssetKind::Texture);
    return 0;
}
