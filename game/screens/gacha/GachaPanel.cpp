#include "game/screens/gacha/GachaPanel.h"

void GachaPanel::Open(CloseCallback closeCallback) {
    OpenWindow(std::move(closeCallback), kKeepDepth, true);
}
