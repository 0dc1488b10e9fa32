#pragma once
// A member of a realtime room as this client sees it, and the room itself. Players stay valid (held
// by shared pointer) after they left, so a handler can still read who left and their properties.
//
//   for (const auto& p : client.CurrentRoom()->Players())
//       if (int32_t team; p->TryGetProperty("Team", team)) ...
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/multiplayer/NetValue.h"

namespace platform::net {

class NetPlayer {
public:
    int ActorNumber() const { return actor_; }
    const std::string& NickName() const { return nick_; }
    const std::string& UserId() const { return user_; }
    const Json& CustomProperties() const { return props_; }
    bool IsLocal() const { return local_; }
    bool IsRoomHost() const { return master_; }

    // False when the key is missing or holds another kind.
    template <typename T>
    bool TryGetProperty(const std::string& key, T& out) const {
        auto it = props_.find(key);
        return it != props_.end() && FromValue(*it, out);
    }

private:
    friend class MultiplayerClient;
    int actor_ = -1;
    std::string nick_;
    std::string user_;
    Json props_ = Json::object();
    bool local_ = false;
    bool master_ = false;
};

class Room {
public:
    const std::string& Name() const { return name_; }
    int PlayerCount() const { return static_cast<int>(players_.size()); }
    int MaxPlayers() const { return maxPlayers_; }
    bool IsOpen() const { return isOpen_; }
    bool IsVisible() const { return isVisible_; }
    const Json& CustomProperties() const { return props_; }
    const std::vector<std::string>& PropertiesListedInLobby() const { return lobbyProps_; }
    // Members by actor number, which is the order they joined in.
    const std::vector<std::shared_ptr<NetPlayer>>& Players() const { return players_; }
    std::shared_ptr<NetPlayer> GetPlayer(int actor) const {
        for (const auto& p : players_)
            if (p->ActorNumber() == actor) return p;
        return nullptr;
    }
    int RoomHostId() const { return master_; }

    template <typename T>
    bool TryGetProperty(const std::string& key, T& out) const {
        auto it = props_.find(key);
        return it != props_.end() && FromValue(*it, out);
    }

private:
    friend class MultiplayerClient;
    std::string name_;
    int maxPlayers_ = 0;
    bool isOpen_ = true;
    bool isVisible_ = true;
    Json props_ = Json::object();
    std::vector<std::string> lobbyProps_;
    std::vector<std::shared_ptr<NetPlayer>> players_;
    int master_ = 0;
    int64_t sceneViewId_ = 1;
};

}  // namespace platform::net
