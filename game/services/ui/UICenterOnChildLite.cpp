#include "game/services/ui/UICenterOnChildLite.h"

#include <algorithm>

#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ScrollList.h"

using namespace platform;

Vector3 UICenterOnChildLite::RecenterPoint() const {
    Vector3 middle;
    ViewMiddle(middle);
    return middle;
}

void UICenterOnChildLite::BeforeCentering() {
    if (limit.x != 0 || limit.y != 0) return;
    ScrollList* view = mScrollView.Get();
    Vector3 content = view->GetBounds().Size();
    Vector4 clip = view->Panel()->FinalClipRegion();
    // Content that fits in the view along an axis may not be moved along it: a negative limit would
    // push every entry out to its size.
    limit = {std::max(0.0f, (content.x - clip.z) / 2), std::max(0.0f, (content.y - clip.w) / 2)};
}

Vector3 UICenterOnChildLite::AdjustEntryPosition(Vector3 local) const {
    local.x = std::max(std::min(local.x, limit.x), -limit.x);
    local.y = std::max(std::min(local.y, limit.y), -limit.y);
    return local;
}
