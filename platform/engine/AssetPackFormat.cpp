/*
 * Writes and reads a pack as a zip archive in which a JSON index lists the pack's name,
 * dependencies and assets, and each asset's bytes have an entry of their own. Both directions use
 * CheckContents for names and duplicates and ValidateAsset for the bytes, so a broken pack is
 * refused when written as well as when read. Writing decodes every picture in full, while reading
 * leaves that to ValidateAsset's default. The first failure ends the work with a message, and no
 * partial pack is returned.
 */
#include "platform/engine/AssetPackFormat.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <utility>

#include "platform/core/Json.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/Zip.h"
#include "platform/engine/AnimationClipData.h"
#include "platform/engine/AssetTemplate.h"
#include "platform/engine/AudioClipData.h"
#include "platform/engine/SpriteAtlasData.h"
#include "platform/engine/Texture.h"

namespace platform {

namespace {

bool IsPng(std::span<const uint8_t> b) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The size is tested first, so the comparison cannot run past the end of a short input.
    return b.size() >= 8 && std::equal(sig, sig + 8, b.begin());
}

bool IsJpeg(std::span<const uint8_t> b) {
    return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff;
}

// The kind serves as the folder, which keeps assets of one name but different kinds apart: a text
// asset called notes becomes text/notes.bytes. Reading does not rebuild this path but follows the
// one listed in the index.
std::string EntryName(const AssetPackEntry& a) {
    std::string ext;
    switch (a.kind) {
        case AssetKind::Text:
            ext = ".bytes";
            break;
        case AssetKind::Texture:
            // Anything but a JPEG is given .png; the writer has validated the bytes before it asks
            // for the name, so they are a PNG by then.
            ext = IsJpeg(a.bytes) ? ".jpg" : ".png";
            break;
        default:
            ext = ".json";
    }
    return std::string(AssetKindName(a.kind)) + "/" + a.name + ext;
}

std::string_view AsText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Reads the record only to learn whether it can be read, then drops it and keeps the error text.
template <typename T>
Status CheckRecord(std::span<const uint8_t> bytes) {
    auto read = FromJsonText<T>(AsText(bytes));
    if (!read) return Status::Failure(read.error());
    return Success();
}

Status CheckPicture(std::span<const uint8_t> bytes, bool decode) {
    if (!IsPng(bytes) && !IsJpeg(bytes)) return Status::Failure("not a PNG or JPEG picture");
    // The decoder takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return Status::Failure("picture too large");
    int w = 0, h = 0, channels = 0;
    // This reads the header alone, so width and height are judged before memory is spent on
    // pixels.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
        return Status::Failure("picture header does not read");
    if (!PictureSizeAllowed(w, h)) return Status::Failure("picture size out of range");
    // A good header can stand before damaged pixels; only a full decode into a throwaway texture
    // shows that, at the cost of the decoding.
    if (decode) {
        PixelTexture probe;
        if (!probe.LoadImage(bytes)) return Status::Failure("picture does not decode");
    }
    return Success();
}

// pack.json as written and read.
struct IndexAsset {
    std::string name;
    std::string kind;
    std::string entry;
    // This one list of fields serves both writing and reading, so a field left out of it would be
    // lost both ways.
    static constexpr auto JsonMembers() {
        return std::make_tuple(JsonField("name", &IndexAsset::name), JsonField("kind", &IndexAsset::kind),
                               JsonField("entry", &IndexAsset::entry));
    }
};

struct PackIndex {
    std::string format;
    int version = 0;
    std::string name;
    std::vector<std::string> dependencies;
    std::vector<IndexAsset> assets;
    static constexpr auto JsonMembers() {
        return std::make_tuple(JsonField("format", &PackIndex::format),
                               JsonField("version", &PackIndex::version), JsonField("name", &PackIndex::name),
                               JsonField("dependencies", &PackIndex::dependencies),
                               JsonField("assets", &PackIndex::assets));
    }
};

// Looks at names only, not at bytes, so the reader can call it before any asset content has been
// loaded.
Status CheckContents(const AssetPackContents& c) {
    if (!IsValidAssetName(c.name)) return Status::Failure("invalid pack name \"" + c.name + "\"");
    for (auto& d : c.dependencies) {
        if (!IsValidAssetName(d)) return Status::Failure("invalid dependency name \"" + d + "\"");
        if (d == c.name) return Status::Failure("pack " + c.name + " depends on itself");
    }
    std::set<std::pair<std::string, AssetKind>> seen;
    for (auto& a : c.assets) {
        if (!IsValidAssetName(a.name)) return Status::Failure("invalid asset name \"" + a.name + "\"");
        // Name and kind together must be unique: a texture and an atlas may both be called Hero,
        // but two textures may not.
        if (!seen.insert({a.name, a.kind}).second)
            return Status::Failure(std::string(AssetKindName(a.kind)) + " \"" + a.name + "\" appears twice");
    }
    return Success();
}

}  // namespace

