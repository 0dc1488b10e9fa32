#pragma once
// The stand-in game server as a program runs it: every function registered, new players' starting
// inventory and the rules drawn from the fixture tables, the master-data archive whose MD5 "GetClientDataMD5"
// answers (built from the fixture tables when none is given, as the local stack builds it), and the accounts
// kept in the work folder across restarts. It serves no content: the local stack adds that. The server
// starts answering once all of that is read.
//
//   GameServer server({.listenAtOnce = false});
//   StandAlone::Options options;
//   options.fixtures = "tests/fixtures";
//   options.workFolder = work;
//   if (auto served = StandAlone::Serve(server, options); !served) ... served.error() ...
#include <filesystem>

#include "platform/core/Result.h"
#include "tools/game_server/GameServer.h"

class StandAlone {
public:
    struct Options {
        // Holds masterdata/.
        std::filesystem::path fixtures;
        std::filesystem::path workFolder;
        // A published archive; empty builds "clientData.zip" in the work folder from the fixture tables.
        std::filesystem::path archive;
        // The tables the starting inventory and the rules are read from; empty takes the fixture tables.
        std::filesystem::path tables;
        BuildSettings settings = BuildSettings::FromEnvironment();
    };

    // Fails when the server already answers, or cannot listen.
    static platform::Status Serve(GameServer& server, const Options& options);
};
