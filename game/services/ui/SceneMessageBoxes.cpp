/*
 * Keeps one box-finding function per scene in a record held by the engine, and calls it on each
 * request.
 */
#include "game/services/ui/SceneMessageBoxes.h"

#include <array>

#include "platform/engine/Engine.h"

namespace {

struct Registered {
    std::array<std::function<MsgBoxPanel*()>, 2> boxes;
};

Registered& State() {
    return platform::Engine::Require().Single<Registered>();
}

}  // namespace

void SceneMessageBoxes::Set(Scene scene, std::function<MsgBoxPanel*()> box) {
    State().boxes[static_cast<size_t>(scene)] = std::move(box);
}

MsgBoxPanel* SceneMessageBoxes::Of(Scene scene) {
    const auto& box = State().boxes[static_cast<size_t>(scene)];
    // Empty until a controller registers; calling an empty function would throw.
    return box ? box() : nullptr;
}

MsgBoxPanel* SceneMessageBoxes::Current() {
    // A loaded battle without a box also falls back to the room's.
    if (MsgBoxPanel* battle = Of(Scene::Battle)) return battle;
    return Of(Scene::Room);
}
