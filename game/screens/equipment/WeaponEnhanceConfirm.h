#pragma once
// The weapon enhancement window, in its least form (ChildWindowLeast.h) until its own page exists.
//
//   confirm->Open(uuid, [](WeaponEnhanceConfirm*) { ... });
#include "game/screens/equipment/ChildWindowLeast.h"

class WeaponEnhanceConfirm : public ChildWindowLeast<WeaponEnhanceConfirm> {};
