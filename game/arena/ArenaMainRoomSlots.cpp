// The battle controller's room screen slots: who fills the three slots, and their ready marks.
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaRoomQueries.h"
#include "game/arena/UIGameRoom.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

using namespace arena_room;

// The lookup's own return value is ignored; the false set beforehand is the answer whenever the
// lookup writes nothing.
bool Ready(const platform::net::NetPlayer& player) {
    bool ready = false;
    player.TryGetProperty("Ready", ready);
    return ready;
}

void Fill(UIGameRoom& room, int slot, const platform::net::NetPlayer& p) {
    std::string weapon;
    p.TryGetProperty("Weapon", weapon);
    room.AddPlayer(slot, p.ActorNumber(), MemberInt(p, "Gender"), p.NickName(), MemberInt(p, "Level"),
                   MemberInt(p, "Hat"), MemberInt(p, "Cloth"), MemberInt(p, "Hands"), MemberInt(p, "Boots"),
                   MemberInt(p, "Leggings"), MemberInt(p, "Class"), weapon, MemberInt(p, "Eyes"),
                   MemberInt(p, "Hair"), MemberInt(p, "HairColor"), Ready(p));
}

}  // namespace

// Rebuilds the slots from scratch instead of patching them, so a member who left or changed team
// cannot linger. With a local Team of 1 the slots list team 1; with any other value they list team
// 0.
void ArenaMain::RefreshUIGameRoomPlayer() {
    UIGameRoom* room = UIGameRoom::GetInstance();
    if (!room) return;
    // Clearing comes before the room check, so without a current room the slots end up empty.
    for (int slot = 0; slot < 3; ++slot)
        room->DeletePlayer(slot);
    platform::net::MultiplayerClient& client = platform::net::MultiplayerClient::Get();
    const platform::net::Room* current = client.CurrentRoom();
    if (!current) return;
    const platform::net::NetPlayer& me = client.LocalPlayer();
    // A spectator sees team 0.
    const int listed = MemberInt(me, "Team") == 1 ? 1 : 0;
    int next = 0;
    // The local player takes slot 0. A spectator fails this test, next stays 0, and the first
    // member of team 0 gets that slot instead.
    if (MemberInt(me, "Team") == listed) Fill(*room, next++, me);
    for (const auto& member : current->Players()) {
        // Slots run from 0 to 2, so a fourth match is left out.
        if (next > 2) break;
        if (member->ActorNumber() == me.ActorNumber() || MemberInt(*member, "Team") != listed) continue;
        Fill(*room, next++, *member);
    }
}

// Passes on marks only and moves nobody between slots. Members of both teams are reported,
// identified by actor number, not by slot.
void ArenaMain::RefreshUIGameRoomPlayerReady() {
    UIGameRoom* room = UIGameRoom::GetInstance();
    const platform::net::Room* current = platform::net::MultiplayerClient::Get().CurrentRoom();
    if (!room || !current) return;
    for (const auto& member : current->Players())
        room->PlayerReady(member->ActorNumber(), MemberInt(*member, "Gender"), MemberInt(*member, "Class"),
                          Ready(*member));
}
