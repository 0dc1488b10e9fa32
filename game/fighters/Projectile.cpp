#include "game/fighters/Projectile.h"

#include "platform/engine/RigidBody.h"
#include "platform/engine/TemplateComponents.h"

void Projectile::RegisterTemplateType(platform::TemplateComponents&) {}
void Projectile::Init(platform::Vector3) {}
void Projectile::FixedStep() {}
void Projectile::Awake() {}
void Projectile::OnDestroy() {}
