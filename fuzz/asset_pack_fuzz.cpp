// A whole asset pack: its index, every description it holds, and each asset made as the game would ask
// for it (templates become object trees), then the pack let go with what was made from it.
#include "fuzz/FuzzSupport.h"
#include "platform/engine/AssetPacks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::SharedEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::Engine& engine = fuzz::SharedEngine();
    platform::AssetPacks& packs = engine.Single<platform::AssetPacks>();
    auto pack = packs.LoadFromMemory({data, size});
    if (!pack) return 0;
    for (const auto& asset : (*pack)->Assets())
        (void)(*pack)->LoadAsset(asset.name, asset.kind);
    packs.UnloadAll(true);
    engine.Step();
    return 0;
}
