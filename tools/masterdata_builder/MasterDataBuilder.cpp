/*
 * Turns a folder of plain JSON tables into a zip of enciphered ones, held in memory or written to
 * disk. Tables travel as name and text pairs: ReadTables collects and checks them, BuildArchive or
 * WriteEncipheredTables sends each through EncipherTable, and the name is carried along unchanged
 * to become the entry or file name. No state is kept between calls. The first failure ends the
 * work, with the table's name put before the message when a single table is to blame.
 */
#include "tools/masterdata_builder/MasterDataBuilder.h"

#include "game/server/DeEncode.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Zip.h"

namespace {

bool IsJsonFile(const std::string& name) {
    // The size test keeps the subtraction from wrapping and also turns away a file called just
    // ".json". Case counts, so "Item.JSON" is passed over.
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
}

}  // namespace

platform::Result<std::vector<MasterDataBuilder::Table>> MasterDataBuilder::ReadTables(
    const std::filesystem::path& folder) {
    using R = platform::Result<std::vector<Table>>;
    if (!platform::files::IsFolder(folder)) return R::Failure("no folder " + folder.string());
    std::vector<Table> tables;
    for (const platform::FileInfo& file : platform::files::ListFiles(folder)) {
        if (!IsJsonFile(file.name)) continue;
        auto text = platform::files::ReadText(file.path);
        if (!text) return R::Failure(file.name + ": " + text.error());
        // The parse result serves only as a check. The text is stored as read, not written out
        // again from the parsed form, so deciphering gives back the source text with its spacing.
        if (auto parsed = platform::ParseJson(*text); !parsed)
            return R::Failure(file.name + ": " + parsed.error());
        tables.emplace_back(file.name, std::move(text).value());
    }
    return tables;
}

platform::Result<std::string> MasterDataBuilder::EncipherTable(std::string_view json,
                                                               const BuildSettings& settings) {
    return DeEncode::EncryptString(json, settings.localDataKey, settings.localDataIV);
}

platform::Result<std::vector<uint8_t>> MasterDataBuilder::BuildArchive(const std::vector<Table>& tables,
                                                                       const BuildSettings& settings) {
    using R = platform::Result<std::vector<uint8_t>>;
    std::vector<platform::ZipEntry> entries;
    entries.reserve(tables.size());
    for (const auto& [name, json] : tables) {
        auto cipher = EncipherTable(json, settings);
        // One table that can't be enciphered fails the whole archive, so a partial one is never
        // returned.
        if (!cipher) return R::Failure(name + ": " + cipher.error());
        platform::ZipEntry entry;
        entry.name = name;
        entry.bytes.assign(cipher->begin(), cipher->end());
        entries.push_back(std::move(entry));
    }
    return platform::WriteZipToMemory(entries);
}

platform::Result<std::vector<uint8_t>> MasterDataBuilder::BuildFromFolder(const std::filesystem::path& folder,
                                                                          const BuildSettings& settings) {
    auto tables = ReadTables(folder);
    if (!tables) return platform::Result<std::vector<uint8_t>>::Failure(tables.error());
    return BuildArchive(*tables, settings);
}

platform::Status MasterDataBuilder::Build(const std::filesystem::path& folder,
                                          const std::filesystem::path& archive,
                                          const BuildSettings& settings) {
    // The archive is complete in memory before the disk is touched, so a bad table leaves neither
    // a new folder nor a half-written file.
    auto bytes = BuildFromFolder(folder, settings);
    if (!bytes) return platform::Status::Failure(bytes.error());
    // A bare file name such as "clientData.zip" has no parent, and then there is no folder to
    // make.
    if (archive.has_parent_path()) {
        if (auto made = platform::files::CreateFolders(archive.parent_path()); !made) return made;
    }
    return platform::files::WriteBytes(archive, *bytes);
}

platform::Status MasterDataBuilder::WriteEncipheredTables(const std::vector<Table>& tables,
                                                          const std::filesystem::path& outFolder,
                                                          const BuildSettings& settings) {
    for (const auto& [name, json] : tables) {
        auto cipher = EncipherTable(json, settings);
        if (!cipher) return platform::Status::Failure(name + ": " + cipher.error());
        const std::filesystem::path target = outFolder / name;
        // Names may hold folders: "QuestData/1.json" needs outFolder/QuestData before the file can
        // be written.
        if (auto made = platform::files::CreateFolders(target.parent_path()); !made) return made;
        if (auto written = platform::files::WriteText(target, *cipher); !written) return written;
    }
    return platform::Success();
}
