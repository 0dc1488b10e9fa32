#pragma once
// The game's free-value tweeners: a colour, a float or a vector going from `from` to `to`, handed to a
// listener and to a named operation of the event receiver instead of being written to a widget. The
// receiver's operation gets the tweener (as platform::PropertyTween*) and reads CurrentValue.
//
//   auto* t = TweenFloatValue::Begin(object, 0.5f, 0.0f, 100.0f);
//   t->OnValueChanged = [&](float v) { bar.SetValue(v / 100); };
#include <functional>
#include <string>

#include "game/services/ui/TweenHelpers.h"
#include "platform/core/Math.h"
#include "platform/ui/PropertyTween.h"

// The shared part of the five value tweeners; V is the value type.
template <typename V>
class TweenValueBase : public platform::PropertyTween {
public:
    V from{};
    V to{};
    std::function<void(const V&)> OnValueChanged;
    std::string OnValueChangedFunName;

    const V& CurrentValue() const { return mCurrentValue; }
    // Stores the value, then tells the listener, then the receiver's named operation.
    void SetCurrentValue(const V& value) {
        mCurrentValue = value;
        if (OnValueChanged) OnValueChanged(value);
        if (platform::SceneObject* receiver = eventReceiver.Get(); receiver && !OnValueChangedFunName.empty())
            receiver->CallNamed(OnValueChangedFunName, static_cast<platform::PropertyTween*>(this));
    }

protected:
    template <typename T>
    static T* BeginValue(platform::SceneObject& object, float duration, const V* beginValue,
                         const V& newValue) {
        T* t = platform::PropertyTween::Begin<T>(object, duration);
        t->from = beginValue ? *beginValue : t->mCurrentValue;
        t->to = newValue;
        return FinishIfInstant(t, duration);
    }

    void OnUpdate(float factor, bool) override { SetCurrentValue(Mix(from, to, factor)); }

    V mCurrentValue{};

private:
    // (1 - f) * from + f * to, per channel, unclamped.
    static float Mix(float a, float b, float f) { return (1 - f) * a + f * b; }
    static platform::Vector2 Mix(platform::Vector2 a, platform::Vector2 b, float f) {
        return {Mix(a.x, b.x, f), Mix(a.y, b.y, f)};
    }
    static platform::Vector3 Mix(platform::Vector3 a, platform::Vector3 b, float f) {
        return {Mix(a.x, b.x, f), Mix(a.y, b.y, f), Mix(a.z, b.z, f)};
    }
    static platform::Vector4 Mix(platform::Vector4 a, platform::Vector4 b, float f) {
        return {Mix(a.x, b.x, f), Mix(a.y, b.y, f), Mix(a.z, b.z, f), Mix(a.w, b.w, f)};
    }
    static platform::Color Mix(platform::Color a, platform::Color b, float f) {
        return {Mix(a.r, b.r, f), Mix(a.g, b.g, f), Mix(a.b, b.b, f), Mix(a.a, b.a, f)};
    }
};

class TweenColorValue : public TweenValueBase<platform::Color> {
public:
    TweenColorValue() { from = to = mCurrentValue = platform::Color::Clear(); }
    static TweenColorValue* Begin(platform::SceneObject& object, float duration, platform::Color newValue) {
        return BeginValue<TweenColorValue>(object, duration, nullptr, newValue);
    }
};

class TweenFloatValue : public TweenValueBase<float> {
public:
    static TweenFloatValue* Begin(platform::SceneObject& object, float duration, float newValue) {
        return BeginValue<TweenFloatValue>(object, duration, nullptr, newValue);
    }
    static TweenFloatValue* Begin(platform::SceneObject& object, float duration, float beginValue,
                                  float newValue) {
        return BeginValue<TweenFloatValue>(object, duration, &beginValue, newValue);
    }
};

class TweenVector2 : public TweenValueBase<platform::Vector2> {
public:
    static TweenVector2* Begin(platform::SceneObject& object, float duration, platform::Vector2 newValue) {
        return BeginValue<TweenVector2>(object, duration, nullptr, newValue);
    }
};

class TweenVector3 : public TweenValueBase<platform::Vector3> {
public:
    static TweenVector3* Begin(platform::SceneObject& object, float duration, platform::Vector3 newValue) {
        return BeginValue<TweenVector3>(object, duration, nullptr, newValue);
    }
};

class TweenVector4 : public TweenValueBase<platform::Vector4> {
public:
    static TweenVector4* Begin(platform::SceneObject& object, float duration, platform::Vector4 newValue) {
        return BeginValue<TweenVector4>(object, duration, nullptr, newValue);
    }
};

// A pure timer: its finish delegates do the work.
class TweenNull : public platform::PropertyTween {
public:
    static TweenNull* Begin(platform::SceneObject& object, float duration) {
        return FinishIfInstant(platform::PropertyTween::Begin<TweenNull>(object, duration), duration);
    }

protected:
    void OnUpdate(float, bool) override {}
};
