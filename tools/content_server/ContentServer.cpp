/*
 * Keeps a folder of downloadable content and writes master data and banners into it. Tables, from
 * a folder or from memory, are first built into one archive, and both ways end in
 * PublishClientData, which writes it to the single client data path. AttachTo then points a game
 * server's world at that same file.
 */
#include "tools/content_server/ContentServer.h"

#include "platform/core/Files.h"
#include "tools/game_server/GameServer.h"

namespace {

// Hands the path back, so that the folder can be created inside the initializer of root_.
std::filesystem::path Prepared(std::filesystem::path root) {
    platform::files::CreateFolders(root);
    return root;
}

}  // namespace

ContentServer::ContentServer(std::filesystem::path root) : root_(Prepared(std::move(root))), files_(root_) {}

std::filesystem::path ContentServer::ClientDataFile() const {
    return root_ / kClientDataPath;
}

platform::Status ContentServer::PublishMasterData(const std::filesystem::path& tablesFolder,
                                                  const BuildSettings& settings) {
    auto archive = MasterDataBuilder::BuildFromFolder(tablesFolder, settings);
    // A failed build returns before anything is written, so an archive published earlier stays as
    // it was.
    if (!archive) return platform::Status::Failure(archive.error());
    return PublishClientData(*archive);
}

platform::Status ContentServer::PublishTables(const std::vector<MasterDataBuilder::Table>& tables,
                                              const BuildSettings& settings) {
    auto archive = MasterDataBuilder::BuildArchive(tables, settings);
    if (!archive) return platform::Status::Failure(archive.error());
    return PublishClientData(*archive);
}

platform::Status ContentServer::PublishClientData(std::span<const uint8_t> archive) {
    const std::filesystem::path file = ClientDataFile();
    if (auto made = platform::files::CreateFolders(file.parent_path()); !made) return made;
    return platform::files::WriteBytes(file, archive);
}

void ContentServer::AttachTo(GameServer& server) const {
    const std::filesystem::path file = ClientDataFile();
    // Passes the path and not the bytes, and changes the world only inside WithWorld.
    server.WithWorld([&](GameWorld& world) { world.clientDataArchive = file; });
}

platform::Status ContentServer::PublishBanner(const std::string& name, std::span<const uint8_t> bytes) {
    const std::filesystem::path file = root_ / "banner" / name;
    // Made from the file's own parent, so a name with a subfolder in it works too.
    if (auto made = platform::files::CreateFolders(file.parent_path()); !made) return made;
    return platform::files::WriteBytes(file, bytes);
}

platform::Status ContentServer::PublishBanners(const std::filesystem::path& folder) {
    for (const platform::FileInfo& file : platform::files::ListFiles(folder)) {
        auto bytes = platform::files::ReadBytes(file.path);
        // The first failure ends the loop; banners already written stay published.
        if (!bytes) return platform::Status::Failure(bytes.error());
        if (auto published = PublishBanner(file.name, *bytes); !published) return published;
    }
    return platform::Success();
}
