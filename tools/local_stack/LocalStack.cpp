/*
 * Builds the published content from the fixtures, then brings up the game server, the realtime
 * service and the chat service around it, and hands all of them back as one object. Master data
 * passes through replacement and banner rewriting before it is published, and packs are merged
 * before they are built. The game server is created early but listens last, because its client
 * information needs the ports the other two services really got. The first step that fails ends
 * the start with its reason, and whatever was already made is destroyed with the unfinished stack.
 */
#include "tools/local_stack/LocalStack.h"

#include <algorithm>
#include <utility>

#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/ServiceToken.h"
#include "tools/game_server/AccountFunctions.h"
#include "tools/game_server/GameFunctions.h"
#include "tools/game_server/KeptWorld.h"
#include "tools/game_server/ShopFunctions.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"
#include "tools/pack_builder/PackBuilder.h"

namespace {

// The fixture rows name no real host: each loading and room banner shows one of the published pictures
// instead, in turn.
void PointBannersAt(std::vector<MasterDataBuilder::Table>& tables, const ContentServer& content,
                    const std::filesystem::path& pictures) {
    // Collected once, so both tables take the pictures in the same order.
    std::vector<std::string> names;
    for (const platform::FileInfo& file : platform::files::ListFiles(pictures))
        names.push_back(file.name);
    // Without pictures the rows stay as they are; going on would divide by zero in the modulo
    // below.
    if (names.empty()) return;
    for (auto& [name, json] : tables) {
        if (name != "LoadingBanner.json" && name != "Banner.json") continue;
        auto rows = platform::ParseJson(json);
        // Text that does not parse, or is no array, is left untouched here.
        if (!rows || !rows->is_array()) continue;
        // The row's position picks the picture, starting over for each table: with 3 pictures,
        // rows 0 to 4 get pictures 0, 1, 2, 0, 1. A row that is no object is skipped but still
        // uses up its turn.
        for (size_t i = 0; i < rows->size(); ++i)
            if ((*rows)[i].is_object()) (*rows)[i]["bannerURL"] = content.BannerUrl(names[i % names.size()]);
        // The binding refers into the caller's vector, so this replaces the table's text in place.
        json = platform::ToCompactText(*rows);
    }
}

}  // namespace

