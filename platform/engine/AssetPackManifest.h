#pragma once
// The list of every asset pack of a content set: each pack's name, the hash of its content (the key of
// the download cache) and the packs it needs loaded with it. The manifest travels in a pack of its own.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/JsonRecord.h"

namespace platform {

class AssetPackManifest {
public:
    struct Entry {
        std::string name;
        std::string hash;
        // Direct dependencies, in order.
        std::vector<std::string> dependencies;

        static constexpr auto JsonMembers() {
            return std::make_tuple(JsonField("name", &Entry::name), JsonField("hash", &Entry::hash),
                                   JsonField("dependencies", &Entry::dependencies));
        }
    };

    AssetPackManifest() = default;
    explicit AssetPackManifest(std::vector<Entry> packs) : packs_(std::move(packs)) {}

    // Names in manifest order.
    std::vector<std::string> GetAllAssetPacks() const;
    bool Contains(std::string_view pack) const { return Find(pack) != nullptr; }
    // "" for a pack that is not listed.
    std::string GetAssetPackHash(std::string_view pack) const;
    std::vector<std::string> GetDirectDependencies(std::string_view pack) const;
    // Every pack the pack needs, directly or through others, nearest first, each once; never the pack
    // itself, even in a cycle.
    std::vector<std::string> GetAllDependencies(std::string_view pack) const;
    const std::vector<Entry>& Entries() const { return packs_; }
    const Entry* Find(std::string_view pack) const;

    // {"packs":[{"name","hash","dependencies"}...]}. Refuses an entry without a name or listed twice.
    static Result<AssetPackManifest> FromJson(const Json& j);
    Json ToJson() const;

private:
    std::vector<Entry> packs_;
};

using AssetPackManifestPtr = std::shared_ptr<AssetPackManifest>;

}  // namespace platform
