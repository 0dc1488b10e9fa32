#include "game/fighters/Homing.h"

#include "game/fighters/Actor.h"

void Homing::End() {}
void Homing::Recycle() {}
void Homing::OnEnable() {}
void Homing::Update() {}
