/*
 * Maps wrap modes and clip events to and from JSON and checks what was read. A single name table
 * serves both directions for wrap modes. An event checks its own name, time and parameter; the
 * clip checks what needs its length, then puts the events in time order.
 */
#include "platform/engine/AnimationClipData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace platform {

namespace {
// The array size must match the list: a larger size would leave entries with a null name, which
// ParseWrapMode would then compare with the text.
constexpr std::array<std::pair<WrapMode, const char*>, 5> kWrapModes{
    {{WrapMode::Default, "Default"},
     {WrapMode::Once, "Once"},
     {WrapMode::Loop, "Loop"},
     {WrapMode::PingPong, "PingPong"},
     {WrapMode::ClampForever, "ClampForever"}}};
}  // namespace

const char* WrapModeName(WrapMode mode) {
    for (auto& [m, name] : kWrapModes)
        if (m == mode) return name;
    return "Default";
}

// Matches the whole name with its case, so "loop" fails; on failure out keeps its value.
bool ParseWrapMode(std::string_view text, WrapMode& out) {
    for (auto& [m, name] : kWrapModes)
        if (text == name) {
            out = m;
            return true;
        }
    return false;
}

Status JsonCodec<WrapMode>::Read(const Json& j, WrapMode& out) {
    if (!j.is_string()) return Status::Failure("expected a wrap mode name");
    if (!ParseWrapMode(j.get_ref<const std::string&>(), out))
        return Status::Failure("unknown wrap mode \"" + j.get<std::string>() + "\"");
    return Success();
}

std::any AnimationEventData::Argument() const {
    switch (argumentKind) {
        case ArgumentKind::Int:
            return intParameter;
        case ArgumentKind::Float:
            return floatParameter;
        case ArgumentKind::String:
            return stringParameter;
        case ArgumentKind::None:
            break;
    }
    return {};
}

// The kind follows from which key is present, not from its value: "intParameter": 0 still passes
// an int 0. With no parameter key the kind stays as it was, None for a new event.
Status AnimationEventData::AfterJsonRead(AnimationEventData& event, const Json& j) {
    if (event.functionName.empty()) return Status::Failure("an event needs a function name");
    // The finite test is needed beside the sign test, since NaN < 0 is false. The upper bound is
    // left to the clip, which knows its length.
    if (!std::isfinite(event.time) || event.time < 0) return Status::Failure("an event time is 0 or more");
    int given = 0;
    if (j.contains("intParameter")) event.argumentKind = ArgumentKind::Int, ++given;
    if (j.contains("floatParameter")) event.argumentKind = ArgumentKind::Float, ++given;
    if (j.contains("stringParameter")) event.argumentKind = ArgumentKind::String, ++given;
    if (given > 1) return Status::Failure("event " + event.functionName + " gives more than one parameter");
    return Success();
}

void AnimationEventData::AfterJsonWrite(const AnimationEventData& event, Json& j) {
    // Only the parameter the event passes is written, so reading it back gives the same kind.
    if (event.argumentKind != ArgumentKind::Int) j.erase("intParameter");
    if (event.argumentKind != ArgumentKind::Float) j.erase("floatParameter");
    if (event.argumentKind != ArgumentKind::String) j.erase("stringParameter");
}

Status AnimationClipData::AfterJsonRead(AnimationClipData& clip, const Json&) {
    if (!std::isfinite(clip.length) || clip.length < 0) return Status::Failure("a clip length is 0 or more");
    if (!std::isfinite(clip.frameRate) || clip.frameRate <= 0)
        return Status::Failure("a frame rate is above 0");
    // An event exactly at the clip's length is accepted.
    for (auto& e : clip.events)
        if (e.time > clip.length)
            return Status::Failure("event " + e.functionName + " at " + std::to_string(e.time) +
                                   " s lies past the clip's end");
    // Stable, so events at one time keep their listed order: times 0.5, 0.2, 0.5 become 0.2 and
    // then the two at 0.5 as given.
    std::stable_sort(
        clip.events.begin(), clip.events.end(),
        [](const AnimationEventData& a, const AnimationEventData& b) { return a.time < b.time; });
    return Success();
}

}  // namespace platform
