#include "game/screens/shop/ShopPanel.h"

void ShopPanel::Open(CloseCallback closeCallback) {
    OpenWindow(std::move(closeCallback), kKeepDepth, true);
}
