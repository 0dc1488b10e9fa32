#pragma once
// The asset-pack file: a zip archive holding "pack.json" and one entry per asset.
//
//   pack.json   {"format": "asset-pack", "version": 1, "name": "avatar", "dependencies": ["shared"],
//                "assets": [{"name": "PM_AVATAR_999_Arena", "kind": "template",
//                            "entry": "template/PM_AVATAR_999_Arena.json"}, ...]}
//   text/X.bytes          a text asset: any bytes
//   template/X.json       an object template description (AssetTemplate.h)
//   texture/X.png|.jpg    a PNG or JPEG picture
//   atlas/X.json          a sprite atlas (SpriteAtlasData.h) naming its texture asset
//   audio/X.json          an audio clip description (AudioClipData.h)
//   animation/X.json      an animation clip description (AnimationClipData.h)
//   manifest/X.json       the list of packs with hashes and dependencies (AssetPackManifest.h)
//
// Entries are stored or deflated; an entry of any other compression method is refused, as is a picture
// over kMaxPictureSide on a side or kMaxPicturePixels in all (read from its header).
// A name is unique per kind within a pack; the same name may be used by assets of different kinds.
// Packs are data only: nothing in them is run, and every description is checked when the pack is read.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/engine/AssetKind.h"
#include "platform/engine/AssetPackManifest.h"

namespace platform {

inline constexpr const char* kAssetPackFormat = "asset-pack";
inline constexpr int kAssetPackVersion = 1;
inline constexpr const char* kAssetPackIndexEntry = "pack.json";
// Refused beyond this much unpacked content, and an index beyond its own cap.
inline constexpr uint64_t kAssetPackMaxBytes = uint64_t{512} << 20;
inline constexpr uint64_t kAssetPackMaxIndexBytes = uint64_t{4} << 20;

struct AssetPackEntry {
    std::string name;
    AssetKind kind = AssetKind::Text;
    std::vector<uint8_t> bytes;
};

struct AssetPackContents {
    std::string name;
    std::vector<std::string> dependencies;
    std::vector<AssetPackEntry> assets;

    const AssetPackEntry* Find(std::string_view assetName, AssetKind kind) const;
};

// Pack and asset names: not empty, at most 200 bytes, no '/', '\\', control characters, "." or "..".
bool IsValidAssetName(std::string_view name);
// Checks that the bytes are an asset of that kind: a description that reads, a PNG or JPEG picture whose
// header reads (and that decodes whole, when `decodePictures`).
Status ValidateAsset(AssetKind kind, std::span<const uint8_t> bytes, bool decodePictures = false);

// The pack's bytes; refuses invalid names, a duplicate name of one kind and assets that do not validate.
// The same contents always give the same bytes.
Result<std::vector<uint8_t>> WriteAssetPack(const AssetPackContents& contents);
// A pack named `name` holding the manifest as its one asset (named "AssetPackManifest").
Result<std::vector<uint8_t>> WriteManifestPack(const std::string& name, const AssetPackManifest& manifest);

// Reads and checks a whole pack: "pack.json" first, names and entries included, and only then the assets
// it lists (entries it does not list are never inflated). A file that is no zip, is truncated, lacks
// "pack.json", has another format or a newer version, or holds an asset that does not validate is a
// failure saying why.
Result<AssetPackContents> ReadAssetPack(std::span<const uint8_t> bytes);

}  // namespace platform