const AssetPackEntry* AssetPackContents::Find(std::string_view assetName, AssetKind kind) const {
    for (auto& a : assets)
        if (a.kind == kind && a.name == assetName) return &a;
    return nullptr;
}

// Asset names become part of zip paths, so separators and the two dot names are refused, as are
// control characters. The limit of 200 counts bytes, not characters.
bool IsValidAssetName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; the cast lets UTF-8 names through.
        auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7f;
    });
}

Status ValidateAsset(AssetKind kind, std::span<const uint8_t> bytes, bool decodePictures) {
    switch (kind) {
        case AssetKind::Text:
            // Text may hold any bytes, even none, so there is nothing to check.
            return Success();
        case AssetKind::Template: {
            auto t = AssetTemplate::FromJsonText(AsText(bytes));
            if (!t) return Status::Failure(t.error());
            return Success();
        }
        case AssetKind::Texture:
            return CheckPicture(bytes, decodePictures);
        case AssetKind::Atlas:
            return CheckRecord<SpriteAtlasData>(bytes);
        case AssetKind::AudioClip:
            return CheckRecord<AudioClipData>(bytes);
        case AssetKind::AnimationClip:
            return CheckRecord<AnimationClipData>(bytes);
        case AssetKind::Manifest: {
            auto j = ParseJson(AsText(bytes));
            if (!j) return Status::Failure("not JSON: " + j.error());
            auto m = AssetPackManifest::FromJson(*j);
            if (!m) return Status::Failure(m.error());
            return Success();
        }
    }
    // Reached only by a value that is none of the listed kinds.
    return Status::Failure("unknown kind");
}

Result<std::vector<uint8_t>> WriteAssetPack(const AssetPackContents& contents) {
    using R = Result<std::vector<uint8_t>>;
    if (Status s = CheckContents(contents); !s) return R::Failure(s.error());
    PackIndex index;
    index.format = kAssetPackFormat;
    index.version = kAssetPackVersion;
    index.name = contents.name;
    index.dependencies = contents.dependencies;
    std::vector<ZipEntry> entries;
    // Holds the index's place at the front of the archive. Its bytes are filled in after the loop,
    // when all the assets have been listed.
    entries.push_back({kAssetPackIndexEntry, false, {}});
    for (auto& a : contents.assets) {
        // Validation comes before the entry is named, because the file extension of a texture is
        // chosen from its bytes.
        if (Status s = ValidateAsset(a.kind, a.bytes, true); !s)
            return R::Failure(std::string(AssetKindName(a.kind)) + " \"" + a.name + "\": " + s.error());
        IndexAsset entry{a.name, AssetKindName(a.kind), EntryName(a)};
        entries.push_back({entry.entry, false, a.bytes});
        // The record is moved only now, after its path was used for the zip entry above.
        index.assets.push_back(std::move(entry));
    }
    std::string text = ToJsonText(index);
    entries.front().bytes.assign(text.begin(), text.end());
    return WriteZipToMemory(entries);
}

