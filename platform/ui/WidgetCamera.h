#pragma once
// The UI camera: maps screen pixels (origin at the bottom-left) onto its UI root's world, finds what a
// touch lands on, and delivers touches to it as named messages:
//
//   "OnPress"     bool    true when the finger goes down on the object, false when it comes up
//   "OnClick"             released over what it pressed, unless the touch was told to produce no click
//   "OnDragStart"         the first movement beyond the drag threshold
//   "OnDrag"      Vector2 each later movement, in screen pixels
//   "OnDragEnd"           released after dragging
//   "OnLongPress"         held for longPressTime without moving beyond the click threshold, while the
//                         touch would still click; no click follows it
//   "OnSelect"    bool    the selection (set by a press) moved to or away from the object
//   "OnInput"     string  text typed while the object is selected
//   "OnKey"       UIKey   a key pressed while the object is selected
//
// A touch lands on the enabled UICollider under it that is drawn on top: the highest panel depth first,
// then the highest widget depth (the collider's own widget, or the highest one below it), then the later
// one in the tree. Colliders outside a clipping panel's region, and on layers outside the camera's
// mask, take no touches. While a touch is handled, CurrentTouch() describes it.
//
// Toolkit components answer these through their named operations; a subclass that declares operations
// of its own calls its base's DeclareOperations too.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/ui/UISystem.h"

namespace platform {

class SceneObject;
class WidgetRoot;

class WidgetCamera : public Component {
public:
    // Layers (bits) whose colliders take touches.
    int eventReceiverMask = -1;
    // Cameras with a higher depth are asked first.
    float depth = 0;
    // Screen pixels a pressed finger moves before drag notifications begin.
    float dragThreshold = 0;
    // Screen pixels a finger may move and still click (the usual rule).
    float clickThreshold = 40;
    // Real seconds before a press counts as long; 0 or less turns long presses off.
    float longPressTime = 0.5f;

    WidgetRoot* Root() const;
    // World units per screen pixel.
    float WorldPerPixel() const;
    Vector2 ViewSizeWorld() const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // Whether the object lies in this camera's UI (under its root) on a layer of its mask.
    bool Sees(const SceneObject& object) const;
    // Every object with a collider under the point that could take the touch, top first.
    std::vector<SceneObject*> RaycastAll(Vector2 screen) const;
    // The top one, or null.
    SceneObject* Raycast(Vector2 screen) const;

    // The cameras of the current engine, highest depth first.
    static std::vector<WidgetCamera*> All();
    static WidgetCamera* Main();
    // The camera whose UI holds the object (the main one when none does).
    static WidgetCamera* FindCameraFor(const SceneObject& object);
    // What a touch at the point lands on, asking the cameras in order.
    static SceneObject* RaycastAny(Vector2 screen, WidgetCamera** camera = nullptr);

    // The touch being handled and the camera handling it; null outside touch handling.
    static UITouch* CurrentTouch();
    static bool IsProcessingTouch() { return CurrentTouch() != nullptr; }
    static WidgetCamera* Current();
    static Vector2 LastTouchPosition();
    static SceneObject* SelectedObject();
    static void SetSelectedObject(SceneObject* object);

    // Input for the next frame's input stage.
    static void QueuePress(Vector2 screen, int finger = 0);
    static void QueueMove(Vector2 screen, int finger = 0);
    static void QueueRelease(Vector2 screen, int finger = 0);
    static void QueueText(std::string text);
    static void QueueKey(UIKey key);
    // Handles the queued input and long presses; the engine's input stage runs it.
    static void ProcessInput();

protected:
    void WhenWoken() override;
};

}  // namespace platform
