// The battle controller's room screen slots: who fills the three slots, and their ready marks.
#include "game/arena/ArenaMain.h"
#include "game/arena/UIGameRoom.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

int Int(const platform::net::NetPlayer& player, const char* key) {
    int32_t value = 0;
    player.TryGetProperty(key, value);
    return value;
}

bool Ready(const platform::net::NetPlayer& player) {
    bool ready = false;
    player.TryGetProperty("Ready", ready);
    return ready;
}

void Fill(UIGameRoom& room, int slot, const platform::net::NetPlayer& p) {
    std::string weapon;
    p.TryGetProperty("Weapon", weapon);
    room.AddPlayer(slot, p.ActorNumber(), Int(p, "Gender"), p.NickName(), Int(p, "Level"), Int(p, "Hat"),
                   Int(p, "Cloth"), Int(p, "Hands"), Int(p, "Boots"), Int(p, "Leggings"), Int(p, "Class"), weapon,
                   Int(p, "Eyes"), Int(p, "Hair"), Int(p, "HairColor"), Ready(p));
}

}  // namespace

void ArenaMain::RefreshUIGameRoomPlayer() {
    UIGameRoom* room = UIGameRoom::GetInstance();
    if (!room) return;
    for (int slot = 0; slot < 3; ++slot)
        room->DeletePlayer(slot);
    platform::net::MultiplayerClient& client = platform::net::MultiplayerClient::Get();
    const platform::net::Room* current = client.CurrentRoom();
    if (!current) return;
    const platform::net::NetPlayer& me = client.LocalPlayer();
    // A spectator sees team 0.
    const int listed = Int(me, "Team") == 1 ? 1 : 0;
    int next = 0;
    if (Int(me, "Team") == listed) Fill(*room, next++, me);
    for (const auto& member : current->Players()) {
        if (next > 2) break;
        if (member->ActorNumber() == me.ActorNumber() || Int(*member, "Team") != listed) continue;
        Fill(*room, next++, *member);
    }
}

void ArenaMain::RefreshUIGameRoomPlayerReady() {
    UIGameRoom* room = UIGameRoom::GetInstance();
    const platform::net::Room* current = platform::net::MultiplayerClient::Get().CurrentRoom();
    if (!room || !current) return;
    for (const auto& member : current->Players())
        room->PlayerReady(member->ActorNumber(), Int(*member, "Gender"), Int(*member, "Class"), Ready(*member));
}
