#pragma once
// Marks a scroll view's container as a wrap-around list: its children repeat endlessly, so centring
// past the last child goes on with the first. Code that pages through a list asks for this marker.
#include "platform/engine/Component.h"

namespace platform {

class WrapAroundList : public Component {
public:
    // The distance between two children along the scroll direction.
    int itemSize = 100;
    bool cullContent = true;
    // With minIndex == maxIndex the list has no ends.
    int minIndex = 0;
    int maxIndex = 0;
};

}  // namespace platform
