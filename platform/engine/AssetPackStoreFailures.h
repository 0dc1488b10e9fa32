#pragma once
// The packs whose last download failed because this device could not store their bytes (a full disk, say)
// rather than because of the network, kept per engine by the pack downloads, so that whoever reports a
// failed pack can tell the player which it was.
//
//   const auto& failed = engine.Single<platform::AssetPackStoreFailures>();
//   if (failed.packs.contains(name)) { /* the device, not the network */ }
#include <functional>
#include <set>
#include <string>

namespace platform {

struct AssetPackStoreFailures {
    std::set<std::string, std::less<>> packs;
};

}  // namespace platform
