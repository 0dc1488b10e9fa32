/*
 * Answers questions about a fixed list of packs and converts that list to and from JSON. The
 * lookups by name go through Find, and an unlisted pack yields an empty hash or an empty list
 * instead of an error.
 */
#include "platform/engine/AssetPackManifest.h"

#include <deque>
#include <set>

namespace platform {

namespace {
struct ManifestRecord {
    std::vector<AssetPackManifest::Entry> packs;
    static constexpr auto JsonMembers() {
        return std::make_tuple(JsonField("packs", &ManifestRecord::packs));
    }
};
}  // namespace

// Scans in order and returns a pointer into the manifest's own list, so it must not outlive the
// manifest.
const AssetPackManifest::Entry* AssetPackManifest::Find(std::string_view pack) const {
    for (auto& e : packs_)
        if (e.name == pack) return &e;
    return nullptr;
}

std::vector<std::string> AssetPackManifest::GetAllAssetPacks() const {
    std::vector<std::string> names;
    names.reserve(packs_.size());
    for (auto& e : packs_)
        names.push_back(e.name);
    return names;
}

std::string AssetPackManifest::GetAssetPackHash(std::string_view pack) const {
    const Entry* e = Find(pack);
    return e ? e->hash : std::string();
}

std::vector<std::string> AssetPackManifest::GetDirectDependencies(std::string_view pack) const {
    const Entry* e = Find(pack);
    return e ? e->dependencies : std::vector<std::string>{};
}

std::vector<std::string> AssetPackManifest::GetAllDependencies(std::string_view pack) const {
    std::vector<std::string> out;
    // Starting with the pack itself in the set keeps it out of the result when a cycle leads back
    // to it.
    std::set<std::string, std::less<>> seen{std::string(pack)};
    std::deque<std::string> queue;
    for (auto& d : GetDirectDependencies(pack))
        queue.push_back(d);
    while (!queue.empty()) {
        std::string next = std::move(queue.front());
        queue.pop_front();
        // A breadth-first walk: if a needs b and c, and both need d, the queue runs b, c, d, d.
        // The second d is skipped here, giving b, c, d.
        if (!seen.insert(next).second) continue;
        for (auto& d : GetDirectDependencies(next))
            queue.push_back(d);
        out.push_back(std::move(next));
    }
    return out;
}

Result<AssetPackManifest> AssetPackManifest::FromJson(const Json& j) {
    auto read = platform::FromJson<ManifestRecord>(j);
    if (!read) return Result<AssetPackManifest>::Failure(read.error());
    std::set<std::string> names;
    for (auto& e : read->packs) {
        if (e.name.empty()) return Result<AssetPackManifest>::Failure("a manifest entry has no name");
        // Find would return only the first of two equal names, so a duplicate is refused.
        if (!names.insert(e.name).second)
            return Result<AssetPackManifest>::Failure("pack \"" + e.name + "\" is listed twice");
    }
    return AssetPackManifest(std::move(read->packs));
}

Json AssetPackManifest::ToJson() const {
    return platform::ToJson(ManifestRecord{packs_});
}

}  // namespace platform
