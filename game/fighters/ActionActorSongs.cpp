// Singing, the song slots and song casts.
#include "game/fighters/ActionActor.h"

#include "platform/engine/NamedOperations.h"

void ActionActor::DeclareSongOperations(platform::OperationTable& ops) {
    ops.Add("SingSkill", &ActionActor::SingSkill);
}

int ActionActor::GetBPM(int) {
    return 0;
}
void ActionActor::StartMusicGame() {}
void ActionActor::CB_Sing(int) {}
void ActionActor::PlaySong(int) {}
void ActionActor::CastSingSkill() {}
void ActionActor::SingSkill() {}
void ActionActor::CB_CastSongSkill(int, int) {}
void ActionActor::CastSongSkill(int, int) {}
void ActionActor::StopSong() {}
void ActionActor::StartNPCMusicGame() {}
void ActionActor::NpcSingHit(float) {}
void ActionActor::NpcCastSingSkill() {}
void ActionActor::BeginSinging(int) {}
bool ActionActor::IsSongSlot(int) const {
    return false;
}
