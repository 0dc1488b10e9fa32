// The generic helpers of MiscUtilities: numbers, placements, text, log and file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "game/services/MiscUtilities.h"
#include "platform/core/Log.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ImmediateGui.h"
#include "platform/engine/SceneObject.h"

bool MiscUtilities::IsInvalidFloat(float test_target) {
    return std::isnan(test_target) || std::isinf(test_target);
}

bool MiscUtilities::IsInvalidVector(platform::Vector3 v) {
    return IsInvalidFloat(v.x) || IsInvalidFloat(v.y) || IsInvalidFloat(v.z);
}

// The source is a copy, so `result` may be the same vector the caller passed in. A component that
// is not a number fails both comparisons and passes through unchanged.
void MiscUtilities::ClampVector(platform::Vector3 source, platform::Vector3 lower, platform::Vector3 upper,
                                platform::Vector3& result) {
    auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
    result = {clamp(source.x, lower.x, upper.x), clamp(source.y, lower.y, upper.y),
              clamp(source.z, lower.z, upper.z)};
}

// Returns the value with its sign, not its magnitude: -5 and 3 give -5. If either side is not a
// number the comparison is false and `b` is returned.
float MiscUtilities::AbsMax(float a, float b) {
    return std::abs(a) >= std::abs(b) ? a : b;
}
// Magnitudes compared in 64 bits, so that the smallest int has one.
int MiscUtilities::AbsMax(int a, int b) {
    return std::abs(int64_t{a}) < std::abs(int64_t{b}) ? b : a;
}
float MiscUtilities::AbsMin(float a, float b) {
    return std::abs(a) < std::abs(b) ? a : b;
}
int MiscUtilities::AbsMin(int a, int b) {
    return std::abs(int64_t{a}) < std::abs(int64_t{b}) ? a : b;
}

float MiscUtilities::WrapDegree(float raw) {
    // Brings the angle into 0 up to 360 by removing whole turns; floor makes this work for
    // negatives too. 370 loses one turn and gives 10; -90 has floor(-0.25) = -1, so one turn is
    // added and gives 270.
    if (raw >= 360 || raw < 0) raw -= std::floor(raw / 360) * 360;
    // Moves the upper half below zero: 270 becomes -90, while exactly 180 stays, so -180 comes out
    // as 180.
    if (raw > 180) raw -= 360;
    return raw;
}

void MiscUtilities::WrapEulerAngle(platform::Vector3& euler) {
    euler = {WrapDegree(euler.x), WrapDegree(euler.y), WrapDegree(euler.z)};
}

int MiscUtilities::WrapInt(int subject, int intervalMax, int intervalMin) {
    // The smaller bound is tested, so one check catches a negative value in either.
    if (std::min(intervalMax, intervalMin) < 0) {
        platform::Log::Warning("Positive integer only!!");
        return 0;
    }
    if (intervalMin != 0) {
        platform::Log::Warning("Not implemented yet!!");
        return 0;
    }
    // Must come before the arithmetic below, which divides by intervalMax.
    if (intervalMax == 0) {
        platform::Log::Warning("Positive integer only!!");
        return 0;
    }
    // In 64 bits, so that lifting a large negative subject cannot overflow.
    int64_t s = subject;
    // Division truncates towards zero, so the added multiple lifts the subject into 1 to
    // intervalMax. With 5 as the maximum, -7 gets 2 * 5 and becomes 3, and -5 also gets 10 and
    // becomes 5, which the remainder below turns into 0.
    if (s < 0) s += (1 - s / intervalMax) * int64_t{intervalMax};
    return static_cast<int>(s % intervalMax);
}

void MiscUtilities::RandomVector(platform::Vector3 lower, platform::Vector3 upper,
                                 platform::Vector3& result) {
    // Draws from the engine's shared generator three times, in the order x, y, z; changing the
    // order or number of draws changes what later users of the same generator get.
    platform::RandomGenerator& random = platform::Engine::Require().Random();
    result.x = random.Range(lower.x, upper.x);
    result.y = random.Range(lower.y, upper.y);
    result.z = random.Range(lower.z, upper.z);
}

float MiscUtilities::TruncateWithBase(float targetNumber, float baseNumber) {
    // Rounds down, not towards zero: with base 2, 7.5 gives 6 and -1 gives -2. The base must not
    // be zero.
    return std::floor(targetNumber / baseNumber) * baseNumber;
}

