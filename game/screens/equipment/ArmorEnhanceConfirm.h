#pragma once
// The armor enhancement window, in its least form (ChildWindowLeast.h) until its own page exists.
//
//   confirm->Open(uuid, [](ArmorEnhanceConfirm*) { ... });
#include "game/screens/equipment/ChildWindowLeast.h"

class ArmorEnhanceConfirm : public ChildWindowLeast<ArmorEnhanceConfirm> {};
