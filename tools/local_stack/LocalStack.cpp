#include "tools/local_stack/LocalStack.h"

#include <utility>

#include "platform/core/Json.h"
#include "tools/game_server/AccountFunctions.h"
#include "tools/pack_builder/PackBuilder.h"

platform::Result<std::unique_ptr<LocalStack>> LocalStack::Start(Options options) {
    using Failure = platform::Result<std::unique_ptr<LocalStack>>;
    std::unique_ptr<LocalStack> stack(new LocalStack());

    stack->content_ = std::make_unique<ContentServer>(options.workFolder / "content");
    if (auto published =
            stack->content_->PublishMasterData(options.fixtures / "masterdata", options.settings);
        !published)
        return Failure::Failure("the master data does not build: " + published.error());
    auto packs = PackBuilder::BuildFromFolder(options.fixtures / "packs");
    if (!packs) return Failure::Failure("the asset packs do not build: " + packs.error());
    if (auto written =
            PackBuilder::Write(*packs, stack->content_->Files().Root() / PackBuilder::kDefaultManifestName);
        !written)
        return Failure::Failure("the asset packs cannot be written: " + written.error());

    GameServer::Options server;
    server.host = options.host;
    server.port = options.gameServerPort;
    server.settings = options.settings;
    stack->game_ = std::make_unique<GameServer>(server);
    if (!stack->game_->Running())
        return Failure::Failure("the game server cannot listen on " + options.host + ":" +
                                std::to_string(options.gameServerPort));
    RegisterAccountFunctions(*stack->game_);
    stack->content_->AttachTo(*stack->game_);
    PointClientInfoAt(*stack->game_, *stack->content_);
    return stack;
}

std::string LocalStack::ClientConfig() const {
    platform::Json config = {{"game_server_address", "127.0.0.1"},
                             {"game_server_port", std::to_string(game_->Port())},
                             {"isUseAssetBundle", "false"},
                             {"isLocalStaticData", "false"},
                             {"game_server_protocol", "false"}};
    return platform::ToCompactText(config);
}
