#pragma once
// Makes asset packs and their manifest pack from a folder of sources: every sub-folder is one pack named
// after it. A file's kind comes from its ending ("X.template.json", "X.atlas.json", "X.audio.json",
// "X.anim.json", "X.png", "X.jpg"; anything else is a text asset named without its last ending), found
// in sub-folders too; hidden files are left out. "pack.json" in a pack folder gives its dependencies:
// {"dependencies": ["shared"]}. Every description is checked, dependencies must be packs of the set
// without cycles, and the textures and clips a template or atlas names must be in the pack or in a pack
// it depends on. The manifest lists the packs by name with the MD5 of each pack file as its hash.
//
//   auto built = PackBuilder::BuildFromFolder("tests/fixtures/packs");
//   PackBuilder::Write(*built, contentRoot / "android");   // android/android, android/avatar, ...
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/engine/AssetPackFormat.h"
#include "platform/engine/AssetPackManifest.h"

class PackBuilder {
public:
    static constexpr const char* kDefaultManifestName = "android";

    struct BuiltPack {
        std::string name;
        std::string hash;
        std::vector<uint8_t> bytes;
    };
    struct Output {
        std::vector<BuiltPack> packs;  // by name
        platform::AssetPackManifest manifest;
        std::string manifestName;
        std::vector<uint8_t> manifestPack;

        const BuiltPack* Find(const std::string& name) const;
    };

    // One pack folder's sources.
    static platform::Result<platform::AssetPackContents> ReadPackFolder(const std::filesystem::path& folder);
    // Checks the set, writes every pack and the manifest pack.
    static platform::Result<Output> Build(std::vector<platform::AssetPackContents> packs,
                                          const std::string& manifestName = kDefaultManifestName);
    // Every pack folder under the source root (hidden ones left out), in name order.
    static platform::Result<std::vector<platform::AssetPackContents>> ReadPackFolders(
        const std::filesystem::path& sourceRoot);
    static platform::Result<Output> BuildFromFolder(const std::filesystem::path& sourceRoot,
                                                    const std::string& manifestName = kDefaultManifestName);
    // Each pack as outFolder/name and the manifest pack as outFolder/manifestName (folders made as needed).
    static platform::Status Write(const Output& output, const std::filesystem::path& outFolder);
};
