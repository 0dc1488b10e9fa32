/*
 * Shows and hides a list through its parent object, or through the list itself when it has no
 * parent.
 */
#include "game/lobby/SocialView.h"

#include "platform/engine/SceneObject.h"

namespace {

platform::SceneObject& PanelRoot(platform::SceneObject& list) {
    platform::Transform* parent = list.GetTransform().Parent();
    return parent ? parent->Object() : list;
}

}  // namespace

void SocialView::Open() {
    Object().SetActive(true);
    PanelRoot(Object()).SetActive(true);
}

void SocialView::Close() {
    PanelRoot(Object()).SetActive(false);
}
