#include "game/screens/banner/BannerPanel.h"

void BannerPanel::Open() {
    OpenWindow(nullptr, kKeepDepth, false);
}
