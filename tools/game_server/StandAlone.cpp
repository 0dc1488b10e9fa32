/*
 * Brings a server up in a fixed order: register the functions, settle the archive, attach the kept
 * world, then listen. Each step returns its failure at once, so Start is reached only when all of
 * them succeeded.
 */
#include "tools/game_server/StandAlone.h"

#include "tools/game_server/GameFunctions.h"
#include "tools/game_server/KeptWorld.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

platform::Status StandAlone::Serve(GameServer& server, const Options& options) {
    if (server.Running()) return platform::Status::Failure("the world must be read before the server answers");
    const std::filesystem::path fixtureTables = options.fixtures / "masterdata";
    if (auto registered =
            RegisterGameFunctions(server, options.tables.empty() ? fixtureTables : options.tables);
        !registered)
        return registered;

    std::filesystem::path archive = options.archive;
    if (archive.empty()) {
        archive = options.workFolder / "clientData.zip";
        // Builds from the fixture tables even when options.tables names others; those reach only
        // RegisterGameFunctions.
        if (auto built = MasterDataBuilder::Build(fixtureTables, archive, options.settings); !built)
            return platform::Status::Failure("the master data does not build: " + built.error());
    }
    server.WithWorld([&](GameWorld& world) { world.clientDataArchive = archive; });
    // Runs after registration and before Start, so no call is answered before the kept world is
    // attached.
    if (auto kept = KeepWorldIn(server, options.workFolder); !kept) return kept;
    if (!server.Start()) return platform::Status::Failure("the game server cannot listen");
    return platform::Success();
}
