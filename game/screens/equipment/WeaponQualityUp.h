#pragma once
// The weapon quality-up window. Its class-wide picker state lives in the current engine: how many
// slots hold each material item (by the item id in decimal), which the material page of the stuff list
// subtracts from the owned amount. Empty, so every count 0, until a window opens. The page itself is
// still its least form (ChildWindowLeast.h).
//
//   WeaponQualityUp::materialCount()["10000001"] = 2;
//   WeaponQualityUp::GetMaterialCount("10000001");   // 2; 0 for any other item
#include <map>
#include <string>
#include <vector>

#include "game/screens/equipment/ChildWindowLeast.h"

class WeaponQualityUp : public ChildWindowLeast<WeaponQualityUp> {
public:
    static std::map<std::string, int>& materialCount();
    // 0 for a material no slot holds.
    static int GetMaterialCount(const std::string& uid);
};