float MiscUtilities::SnapToStep(float subject, float min, float max, int steps) {
    if (steps == 0) {
        platform::Log::Warning("SnapToStep needs at least one step");
        return 0;
    }
    const float lo = std::min(min, max);
    const float hi = std::max(min, max);
    // With equal bounds the step would be zero and the division below would have no usable result.
    if (lo == hi) return lo;
    // From 0 to 10 in 4 steps the step is 2.5. A subject of 6 lies at 2.4 steps and snaps to 5;
    // 3.75 lies at 1.5 and goes to the even step 2, also 5; 12 lies at 4.8 and gives 12.5, beyond
    // the range.
    const float step = (hi - lo) / static_cast<float>(steps);
    // nearbyint rounds halves to even in the default rounding mode.
    const float t = std::nearbyint((subject - lo) / step);
    return lo + step * t;
}

void MiscUtilities::ResetLocalTransformation(platform::SceneObject& subject) {
    platform::Transform& t = subject.GetTransform();
    t.SetLocalPosition(platform::Vector3::Zero());
    t.SetLocalRotation(platform::Quaternion::Identity());
    t.SetLocalScale(platform::Vector3::One());
}

// Copies values relative to each object's own parent, so objects under different parents can still
// end up apart in the world.
void MiscUtilities::CopyLocalTransformation(platform::SceneObject& target,
                                            const platform::SceneObject& source) {
    const platform::Transform& s = source.GetTransform();
    platform::Transform& t = target.GetTransform();
    t.SetLocalPosition(s.LocalPosition());
    t.SetLocalRotation(s.LocalRotation());
    t.SetLocalScale(s.LocalScale());
}

void MiscUtilities::CopyTransformationExceptScale(platform::SceneObject& target,
                                                  const platform::SceneObject& source) {
    const platform::Transform& s = source.GetTransform();
    platform::Transform& t = target.GetTransform();
    // World values, so the two objects line up even when their parents differ.
    t.SetPosition(s.Position());
    t.SetRotation(s.Rotation());
}

void MiscUtilities::PositionToFirstFrame(platform::SceneObject& target,
                                         const platform::AnimationClipDataPtr& clip) {
    auto* animation = target.GetComponent<platform::Animation>();
    platform::AnimationState* state = animation && clip ? animation->GetState(clip->name) : nullptr;
    if (!state) return;
    // Enabled at full weight just for the one Sample call, which applies the pose. Disabling it
    // afterwards keeps the clip from playing on; the weight of 1 and the time of 0 remain set.
    state->enabled = true;
    state->weight = 1;
    state->SetNormalizedTime(0);
    animation->Sample();
    state->enabled = false;
}

void MiscUtilities::Log(const std::string& msg, const std::string& color) {
    platform::Log::Info(color.empty() ? msg : "<color=" + color + ">" + msg + "</color>");
}

std::string MiscUtilities::ShowRestTime(platform::DateTime time) {
    const platform::DateTime now = platform::DateTime::Now();
    if (time.Date() == now.Date()) return time.Format("HH:mm");
    return time.Format("M/d");
}

namespace {

// A relative name that never climbs out of its folder. Backslashes count as separators too, and a drive
// letter as a root, as they would on other devices.
bool StaysInside(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    // Reading the first character needs a path that is not empty, which SaveTextureToFile checks
    // before calling.
    if (path.front() == '/' || (path.size() >= 2 && path[1] == ':')) return false;
    size_t begin = 0;
    // Goes through the pieces between separators. The last piece ends at the end of the text,
    // which puts begin past the size and stops the loop.
    while (begin <= path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        // Only a piece that is exactly two dots is refused: "a/../b" fails, even though it would
        // resolve inside the folder, while "a..b/c" passes.
        if (path.compare(begin, end - begin, "..") == 0) return false;
        begin = end + 1;
    }
    return true;
}

}  // namespace

bool MiscUtilities::SaveTextureToFile(const platform::PixelTexture* textureToSave, const std::string& filePath) {
    // These two cases return false without a log line, unlike the failures below.
    if (!textureToSave || filePath.empty()) return false;
    if (!StaysInside(filePath)) {
        platform::Log::Error("SaveTextureToFile refuses a path outside the data folder: " + filePath);
        return false;
    }
    const std::vector<uint8_t> png = textureToSave->EncodeToPNG();
    if (png.empty()) {
        platform::Log::Error("SaveTextureToFile could not encode the texture as PNG: " + filePath);
        return false;
    }
    platform::Status written = platform::Engine::Require().ApplicationData().WriteBytes(filePath, png);
    if (!written) {
        platform::Log::Error(written.error());
        return false;
    }
    return true;
}

