#include "game/screens/gift/GiftPanel.h"

void GiftPanel::Open() {
    OpenWindow(nullptr, kKeepDepth, true);
}
