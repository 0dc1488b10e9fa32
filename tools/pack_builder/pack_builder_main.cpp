// pack_builder SOURCE_FOLDER OUTPUT_FOLDER [MANIFEST_NAME]
// Builds one asset pack per sub-folder of SOURCE_FOLDER and the manifest pack (default "android") into
// OUTPUT_FOLDER, and prints each pack's name and hash.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/Flags.h"
#include "tools/pack_builder/PackBuilder.h"

// The exit status is 2 when the source is not a folder, 1 when building or writing fails and 0 on
// success; when flags.Parse yields a value, that value is the status.
int main(int argc, char** argv) {
    std::string source, output, manifestName;
    Flags flags("pack_builder", "usage: pack_builder SOURCE_FOLDER OUTPUT_FOLDER [MANIFEST_NAME]\n");
    flags.Positional("SOURCE_FOLDER", source);
    flags.Positional("OUTPUT_FOLDER", output);
    flags.Positional("MANIFEST_NAME", manifestName, false);
    if (auto exit = flags.Parse(argc, argv)) return *exit;
    if (!std::filesystem::is_directory(source)) {
        std::fprintf(stderr, "pack_builder: SOURCE_FOLDER names no folder: %s\n", source.c_str());
        return 2;
    }
    // manifestName is the optional positional, so it is still empty here when the caller left it
    // out.
    if (manifestName.empty()) manifestName = PackBuilder::kDefaultManifestName;
    auto built = PackBuilder::BuildFromFolder(source, manifestName);
    if (!built) {
        std::fprintf(stderr, "pack_builder: %s\n", built.error().c_str());
        return 1;
    }
    // Nothing is handed the output folder until the whole build has succeeded, so a build error
    // returns before this step.
    if (auto written = PackBuilder::Write(*built, output); !written) {
        std::fprintf(stderr, "pack_builder: %s\n", written.error().c_str());
        return 1;
    }
    // The listing comes after the write, so a failed write prints no pack names or hashes to
    // stdout.
    for (auto& p : built->packs)
        std::printf("%s %s %zu bytes\n", p.name.c_str(), p.hash.c_str(), p.bytes.size());
    std::printf("%s (manifest of %zu packs)\n", built->manifestName.c_str(), built->packs.size());
    return 0;
}
