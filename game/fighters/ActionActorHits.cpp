// Hit volumes made by the fighter and the attack clip events.
#include "game/fighters/ActionActor.h"

#include "game/fighters/DamageVolume.h"
#include "platform/engine/NamedOperations.h"

void ActionActor::DeclareHitOperations(platform::OperationTable&) {}

void ActionActor::CreateDamageVolume(int) {}
void ActionActor::loadDamageVol(int, const platform::AnimationClipDataPtr&) {}
void ActionActor::UpdateDamageVolumes() {}
void ActionActor::CB_Step() {}
void ActionActor::CB_Whoop() {}
void ActionActor::CB_WhoopStab() {}
void ActionActor::AutoSlash() {}
void ActionActor::AutoStab() {}
void ActionActor::CB_SFX(std::string) {}
void ActionActor::CB_FX(std::string) {}
void ActionActor::CB_MotionBlur(float) {}
void ActionActor::CB_Flash(float) {}
void ActionActor::EnemyOnHit() {}
void ActionActor::DamageBoard(int, platform::Color) {}
void ActionActor::Flickr() {}
platform::Task ActionActor::_flickr() {
    co_return;
}
