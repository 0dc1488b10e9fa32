#include "game/fighters/DamageVolume.h"

#include "platform/engine/Collider.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/TemplateComponents.h"

void DamageVolume::RegisterTemplateType(platform::TemplateComponents&) {}
void DamageVolume::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnTriggerEnter", &DamageVolume::OnTriggerEnter);
}
void DamageVolume::ResetCollider() {
    if (hitsPlayers) hitsPlayers->clear();
}
void DamageVolume::Recycle() {
    isEnable = false;
}
void DamageVolume::OnTriggerEnter(platform::Collider*) {}
void DamageVolume::OnEnable() {
    ResetCollider();
}
void DamageVolume::Start() {
    if (!hitsPlayers) hitsPlayers.emplace();
}
