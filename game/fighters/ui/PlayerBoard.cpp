#include "game/fighters/ui/PlayerBoard.h"

PlayerBoard* PlayerBoard::CreatePlayerBoard(platform::SceneObject*, ActionActor&) {
    return nullptr;
}
PlayerBoard* PlayerBoard::CreatePlayerBoard2(platform::SceneObject*, ActionActor&, platform::SceneObject*) {
    return nullptr;
}
void PlayerBoard::UpdateShowOrNot(bool, bool, bool, bool) {}
void PlayerBoard::Recycle() {}
void PlayerBoard::ViewHost() {}
void PlayerBoard::LateUpdate() {}
