/*
 * Keeps an entry's uid and its scene object's name the same.
 */
#include "game/services/ui/BaseScrollViewObject.h"

#include "game/services/ui/BaseScrollView.h"
#include "platform/engine/SceneObject.h"

void BaseScrollViewObject::SetupUID(const std::string& _uid) {
    uid = _uid;
    Object().SetName(_uid);
}
