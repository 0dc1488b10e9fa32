// Builds the master-data archive from a folder of plain JSON tables:
//   masterdata_builder tests/fixtures/masterdata build/content/table/clientData.zip
// The local-data key and vector come from the same settings as the client's (CLIENT_LOCAL_DATA_KEY and
// CLIENT_LOCAL_DATA_IV override the defaults).
#include <iostream>
#include <string>

#include "game/server/DeEncode.h"
#include "platform/core/Files.h"
#include "platform/core/Flags.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

int main(int argc, char** argv) {
    std::string input, outputName;
    Flags flags("masterdata_builder", "usage: masterdata_builder INPUT_FOLDER OUTPUT_FILE\n");
    flags.Positional("INPUT_FOLDER", input);
    flags.Positional("OUTPUT_FILE", outputName);
    if (auto exit = flags.Parse(argc, argv)) return *exit;
    if (!platform::files::IsFolder(input)) {
        std::cerr << "masterdata_builder: INPUT_FOLDER names no folder: " << input << "\n";
        return 2;
    }
    const BuildSettings settings = BuildSettings::FromEnvironment();
    auto tables = MasterDataBuilder::ReadTables(input);
    if (!tables) {
        std::cerr << "masterdata_builder: " << tables.error() << "\n";
        return 1;
    }
    auto archive = MasterDataBuilder::BuildArchive(*tables, settings);
    if (!archive) {
        std::cerr << "masterdata_builder: " << archive.error() << "\n";
        return 1;
    }
    const std::filesystem::path output = outputName;
    if (output.has_parent_path()) platform::files::CreateFolders(output.parent_path());
    if (auto written = platform::files::WriteBytes(output, *archive); !written) {
        std::cerr << "masterdata_builder: " << written.error() << "\n";
        return 1;
    }
    std::cout << output.string() << ": " << tables->size() << " tables, md5 "
              << DeEncode::GetMd5Hash(*archive) << "\n";
    return 0;
}
