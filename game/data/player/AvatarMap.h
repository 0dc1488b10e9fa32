#pragma once
// The avatar map: one flat description of an avatar's look, worn loadout and level values, a JSON object
// of texts under "CB_", "SkillID_" and "SkillLV_" keys in a fixed order. Its compact text (no white space
// anywhere) is a wire format: other clients rebuild the avatar from it and test it for the exact text
// "\"CB_Gender\":\"0\"". Only the player's own map carries "CB_Voice".
//
//   std::string mine = ClientData::instance().GetAvatarJson();   // 65 keys
//   std::string theirs = friendRecord.GetAvatarJson();           // 64 keys
//
// Data that does not fit together (a loadout index out of range, a uuid the player does not own, a
// missing row, an absent list) leaves the keys concerned at their defaults: "0", "-1" for skill ids, "1"
// for skill levels.
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"

class AvatarMap {
public:
    AvatarMap() = delete;

    // What a map is built from; any of it may be absent (null).
    struct Source {
        const ClientDataRecords::UserData* userdata = nullptr;
        const ClientDataRecords::AvatarData* avatardata = nullptr;
        const std::vector<ClientDataRecords::Card>* card = nullptr;
        const std::vector<ClientDataRecords::Armor>* armor = nullptr;
        const std::vector<ClientDataRecords::Weapon>* weapon = nullptr;
        const std::vector<ClientDataRecords::Skill>* skill = nullptr;
        int wearingSuitSet = 0;
        const std::vector<ClientDataRecords::SuitSet>* suitSet = nullptr;
    };

    // From the player cache or a player's reply record, whose members have the same names.
    template <typename Holder>
    static Source SourceOf(const Holder& h) {
        return {.userdata = h.userdata ? &*h.userdata : nullptr,
                .avatardata = h.avatardata ? &*h.avatardata : nullptr,
                .card = h.card ? &*h.card : nullptr,
                .armor = h.armor ? &*h.armor : nullptr,
                .weapon = h.weapon ? &*h.weapon : nullptr,
                .skill = h.skill ? &*h.skill : nullptr,
                .wearingSuitSet = h.wearingSuitSet,
                .suitSet = h.suitSet ? &*h.suitSet : nullptr};
    }

    // `level` picks the player-level row of "CB_PlayerHP" and "CB_ATK".
    static std::string Build(const Source& source, int level, bool withVoice);
};
