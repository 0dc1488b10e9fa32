#pragma once
// Makes the master-data archive "clientData.zip" from plain JSON tables: every table text enciphered
// with the client's AES text form under the local-data key and vector, stored as Base64 text under its
// relative name ("Item.json", "QuestData/AreaInfo.json", "QuestData/Script/testStage.json").
//
//   auto archive = MasterDataBuilder::BuildFromFolder("tests/fixtures/masterdata", BuildSettings::Current());
//   platform::files::WriteBytes(root / "table/clientData.zip", *archive);
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/server/BuildSettings.h"
#include "platform/core/Result.h"

class MasterDataBuilder {
public:
    // Relative name ('/'-separated) and plain JSON text.
    using Table = std::pair<std::string, std::string>;

    // Every "*.json" file under the folder, recursively, sorted by name. Each must parse as JSON, so a
    // broken fixture fails here with its name rather than as a puzzling table later.
    static platform::Result<std::vector<Table>> ReadTables(const std::filesystem::path& folder);

    // The stored form of one table: Base64 of the AES cipher text.
    static platform::Result<std::string> EncipherTable(std::string_view json, const BuildSettings& settings);

    // The archive bytes: one deflated entry per table, in the given order.
    static platform::Result<std::vector<uint8_t>> BuildArchive(const std::vector<Table>& tables,
                                                               const BuildSettings& settings);
    static platform::Result<std::vector<uint8_t>> BuildFromFolder(const std::filesystem::path& folder,
                                                                  const BuildSettings& settings);
    // The archive written to a file (folders made as needed).
    static platform::Status Build(const std::filesystem::path& folder, const std::filesystem::path& archive,
                                  const BuildSettings& settings);

    // The enciphered table files written straight into a folder, as unpacking the archive would leave
    // them: for tests that need tables on the device without a download.
    static platform::Status WriteEncipheredTables(const std::vector<Table>& tables,
                                                  const std::filesystem::path& outFolder,
                                                  const BuildSettings& settings);
};
