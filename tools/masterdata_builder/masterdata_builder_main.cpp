// Builds the master-data archive from a folder of plain JSON tables:
//   masterdata_builder tests/fixtures/masterdata build/content/table/clientData.zip
// The local-data key and vector come from the same settings as the client's (CLIENT_LOCAL_DATA_KEY and
// CLIENT_LOCAL_DATA_IV override the defaults).
#include <iostream>
#include <string_view>

#include "game/server/DeEncode.h"
#include "platform/core/Files.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << "usage: masterdata_builder INPUT_FOLDER OUTPUT_FILE\n";
        return 0;
    }
    if (argc != 3) {
        std::cerr << "usage: masterdata_builder INPUT_FOLDER OUTPUT_FILE\n";
        return 2;
    }
    const BuildSettings settings = BuildSettings::FromEnvironment();
    auto tables = MasterDataBuilder::ReadTables(argv[1]);
    if (!tables) {
        std::cerr << "masterdata_builder: " << tables.error() << "\n";
        return 1;
    }
    auto archive = MasterDataBuilder::BuildArchive(*tables, settings);
    if (!archive) {
        std::cerr << "masterdata_builder: " << archive.error() << "\n";
        return 1;
    }
    const std::filesystem::path output = argv[2];
    if (output.has_parent_path()) platform::files::CreateFolders(output.parent_path());
    if (auto written = platform::files::WriteBytes(output, *archive); !written) {
        std::cerr << "masterdata_builder: " << written.error() << "\n";
        return 1;
    }
    std::cout << output.string() << ": " << tables->size() << " tables, md5 "
              << DeEncode::GetMd5Hash(*archive) << "\n";
    return 0;
}
