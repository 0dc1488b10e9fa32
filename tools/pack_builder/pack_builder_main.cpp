// pack_builder SOURCE_FOLDER OUTPUT_FOLDER [MANIFEST_NAME]
// Builds one asset pack per sub-folder of SOURCE_FOLDER and the manifest pack (default "android") into
// OUTPUT_FOLDER, and prints each pack's name and hash.
#include <cstdio>
#include <string>

#include "tools/pack_builder/PackBuilder.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s SOURCE_FOLDER OUTPUT_FOLDER [MANIFEST_NAME]\n", argv[0]);
        return 2;
    }
    const std::string manifestName = argc == 4 ? argv[3] : PackBuilder::kDefaultManifestName;
    auto built = PackBuilder::BuildFromFolder(argv[1], manifestName);
    if (!built) {
        std::fprintf(stderr, "pack_builder: %s\n", built.error().c_str());
        return 1;
    }
    if (auto written = PackBuilder::Write(*built, argv[2]); !written) {
        std::fprintf(stderr, "pack_builder: %s\n", written.error().c_str());
        return 1;
    }
    for (auto& p : built->packs)
        std::printf("%s %s %zu bytes\n", p.name.c_str(), p.hash.c_str(), p.bytes.size());
    std::printf("%s (manifest of %zu packs)\n", built->manifestName.c_str(), built->packs.size());
    return 0;
}