// The callback is taken by value, so the coroutine keeps it alive through the wait; an empty one
// is skipped.
platform::Task MiscUtilities::DelayedLambda0Arg(float delay, std::function<void()> action) {
    co_await platform::DelaySeconds{delay};
    if (action) action();
}

namespace {

struct FadeMaterials {
    platform::MaterialPtr fade;
    platform::MaterialPtr textureFade;
};

// One pair per engine. The accessors below return references into it, so a pointer reset through
// them is made again by the next SetupFadeMaterial.
FadeMaterials& Materials() {
    return platform::Engine::Require().Single<FadeMaterials>();
}

// Real time, so that slowing or pausing game time does not stretch a fade.
double RealNow() {
    return platform::Engine::Require().GetTime().RealtimeSinceStartup();
}

}  // namespace

platform::MaterialPtr& MiscUtilities::fadeMaterial() {
    return Materials().fade;
}

platform::MaterialPtr& MiscUtilities::textureFadeMaterial() {
    return Materials().textureFade;
}

// Creates just what is missing, so it can run before each draw. The clear colour is set only on
// creation, and a colour given to textureFade later is kept.
void MiscUtilities::SetupFadeMaterial() {
    FadeMaterials& m = Materials();
    if (!m.fade) m.fade = platform::Material::Create("Custom/ScreenFade2");
    if (!m.textureFade) {
        m.textureFade = platform::Material::Create("Custom/TextureFade");
        m.textureFade->SetColor(platform::Material::kColor, platform::Color::Clear());
    }
}

void MiscUtilities::DrawFadingQuad(platform::Color color) {
    SetupFadeMaterial();
    fadeMaterial()->SetColor(platform::Material::kColor, color);
    platform::GUI::DrawFullScreenQuad(fadeMaterial());
}

void MiscUtilities::DrawQuad() {
    platform::GUI::DrawFullScreenQuad(nullptr);
}

platform::Task MiscUtilities::FadeOverFrames(float fadeSecond, std::function<void(float)> apply,
                                             std::function<void()> finishCallBack) {
    double start = RealNow();
    // The end is fixed before the first frame passes, so that frame counts towards the duration.
    const double end = start + fadeSecond;
    float progress = 0;
    co_await platform::NextFrame{};
    // Progress is measured from here, over what is left of the window. With a one-second fade and
    // a first frame of 0.1 s, it runs from 0.1 to 1.0, and at 0.55 progress is 0.5. If the first
    // frame outlasts the window, `apply` is never called and the finish callback runs straight
    // away.
    start = RealNow();
    while (RealNow() <= end) {
        // Drawn over the finished frame; the callback holds only the value.
        platform::ImmediateGui::Current().AtEndOfFrame([apply, progress] { apply(progress); });
        co_await platform::NextFrame{};
        // A window that the first frame used up counts as done.
        progress = end > start ? static_cast<float>((RealNow() - start) / (end - start)) : 1.0f;
    }
    if (finishCallBack) finishCallBack();
}

platform::Task MiscUtilities::Fade(float fadeSecond, platform::Color fadeFromColor,
                                   platform::Color fadeToColor, std::function<void()> finishCallBack) {
    // Not a coroutine itself: the colours are captured by value and the lambda moves into the task
    // of FadeOverFrames, so nothing refers to this call's parameters after it returns.
    return FadeOverFrames(
        fadeSecond,
        [fadeFromColor, fadeToColor](float progress) {
            DrawFadingQuad(platform::Color::Lerp(fadeFromColor, fadeToColor, progress));
        },
        std::move(finishCallBack));
}

platform::Task MiscUtilities::FadeGlobalSound(float fadeSecond, float from, float to,
                                              std::function<void()> finishCallBack) {
    // The first step runs with progress 0, so the volume jumps to `from` whatever it was before.
    return FadeOverFrames(
        fadeSecond,
        [from, to](float progress) {
            platform::SoundListener::SetVolume(platform::Lerp(from, to, progress));
        },
        std::move(finishCallBack));
}
