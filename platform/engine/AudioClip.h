#pragma once
// A sound as sources play it: the same record that asset packs describe a clip with, so a clip from a
// pack and a built-in one play alike. Headless, a clip is only its name, length and format.
#include "platform/engine/AudioClipData.h"

namespace platform {

using AudioClip = AudioClipData;
using AudioClipPtr = AudioClipDataPtr;

}  // namespace platform
