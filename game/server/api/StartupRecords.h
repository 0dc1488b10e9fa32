#pragma once
// Reply records of the start-up and account functions.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "game/data/player/ClientDataRecords.h"
#include "game/data/storage/LocalDataCacheObject.h"
#include "game/server/api/Response.h"

namespace APIData {

// "GetServerTime".
struct ServerTimeResult : Response {
    // Milliseconds since 1970-01-01 00:00 in the server's reckoning, before its zone offset.
    int64_t timeTicks = 0;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(), std::make_tuple(platform::JsonField(
                                                           "timeTicks", &ServerTimeResult::timeTicks)));
    }
};

// "GetClientInfo": where the rest of the start-up fetches from.
struct ClientInfo : Response {
    // Base address of the master-data archive.
    std::string fileurl;
    // Base address of the asset packs.
    std::string cdnurl;
    std::string ca_server_address;
    std::string ca_server_port;
    std::string game_server_version;
    std::string appstore;
    // The store page an outdated client opens.
    std::string googleplay;
    // Empty: the realtime multiplayer service cannot be used.
    std::string RelayRealtimeAppID;
    int RelayRealtimeRegion = 0;
    // Empty: chat cannot be used.
    std::string RelayChatAppID;
    // Where the chat service answers, as the realtime service's address and port are given; either
    // empty: the client's own default.
    std::string chat_server_address;
    std::string chat_server_port;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("fileurl", &ClientInfo::fileurl),
                            platform::JsonField("cdnurl", &ClientInfo::cdnurl),
                            platform::JsonField("ca_server_address", &ClientInfo::ca_server_address),
                            platform::JsonField("ca_server_port", &ClientInfo::ca_server_port),
                            platform::JsonField("game_server_version", &ClientInfo::game_server_version),
                            platform::JsonField("appstore", &ClientInfo::appstore),
                            platform::JsonField("googleplay", &ClientInfo::googleplay),
                            platform::JsonField("RelayRealtimeAppID", &ClientInfo::RelayRealtimeAppID),
                            platform::JsonField("RelayRealtimeRegion", &ClientInfo::RelayRealtimeRegion),
                            platform::JsonField("RelayChatAppID", &ClientInfo::RelayChatAppID),
                            platform::JsonField("chat_server_address", &ClientInfo::chat_server_address),
                            platform::JsonField("chat_server_port", &ClientInfo::chat_server_port)));
    }
};

// "Login" and "CreateAvatar".
struct LoginResult : Response {
    // The device record the server assigns or confirms.
    std::optional<LocalDataCacheObject> userDataCache;
    // Absent while the account has no character.
    std::optional<ClientDataRecords::AvatarData> avatarData;
    // The credential the realtime and chat services take the account's UID with; "" when the server
    // gives none.
    std::string serviceToken;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("userDataCache", &LoginResult::userDataCache),
                            platform::JsonField("avatarData", &LoginResult::avatarData),
                            platform::JsonField("serviceToken", &LoginResult::serviceToken)));
    }
};

// "GetTransferID".
struct GetTransferResult : Response {
    // The account-transfer code shown to the player.
    std::string transferID;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(), std::make_tuple(platform::JsonField(
                                                           "transferID", &GetTransferResult::transferID)));
    }
};

// "UseTransferID": the account now bound to this device.
struct UseTransferResult : Response {
    std::string seqID;
    std::string publicID;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(),
                              std::make_tuple(platform::JsonField("seqID", &UseTransferResult::seqID),
                                              platform::JsonField("publicID", &UseTransferResult::publicID)));
    }
};

// "IsKeyUsable".
struct IsKeyUsableResult : Response {
    // True when the feature key is switched on.
    bool answer = false;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(),
                              std::make_tuple(platform::JsonField("answer", &IsKeyUsableResult::answer)));
    }
};

}  // namespace APIData
