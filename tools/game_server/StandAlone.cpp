#include "tools/game_server/StandAlone.h"

#include "tools/game_server/GameFunctions.h"
#include "tools/game_server/KeptWorld.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

platform::Status StandAlone::Serve(GameServer& server, const Options& options) {
    const std::filesystem::path fixtureTables = options.fixtures / "masterdata";
    if (auto registered =
            RegisterGameFunctions(server, options.tables.empty() ? fixtureTables : options.tables);
        !registered)
        return registered;

    std::filesystem::path archive = options.archive;
    if (archive.empty()) {
        archive = options.workFolder / "clientData.zip";
        if (auto built = MasterDataBuilder::Build(fixtureTables, archive, options.settings); !built)
            return platform::Status::Failure("the master data does not build: " + built.error());
    }
    server.WithWorld([&](GameWorld& world) { world.clientDataArchive = archive; });
    return KeepWorldIn(server, options.workFolder);
}
