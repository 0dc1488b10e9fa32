/*
 * Validates a clip once its JSON is read; isfinite comes first because NaN would slip past the
 * below-zero test, while a zero length is accepted.
 */
#include "platform/engine/AudioClipData.h"

#include <cmath>

namespace platform {

Status AudioClipData::AfterJsonRead(AudioClipData& clip, const Json&) {
    if (!std::isfinite(clip.length) || clip.length < 0) return Status::Failure("a clip length is 0 or more");
    if (clip.channels < 1 || clip.channels > 8) return Status::Failure("channels are 1 to 8");
    if (clip.frequency < 1) return Status::Failure("a frequency is above 0");
    return Success();
}

}  // namespace platform
