#pragma once
// The five skill slots' fields on the fighter, by slot index Q 0 … T 4, for the code that walks them: the
// player's slot use and replays, and the AI's presses.
//
//   const SkillSlot& slot = kSkillSlots[index];
//   if (fighter.*slot.cd <= 0) ...
//   StartSharedCooldown(fighter, index, fighter.CDR_Value());
#include <string>

#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNetwork.h"

struct SkillSlot {
    const char* letter;
    int ActionActor::*id;
    int ActionActor::*level;
    float ActionActor::*cd;
    float ActionActor::*cdMax;
    std::string ActionActor::*clip;
    std::string ActionActor::*caption;
    bool ActionActor::*isSong;
    platform::AudioClipPtr ActionActor::*song;
    // The network component's send of this slot's cast.
    void (ArenaNetwork::*send)(platform::Transform&, int, int);
};

inline constexpr SkillSlot kSkillSlots[5] = {
    {"Q", &ActionActor::SkillID_Q, &ActionActor::SkillLV_Q, &ActionActor::CD_Q, &ActionActor::CD_Max_Q,
     &ActionActor::Q, &ActionActor::SkillName_Q, &ActionActor::isSong_Q, &ActionActor::SkillSong_Q,
     &ArenaNetwork::CB_Q},
    {"W", &ActionActor::SkillID_W, &ActionActor::SkillLV_W, &ActionActor::CD_W, &ActionActor::CD_Max_W,
     &ActionActor::W, &ActionActor::SkillName_W, &ActionActor::isSong_W, &ActionActor::SkillSong_W,
     &ArenaNetwork::CB_W},
    {"E", &ActionActor::SkillID_E, &ActionActor::SkillLV_E, &ActionActor::CD_E, &ActionActor::CD_Max_E,
     &ActionActor::E, &ActionActor::SkillName_E, &ActionActor::isSong_E, &ActionActor::SkillSong_E,
     &ArenaNetwork::CB_E},
    {"R", &ActionActor::SkillID_R, &ActionActor::SkillLV_R, &ActionActor::CD_R, &ActionActor::CD_Max_R,
     &ActionActor::R, &ActionActor::SkillName_R, &ActionActor::isSong_R, &ActionActor::SkillSong_R,
     &ArenaNetwork::CB_R},
    {"T", &ActionActor::SkillID_T, &ActionActor::SkillLV_T, &ActionActor::CD_T, &ActionActor::CD_Max_T,
     &ActionActor::T, &ActionActor::SkillName_T, &ActionActor::isSong_T, &ActionActor::SkillSong_T,
     &ArenaNetwork::CB_T},
};
inline constexpr int kSlotT = 4;

// The slot's cooldown restarted at its full length × factor, and that of every other slot among Q … R
// holding the same skill id; slot T shares with none.
void StartSharedCooldown(ActionActor& fighter, int index, float factor);
