#pragma once
// The crafting window. Its class-wide picker state lives in the current engine: the amount of each stuff
// lying in the slots (an item by its id in decimal, a weapon or armour piece by its uuid) and the user
// content of the slot being edited, which the crafting material page of the stuff list reads. Empty
// until a window opens.
//
//   TransformStuffs::selectMaterialUserContent() = "10000001";   // that item's cell shows selected
//   TransformStuffs::GetMaterialCount("10000001");
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

class TransformStuffs : public platform::Component {
public:
    static std::map<std::string, int>& materialCount();
    // 0 for a stuff no slot holds.
    static int GetMaterialCount(const std::string& userContent);
    // The slot being edited; "" until a window opens ("-1" once it edits an empty slot).
    static std::string& selectMaterialUserContent();
};