platform::Result<std::unique_ptr<LocalStack>> LocalStack::Start(Options options) {
    using Failure = platform::Result<std::unique_ptr<LocalStack>>;
    // The constructor is private, which rules out std::make_unique. Members are destroyed in
    // reverse order of declaration, so the content server outlives the game server it is attached
    // to.
    std::unique_ptr<LocalStack> stack(new LocalStack());

    stack->content_ = std::make_unique<ContentServer>(options.workFolder / "content");
    auto tables = MasterDataBuilder::ReadTables(options.fixtures / "masterdata");
    if (!tables) return Failure::Failure("the master data does not build: " + tables.error());
    // Replacements come before the banner rewriting, so a replaced banner table also gets
    // published pictures.
    for (const auto& replaced : options.replacedTables) {
        // A named pair, not a structured binding: clang 14 cannot capture a binding in a lambda.
        const std::string& name = replaced.first;
        auto same = std::find_if(tables->begin(), tables->end(), [&](const auto& t) { return t.first == name; });
        if (same == tables->end())
            tables->emplace_back(name, replaced.second);
        else
            same->second = replaced.second;
    }
    if (auto published = stack->content_->PublishBanners(options.fixtures / "content/banner"); !published)
        return Failure::Failure("the banner pictures cannot be published: " + published.error());
    // Must run before PublishTables, which takes the text as it stands then.
    PointBannersAt(*tables, *stack->content_, options.fixtures / "content/banner");
    if (auto published = stack->content_->PublishTables(*tables, options.settings); !published)
        return Failure::Failure("the master data does not build: " + published.error());
    auto read = PackBuilder::ReadPackFolders(options.fixtures / "packs");
    if (!read) return Failure::Failure("the asset packs do not build: " + read.error());
    std::vector<platform::AssetPackContents> sources = std::move(read).value();
    // The search covers packs added by earlier rounds too: of two extras with the same new name,
    // the first becomes a pack and the second appends its assets to it. For a name already present
    // only the assets are taken over, behind those already there.
    for (platform::AssetPackContents& extra : options.extraPacks) {
        auto same = std::find_if(sources.begin(), sources.end(), [&](const auto& p) { return p.name == extra.name; });
        if (same == sources.end())
            sources.push_back(std::move(extra));
        else
            for (platform::AssetPackEntry& asset : extra.assets)
                same->assets.push_back(std::move(asset));
    }
    auto packs = PackBuilder::Build(std::move(sources));
    if (!packs) return Failure::Failure("the asset packs do not build: " + packs.error());
    if (auto written =
            PackBuilder::Write(*packs, stack->content_->Files().Root() / PackBuilder::kDefaultManifestName);
        !written)
        return Failure::Failure("the asset packs cannot be written: " + written.error());

    GameServer::Options server;
    server.host = options.host;
    server.port = options.gameServerPort;
    server.settings = options.settings;
    // It answers once its world is read and the client information is complete.
    server.listenAtOnce = false;
    stack->game_ = std::make_unique<GameServer>(server);
    if (auto registered = RegisterGameFunctions(*stack->game_, options.fixtures / "masterdata"); !registered)
        return Failure::Failure(registered.error());
    // The accounts have a folder beside "content", apart from the published files.
    if (auto kept = KeepWorldIn(*stack->game_, options.workFolder / "game"); !kept)
        return Failure::Failure("the accounts cannot be kept: " + kept.error());
    stack->content_->AttachTo(*stack->game_);
    // The lotteries show the published pictures as their banners.
    std::vector<std::string> banners;
    for (const platform::FileInfo& file : platform::files::ListFiles(options.fixtures / "content/banner"))
        banners.push_back(stack->content_->BannerUrl(file.name));
    SetLotteryBanners(*stack->game_, banners);
    PointClientInfoAt(*stack->game_, *stack->content_);

    // The game server signs what the two services check: one secret of this run for the three.
    const std::string secret = platform::NewServiceSecret();
    // An empty secret means none could be made; stopping here keeps the services from starting
    // with it.
    if (secret.empty()) return Failure::Failure("no random source for the services' secret");
    // Both services start before the client information is filled in, since a requested port of 0
    // becomes a real number only once they run.
    auto realtime =
        RealtimeServer::Start({.host = options.host, .port = options.realtimePort, .tokenSecret = secret});
    if (!realtime) return Failure::Failure(realtime.error());
    stack->realtime_ = std::move(realtime).value();
    auto chat =
        ChatServerHost::Start({.host = options.host, .port = options.chatPort, .tokenSecret = secret});
    if (!chat) return Failure::Failure(chat.error());
    stack->chat_ = std::move(chat).value();
    // The secret and the addresses are set in one visit to the world, before the port opens, so no
    // client can be answered with half of them.
    stack->game_->WithWorld([&](GameWorld& world) {
        AccountWorld& accounts = world.Part<AccountWorld>();
        accounts.serviceSecret = secret;
        APIData::ClientInfo& info = accounts.clientInfo;
        info.RelayRealtimeAppID = options.realtimeAppId;
        // The client connects where the information points: the ports in use, also when they were chosen.
        info.ca_server_address = options.host;
        // Asks the running service, not the options, which may still say 0.
        info.ca_server_port = std::to_string(stack->realtime_->Port());
        info.RelayChatAppID = options.chatAppId;
        info.chat_server_address = options.host;
        info.chat_server_port = std::to_string(stack->chat_->Port());
    });
    // A game server port already in use shows only here, with both services running; they go down
    // with the stack on return.
    if (!stack->game_->Start())
        return Failure::Failure("the game server cannot listen on " + options.host + ":" +
                                std::to_string(options.gameServerPort));
    return stack;
}

// Needs a started stack, as the port is read from the running game server. Every value is written
// as a string, the port and the flags included.
std::string LocalStack::ClientConfig() const {
    platform::Json config = {{"game_server_address", "127.0.0.1"},
                             {"game_server_port", std::to_string(game_->Port())},
                             {"isUseAssetBundle", "false"},
                             {"isLocalStaticData", "false"},
                             {"game_server_protocol", "false"}};
    return platform::ToCompactText(config);
}
