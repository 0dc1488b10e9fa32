#pragma once
// The card-enhancement window. Its class-wide picker state lives in the current engine from the class's
// first use: the target card's uuid and the chosen material uuids, which the stuff list and its cells read
// on the card-material page. Empty until a window opens. The page itself is still its least form
// (ChildWindowLeast.h).
//
//   CardEnhance::currentCardUID() = card.uuid;     // the page leaves it out
//   CardEnhance::eatCardUIDs().push_back(other);   // its cell shows the selection mark
#include <map>
#include <string>
#include <vector>

#include "game/screens/equipment/ChildWindowLeast.h"

class CardEnhance : public ChildWindowLeast<CardEnhance> {
public:
    // The uuid of the card being fed; "" until a window opens.
    static std::string& currentCardUID();
    // The uuids of the chosen materials, in the order chosen.
    static std::vector<std::string>& eatCardUIDs();
};
