#pragma once
// Tweeners that write a label: TweenNumberLabel counts a number up or down (plain digits, or through the
// composite format `parseText`, "{0}" standing for the number), TweenShowLabel types a text out one
// character (16-bit text unit) at a time. "CurrentLable" is the field's name as scenes spell it.
//
//   TweenNumberLabel::Begin(goldLabelObject, 1.0f, 2500);   // from the number the label shows
//   TweenShowLabel::Begin(lineObject, 2.0f, "歡迎回來");
#include <string>

#include "platform/engine/Handle.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/PropertyTween.h"

class TweenNumberLabel : public platform::PropertyTween {
public:
    platform::Handle<platform::TextLabel> CurrentLable;
    float from = 0;
    float to = 1;
    std::string parseText;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(PropertyTween::CopyMembers(),
                              platform::CopyRemapped(&TweenNumberLabel::CurrentLable));
    }

    int number() const { return mNumber; }
    // Stores the number and shows it.
    void SetNumber(int value);
    // Extends the run by `addNumber` from the number shown now, and plays it again from the start.
    void AddToNumberAndReset(int addNumber);
    void SetTextColor(platform::Color textColor);

    // From the number the object's label shows to `newNumber`. Null (with a warning), and no tweener
    // started, when the object has no label or its text is not a decimal integer.
    static TweenNumberLabel* Begin(platform::SceneObject& object, float duration, float newNumber);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    int mNumber = 0;
};

class TweenShowLabel : public platform::PropertyTween {
public:
    platform::Handle<platform::TextLabel> CurrentLable;
    std::string CurrentText;
    int from = 0;
    int to = 0;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(PropertyTween::CopyMembers(),
                              platform::CopyRemapped(&TweenShowLabel::CurrentLable));
    }

    int CurrentIndex() const { return mCurrentIndex; }
    // Shows the first `index` 16-bit units of CurrentText.
    void SetCurrentIndex(int index);

    static TweenShowLabel* Begin(platform::SceneObject& object, float duration,
                                 const std::string& targetText);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    int mCurrentIndex = 0;
};