// A manifest travels as an ordinary pack with a single asset under a fixed name, so it goes
// through the same checks as any other pack.
Result<std::vector<uint8_t>> WriteManifestPack(const std::string& name, const AssetPackManifest& manifest) {
    std::string text = ToCompactText(manifest.ToJson());
    AssetPackContents contents;
    contents.name = name;
    contents.assets.push_back({"AssetPackManifest", AssetKind::Manifest, {text.begin(), text.end()}});
    return WriteAssetPack(contents);
}

Result<AssetPackContents> ReadAssetPack(std::span<const uint8_t> bytes) {
    using R = Result<AssetPackContents>;
    auto zip = ZipArchive::Open(bytes);
    if (!zip) return R::Failure("not a pack archive: " + zip.error());

    // The index is read and checked whole before any asset is inflated.
    uint64_t indexBudget = kAssetPackMaxIndexBytes;
    const ZipArchive::Info* indexInfo = zip->Find(kAssetPackIndexEntry);
    if (!indexInfo || indexInfo->isFolder)
        return R::Failure(std::string("no ") + kAssetPackIndexEntry + " in the archive");
    // The index has a size limit of its own, separate from the one for the assets below.
    auto indexBytes = zip->Read(kAssetPackIndexEntry, indexBudget);
    if (!indexBytes) return R::Failure(std::string(kAssetPackIndexEntry) + ": " + indexBytes.error());
    auto index = FromJsonText<PackIndex>(AsText(*indexBytes));
    if (!index) return R::Failure(std::string(kAssetPackIndexEntry) + ": " + index.error());
    if (index->format != kAssetPackFormat)
        return R::Failure("not an asset pack (format \"" + index->format + "\")");
    // Versions from 1 up to the current one are read; 0, the field's default, is refused.
    if (index->version < 1 || index->version > kAssetPackVersion)
        return R::Failure("pack version " + std::to_string(index->version) + " is not supported");
    AssetPackContents contents;
    contents.name = index->name;
    contents.dependencies = index->dependencies;
    // The views point into the strings of the index, which must stay unchanged while this set is
    // in use.
    std::set<std::string_view> used;
    uint64_t declared = 0;
    for (auto& a : index->assets) {
        AssetKind kind;
        if (!ParseAssetKind(a.kind, kind))
            return R::Failure("asset \"" + a.name + "\" has unknown kind \"" + a.kind + "\"");
        const ZipArchive::Info* file = zip->Find(a.entry);
        if (!file || file->isFolder)
            return R::Failure("asset \"" + a.name + "\": entry " + a.entry + " is missing");
        // Two assets may not share an entry, even under different names or kinds.
        if (!used.insert(a.entry).second) return R::Failure("entry " + a.entry + " is listed twice");
        // Adds up the sizes the archive states and tests the sum after each one, so an oversized
        // pack fails before its assets are inflated.
        declared += file->size;
        if (declared > kAssetPackMaxBytes)
            return R::Failure("not a pack archive: zip content exceeds the size limit");
        // The bytes stay empty for now. Assets are added in index order, so position i here
        // matches position i in the index when the loop below fills them in.
        contents.assets.push_back({a.name, kind, {}});
    }
    if (Status s = CheckContents(contents); !s) return R::Failure(s.error());

    // A single budget variable is handed to every read, starting from the same limit the stated
    // sizes were held to.
    uint64_t budget = kAssetPackMaxBytes;
    for (size_t i = 0; i < contents.assets.size(); ++i) {
        const IndexAsset& listed = index->assets[i];
        auto content = zip->Read(listed.entry, budget);
        if (!content) return R::Failure("not a pack archive: " + content.error());
        if (Status s = ValidateAsset(contents.assets[i].kind, *content); !s)
            return R::Failure(listed.kind + " \"" + listed.name + "\": " + s.error());
        // The bytes are moved into the result only after they have passed validation.
        contents.assets[i].bytes = std::move(content).value();
    }
    return contents;
}

}  // namespace platform
