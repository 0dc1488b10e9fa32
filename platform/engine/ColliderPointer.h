#pragma once
// Pointer presses on colliders: when the first mouse button goes down, or a first finger touches the
// screen, a ray from the main camera through that point finds the nearest collider (on a layer the
// camera draws and ray casts see), and every component of the collider's object that declares the
// operation "WhenPointerDown" hears of it. The engine makes this watcher with its physics world, so any
// scene with colliders gets the notification.
//
//   void Floor::DeclareOperations(OperationTable& ops) { ops.Add(ColliderPointer::kPressMessage, &Floor::Tapped); }
//   void Floor::Tapped() { Walk(ColliderPointer::Position()); }     // where the press was, in pixels
#include "platform/core/Math.h"

namespace platform {

class Engine;

class ColliderPointer {
public:
    static constexpr const char* kPressMessage = "WhenPointerDown";

    explicit ColliderPointer(Engine& engine);
    ~ColliderPointer();
    ColliderPointer(const ColliderPointer&) = delete;
    ColliderPointer& operator=(const ColliderPointer&) = delete;

    static ColliderPointer& Of(Engine& engine);
    // The screen point of the last press, or of the mouse when no press has been seen.
    static Vector2 Position();

private:
    void Check();

    Engine& engine_;
    int hookId_ = 0;
    bool pressed_ = false;
    Vector2 position_;
};

}  // namespace platform
