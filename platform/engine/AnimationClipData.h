#pragma once
// An animation clip as asset packs describe it: a name, a length, a wrap mode and timed events that call
// a named operation with at most one argument. There is no motion data; players of clips work on these.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonRecord.h"

namespace platform {

// How a clip goes on past its end.
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

// "Default", "Once", "Loop", "PingPong", "ClampForever".
const char* WrapModeName(WrapMode mode);
bool ParseWrapMode(std::string_view text, WrapMode& out);

template <>
struct JsonCodec<WrapMode> {
    static Status Read(const Json& j, WrapMode& out);
    static Json Write(const WrapMode& mode) { return WrapModeName(mode); }
};

struct AnimationEventData {
    enum class ArgumentKind { None, Int, Float, String };

    float time = 0;  // seconds from the clip's start
    std::string functionName;
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
    // Which parameter the event passes: the one its description gives (at most one may be given).
    ArgumentKind argumentKind = ArgumentKind::None;

    // The argument for a named operation: empty, int, float or std::string.
    std::any Argument() const;

    static constexpr auto JsonMembers() {
        return std::make_tuple(JsonField("time", &AnimationEventData::time),
                               JsonField("functionName", &AnimationEventData::functionName),
                               JsonField("intParameter", &AnimationEventData::intParameter),
                               JsonField("floatParameter", &AnimationEventData::floatParameter),
                               JsonField("stringParameter", &AnimationEventData::stringParameter));
    }
    static Status AfterJsonRead(AnimationEventData& event, const Json& j);
    static void AfterJsonWrite(const AnimationEventData& event, Json& j);
};

struct AnimationClipData {
    std::string name;
    float length = 0;  // seconds
    float frameRate = 30;
    WrapMode wrapMode = WrapMode::Default;
    // In time order once read.
    std::vector<AnimationEventData> events;

    static constexpr auto JsonMembers() {
        return std::make_tuple(JsonField("name", &AnimationClipData::name),
                               JsonField("length", &AnimationClipData::length),
                               JsonField("frameRate", &AnimationClipData::frameRate),
                               JsonField("wrapMode", &AnimationClipData::wrapMode),
                               JsonField("events", &AnimationClipData::events));
    }
    // Refuses a negative length or frame rate, events without a function name or outside the clip.
    static Status AfterJsonRead(AnimationClipData& clip, const Json& j);
};

using AnimationClipDataPtr = std::shared_ptr<AnimationClipData>;

}  // namespace platform
