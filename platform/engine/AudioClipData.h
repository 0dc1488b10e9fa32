#pragma once
// A sound as asset packs describe it: a name and a length, with the format a player would report.
// Headless, so there are no samples; sources that play it observe these values.
#include <memory>
#include <string>

#include "platform/core/JsonRecord.h"

namespace platform {

struct AudioClipData {
    std::string name;
    float length = 0;  // seconds
    int channels = 2;
    int frequency = 44100;

    // Sample frames in the clip.
    long long Samples() const { return static_cast<long long>(static_cast<double>(length) * frequency); }

    static constexpr auto JsonMembers() {
        return std::make_tuple(JsonField("name", &AudioClipData::name),
                               JsonField("length", &AudioClipData::length),
                               JsonField("channels", &AudioClipData::channels),
                               JsonField("frequency", &AudioClipData::frequency));
    }
    static Status AfterJsonRead(AudioClipData& clip, const Json& j);
};

using AudioClipDataPtr = std::shared_ptr<AudioClipData>;

}  // namespace platform
