#pragma once
// Pieces both roads that publish battle properties share: the "PSkill" array (passive ids packed from
// index 0 without gaps, 60 places) and the "Attribute : " log line.
//
//   PassiveSlots passives;
//   passives.Add(weapon.GetPassiveSkill1());      // ids below 1 take no place
//   table["PSkill"] = passives.ToJson();
//   platform::Log::Info(AttributeLine({atkAlpha, atkBeta, atkGamma}));
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Json.h"

class PassiveSlots {
public:
    static constexpr size_t kSlots = 60;
    void Add(int id) {
        if (id >= 1 && next_ < kSlots) slots_[next_++] = id;
    }
    platform::Json ToJson() const { return platform::Json(slots_); }

private:
    std::vector<int> slots_ = std::vector<int>(kSlots, 0);
    size_t next_ = 0;
};

// "Attribute : " followed by the values joined by " , ".
inline std::string AttributeLine(std::initializer_list<int> values) {
    std::string line = "Attribute : ";
    bool first = true;
    for (int value : values) {
        if (!first) line += " , ";
        line += std::to_string(value);
        first = false;
    }
    return line;
}
